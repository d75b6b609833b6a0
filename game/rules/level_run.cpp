/*
 * Keeps the score, the clock and the phase of a clear for one play of a level. A clear passes
 * through beginClear, refilled and landed in that order, and busy stays 1 until landed; tick runs
 * the clock independently of that.
 */
#include "game/rules/level_run.h"

#include "game/rules/board_model.h"

namespace board {

LevelRun::LevelRun(int levelNumber)
    : level(levelNumber), goalScore(goalScoreFor(levelNumber)), ticksLeft(levelTicksFor(levelNumber)) {}

int LevelRun::JiSuan(int marked) {
    lastGain = gainFor(marked, level);
    score += lastGain;
    return lastGain;
}

void LevelRun::beginClear() {
    busy = 1;
    phase_ = ClearPhase::Removing;
}

void LevelRun::refilled() {
    phase_ = ClearPhase::Falling;
}

void LevelRun::landed() {
    busy = 0;
    phase_ = ClearPhase::None;
}

int LevelRun::addTime() {
    const int before = ticksLeft;
    ticksLeft = ticksWithTimeItem(ticksLeft, level);
    // The difference is 0 when the clock was already full.
    return ticksLeft - before;
}

LevelRun::Tick LevelRun::tick() {
    Tick t;
    if (paused == 1 || started == 0) return t;
    if (ticksLeft > 0) {
        if (score >= goalScore && goalShown == 0) {
            goalShown = 1;
            t.goalReached = true;
        }
        --ticksLeft;
        t.counted = true;
    }
    // Counting down and ending can share a tick: 1 becomes 0, then -1. Later ticks find -1, which
    // passes neither test, so the end is reported once.
    if (ticksLeft == 0) {
        ticksLeft = -1;
        ended = 1;
        t.ended = true;
    }
    return t;
}

int LevelRun::stars() const {
    return starsFor(score, goalScore);
}

bool LevelRun::toggleArmed(int item) {
    armed = armed == item ? items::kNoItem : item;
    return armed == item;
}

}  // namespace board
