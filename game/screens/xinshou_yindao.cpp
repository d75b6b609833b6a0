/*
 * Shows one picture over the screen that opened it and removes itself when the picture is pressed.
 * The picture is a button in a menu above the touch blocker, and its press leads to
 * ActivityReleaseShopLayer.
 */
#include "game/screens/xinshou_yindao.h"

#include "engine/director.h"
#include "game/ui/no_touch_layer.h"
#include "game/ui/screen_fitting.h"
#include "game/ui/tags.h"

std::unique_ptr<XinShouYinDao> XinShouYinDao::create() {
    return engine::makeNode<XinShouYinDao>();
}

bool XinShouYinDao::init() {
    // Nothing beneath the guide reacts while it is open.
    addChild(noTouchLayer::create(), 0);

    const engine::Size window = engine::director().windowSize();
    // One factor for both axes keeps the picture's shape: a window 240 wide gives 0.5.
    const float scale = window.width / kDesignWidth;

    auto menu = engine::Menu::create();
    menu->setAnchor(0, 0);
    menu->setPosition(0, 0);
    auto* guideMenu = addChild(std::move(menu), z::kOverlayMenu);

    auto picture = engine::Button::create("images/XinShou.png", "images/XinShou.png",
                                          [this](engine::Button* b) { ActivityReleaseShopLayer(b); });
    picture->setPosition(window.width * 0.5f, window.height * 0.5f);
    picture->setScale(scale);
    // The picture is the guide's close button; the back key presses it too.
    picture->answerBackKey();
    guideMenu->addChild(std::move(picture), z::kOverlayMenu, tags::kGuidePicture);
    return true;
}

void XinShouYinDao::ActivityReleaseShopLayer(engine::Button*) {
    removeAllChildren();
    // The parent owns this layer, so removal may destroy it; keep this call last.
    removeFromParent();
}
