// Every clear of the board, decided with nothing drawn: a finished link with
// the specials on it, a rainbow candy's kind, an item on its candy. Each call
// marks the cells, scores the clear into the level's run, starts the clear's
// life there (LevelRun::beginClear) and returns what the screen shows: the
// cells that go, the specials that fire with their beams, the points and the
// clock's change. The refill after it returns where every candy falls.
#pragma once

#include <optional>
#include <vector>

#include "game/rules/board_model.h"
#include "game/rules/level_run.h"

namespace board {

// A beam: centred on a special's cell, across its row or down its column.
struct Beam {
    int tag = kNoCell;
    bool horizontal = true;
};

// A special on the link that fired.
struct FiredSpecial {
    int tag = kNoCell;
    Effect effect = Effect::None;
};
// Its beams: a row special's across its row, a column special's down its
// column, a cross's both (across first).
std::vector<Beam> beamsOf(const FiredSpecial& special);

struct Clear {
    // The cleared cells by tag, row by row from the top, each once.
    std::vector<int> cells;
    // The link's specials that fired, in link order.
    std::vector<FiredSpecial> specials;
    // The clear's points, already added to the score (LevelRun::lastGain).
    int gain = 0;
    // Ticks the clock gained (the time item).
    int ticksAdded = 0;

    std::vector<Beam> beams() const;
};

// Two or more marked cells: what the finger has marked makes a clear.
bool makesClear(const BoardModel& model);

// The finger lifted, or closed the link onto one of its older cells: with
// two or more cells marked, each special on the link marks its lines (a row
// special its row, a column special its column, a cross both) and every
// marked cell clears. Fewer than two: no clear, nothing changes.
std::optional<Clear> clearLink(BoardModel& model, LevelRun& run);

// A rainbow candy and a neighbour of another kind met on the link: the kind
// to clear is the one that is not the rainbow's.
int rainbowTarget(const BoardModel& model, int head, int cur);
// Every candy of the kind at `tag` clears, that candy included.
Clear clearKind(BoardModel& model, LevelRun& run, int tag);

// An item (index into items::kItems) used: the time item on the clock, the
// others on the candy at `tag` (its own effect says which cells clear). An
// item used on the clock starts no clear.
Clear useItem(BoardModel& model, LevelRun& run, int item, int tag);

// Where the candies go after a clear's refill.
struct Fall {
    // A surviving candy moves from one cell to another, lowest first, so
    // that no two candies ever hold one cell.
    struct Move {
        int from = kNoCell, to = kNoCell;
    };
    std::vector<Move> moves;
    // The cells that new candies fill, column by column from the left and
    // each column from the top.
    std::vector<int> arrivals;
};
// kRefillDelay after a clear: new candies for the cleared cells, the
// survivors fall below them, the marks go and the clear's candies fall.
Fall refill(BoardModel& model, LevelRun& run, int mask, Rand48& rng);

}  // namespace board
