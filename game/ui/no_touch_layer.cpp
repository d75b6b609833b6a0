#include "game/ui/no_touch_layer.h"

std::unique_ptr<noTouchLayer> noTouchLayer::create() {
    auto layer = std::make_unique<noTouchLayer>();
    layer->init();  // the blocker is used whatever its set-up says
    return layer;
}

bool noTouchLayer::init() {
    engine::TouchHandlers h;
    h.began = [](const engine::Touch&) { return true; };
    h.swallow = true;
    // Keys stop here too: the back key closes only what lies on top.
    h.key = [](engine::KeyRequest) { return true; };
    setTouchHandlers(std::move(h));
    return true;
}
