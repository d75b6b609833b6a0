/*
 * Turns clock readings into game time for the director and decides whether the loop runs on or
 * sleeps. The methods share the time already passed on and the sleep flag, which only next() sets.
 */
#include "engine/frame_pacer.h"

#include <algorithm>

namespace engine {

void FramePacer::resetClock(double now) {
    last_ = now;
    asleep_ = false;
}

bool FramePacer::wakeUp(double now) {
    if (!asleep_) return false;
    director_.stepThrough(std::max(0.0, now - last_));
    last_ = now;
    asleep_ = false;
    return director_.frameChanged();
}

void FramePacer::step(double now) {
    // A reading earlier than the last one counts as no time.
    const double elapsed = std::max(0.0, now - last_);
    if (asleep_) {
        director_.stepThrough(elapsed);
    } else {
        director_.step(elapsed);
    }
    last_ = now;
    asleep_ = false;
}

FramePacer::Next FramePacer::next(double now, double frameStart, bool everyFrame) {
    const double interval = director_.animationInterval() > 0 ? director_.animationInterval() : 1.0 / 60;
    const std::optional<double> wake = director_.nextWakeIn();
    // With a 16 ms interval, a frame that took 5 ms leaves 11 ms, and a timer due in 10 ms
    // prevents sleep.
    if (everyFrame || (wake && *wake <= interval)) return {false, std::max(0.0, interval - (now - frameStart))};
    asleep_ = true;
    // A millisecond past the timer, so that it is due when the loop wakes.
    if (wake) return {true, *wake + 0.001};
    return {true, std::nullopt};
}

}  // namespace engine
