// The newbie guide: one page over the title screen, closed by a tap on it.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"

class XinShouYinDao : public engine::Layer {
public:
    static std::unique_ptr<XinShouYinDao> create();
    bool init();
    const char* className() const override { return "XinShouYinDao"; }
    // A tap on the picture: the guide removes itself (xin shou yin dao = newbie guide).
    void ActivityReleaseShopLayer(engine::Button* button);
};
