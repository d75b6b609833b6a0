/*
 * Makes the press pulse and the two-button switches. Both buttons of a switch stay in the menu,
 * and its state shows only in their draw order and enabled flags, which showSwitchOnTop sets
 * together.
 */
#include "game/ui/button_feedback.h"

#include "game/ui/tags.h"

engine::ActionPtr pressPulse(float half) {
    return engine::seq(engine::scaleTo(half, 1.25f), engine::scaleTo(half, 1.0f));
}

void addSwitchPair(engine::Menu* menu, int onTag, const char* onImage, const char* offImage, engine::Vec2 at, bool on,
                   const engine::Button::Callback& press) {
    auto onButton = engine::Button::create(onImage, onImage, press);
    onButton->setAnchor(0.5f, 0.5f);
    onButton->setPosition(at);
    auto* shownOn = menu->addChild(std::move(onButton), z::kSwitchTop, onTag);
    auto offButton = engine::Button::create(offImage, offImage, press);
    offButton->setAnchor(0.5f, 0.5f);
    offButton->setPosition(at);
    // onTag must not be 0, or both buttons would share one tag; -100 gives the partner 100.
    auto* shownOff = menu->addChild(std::move(offButton), z::kSwitchBeneath, -onTag);
    if (on) {
        showSwitchOnTop(shownOn, shownOff);
    } else {
        showSwitchOnTop(shownOff, shownOn);
    }
}

void showSwitchOnTop(engine::Button* top, engine::Button* beneath) {
    top->setZ(z::kSwitchTop);
    top->setEnabled(true);
    beneath->setZ(z::kSwitchBeneath);
    beneath->setEnabled(false);
}
