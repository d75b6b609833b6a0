// The item tutorial: three pages over level 1, shown until worked through.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"

class DaoJuYinDao : public engine::Layer {
public:
    static std::unique_ptr<DaoJuYinDao> create();
    bool init();
    const char* className() const override { return "DaoJuYinDao"; }
    void ActivityReleaseShopLayer(engine::Button* sender);

    engine::Button* tutorialPages[3] = {};
};
