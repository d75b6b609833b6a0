// One play of a level, with nothing drawn: the score against the goal, the
// clock, the gates that stop touches (before the start, while paused, while
// a clear runs, after the end), the item that waits for a candy, and the
// rules that move them. The game screen owns one, calls its moves and draws
// what it says; the fields are read by the screen, dumps and tools, and
// written only here (tests set up positions through them).
#pragma once

#include "game/rules/items.h"

namespace board {

// One tick of a level's clock, in seconds.
constexpr float kTickSeconds = 0.05f;

// The life of one clear, from the moment its candies go: the survivors fall
// and new candies drop in after kRefillDelay, taking kFallSeconds; touches
// count again kInputBackDelay after the fall began (1.0 s in all).
constexpr float kRefillDelay = 0.6f;
constexpr float kFallSeconds = 0.2f;
constexpr float kInputBackDelay = 0.4f;

class LevelRun {
public:
    LevelRun() = default;
    explicit LevelRun(int level);

    int level = 1;
    int score = 0;
    int goalScore = 0;
    // Clock ticks of 0.05 s left; -1 once the level has ended.
    int ticksLeft = 0;
    // The points of the latest clear (shown by each removed candy).
    int lastGain = 0;
    // 1 once the "goal reached" banner was shown; it shows once a level.
    int goalShown = 0;
    // 1 from the end of the clock on.
    int ended = 0;
    // 1 once the ready-go pictures are gone: the clock runs, touches count.
    int started = 0;
    // 1 while the pause panel is open.
    int paused = 0;
    // 1 from a clear until the new candies have landed.
    int busy = 0;
    // The item (index into items::kItems) waiting for a candy, or items::kNoItem.
    int armed = items::kNoItem;

    // What a clear is doing now.
    enum class ClearPhase {
        None,      // no clear: touches count (when nothing else stops them)
        Removing,  // the cleared candies are going; the board waits for the refill
        Falling,   // the model is refilled; the candies fall into their cells
    };
    ClearPhase clearPhase() const { return phase_; }

    // The ready-go is over: the level goes live.
    void start() { started = 1; }
    void pause() { paused = 1; }
    void resume() { paused = 0; }

    // A finger may start or draw a link.
    bool takesTouches() const { return started == 1 && !ended && !paused && !busy; }

    // JiSuan: a clear of `marked` cells adds its points to the score; returns them.
    int JiSuan(int marked);
    // ---- one clear's life: begun (its candies go), refilled, landed ----
    void beginClear();
    void refilled();
    // The new candies have landed: touches count again.
    void landed();

    // The time item: more ticks, never beyond the full clock. Returns the ticks added.
    int addTime();

    // What one clock tick did.
    struct Tick {
        bool counted = false;      // the clock went down one tick
        bool goalReached = false;  // the score reached the goal: show the banner
        bool ended = false;        // the clock ran out: the level is over
    };
    // One tick of 0.05 s. Nothing happens before the start or while paused;
    // the goal banner is due once, at the first tick with the goal reached;
    // the level ends at the tick that finds the clock at zero.
    Tick tick();

    bool won() const { return score >= goalScore; }
    int stars() const;

    // An armed item's button was pressed with the item paid for: the item is
    // armed, or disarmed when it already was. Any other armed item is
    // dropped. Returns whether it is armed now.
    bool toggleArmed(int item);
    void disarm() { armed = items::kNoItem; }
    bool isArmed(int item) const { return armed == item; }
    bool anyArmed() const { return armed != items::kNoItem; }

private:
    ClearPhase phase_ = ClearPhase::None;
};

}  // namespace board
