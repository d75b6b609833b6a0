/*
 * Builds a button's grow-and-return pulse and swaps which of two buttons is on top and enabled.
 */
#include "game/app/button_feedback.h"

engine::ActionPtr pressPulse(float half) {
    return engine::seq(engine::scaleTo(half, 1.25f), engine::scaleTo(half, 1.0f));
}

void showSwitchOnTop(engine::Button* top, engine::Button* beneath) {
    top->setZ(kSwitchTop);
    top->setEnabled(true);
    beneath->setZ(kSwitchBeneath);
    beneath->setEnabled(false);
}
