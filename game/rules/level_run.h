// One play of a level, with nothing drawn: the score against the goal, the
// clock, the gates that stop touches (before the start, while paused, while
// a clear runs, after the end), the item that waits for a candy, and the
// rules that move them. The game screen owns one and draws what it says.
#pragma once

namespace board {

// The items that are armed by their button and spent on the next candy
// touched. The time item acts at once and is never armed.
enum class ArmedItem { None, Bomb, SameColour, Cross };

// One tick of a level's clock, in seconds.
constexpr float kTickSeconds = 0.05f;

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
    ArmedItem armed = ArmedItem::None;

    // A finger may start or draw a link.
    bool takesTouches() const { return started == 1 && !ended && !paused && !busy; }

    // A clear of `marked` cells: adds its points to the score and returns them.
    int addClear(int marked);
    // The time item: more ticks, never beyond the full clock.
    void addTime();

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

    // The item's button was pressed with the item paid for: the item is armed,
    // or disarmed when it already was. Any other armed item is dropped.
    // Returns whether it is armed now.
    bool toggleArmed(ArmedItem item);
    void disarm() { armed = ArmedItem::None; }
    bool isArmed(ArmedItem item) const { return armed == item; }
};

}  // namespace board
