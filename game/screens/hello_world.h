// The title screen.
#pragma once

#include <memory>

#include "engine/button.h"
#include "engine/node.h"
#include "engine/sprite.h"

class XinShouYinDao;

class HelloWorld : public engine::Layer {
public:
    static std::unique_ptr<HelloWorld> create();
    static std::unique_ptr<engine::Scene> scene();
    bool init();
    const char* className() const override { return "HelloWorld"; }

    void InsertMain();
    void menuDown1(engine::Button* button);
    void menuDown2(engine::Button* button);
    void fadeMebu(engine::Node* node);
    void funccal();
    void XinShouBtn(engine::Button* button);

    engine::Sprite* titleBackground = nullptr;
    engine::Menu* titleMenu = nullptr;
    engine::Handle<XinShouYinDao> guideOverlay;
};
