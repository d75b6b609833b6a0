// Every clear the rules decide, with no engine and nothing drawn: a link
// with the specials on it, the rainbow candy, each item on its candy, the
// refill after a clear and the life of a clear in the level's run.
#include "game/rules/clearing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "game/rules/board_model.h"
#include "game/rules/items.h"
#include "game/rules/level_run.h"

namespace {

using board::Effect;
using Phase = board::LevelRun::ClearPhase;

// Shorthand for the kind number that boardWith writes into a rainbow cell; the cell's special code
// is stored beside it.
constexpr int R = board::kRainbowKind;

// A board where no two neighbours share a kind ((c + 2 r) mod 5), then the
// given cells {column, row, special code}: a code below 100 is a plain kind,
// 900 the rainbow, anything else a special of its own kind.
board::BoardModel boardWith(const std::vector<std::array<int, 3>>& cells) {
    board::BoardModel m;
    // Stepping one column changes c + 2r by 1 and one row by 2, and a diagonal changes it by 1 or
    // 3, so mod 5 no touching cells match. Since 7 and 2 are equal mod 5, the kind is also the tag
    // mod 5: tag 10 is column 3, row 1, kind 0.
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) m.kinds[r][c] = (c + 2 * r) % 5;
    // Entries are applied in order, so a later one for the same cell wins. The rainbow test relies
    // on this when it lists the whole board and then replaces two cells.
    for (auto [c, r, code] : cells) {
        m.specials[r][c] = code < 100 ? 0 : code;
        // The last two digits of a special code, less one, are its kind: 101 gives kind 0, 202
        // kind 1, 204 kind 3. A plain partner must carry that kind to link with it.
        m.kinds[r][c] = code < 100 ? code : code == board::kRainbowCode ? R : code % 100 - 1;
    }
    m.clearPath();
    return m;
}

// The finger down on the first cell and over the others.
void link(board::BoardModel& m, const std::vector<std::array<int, 2>>& cells) {
    // The list must hold at least one cell, as the first is read unchecked. What stepTo returns is
    // dropped here, so a refused step shows up later as a wrong set of cleared cells.
    m.startLink(board::tagOf(cells[0][0], cells[0][1]));
    for (size_t i = 1; i < cells.size(); ++i) m.stepTo(board::tagOf(cells[i][0], cells[i][1]));
}

// Tags count along the rows, row * 7 + column, so row 3 is 21 to 27. The result is ascending and
// can be compared with a clear's cells as it stands.
std::vector<int> rowOf(int r) {
    std::vector<int> v;
    for (int c = 0; c < 7; ++c) v.push_back(board::tagOf(c, r));
    return v;
}
// Ascending as well, in steps of 7: column 3 is 3, 10, 17 up to 45.
std::vector<int> columnOf(int c) {
    std::vector<int> v;
    for (int r = 0; r < 7; ++r) v.push_back(board::tagOf(c, r));
    return v;
}
// Union of two tag lists. Sorting has to come first because std::unique drops only adjacent
// repeats, and the tests compare vectors in order. Row 3 with column 3 gives 7 + 7 - 1 = 13 cells,
// tag 24 being shared.
std::vector<int> cellsOf(std::vector<int> a, const std::vector<int>& b = {}) {
    a.insert(a.end(), b.begin(), b.end());
    std::sort(a.begin(), a.end());
    a.erase(std::unique(a.begin(), a.end()), a.end());
    return a;
}

