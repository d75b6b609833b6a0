// The game's rules on their own, with no engine and nothing drawn: cells
// and neighbours, the link as the finger draws it, refill, points, stars,
// the clock of a level and what the special mask enables.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "game/rules/board_layout.h"
#include "game/rules/board_model.h"
#include "game/rules/items.h"
#include "game/rules/level_run.h"
#include "game/rules/random48.h"

namespace {

using Move = board::BoardModel::Move;

// A board where no two neighbours share a kind ((c + 2 r) mod 5), then the
// given cells {column, row, kind}.
board::BoardModel boardWith(const std::vector<std::array<int, 3>>& cells) {
    // A step right changes c + 2 r by 1, a step down by 2, the diagonals by 3 or 1; none is a
    // multiple of 5, so no neighbours match until a case places its own cells.
    board::BoardModel m;
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) m.kinds[r][c] = (c + 2 * r) % 5;
    // Cases name the column first, while the model's arrays are indexed row first.
    for (auto [c, r, k] : cells) {
        m.kinds[r][c] = k;
        // A rainbow is recorded twice, as a kind and as a special code, so both arrays have to be
        // set together; other cells lose any special.
        m.specials[r][c] = k == board::kRainbowKind ? board::kRainbowCode : 0;
    }
    m.clearPath();
    return m;
}

// A tag is 7 * row + column, so the remainder and the quotient by 7 give the cell back: 48 is
// column 6, row 6.
TEST(BoardModel, CellTagsColumnsAndRows) {
    EXPECT_EQ(board::tagOf(6, 0), 6);
    EXPECT_EQ(board::tagOf(0, 1), 7);
    EXPECT_EQ(board::columnOf(6), 6);
    EXPECT_EQ(board::rowOf(6), 0);
    EXPECT_EQ(board::columnOf(7), 0);
    EXPECT_EQ(board::rowOf(7), 1);
    EXPECT_EQ(board::tagOf(6, 6), 48);
}

