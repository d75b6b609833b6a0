// The title screen: the title art with two spinning lights, the play button
// that drops in and pulses, the guide button and the two sound switches.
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

    // Button tags of the two sound switches; a button's partner has the opposite tag.

    // Builds the title: art, lights, the dropping play button, guide and switches.
    void InsertMain();
    // The play button: to the level map with a cross-fade.
    void menuDown1(engine::Button* button);
    // A sound switch: stores it, swaps the pair, rests the menu for a moment.
    void menuDown2(engine::Button* button);
    // The landed play button fades out and in for ever.
    void fadeMebu(engine::Node* node);
    // The switch has settled: the title's buttons react again.
    void funccal();
    // The guide button: the newbie guide over the title.
    void XinShouBtn(engine::Button* button);

    engine::Sprite* titleBackground = nullptr;  // the title art; every title node hangs under it
    engine::Menu* titleMenu = nullptr;          // play, guide and the four switch buttons
    engine::Handle<XinShouYinDao> guideOverlay;
};
