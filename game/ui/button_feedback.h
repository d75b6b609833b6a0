// How the game's buttons answer a press: the pulse, and the two-state
// switches whose current button lies on top.
#pragma once

#include "engine/actions.h"
#include "engine/button.h"

// Scale to 1.25 and back to 1.0, `half` seconds each way.
engine::ActionPtr pressPulse(float half = 0.2f);

// The button of the current state lies on top and reacts; its partner waits beneath.
void showSwitchOnTop(engine::Button* top, engine::Button* beneath);

// A two-state switch in a menu: the on-state button (tag onTag) and its
// off-state partner (tag -onTag) at one place, the current state on top.
// Both run `press`; the handler finds the partner by the opposite tag.
void addSwitchPair(engine::Menu* menu, int onTag, const char* onImage, const char* offImage, engine::Vec2 at, bool on,
                   const engine::Button::Callback& press);