TEST(ClearLink, EachSpecialOnTheLinkMarksItsLinesAndShowsItsBeams) {
    struct Beam {
        int c, r;
        bool horizontal;
    };
    struct Case {
        const char* what;
        std::vector<std::array<int, 3>> cells;  // {column, row, code} over the plain board
        std::vector<std::array<int, 2>> path;
        std::vector<int> cleared;
        // In the order they are expected to fire, since the check goes index by index; a cross
        // contributes two entries, the horizontal one first.
        std::vector<Beam> beams;
    };
    // Each link partner is given the special's kind, because the plain pattern would not match:
    // cell (4, 3) is kind 0 by the pattern and is set to 1 to follow code 202. Its tag, 3 * 7 + 4
    // = 25, lies outside column 3 and so is added to the expected cells.
    const Case cases[] = {
        {"a plain link of two", {{2, 2, 0}, {3, 2, 0}}, {{2, 2}, {3, 2}}, {16, 17}, {}},
        {"a row special at the left edge",
         {{0, 3, 101}, {0, 4, 0}},
         {{0, 3}, {0, 4}},
         cellsOf(rowOf(3), {board::tagOf(0, 4)}),
         {{0, 3, true}}},
        {"a row special at the right edge: the same row, its own beam",
         {{6, 3, 101}, {6, 4, 0}},
         {{6, 4}, {6, 3}},
         cellsOf(rowOf(3), {board::tagOf(6, 4)}),
         {{6, 3, true}}},
        {"a column special", {{3, 3, 202}, {4, 3, 1}}, {{3, 3}, {4, 3}}, cellsOf(columnOf(3), {25}), {{3, 3, false}}},
        {"a cross marks 13 cells, across first",
         {{3, 3, 303}, {3, 4, 2}},
         {{3, 3}, {3, 4}},
         cellsOf(rowOf(3), columnOf(3)),
         {{3, 3, true}, {3, 3, false}}},
        {"two row specials on one row: one row, two beams",
         {{1, 3, 103}, {2, 3, 103}},
         {{1, 3}, {2, 3}},
         rowOf(3),
         {{1, 3, true}, {2, 3, true}}},
        {"a special off the link does not fire, though its cell clears",
         {{0, 3, 101}, {0, 4, 0}, {5, 3, 204}},
         {{0, 3}, {0, 4}},
         cellsOf(rowOf(3), {board::tagOf(0, 4)}),
         {{0, 3, true}}},
        {"specials fire in link order",
         {{3, 4, 202}, {3, 3, 302}},
         {{3, 4}, {3, 3}},
         cellsOf(rowOf(3), columnOf(3)),
         {{3, 4, false}, {3, 3, true}, {3, 3, false}}},
    };
    // A fresh board and run per case keep scores and marks from carrying over, which is what lets
    // the total score equal a single gain below.
    for (const auto& c : cases) {
        board::BoardModel m = boardWith(c.cells);
        board::LevelRun run(1);
        run.start();
        link(m, c.path);
        std::optional<board::Clear> clear = board::clearLink(m, run);
        // Must stop the test when there is no clear, because the optional is dereferenced from
        // here on.
        ASSERT_TRUE(clear) << c.what;
        EXPECT_EQ(clear->cells, c.cleared) << c.what;
        const std::vector<board::Beam> beams = clear->beams();
        // An equal count is required before the loop, which indexes both lists by the same i.
        ASSERT_EQ(beams.size(), c.beams.size()) << c.what;
        for (size_t i = 0; i < beams.size(); ++i) {
            EXPECT_EQ(beams[i].tag, board::tagOf(c.beams[i].c, c.beams[i].r)) << c.what << " beam " << i;
            EXPECT_EQ(beams[i].horizontal, c.beams[i].horizontal) << c.what << " beam " << i;
        }
        // Counts distinct cells, so a cell that lies on two lines, or on the link and a line,
        // scores once: the cross case pays for 13. The 1 passed to gainFor is the level the run
        // was built with.
        const int n = static_cast<int>(c.cleared.size());
        EXPECT_EQ(clear->gain, board::gainFor(n, 1)) << c.what << ": every marked cell counts once";
        EXPECT_EQ(run.score, clear->gain) << c.what;
        EXPECT_EQ(run.lastGain, clear->gain) << c.what;
        EXPECT_EQ(run.busy, 1) << c.what;
        EXPECT_FALSE(run.takesTouches()) << c.what;
        EXPECT_EQ(run.clearPhase(), Phase::Removing) << c.what;
    }
}

TEST(ClearLink, ALoneCandyIsNoClear) {
    board::BoardModel m = boardWith({{3, 3, 101}});
    board::LevelRun run(1);
    run.start();
    m.startLink(board::tagOf(3, 3));
    EXPECT_FALSE(board::makesClear(m));
    EXPECT_FALSE(board::clearLink(m, run)) << "a row special alone fires nothing";
    // The mark set by startLink is still there: the refused clear neither removes it nor adds
    // others.
    EXPECT_EQ(m.markedCount(), 1);
    EXPECT_EQ(run.score + run.busy, 0);
    EXPECT_EQ(run.clearPhase(), Phase::None);
}

