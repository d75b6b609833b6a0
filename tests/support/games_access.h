// Tests set up positions the screen never reaches by itself (a score just
// under the goal, one tick left, a paused board) through this door into the
// game screen's rules; everything else reads Games' const view.
#pragma once

#include "game/board/games.h"

struct GamesTestAccess {
    static board::LevelRun& run(Games& g) { return g.run_; }
    static board::BoardModel& model(Games& g) { return g.model_; }
};