TEST(BoardModel, NeighboursAreTheEightSurroundingCellsOnly) {
    struct Case {
        int a, b;
        bool linked;
    };
    // Tag differences alone can't decide: 6 and 7 differ by 1 like real neighbours, yet are (6, 0)
    // and (0, 1); 13 and 21 differ by 8 like a diagonal, yet are (6, 1) and (0, 3). Cell 24 is (3,
    // 3), the centre, with all eight neighbours on the board.
    const Case cases[] = {
        {24, 25, true},
        {24, 17, true},
        {24, 31, true},
        {24, 16, true},
        {24, 32, true},
        {24, 18, true},
        {24, 30, true},
        {0, 8, true},
        {48, 40, true},
        {24, 24, false},
        {6, 7, false},    // end of row 0 and start of
                          // row 1
        {0, 6, false},    // both ends of one row
        {13, 21, false},  // end of a row and the start of the row below the next
        {7, 13, false},
        {24, 26, false},
        {-1, 0, false},
        {48, 49, false},
        {0, 14, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(board::neighbours(c.a, c.b), c.linked) << c.a << "-" << c.b;
        EXPECT_EQ(board::neighbours(c.b, c.a), c.linked) << c.b << "-" << c.a;
    }
}

TEST(BoardModel, GainBandsAndStars) {
    struct Gain {
        int marked, level, points;
    };
    // The numbers fit 10 points a cell below 5 cells, 20 from 5, 30 from 10 and 40 from 20, each
    // for the whole clear, plus 4 times the level: 49 cells at level 100 give 1960 + 400 = 2360.
    // Clearing nothing earns no level bonus either.
    const Gain gains[] = {{0, 1, 0},   {1, 3, 22},   {2, 1, 24},   {4, 1, 44},   {5, 1, 104},
                          {9, 1, 184}, {10, 1, 304}, {19, 1, 574}, {20, 1, 804}, {49, 100, 2360}};
    for (const auto& g : gains) EXPECT_EQ(board::gainFor(g.marked, g.level), g.points) << g.marked;

    struct Stars {
        int score, goal, stars;
    };
    // The second star starts at one and a half times the goal (1350 for 900), the third at twice
    // the goal; each limit is tested with the score just below it.
    const Stars stars[] = {{900, 900, 1}, {1349, 900, 1}, {1350, 900, 2}, {1799, 900, 2}, {1800, 900, 3}};
    for (const auto& s : stars) EXPECT_EQ(board::starsFor(s.score, s.goal), s.stars) << s.score;
}

struct FillStats {
    int plain = 0, row = 0, column = 0, cross = 0, rainbow = 0;
};

// Fills one board per seed and counts its cells by special, checking on the way that kind and
// special code agree. Fixed seeds make the counts the same on every run.
FillStats fillOverSeeds(int mask, int seeds) {
    FillStats s;
    Rand48 rng;
    board::BoardModel m;
    for (int seed = 0; seed < seeds; ++seed) {
        rng.seed(1700000000 + seed);
        m.fill(mask, rng);
        for (int t = 0; t < 49; ++t) {
            int code = m.specials[t / 7][t % 7], kind = m.kinds[t / 7][t % 7];
            if (code == 0) {
                ++s.plain;
                EXPECT_LT(kind, 5);
            } else if (code == 900) {
                ++s.rainbow;
                EXPECT_EQ(kind, 100);
            } else {
                // The hundreds digit of a code is the shape and the last two digits are the kind
                // plus one: 203 is a column special of kind 2. The rainbow's 900 is taken out
                // before this branch, and whatever is neither 1 nor 2 in the hundreds counts as a
                // cross.
                EXPECT_EQ(code % 100, kind + 1) << "a special keeps its candy's kind";
                (code / 100 == 1 ? s.row : code / 100 == 2 ? s.column : s.cross)++;
            }
        }
    }
    return s;
}

TEST(BoardFill, MasksEnableTheirSpecialsAtThreeInAHundred) {
    const int seeds = 400, cells = seeds * 49;  // 19600 cells
    FillStats none = fillOverSeeds(0, seeds);
    EXPECT_EQ(none.plain, cells);

    // The ones digit of the mask enables rows and the tens digit columns, so 11 turns on both.
    FillStats rowsAndColumns = fillOverSeeds(11, seeds);
    // With 19600 cells a rate of 0.03 has a standard deviation of about 0.0012, so the tolerance
    // of 0.006 is close to five of them.
    EXPECT_NEAR(rowsAndColumns.row / double(cells), 0.03, 0.006);
    // The column draw comes only after the row draw has missed, hence 0.97 * 0.03 = 0.0291.
    EXPECT_NEAR(rowsAndColumns.column / double(cells), 0.97 * 0.03, 0.006);
    EXPECT_EQ(rowsAndColumns.cross + rowsAndColumns.rainbow, 0);

    FillStats rowsOnly = fillOverSeeds(1, seeds);
    EXPECT_EQ(rowsOnly.column + rowsOnly.cross + rowsOnly.rainbow, 0);
    // Without this, a fill that made no specials at all would pass the zero check above.
    EXPECT_GT(rowsOnly.row, 0);

    // 1000: only the rainbow test can pass, the fourth draw of a cell.
    FillStats rainbow = fillOverSeeds(1000, seeds);
    EXPECT_EQ(rainbow.row + rainbow.column + rainbow.cross, 0);
    // The expected rate counts a cell only when its first three draws miss: 0.03 * 0.97 * 0.97 *
    // 0.97 is about 0.0274.
    EXPECT_NEAR(rainbow.rainbow / double(cells), 0.03 * 0.97 * 0.97 * 0.97, 0.006);
}

TEST(BoardFill, MasksOfTwoThousandAndMoreKeepTheirDigitsButNeverTheRainbow) {
    struct Case {
        int mask;
        bool row, column, cross;
    };
    // A digit enables its shape only when it is exactly 1, with crosses on the hundreds: 12 has a
    // 2 in the ones place, so it gives columns but no rows, and 9110 gives columns and crosses.
    const Case cases[] = {
        {2000, false, false, false}, {2111, true, true, true}, {2001, true, false, false},
        {9110, false, true, true},   {12, false, true, false}, {10000, false, false, false},
    };
    const int seeds = 200;
    for (const auto& c : cases) {
        // 200 boards are 9800 cells, where an enabled shape is expected roughly 290 times, so a
        // count of zero means it is off.
        FillStats s = fillOverSeeds(c.mask, seeds);
        EXPECT_EQ(s.rainbow, 0) << c.mask;
        EXPECT_EQ(s.row > 0, c.row) << c.mask;
        EXPECT_EQ(s.column > 0, c.column) << c.mask;
        EXPECT_EQ(s.cross > 0, c.cross) << c.mask;
    }
}

TEST(BoardLink, EachMoveOfTheFingerMakesItsEdit) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> cells;  // {column, row, kind} over the plain board
        int start;
        std::vector<int> steps;
        std::vector<Move> moves;
        int pathTop, marked;
    };
    const int R = board::kRainbowKind;
    // Tags here are 7 * row + column: 15 is column 1, row 2; 16 lies to its right, 23 below 16 and
    // 22 below 15. In the closing case the finger goes from 22 to 16, already on the path, so the
    // link keeps its four cells and pathTop stays at 3.
    const Case cases[] = {
        {"a neighbour of the kind joins", {{1, 2, 0}, {2, 2, 0}}, 15, {16}, {Move::Extend}, 1, 2},
        {"a diagonal neighbour joins", {{1, 2, 0}, {2, 3, 0}}, 15, {23}, {Move::Extend}, 1, 2},
        {"another kind blocks", {{1, 2, 0}, {2, 2, 0}, {3, 2, 1}}, 15, {16, 17}, {Move::Extend, Move::Blocked}, 1, 2},
        {"a cell two away is no move", {{1, 2, 0}, {3, 2, 0}}, 15, {17}, {Move::None}, 0, 1},
        {"off the board is no move", {}, 0, {-1, 49}, {Move::None, Move::None}, 0, 1},
        {"row ends do not wrap", {{6, 0, 0}, {0, 1, 0}}, 6, {7}, {Move::None}, 0, 1},
        {"back onto the previous cell", {{1, 2, 0}, {2, 2, 0}}, 15, {16, 15}, {Move::Extend, Move::StepBack}, 0, 1},
        {"staying on the head is no move", {{1, 2, 0}, {2, 2, 0}}, 15, {16, 16}, {Move::Extend, Move::None}, 1, 2},
        {"onto an older cell closes",
         {{1, 2, 0}, {2, 2, 0}, {2, 3, 0}, {1, 3, 0}},
         15,
         {16, 23, 22, 16},
         {Move::Extend, Move::Extend, Move::Extend, Move::Close},
         3,
         4},
        {"a rainbow met by the link", {{1, 2, 0}, {2, 2, R}}, 15, {16}, {Move::Rainbow}, 1, 2},
        {"a rainbow head meets another kind", {{1, 2, R}, {2, 2, 3}}, 15, {16}, {Move::Rainbow}, 1, 2},
        {"two rainbows link like a kind", {{1, 2, R}, {2, 2, R}}, 15, {16}, {Move::Extend}, 1, 2},
    };
    for (const auto& c : cases) {
        board::BoardModel m = boardWith(c.cells);
        m.startLink(c.start);
        // Checked before any step, because the kind must come from the start cell itself, a
        // rainbow included.
        EXPECT_EQ(m.linkKind, m.kindAt(c.start)) << c.what;
        // The loop below indexes moves by the position in steps, so unequal lists must stop the
        // test here.
        ASSERT_EQ(c.steps.size(), c.moves.size()) << c.what;
        for (size_t i = 0; i < c.steps.size(); ++i) EXPECT_EQ(m.stepTo(c.steps[i]), c.moves[i]) << c.what << " " << i;
        EXPECT_EQ(m.pathTop, c.pathTop) << c.what;
        // Stepping back has to unmark the cell it leaves: 15, 16, 15 ends with one marked cell,
        // not two.
        EXPECT_EQ(m.markedCount(), c.marked) << c.what;
        EXPECT_EQ(m.linkLength(), c.pathTop + 1) << c.what;
        // Together with the count above, this shows that the marked cells are exactly those on the
        // path.
        for (int i = 0; i <= m.pathTop; ++i) EXPECT_EQ(m.markAt(m.path[i]), 1) << c.what << " cell " << m.path[i];
    }
}

