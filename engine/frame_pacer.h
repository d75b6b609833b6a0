// The one pacing of the frame loop, for every platform's loop (the desktop
// window's and the browser's): while anything moves (or a script plays)
// the next frame comes one frame interval after the last began; a still
// screen sleeps until its next timer or an event, and the whole sleep then
// passes at once, before the event that ended it, so that what a touch
// starts does not begin with the idle time behind it. Time in the background
// is not game time: the loop resets the pacer's clock when it comes back.
// Times are seconds of any steady clock.
#pragma once

#include <optional>

#include "engine/director.h"

namespace engine {

class FramePacer {
public:
    explicit FramePacer(Director& director) : director_(director) {}

    // The loop starts, or comes back from standing still: game time counts
    // from `now` on, and no sleep is pending.
    void resetClock(double now);
    // Before the events that end a sleep: the time asleep passes. True when
    // that changed the picture (the frame is to be drawn). Nothing happens
    // when the loop was not asleep.
    bool wakeUp(double now);
    // One frame: game time up to `now`, in one step (a sleep not yet passed
    // counts whole, in steps of at most Director::kMaxStep).
    void step(double now);

    // What the loop does after a frame that began at frameStart.
    struct Next {
        // false: the next frame comes after `seconds` (what is left of the
        // frame interval; a display-paced loop just takes its next frame).
        // true: sleep until an event, or at most `seconds` when set.
        bool sleep = false;
        std::optional<double> seconds;
    };
    // everyFrame: a script plays, so frames run whether or not anything moves.
    Next next(double now, double frameStart, bool everyFrame);
    bool asleep() const { return asleep_; }

private:
    Director& director_;
    double last_ = 0;
    bool asleep_ = false;
};

}  // namespace engine