TEST(ClearRainbow, TheRainbowClearsEveryCandyOfTheKindItMeets) {
    struct Case {
        const char* what;
        std::vector<std::array<int, 2>> path;
    };
    const Case cases[] = {
        {"from the rainbow onto the kind", {{3, 3}, {4, 3}}},
        {"from the kind onto the rainbow", {{4, 3}, {3, 3}}},
    };
    for (const auto& c : cases) {
        // Kinds 0 and 1 only, a single candy of kind 2 next to a rainbow.
        std::vector<std::array<int, 3>> cells;
        // A checkerboard of two kinds, so a clear that picked the wrong kind would take far more
        // than the two cells expected.
        for (int r = 0; r < 7; ++r)
            for (int col = 0; col < 7; ++col) cells.push_back({col, r, (col + r) % 2});
        cells.push_back({4, 3, 2});
        cells.push_back({3, 3, board::kRainbowCode});
        board::BoardModel m = boardWith(cells);
        board::LevelRun run(1);
        run.start();
        const int head = board::tagOf(c.path[0][0], c.path[0][1]);
        const int cur = board::tagOf(c.path[1][0], c.path[1][1]);
        m.startLink(head);
        // The step itself reports the meeting with the rainbow, in both directions; the target
        // lookup after it makes sense only for such a step.
        ASSERT_EQ(m.stepTo(cur), board::BoardModel::Move::Rainbow) << c.what;
        EXPECT_EQ(board::rainbowTarget(m, head, cur), board::tagOf(4, 3))
            << c.what << ": the kind that is not the rainbow";
        board::Clear clear = board::clearKind(m, run, board::rainbowTarget(m, head, cur));
        // The rainbow sits at 3 * 7 + 3 = 24 and its partner at 25. The rainbow's cell is expected
        // to go too, although its kind is not the one being cleared.
        EXPECT_EQ(clear.cells, (std::vector<int>{24, 25})) << c.what << ": the one candy of kind 2 and the rainbow";
        EXPECT_TRUE(clear.specials.empty()) << c.what << ": a rainbow shows no beam";
        // Written as a number rather than through gainFor, so a change to the scoring formula is
        // noticed here: two cells at level 1 give 24.
        EXPECT_EQ(run.score, 24) << c.what;
        EXPECT_EQ(run.busy, 1) << c.what;
    }
}

TEST(ClearRainbow, AKindOfManyCandiesClearsThemAll) {
    board::BoardModel m = boardWith({});
    board::LevelRun run(2);
    board::Clear clear = board::clearKind(m, run, board::tagOf(0, 0));  // kind 0: (c + 2 r) mod 5 == 0
    std::vector<int> kind0;
    // Turns the tag back into column t % 7 and row t / 7. The matches are the ten multiples of 5
    // from 0 to 45, collected in ascending order as the comparison needs.
    for (int t = 0; t < 49; ++t)
        if ((t % 7 + 2 * (t / 7)) % 5 == 0) kind0.push_back(t);
    EXPECT_EQ(clear.cells, kind0);
    EXPECT_EQ(clear.gain, board::gainFor(static_cast<int>(kind0.size()), 2));
}

TEST(UseItem, EachItemClearsWhatItsEffectSays) {
    struct Case {
        const char* key;
        int c, r;
        std::vector<int> cleared;  // empty: the cells of the touched candy's kind
    };
    const Case cases[] = {
        {"ZhaDan", 4, 2, {board::tagOf(4, 2)}},
        {"ZhaDan", 0, 6, {42}},
        {"ShiZi", 5, 2, cellsOf(rowOf(2), columnOf(5))},
        {"ShiZi", 0, 0, cellsOf(rowOf(0), columnOf(0))},
        {"TongSe", 2, 3, {}},
    };
    for (const auto& c : cases) {
        board::BoardModel m = boardWith({});
        board::LevelRun run(3);
        run.start();
        const int item = items::itemIndex(c.key);
        // An unknown key would give kNoItem, which must not go on to useItem as an index.
        ASSERT_NE(item, items::kNoItem) << c.key;
        const int tag = board::tagOf(c.c, c.r);
        std::vector<int> expect = c.cleared;
        // Worked out from the board before the item is used. For the touched cell (2, 3), tag 23,
        // the kind is 3, which gives the ten tags 3, 8, 13 up to 48.
        if (expect.empty())
            for (int t = 0; t < 49; ++t)
                if (m.kindAt(t) == m.kindAt(tag)) expect.push_back(t);
        // Leaves a mark on the touched cell, as in play. That cell is part of each expected set,
        // so the mark must not change the result or the gain.
        m.startLink(tag);  // the touch that used it
        board::Clear clear = board::useItem(m, run, item, tag);
        EXPECT_EQ(clear.cells, expect) << c.key << " at " << tag;
        EXPECT_TRUE(clear.specials.empty()) << c.key << ": items show no beams";
        EXPECT_EQ(clear.gain, board::gainFor(static_cast<int>(expect.size()), 3)) << c.key;
        EXPECT_EQ(clear.ticksAdded, 0) << c.key;
        EXPECT_EQ(run.busy, 1) << c.key;
    }
    // The bomb's one candy at level 3 scores 22; a cross always 13 cells.
    board::BoardModel m = boardWith({});
    board::LevelRun run(3);
    EXPECT_EQ(board::useItem(m, run, items::itemIndex("ZhaDan"), 10).gain, 22);
}