TEST(BoardRefill, SurvivorsFallInOrderAndNewCandiesFillTheTop) {
    struct Case {
        std::vector<int> markedRows;       // in column 3
        std::vector<int> survivorsLandOn;  // rows 0..6 that were not marked, in order, land here
    };
    // Row 0 is the top and candies fall towards row 6, so a survivor moves down by the number of
    // marked rows below it. With 1, 4 and 6 marked, rows 0, 2, 3 and 5 land on 3, 4, 5 and 6.
    const Case cases[] = {
        {{5, 6}, {2, 3, 4, 5, 6}}, {{0}, {1, 2, 3, 4, 5, 6}},   {{3}, {1, 2, 3, 4, 5, 6}},
        {{1, 4, 6}, {3, 4, 5, 6}}, {{0, 1, 2, 3, 4, 5, 6}, {}}, {{}, {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases) {
        board::BoardModel m;
        // Labels that no draw makes, so each survivor can be followed.
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 7; ++col) m.kinds[r][col] = 10 * col + r + 1000, m.specials[r][col] = r;
        for (int r : c.markedRows) m.marks[r][3] = 1;
        Rand48 rng;
        rng.seed(7);
        // Mask 0 enables no special, which is why the fresh cells can be held to kinds 0 to 4 and
        // code 0.
        m.refill(0, rng);
        std::vector<int> survivors;
        for (int r = 0; r < 7; ++r)
            if (std::find(c.markedRows.begin(), c.markedRows.end(), r) == c.markedRows.end()) survivors.push_back(r);
        ASSERT_EQ(survivors.size(), c.survivorsLandOn.size());
        for (size_t i = 0; i < survivors.size(); ++i) {
            // Column 3 was labelled 1030 plus the row, so the value found tells which row the
            // candy came from.
            EXPECT_EQ(m.kinds[c.survivorsLandOn[i]][3], 1030 + survivors[i]) << "row " << survivors[i];
            EXPECT_EQ(m.specials[c.survivorsLandOn[i]][3], survivors[i]) << "a special falls with its candy";
        }
        int fresh = static_cast<int>(c.markedRows.size());
        for (int r = 0; r < fresh; ++r) {
            EXPECT_GE(m.kinds[r][3], 0);
            EXPECT_LT(m.kinds[r][3], 5) << "a plain mask draws plain candies";
            EXPECT_EQ(m.specials[r][3], 0);
        }
        EXPECT_EQ(m.markedInColumn(3), fresh) << "the marks stay for the sprites";
        for (int r = 0; r < 7; ++r) EXPECT_EQ(m.kinds[r][2], 1020 + r) << "other columns stay";
    }
}

TEST(LevelRun, ClearsAddTheirBandsPointsToTheScore) {
    struct Case {
        int level;
        std::vector<int> clears;  // marked cells of each clear
        int score, lastGain;
    };
    // The level's bonus is added at each clear, not once a level: at level 3 clears of 4, 10 and
    // 20 give 40 + 12, 300 + 12 and 800 + 12. lastGain holds just the latest of them.
    const Case cases[] = {
        {1, {2}, 24, 24}, {1, {2, 5}, 24 + 104, 104}, {3, {4, 10, 20}, 52 + 312 + 812, 812}, {100, {49}, 2360, 2360},
        {1, {0}, 0, 0},
    };
    for (const auto& c : cases) {
        board::LevelRun run(c.level);
        for (int marked : c.clears) run.JiSuan(marked);
        EXPECT_EQ(run.score, c.score) << c.level;
        EXPECT_EQ(run.lastGain, c.lastGain) << c.level;
    }
}

TEST(LevelRun, StartsWithTheLevelsGoalAndFullClock) {
    struct Case {
        int level, goal, ticks;
    };
    // The goals fit 400 * level + 500 and the clocks 1000 + 12 * level: level 3 has 1700 points
    // and 1036 ticks.
    for (const Case& c : {Case{1, 900, 1012}, Case{3, 1700, 1036}, Case{100, 40500, 2200}}) {
        board::LevelRun run(c.level);
        EXPECT_EQ(run.goalScore, c.goal);
        EXPECT_EQ(run.ticksLeft, c.ticks);
        EXPECT_EQ(run.score + run.started + run.ended + run.paused + run.busy + run.goalShown, 0);
    }
}

TEST(LevelRun, TheClockTicksOnlyWhileLiveShowsTheGoalOnceAndEndsAtZero) {
    struct Case {
        const char* what;
        int started, paused, ticksLeft, score;
        bool counted, goalReached, ended;
        int ticksAfter;
    };
    // The last tick takes the clock from 1 straight to -1, the value that marks it as over; a
    // further tick is then not counted and reports no second end. The goal of level 1 is 900, so a
    // score equal to the goal already reaches it.
    const Case cases[] = {
        {"before the start", 0, 0, 500, 0, false, false, false, 500},
        {"paused", 1, 1, 500, 0, false, false, false, 500},
        {"live", 1, 0, 500, 0, true, false, false, 499},
        {"the goal reached", 1, 0, 500, 900, true, true, false, 499},
        {"the last tick", 1, 0, 1, 0, true, false, true, -1},
        {"the last tick with the goal", 1, 0, 1, 5000, true, true, true, -1},
        {"already over", 1, 0, -1, 0, false, false, false, -1},
    };
    for (const auto& c : cases) {
        board::LevelRun run(1);
        // The state is set directly, so each row stands alone and needs no earlier ticks or
        // clears.
        run.started = c.started, run.paused = c.paused, run.ticksLeft = c.ticksLeft, run.score = c.score;
        board::LevelRun::Tick t = run.tick();
        EXPECT_EQ(t.counted, c.counted) << c.what;
        EXPECT_EQ(t.goalReached, c.goalReached) << c.what;
        EXPECT_EQ(t.ended, c.ended) << c.what;
        EXPECT_EQ(run.ticksLeft, c.ticksAfter) << c.what;
        EXPECT_EQ(run.ended, c.ended ? 1 : 0) << c.what;
        if (c.goalReached) {
            EXPECT_FALSE(run.tick().goalReached) << c.what << ": the banner shows once";
        }
    }
}

TEST(LevelRun, TheTimeItemAddsUpToAFullClock) {
    struct Case {
        int level, before, after;
    };
    // The item adds 400 + 12 * level ticks, capped at the full clock: at level 1, 100 becomes 512,
    // while 900 + 412 would be 1312 and stops at 1012. At level 50, 0 becomes 1000 of a possible
    // 1600.
    for (const Case& c : {Case{1, 100, 512}, Case{1, 900, 1012}, Case{1, 1012, 1012}, Case{50, 0, 1000}}) {
        board::LevelRun run(c.level);
        run.ticksLeft = c.before;
        run.addTime();
        EXPECT_EQ(run.ticksLeft, c.after) << c.level << " " << c.before;
    }
}

TEST(LevelRun, TouchesCountOnlyOnALiveIdleBoard) {
    struct Case {
        int started, paused, busy, ended;
        bool takes;
    };
    // Each refused row differs from the accepted first one in a single field, so every condition
    // is shown to block touches by itself.
    const Case cases[] = {
        {1, 0, 0, 0, true}, {0, 0, 0, 0, false}, {1, 1, 0, 0, false}, {1, 0, 1, 0, false}, {1, 0, 0, 1, false}};
    for (const auto& c : cases) {
        board::LevelRun run(1);
        run.started = c.started, run.paused = c.paused, run.busy = c.busy, run.ended = c.ended;
        EXPECT_EQ(run.takesTouches(), c.takes) << c.started << c.paused << c.busy << c.ended;
    }
}

TEST(LevelRun, OneItemIsArmedAtATimeAndASecondPressDisarms) {
    const int bomb = items::itemIndex("ZhaDan"), cross = items::itemIndex("ShiZi");
    const int sameColour = items::itemIndex("TongSe");
    board::LevelRun run(1);
    // toggleArmed returns whether the item is armed after the press, so a press that disarms gives
    // false.
    EXPECT_TRUE(run.toggleArmed(bomb));
    EXPECT_TRUE(run.isArmed(bomb));
    EXPECT_TRUE(run.toggleArmed(cross));
    EXPECT_FALSE(run.isArmed(bomb)) << "arming another drops the first";
    EXPECT_FALSE(run.toggleArmed(cross));
    EXPECT_FALSE(run.anyArmed());
    // Something must be armed first, or the check after disarm() would pass without it doing
    // anything.
    run.toggleArmed(sameColour);
    run.disarm();
    EXPECT_FALSE(run.anyArmed());
}

TEST(Random48, MatchesTheCLibraryGenerator) {
    Rand48 r;
    // lrand48 draws from one state shared by the whole process, so it has to be set before it is
    // compared with a fresh Rand48.
    srand48(0x1234ABCD);  // the C library's unseeded state is this seed
    Rand48 unseeded;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(unseeded.next(), lrand48());
    for (long seed : {0L, 1L, 1700000000L, -5L}) {
        srand48(seed);
        // The same object is seeded again after 20 draws, so seed() must replace the whole state
        // and leave nothing of the previous run.
        r.seed(seed);
        for (int i = 0; i < 20; ++i) EXPECT_EQ(r.next(), lrand48()) << "seed " << seed;
    }
}

TEST(RandomDraws, BelowAndChanceFollowTheirDraw) {
    struct Case {
        float p;
        int hitsOf100;  // draws 0..99 that count as a hit
    };
    // The ends are uneven: 0 never hits, but 1 still misses one draw of the hundred, and 0.05 hits
    // three times, the rate the fill tests expect.
    for (const Case& c : {Case{0.05f, 3}, Case{0.5f, 49}, Case{0.0f, 0}, Case{1.0f, 99}}) {
        int hits = 0;
        for (int r = 0; r < 100; ++r) {
            // A generator whose next draw of 0..99 is r: search the seeds.
            for (long seed = 0;; ++seed) {
                // Looking at a draw uses it up, so a probe finds the seed and a second generator
                // with that seed hands the same draw to chance().
                Rand48 probe;
                probe.seed(seed);
                if (probe.next() % 100 != r) continue;
                Rand48 rng;
                rng.seed(seed);
                hits += board::chance(rng, c.p);
                break;
            }
        }
        EXPECT_EQ(hits, c.hitsOf100) << c.p;
    }
    Rand48 rng;
    // A limit of zero or less gives 0 instead of a remainder by zero.
    EXPECT_EQ(board::randomBelow(rng, 0), 0);
    EXPECT_EQ(board::randomBelow(rng, -3), 0);
    for (int i = 0; i < 100; ++i) {
        int v = board::randomBelow(rng, 7);
        EXPECT_TRUE(v >= 0 && v < 7) << v;
    }
}

TEST(BoardLayout, CellCentresStepByASeventhOfTheWidth) {
    struct Case {
        int c, r;
        float x, y;
    };
    // A cell is 480 / 7 = 68.571 wide, and column 0 is centred half a cell in, at 34.286. Rows are
    // numbered downwards while y grows upwards: row 3 is at 320, row 0 three cells higher at
    // 525.714 and row 6 three lower at 114.286.
    for (const Case& c :
         {Case{0, 6, 34.285713f, 114.28571f}, Case{3, 3, 240, 320}, Case{6, 0, 445.71429f, 525.71429f}}) {
        EXPECT_NEAR(board::cellCentre(c.c, c.r).x, c.x, 1e-3) << c.c << "," << c.r;
        EXPECT_NEAR(board::cellCentre(c.c, c.r).y, c.y, 1e-3) << c.c << "," << c.r;
    }
}

}  // namespace
