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
    // A tap on a page: on to the next one. Leaving the second stores the
    // tutorial as done and gives one of each item; the third closes the
    // tutorial and starts the board's clock.
    void ActivityReleaseShopLayer(engine::Button* sender);

    engine::Button* tutorialPages[3] = {};  // dao ju yin dao = item guide
};