TEST(UseItem, TheTimeItemChangesTheClockAndStartsNoClear) {
    struct Case {
        int level, before, added;
    };
    // At level 1 the item adds up to 412 ticks but does not take the clock past 1012: 100 becomes
    // 512, 900 gets just 112, and a clock already at 1012 gets nothing.
    for (const Case& c : {Case{1, 100, 412}, Case{1, 900, 112}, Case{1, 1012, 0}, Case{50, 0, 1000}}) {
        board::BoardModel m = boardWith({});
        board::LevelRun run(c.level);
        run.start();
        // Set after start so that the case's own value is what the item finds.
        run.ticksLeft = c.before;
        board::Clear clear = board::useItem(m, run, items::itemIndex("ShiJian"), board::kNoCell);
        EXPECT_EQ(clear.ticksAdded, c.added) << c.level << " " << c.before;
        EXPECT_EQ(run.ticksLeft, c.before + c.added);
        EXPECT_TRUE(clear.cells.empty());
        EXPECT_EQ(m.markedCount(), 0);
        EXPECT_EQ(run.busy, 0) << "the board still takes touches";
        EXPECT_TRUE(run.takesTouches());
    }
}

TEST(Refill, SurvivorsFallLowestFirstAndNewCandiesFillEachColumnsTop) {
    struct Case {
        std::vector<std::array<int, 2>> cleared;  // {column, row}
        // Lowest first matters when moves are applied one by one: 31 must have left for 45 before
        // 17 can drop into it.
        std::vector<std::array<int, 2>> moves;    // {from, to} tags, in order
        std::vector<int> arrivals;
    };
    const Case cases[] = {
        // The two bottom candies of column 3: the five above fall two rows.
        {{{3, 5}, {3, 6}}, {{31, 45}, {24, 38}, {17, 31}, {10, 24}, {3, 17}}, {3, 10}},
        // One cell in each of two columns.
        {{{1, 2}, {5, 0}}, {{8, 15}, {1, 8}}, {1, 5}},
        {{{0, 0}}, {}, {0}},
    };
    for (const auto& c : cases) {
        board::BoardModel m = boardWith({});
        board::LevelRun run(1);
        run.start();
        // Marks are set by hand to get any shape of hole without a link. The bomb then goes on the
        // first of these cells, and its clear takes in the other marked ones too.
        for (auto [col, r] : c.cleared) m.marks[r][col] = 1;
        board::Clear clear =
            board::useItem(m, run, items::itemIndex("ZhaDan"), board::tagOf(c.cleared[0][0], c.cleared[0][1]));
        // Confirms that the hand-set marks were all counted, so the refill below starts from the
        // intended holes.
        ASSERT_EQ(clear.cells.size(), c.cleared.size());
        Rand48 rng;
        // A fixed seed makes the new candies the same on each run; their kinds are not checked,
        // only where they arrive.
        rng.seed(7);
        board::Fall fall = board::refill(m, run, 0, rng);
        ASSERT_EQ(fall.moves.size(), c.moves.size());
        for (size_t i = 0; i < fall.moves.size(); ++i) {
            EXPECT_EQ(fall.moves[i].from, c.moves[i][0]) << i;
            EXPECT_EQ(fall.moves[i].to, c.moves[i][1]) << i;
        }
        EXPECT_EQ(fall.arrivals, c.arrivals);
        EXPECT_EQ(m.markedCount(), 0) << "the marks go with the refill";
        EXPECT_EQ(run.clearPhase(), Phase::Falling);
        EXPECT_EQ(run.busy, 1) << "touches wait for the landing";
        // Refilling alone does not release the board; landed brings busy back to 0 and ends the
        // phase.
        run.landed();
        EXPECT_EQ(run.busy, 0);
        EXPECT_EQ(run.clearPhase(), Phase::None);
        EXPECT_TRUE(run.takesTouches());
    }
}

TEST(LevelRun, AClearsLifeTakesOneSecondFromGoneToTouchesBack) {
    EXPECT_FLOAT_EQ(board::kRefillDelay, 0.6f);
    EXPECT_FLOAT_EQ(board::kFallSeconds, 0.2f);
    // With a refill delay of 0.6 this leaves 0.4 seconds for touches to come back, twice the 0.2
    // of the fall. The float comparison allows for rounding in the sum.
    EXPECT_FLOAT_EQ(board::kRefillDelay + board::kInputBackDelay, 1.0f);
    EXPECT_LT(board::kFallSeconds, board::kInputBackDelay) << "the candies land before touches count";
    board::LevelRun run(1);
    EXPECT_FALSE(run.takesTouches()) << "before the ready-go";
    run.start();
    EXPECT_TRUE(run.takesTouches());
    run.pause();
    EXPECT_FALSE(run.takesTouches());
    // Resumed before the clear begins, so that the refusals that follow come from the clear and
    // not from the pause.
    run.resume();
    run.beginClear();
    EXPECT_FALSE(run.takesTouches());
    // The middle step of beginClear, refilled, landed: the candies are still falling, so touches
    // stay refused until the last call.
    run.refilled();
    EXPECT_FALSE(run.takesTouches());
    run.landed();
    EXPECT_TRUE(run.takesTouches());
}

}  // namespace
