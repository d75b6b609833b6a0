// One level on the real game screen, headless: set-up, linking, clearing,
// falling, score, clock and the end of the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "board_fixture.h"
#include "engine/dump.h"
#include "engine/json.h"
#include "game/rules/board_model.h"
#include "game/state/only_one.h"
#include "games_access.h"
#include "json_value.h"

namespace {

// ---- level set-up ---------------------------------------------------------

TEST(BoardSetUp, LevelParametersFollowTheLevelNumber) {
    // The expected values fit 500 + 400 * level for the goal and 1000 + 12 * level for the ticks,
    // so level 3 gives 1700 and 1036. Other tests in these files rely on the same numbers, such as
    // 900 and 1012 for level 1, so a change to either rule reaches well beyond this test.
    BoardGame b(3);
    EXPECT_EQ(b.g->run().goalScore, 1700);
    EXPECT_EQ(b.g->run().ticksLeft, 1036);
    EXPECT_EQ(b.g->run().score, 0);
    EXPECT_EQ(b.g->run().started, 0);
    // The goal's label is looked up by its place, because a search by type alone would also match
    // the other number labels of the screen. The cast gives null for nodes of another type, and
    // the position is read only after that check.
    auto* goal = b.h.find([](engine::Node* n) {
        auto* l = dynamic_cast<engine::NumberLabel*>(n);
        return l && l->position().x == 260 && l->position().y == 750;
    });
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(static_cast<engine::NumberLabel*>(goal)->text(), "1700");
}

TEST(BoardSetUp, SpritesShowTheirCellsCandies) {
    BoardGame b(1, 1111);  // every kind of special enabled
    // A tag counts the cells row by row, so tag 16 is column 2, row 2. The model's grids are
    // indexed [row][column], while centre() and tagOf() take the column first; swapping the two
    // goes unnoticed on the diagonal and fails elsewhere.
    for (int tag = 0; tag < 49; ++tag) {
        int c = tag % 7, r = tag / 7;
        engine::Sprite* candy = b.g->candyAt(tag);
        ASSERT_NE(candy, nullptr) << tag;
        EXPECT_EQ(candy->image(), board::candyImage(b.g->model().kinds[r][c], b.g->model().specials[r][c]));
        EXPECT_EQ(candy->z(), 5);
        EXPECT_FLOAT_EQ(candy->scaleX(), 0.8f);
        EXPECT_NEAR(candy->position().x, centre(c, r).x, 1e-3);
        EXPECT_NEAR(candy->position().y, centre(c, r).y, 1e-3);
        // The path has one entry for each of the 49 cells, and -1 marks an unused entry. Zero
        // could not serve for that, as it is the tag of the top left cell.
        EXPECT_EQ(b.g->model().path[tag], -1);
        EXPECT_EQ(b.g->model().marks[r][c], 0);
    }
}

// The same seed gives the same board: the clock at set-up is the seed.
TEST(BoardSetUp, TheClockSeedsTheBoard) {
    // Each call builds a whole game and returns a copy of its kinds, so the comparison is between
    // plain arrays, element by element, after the games themselves are gone.
    auto kindsAt = [](double clock) {
        BoardGame b(2, 0, clock);
        std::array<int, 49> k{};
        for (int t = 0; t < 49; ++t) k[t] = b.g->model().kinds[t / 7][t % 7];
        return k;
    };
    EXPECT_EQ(kindsAt(1700000000), kindsAt(1700000000));
    // One second of difference must already give another board. Both clocks are fixed numbers, so
    // the outcome does not vary from run to run.
    EXPECT_NE(kindsAt(1700000000), kindsAt(1700000001));
}

TEST(BoardFill, RainbowCellShowsItsImageOnTheScreen) {
    // Find a clock whose board holds a rainbow candy, then look at its sprite.
    for (double clock = 1000; clock < 1100; ++clock) {
        // With this mask a rainbow candy may appear but is not certain on a given board, so up to
        // 100 clocks are tried. The first hit ends the test, and finding none is a failure, so the
        // checks inside the loop cannot be skipped unnoticed.
        BoardGame b(1, 1000, clock);
        for (int t = 0; t < 49; ++t) {
            // A rainbow cell is recognised by its special, 900. Its kind is then 100, and the
            // picture takes its name from the special.
            if (b.g->model().specials[t / 7][t % 7] != 900) continue;
            EXPECT_EQ(b.g->model().kinds[t / 7][t % 7], 100);
            EXPECT_EQ(b.g->candyAt(t)->image(), "images/dt900.png");
            return;
        }
    }
    FAIL() << "no rainbow candy in 100 boards";
}

TEST(BoardModel, GamesCellNamesForwardToTheBoard) {
    // Tags 6 and 7 lie on either side of a row's end: 6 is column 6 of row 0, and 7 is column 0 of
    // row 1. The last cell is 6 * 7 + 6 = 48.
    EXPECT_EQ(Games::quX(6), 6);
    EXPECT_EQ(Games::quY(6), 0);
    EXPECT_EQ(Games::quX(7), 0);
    EXPECT_EQ(Games::quY(7), 1);
    EXPECT_EQ(Games::quTag(6, 6), 48);
}

// ---- start of a level -----------------------------------------------------

TEST(BoardStart, ReadyGoThenLiveAtTwoSeconds) {
    BoardGame b(1);
    // Taking the sounds also empties the list, so later checks see just what was played since.
    // Here it covers the set-up of the level.
    EXPECT_EQ(b.h.takeSounds(), std::vector<std::string>{"musics/readygo.mp3"});
    auto* ready = b.h.findByImage("images/games/ready.png");
    auto* go = b.h.findByImage("images/games/go.png");
    ASSERT_TRUE(ready && go);
    EXPECT_EQ(ready->z(), 10000);
    EXPECT_EQ(ready->scaleX(), 0);

    // A touch during the start does nothing.
    b.h.advance(1.0);
    b.touch(0, 0);
    EXPECT_EQ(b.g->model().marks[0][0], 0);
    b.lift(0, 0);

    // This brings the time to 1.9 s: "ready" has gone, "go" still shows, and no tick has been
    // taken from the 1012 of level 1. The next step passes 2.0 s, where the level goes live.
    b.h.advance(0.9);
    EXPECT_EQ(b.g->run().started, 0);
    EXPECT_EQ(b.g->run().ticksLeft, 1012) << "the clock waits for the start";
    EXPECT_EQ(b.h.findByImage("images/games/ready.png"), nullptr);
    ASSERT_NE(b.h.findByImage("images/games/go.png"), nullptr);
    b.h.advance(0.15);
    EXPECT_EQ(b.g->run().started, 1);
    EXPECT_EQ(b.h.findByImage("images/games/go.png"), nullptr);
}

TEST(BoardStart, NoStartSoundWhileEffectsAreOff) {
    auto store = std::make_shared<engine::MemorySettings>();
    store->setBool("music", false);
    BoardGame b(1, 0, 1000, store);
    EXPECT_TRUE(b.h.takeSounds().empty());
    // The level must still go live just after two seconds, so the start may not depend on the
    // sound being played.
    b.h.advance(2.05);
    EXPECT_EQ(b.g->run().started, 1);
}

// ---- touches and links ----------------------------------------------------

TEST(BoardTouch, BoundsAndTheHitBoxAroundEachCandy) {
    // A candy answers within 25 units of its centre on both axes, so 24.5 hits and 25.5 misses.
    // The board's outer bounds are checked as well: at y 85 a touch is refused although the bottom
    // candy's centre is near, while y 90 starts a link at tag 42, column 0 of row 6.
    struct Case {
        engine::Vec2 at;
        int tag;  // -1: nothing starts
    };
    engine::Vec2 c24 = centre(3, 3);
    const Case cases[] = {
        {c24, 24},
        {{c24.x + 24.5f, c24.y}, 24},
        {{c24.x - 24.5f, c24.y + 24.5f}, 24},
        {{c24.x + 25.5f, c24.y}, -1},
        {{c24.x, c24.y - 25.5f}, -1},
        {{c24.x + 30, c24.y + 30}, -1},
        {{centre(0, 6).x, 85}, -1},   // on the lower bound
        {{centre(0, 6).x, 90}, 42},   // inside it, within 25 of the centre
        {{centre(0, 0).x, 555}, -1},  // on the upper bound
        {{5, centre(0, 3).y}, -1},
        {{475, centre(6, 3).y}, -1},
        {{12, centre(0, 3).y}, 21},
    };
    for (const auto& c : cases) {
        // A fresh game for each case keeps a link or a log line of one touch from leaking into the
        // next.
        BoardGame b(1);
        b.waitForStart();
        bool claimed = b.touchAt(c.at);
        // A refused touch must leave no mark and must also report that it was not claimed.
        // Checking the marks alone would miss a touch that is swallowed without effect.
        if (c.tag < 0) {
            EXPECT_EQ(b.g->model().markedCount(), 0) << c.at.x << "," << c.at.y;
            EXPECT_FALSE(claimed);
        } else {
            EXPECT_EQ(b.g->model().path[0], c.tag) << c.at.x << "," << c.at.y;
            EXPECT_EQ(b.g->model().markAt(c.tag), 1);
            EXPECT_EQ(bubbles(b.g->candyAt(c.tag)), 1);
            // Starting a link logs the tag of the touched cell by itself, so the newest log line
            // must be that number.
            EXPECT_EQ(engine::takeLogLines().back(), std::to_string(c.tag));
        }
        // The finger goes up at the raw point, since several of the cases do not lie on a cell
        // that could be named by column and row.
        b.h.rt().up(c.at.x, c.at.y);
    }
}

TEST(BoardTouch, AWindowOfAnotherSizeMapsToTheSameCells) {
    GameHarness::Options o;
    // Both sides are 1.5 times the 480 by 800 design, so a cell centre in design units has to be
    // multiplied by 1.5 to give the touch point in the view. Cell (2,4) must still come out as tag
    // 30.
    o.view = {720, 1200};  // a view of another size than the design's
    BoardGame b(1, 0, 1000, nullptr, o);
    b.waitForStart();
    engine::Vec2 d = centre(2, 4);
    b.h.rt().down(d.x * 1.5f, d.y * 1.5f);
    EXPECT_EQ(b.g->model().path[0], board::tagOf(2, 4));
}

TEST(BoardLink, ExtendsOverItsKindStepsBackAndCloses) {
    BoardGame b(1);
    b.waitForStart();
    // A square of kind 0 with a candy of kind 1 beside it:  row 2: 0 0 1
    //                                                       row 3: 0 0 .
    b.setKinds({{1, 2, 0}, {2, 2, 0}, {3, 2, 1}, {1, 3, 0}, {2, 3, 0}});
    // Lines logged before this point are dropped, so that front() below is the line of the first
    // touch.
    engine::takeLogLines();
    b.touch(1, 2);
    b.moveTo(2, 2);
    b.moveTo(3, 2);  // another kind: nothing joins
    // pathTop is the index of the link's head, not its length: 1 means two cells are linked, and 0
    // means just the first.
    EXPECT_EQ(b.g->model().pathTop, 1);
    EXPECT_EQ(b.g->model().marks[2][3], 0);
    b.moveTo(2, 3);
    b.moveTo(1, 3);
    EXPECT_EQ(b.g->model().pathTop, 3);
    EXPECT_EQ(bubbles(b.g->candyAt(board::tagOf(1, 3))), 1);
    auto log = engine::takeLogLines();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "15");
    // The line lists ten path entries. The four linked tags come first, (1,2) = 15, (2,2) = 16,
    // (2,3) = 23 and (1,3) = 22, and the six unused entries show as -1.
    EXPECT_EQ(log.back(), "15,16,23,22,-1,-1,-1,-1,-1,-1,");

    // Back onto the previous cell: the head leaves the link.
    b.moveTo(2, 3);
    // Stepping back has to undo three things together: the head index, the cell's mark and the
    // bubble on its candy. A leftover mark would keep the cell counted as part of the link.
    EXPECT_EQ(b.g->model().pathTop, 2);
    EXPECT_EQ(b.g->model().marks[3][1], 0);
    EXPECT_EQ(bubbles(b.g->candyAt(board::tagOf(1, 3))), 0);
    b.moveTo(2, 2);
    EXPECT_EQ(b.g->model().pathTop, 1);
    b.moveTo(1, 2);
    EXPECT_EQ(b.g->model().pathTop, 0);
    EXPECT_EQ(b.g->model().marks[2][1], 1) << "the first cell stays";
    EXPECT_EQ(b.g->model().path[0], board::tagOf(1, 2));

    // Around the square and onto an older cell next to the head: all four clear at once.
    b.moveTo(2, 2);
    b.moveTo(2, 3);
    b.moveTo(1, 3);
    EXPECT_EQ(b.g->model().pathTop, 3);
    b.moveTo(2, 2);  // next to (1,3), on the link, not the previous cell
    EXPECT_EQ(b.g->run().busy, 1);
    // Four candies are worth 44; other tests here expect 24 for two, 34 for three and 104 for
    // five. The score is booked as the link closes, before the finger is lifted.
    EXPECT_EQ(b.g->run().score, 44);
    // The path is emptied and the sprites are gone at once, while the refill comes later. Until
    // then these four cells hold no candy, so code that reads candyAt() during the clear must
    // expect null.
    EXPECT_EQ(b.g->model().path[0], -1);
    for (auto [c, r] : {std::pair{1, 2}, {2, 2}, {2, 3}, {1, 3}}) EXPECT_EQ(b.g->candyAt(board::tagOf(c, r)), nullptr);
    b.lift(2, 2);
    EXPECT_EQ(b.g->run().score, 44) << "lifting during the clear changes nothing";
}

TEST(BoardLink, RowEndsNoLongerWrapOntoOtherRows) {
    struct Case {
        int from, to;
    };
    // The tags of these pairs differ by 1, 6, 8 and 6, the same steps that separate true
    // neighbours, yet the cells lie at opposite ends of rows. Tags 6 and 7, for example, are (6,0)
    // and (0,1). Neighbours must therefore be judged by column and row and not by the difference
    // of tags.
    const Case cases[] = {{6, 7}, {7, 13}, {13, 21}, {0, 6}};
    for (const auto& c : cases) {
        BoardGame b(1);
        b.waitForStart();
        // Both cells get the same kind, so that a refusal can come from their distance alone.
        b.setKinds({{c.from % 7, c.from / 7, 0}, {c.to % 7, c.to / 7, 0}});
        b.touch(c.from % 7, c.from / 7);
        b.moveTo(c.to % 7, c.to / 7);
        // The link still holds just its first cell, and lifting then clears nothing, as a link of
        // one is dropped without score.
        EXPECT_EQ(b.g->model().pathTop, 0) << c.from << "-" << c.to;
        b.lift(c.to % 7, c.to / 7);
        EXPECT_EQ(b.g->run().score, 0);
        EXPECT_EQ(b.g->run().busy, 0);
    }
}

TEST(BoardLink, LiftingClearsTwoOrMoreButNotOne) {
    BoardGame b(1);
    b.waitForStart();
    b.setKinds({{0, 0, 3}, {1, 1, 3}});
    b.touch(0, 0);
    b.lift(0, 0);
    EXPECT_EQ(b.g->run().score, 0);
    // Dropping a single cell must remove its mark, its bubble and its path entry. The same cell is
    // then touched again below, which would not start cleanly with any of them left behind.
    EXPECT_EQ(b.g->model().markedCount(), 0);
    EXPECT_EQ(bubbles(b.g->candyAt(0)), 0);
    EXPECT_EQ(b.g->model().path[0], -1);

    b.h.takeSounds();
    b.touch(0, 0);
    b.moveTo(1, 1);  // diagonal
    b.lift(1, 1);
    EXPECT_EQ(b.g->run().score, 24);
    EXPECT_EQ(b.g->run().lastGain, 24);
    EXPECT_EQ(b.h.takeSounds(), std::vector<std::string>{"musics/remove.mp3"});
    EXPECT_EQ(b.scoreLabel()->text(), "24");
    // Tags 0 and 8 are the two linked cells: (1,1) is 1 * 7 + 1 = 8.
    EXPECT_EQ(b.g->candyAt(0), nullptr);
    EXPECT_EQ(b.g->candyAt(8), nullptr);
}

TEST(BoardLink, TouchesAreRefusedWhilePausedEndedOrBusy) {
    for (int gate = 0; gate < 3; ++gate) {
        BoardGame b(1);
        b.waitForStart();
        // The conditional expression picks the field itself and not a copy, so the assignment sets
        // paused, ended or busy in the running level. The start has already passed, which leaves
        // that one flag as the reason for the refusal.
        board::LevelRun& run = GamesTestAccess::run(*b.g);
        (gate == 0 ? run.paused : gate == 1 ? run.ended : run.busy) = 1;
        EXPECT_FALSE(b.touch(3, 3)) << gate;
        EXPECT_EQ(b.g->model().markedCount(), 0);
    }
}

// ---- clearing, falling and refill -------------------------------------------

TEST(BoardClear, ColumnFallsInOrderAndNewCandiesDropFromAbove) {
    BoardGame b(1);
    b.waitForStart();
    // The two lowest cells of column 3 are cleared, so the five candies above them each have to
    // move down by two rows. Their sprites and kinds are kept to prove afterwards that the same
    // candies arrived in the same order.
    b.setKinds({{3, 5, 2}, {3, 6, 2}});
    std::array<engine::Sprite*, 5> survivors{};
    std::array<int, 5> survivorKinds{};
    for (int r = 0; r < 5; ++r) {
        survivors[r] = b.g->candyAt(board::tagOf(3, r));
        survivorKinds[r] = b.g->model().kinds[r][3];
    }
    // A candy in the next column serves as a control: clearing column 3 must not replace it.
    engine::Sprite* elsewhere = b.g->candyAt(board::tagOf(4, 6));
    b.touch(3, 5);
    b.moveTo(3, 6);
    b.lift(3, 6);
    b.h.takeSounds();

    // The timeline runs from the lift: nothing moves at 0.55 s, by 0.65 s the column has been
    // shifted and refilled, by 0.85 s it has settled, and input opens between 0.95 and 1.05 s. The
    // steps stay clear of the exact moments, so frame rounding cannot tip a check.
    b.h.advance(0.55);  // not yet
    EXPECT_EQ(b.g->candyAt(board::tagOf(3, 0)), survivors[0]);
    EXPECT_TRUE(b.h.takeSounds().empty());
    b.h.advance(0.1);  // 0.65 s: moved down, refilled, falling
    EXPECT_EQ(b.h.takeSounds(), std::vector<std::string>{"musics/down.mp3"});
    EXPECT_EQ(b.g->model().markedCount(), 0);
    for (int l = 0; l < 2; ++l) {
        engine::Sprite* fresh = b.g->candyAt(board::tagOf(3, l));
        ASSERT_NE(fresh, nullptr);
        // The model already holds the new candies while their sprites are still far above their
        // cells, so a sprite's position during the fall does not tell which cell it belongs to.
        EXPECT_GT(fresh->position().y, 600) << "new candies drop from above the screen";
        EXPECT_EQ(fresh->image(), board::candyImage(b.g->model().kinds[l][3], b.g->model().specials[l][3]));
    }
    b.h.advance(0.2);  // 0.85 s: settled
    for (int r = 0; r < 5; ++r) {
        // Rows count from the top, so falling raises the row index: the candy of row 0 is found in
        // row 2 and that of row 4 in row 6. Comparing pointers shows that sprites are moved and
        // not made anew.
        EXPECT_EQ(b.g->candyAt(board::tagOf(3, r + 2)), survivors[r]) << r;
        EXPECT_EQ(b.g->model().kinds[r + 2][3], survivorKinds[r]);
        EXPECT_NEAR(survivors[r]->position().y, centre(3, r + 2).y, 1e-3);
    }
    EXPECT_NEAR(b.g->candyAt(board::tagOf(3, 0))->position().y, centre(3, 0).y, 1e-3);
    EXPECT_EQ(b.g->candyAt(board::tagOf(4, 6)), elsewhere);
    // The candies are in place, yet the board stays busy until 1.0 s. A touch let in earlier would
    // start a link before the clear has ended.
    EXPECT_EQ(b.g->run().busy, 1);
    EXPECT_FALSE(b.touch(0, 0)) << "input waits until 1.0 s";
    b.h.advance(0.1);  // 0.95 s
    EXPECT_EQ(b.g->run().busy, 1);
    b.h.advance(0.1);  // 1.05 s
    EXPECT_EQ(b.g->run().busy, 0);
    EXPECT_TRUE(b.touch(0, 0));
    EXPECT_EQ(countCandies(b.g), 49);
}

TEST(BoardClear, SeveralColumnsRefillIndependently) {
    BoardGame b(1);
    b.waitForStart();
    // A link over three columns: (0,6) (1,5) (2,4) (2,3) (1,2).
    const std::array<std::pair<int, int>, 5> link = {{{0, 6}, {1, 5}, {2, 4}, {2, 3}, {1, 2}}};
    // Every cell of the link gets kind 4, because a link extends only over one kind and the random
    // board would break it.
    std::vector<std::array<int, 3>> cells;
    for (auto [c, r] : link) cells.push_back({c, r, 4});
    b.setKinds(cells);
    // The sprites are remembered before the clear. Some of them are removed by it, so afterwards
    // the stored pointers may be compared but not followed.
    std::map<int, std::vector<engine::Sprite*>> columnBefore;
    for (int c = 0; c < 7; ++c)
        for (int r = 0; r < 7; ++r) columnBefore[c].push_back(b.g->candyAt(board::tagOf(c, r)));
    b.touch(0, 6);
    for (size_t i = 1; i < link.size(); ++i) b.moveTo(link[i].first, link[i].second);
    b.lift(1, 2);
    EXPECT_EQ(b.g->run().score, 104);
    b.h.advance(1.05);
    // Cells cleared per column: (0,6) in column 0, (1,5) and (1,2) in column 1, (2,4) and (2,3) in
    // column 2, and none further right.
    const int cleared[7] = {1, 2, 2, 0, 0, 0, 0};
    for (int c = 0; c < 7; ++c) {
        std::vector<engine::Sprite*> kept;
        for (int r = 0; r < 7; ++r) {
            engine::Sprite* s = columnBefore[c][r];
            bool gone = std::any_of(link.begin(), link.end(), [&](auto p) { return p.first == c && p.second == r; });
            if (!gone) kept.push_back(s);
        }
        ASSERT_EQ(static_cast<int>(kept.size()), 7 - cleared[c]);
        // Survivors close up at the bottom in their old order, below the refilled rows. Column 1
        // loses rows 2 and 5, so the candies of rows 0, 1, 3, 4 and 6 end in rows 2 to 6.
        for (size_t i = 0; i < kept.size(); ++i)
            EXPECT_EQ(b.g->candyAt(board::tagOf(c, cleared[c] + static_cast<int>(i))), kept[i]) << c << "," << i;
        for (int r = 0; r < 7; ++r) {
            ASSERT_NE(b.g->candyAt(board::tagOf(c, r)), nullptr);
            EXPECT_NEAR(b.g->candyAt(board::tagOf(c, r))->position().y, centre(c, r).y, 1e-3);
        }
    }
    EXPECT_EQ(countCandies(b.g), 49);
}

TEST(BoardClear, PlainMaskRefillsWithPlainCandies) {
    BoardGame b(1, 0);
    b.waitForStart();
    for (int round = 0; round < 5; ++round) {
        // The kinds are set again in each round, since the refill is random. Clearing the bottom
        // row makes three columns fall and brings in three new candies a round, 15 in all.
        b.setKinds({{0, 6, 1}, {1, 6, 1}, {2, 6, 1}});
        b.touch(0, 6);
        b.moveTo(1, 6);
        b.moveTo(2, 6);
        b.lift(2, 6);
        // Without this wait the board would still be busy and would refuse the next round's touch.
        b.h.advance(1.05);
    }
    for (int t = 0; t < 49; ++t) EXPECT_EQ(b.g->model().specials[t / 7][t % 7], 0);
    EXPECT_EQ(b.g->run().score, 5 * 34);
}

// ---- clock and end ----------------------------------------------------------

TEST(BoardClock, CountsOneTickPerCallSkipsPausesAndStopsAtTheEnd) {
    BoardGame b(1);
    EXPECT_TRUE(b.g->isScheduled("timeN"));
    int counted = 0, last = b.g->run().ticksLeft;
    engine::Sprite* bar = b.timeBar();
    // The frame limit ends the loop even if the clock never runs out; the checks after it would
    // then fail instead of the test hanging.
    for (int frame = 0; frame < 4000 && !b.g->run().ended; ++frame) {
        // The pause lasts from frame 600 to frame 900. The check inside the loop fails if a tick
        // is taken during it, and the total of ticks must come out the same.
        if (frame == 600) GamesTestAccess::run(*b.g).paused = 1;
        if (frame == 900) GamesTestAccess::run(*b.g).paused = 0;
        b.h.rt().frame();
        if (b.g->run().ticksLeft != last) {
            EXPECT_EQ(b.g->run().paused, 0);
            EXPECT_EQ(b.g->run().started, 1);
            // Each change takes one tick, except that the last one is seen going from 1 straight
            // to -1. That makes 1011 changes from 1012 down to 1, plus the final one, 1012 in all.
            EXPECT_TRUE(b.g->run().ticksLeft == last - 1 || b.g->run().ticksLeft == -1);
            ++counted;
            last = b.g->run().ticksLeft;
            if (last > 0) {
                // The bar's width is the share of ticks left, out of 336 units: at 506 of 1012
                // ticks it is 168.
                EXPECT_NEAR(bar->contentSize().width, 336.0f * last / 1012, 1e-3);
            }
        }
    }
    EXPECT_EQ(counted, 1012);
    EXPECT_EQ(b.g->run().ticksLeft, -1);
    EXPECT_EQ(b.g->run().ended, 1);
    EXPECT_FALSE(b.g->hud().hudMenu->enabled());
    b.h.advance(2);
    EXPECT_EQ(b.g->run().ticksLeft, -1) << "nothing after the end";
    EXPECT_EQ(bar->contentSize().width, 0);
}

TEST(BoardClock, TimeBarStaysInItsFrameAtHighLevels) {
    BoardGame b(100);
    b.waitForStart();
    b.h.advance(0.1);
    float width = b.timeBar()->contentSize().width;
    EXPECT_LE(width, 336.0f);
    // The share is taken of the level's own 2200 ticks. Measured against level 1's 1012, the full
    // bar would be about 730 units wide and leave its frame of 336.
    EXPECT_NEAR(width, 336.0f * b.g->run().ticksLeft / 2200, 1e-3);
}

TEST(BoardClock, GoalBannerShowsOnceAtTheNextTick) {
    BoardGame b(1);
    b.waitForStart();
    // The score is set to the goal of level 1 behind the game's back, so the banner cannot come
    // from a clear. It is absent until the next tick, which shows that the clock's tick compares
    // score and goal.
    GamesTestAccess::run(*b.g).score = 900;
    EXPECT_EQ(b.h.findByImage("images/games/winner.png"), nullptr);
    b.h.advance(0.05);
    auto* banner = b.h.findByImage("images/games/winner.png");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->z(), 130);
    EXPECT_FLOAT_EQ(banner->scaleX(), 1.4f);
    EXPECT_EQ(b.g->run().goalShown, 1);
    b.h.advance(2.8);
    EXPECT_EQ(b.h.findByImage("images/games/winner.png"), nullptr);
    // The score is still above the goal after the banner has gone. goalShown has to hold it back,
    // or each later tick would bring the banner again.
    GamesTestAccess::run(*b.g).score = 5000;
    b.h.advance(0.5);
    EXPECT_EQ(b.h.findByImage("images/games/winner.png"), nullptr);
}

// In one row, the score is a percentage of the goal, "one" is the expected result, 1 for won and 2
// for lost, and "stars" is the count expected in the store.
struct EndCase {
    int level;
    int scoreOverGoal;  // score = goal * num / 100
    int one, stars;
};

TEST(BoardEnd, WinsAndLossesStoreTheirResult) {
    // The rows sit on both sides of each limit. With level 3's goal of 1700, 99 percent is 1683
    // and loses, 149 percent is 2533 and earns one star, 150 percent is 2550 and earns two, and
    // 200 percent is 3400 and earns three.
    const EndCase cases[] = {
        {3, 99, 2, 0}, {3, 100, 1, 1}, {3, 149, 1, 1}, {3, 150, 1, 2}, {3, 199, 1, 2}, {3, 200, 1, 3}, {1, 150, 1, 2},
    };
    for (const auto& c : cases) {
        BoardGame b(c.level);
        b.waitForStart();
        int goal = b.g->run().goalScore;
        GamesTestAccess::run(*b.g).score = goal * c.scoreOverGoal / 100;
        // With one tick left the next tick ends the level, so the score must be set before time
        // moves on.
        GamesTestAccess::run(*b.g).ticksLeft = 1;
        b.h.advance(0.1);
        OnlyOne* s = OnlyOne::firstOnlyOne();
        EXPECT_EQ(s->getOne(), c.one) << c.scoreOverGoal;
        EXPECT_EQ(s->getmynumber(), b.g->run().score);
        EXPECT_EQ(s->getgonumber(), goal);
        auto& st = b.h.settings();
        // Winning stores the key of the next level and moves guanNow to it. After a loss neither
        // is written, so the read of guanNow falls back to its default of 1.
        EXPECT_EQ(st.has(guanKey(c.level + 1)), c.one == 1);
        EXPECT_EQ(st.getInt(guanAKey(c.level), 0), c.stars) << c.scoreOverGoal;
        EXPECT_EQ(st.getInt("guanNow", 1), c.one == 1 ? c.level + 1 : 1);
    }
}

TEST(BoardEnd, LaterWeakerWinLowersStarsAndGuanNowOnlyGrows) {
    auto store = std::make_shared<engine::MemorySettings>();
    store->setInt(guanAKey(3), 3);
    store->setInt("guanNow", 10);
    store->setBool(guanKey(4), true);
    BoardGame b(3, 0, 1000, store);
    b.waitForStart();
    // Reaching exactly the goal is a win with one star. It overwrites the stored three stars,
    // while guanNow keeps 10 because the 4 this win would give is lower.
    GamesTestAccess::run(*b.g).score = b.g->run().goalScore;
    GamesTestAccess::run(*b.g).ticksLeft = 1;
    b.h.advance(0.1);
    EXPECT_EQ(store->getInt(guanAKey(3)), 1);
    EXPECT_EQ(store->getInt("guanNow"), 10);
    EXPECT_TRUE(store->getBool(guanKey(4)));
}

TEST(BoardEnd, ALinkHeldAcrossTheEndIsStillClearedButTheResultStands) {
    BoardGame b(1);
    b.waitForStart();
    b.setKinds({{2, 2, 1}, {3, 2, 1}});
    // The goal of level 1 is 900, so two stars begin at 1350. The held pair adds 24, taking 1340
    // to 1364 and past that limit, which makes a late change of the stored result visible.
    GamesTestAccess::run(*b.g).score = 1340;  // one star; the held link would make it two
    b.touch(2, 2);
    b.moveTo(3, 2);
    GamesTestAccess::run(*b.g).ticksLeft = 1;
    b.h.advance(0.1);
    ASSERT_EQ(b.g->run().ended, 1);
    b.moveTo(2, 2);  // moves are ignored after the end
    EXPECT_EQ(b.g->model().pathTop, 1);
    b.lift(3, 2);
    // Lifting still clears the link and raises the running score, but the result and the stars
    // were stored when the clock ran out and keep 1340 and one star.
    EXPECT_EQ(b.g->run().score, 1364);
    EXPECT_EQ(OnlyOne::firstOnlyOne()->getmynumber(), 1340);
    EXPECT_EQ(b.h.settings().getInt(guanAKey(1)), 1);
    EXPECT_FALSE(b.touch(0, 0));
}

// ---- overlays at set-up ------------------------------------------------------

TEST(BoardSetUp, FirstOverlaysHoldTheClock) {
    struct Case {
        int level;
        const char* flag;
        int value;
        const char* overlay;  // null: the clock starts at once
    };
    const Case cases[] = {
        {1, "DaoJuActivity", 0, "DaoJuYinDao"}, {1, "DaoJuActivity", 1, nullptr},
        {2, "BigActivity", 0, "BigDaLiBao"},    {7, "BigActivity", 1, nullptr},
        {1, "BigActivity", 0, "DaoJuYinDao"},
    };
    for (const auto& c : cases) {
        // Just one flag is written per case and the other stays absent. The last case shows that
        // at level 1 an absent DaoJuActivity counts as not yet done, and the second that an absent
        // BigActivity opens nothing there.
        auto store = std::make_shared<engine::MemorySettings>();
        store->setInt(c.flag, c.value);
        GameHarness::Options o;
        o.settings = store;
        GameHarness h(o);
        h.playLevel(c.level);
        Games* g = h.games();
        ASSERT_NE(g, nullptr);
        if (c.overlay) {
            ASSERT_NE(h.findByClass(c.overlay), nullptr) << c.overlay;
            EXPECT_EQ(h.findByClass(c.overlay)->z(), 120);
            EXPECT_EQ(h.findByClass(c.overlay)->parent(), g);
        } else {
            EXPECT_TRUE(g->isScheduled("timeN")) << c.level;
            EXPECT_EQ(h.findByClass("DaoJuYinDao"), nullptr);
            EXPECT_EQ(h.findByClass("BigDaLiBao"), nullptr);
        }
    }
}

// ---- layout -----------------------------------------------------------------

TEST(BoardLayout, ElementsAtTheirPlacesWithTheirTagsAndZ) {
    // The stored amounts differ from each other and from zero, so a label wired to the wrong key
    // shows up. The first item has no stored count and must read 0.
    auto store = std::make_shared<engine::MemorySettings>();
    store->setInt("DaoJuActivity", 1);
    store->setInt("ZhaDan", 12);
    store->setInt("RMB", 345);
    BoardGame b(27, 0, 1000, store);
    Games* g = b.g;
    // The HUD keeps direct pointers to nodes that can also be reached by tag. Both ways must lead
    // to the same node, so a change to a tag or a parent has to be made for both.
    ASSERT_EQ(g->hud().background, g->getChildByTag(-1000));
    EXPECT_EQ(g->hud().background->image(), "images/games/bj.png");
    EXPECT_EQ(g->hud().goalPanel, g->hud().background->getChildByTag(-999));
    EXPECT_EQ(g->hud().boardFrame, g->hud().background->getChildByTag(-888));
    EXPECT_EQ(g->hud().hudMenu, g->hud().background->getChildByTag(-998));

    struct Placed {
        engine::Node* node;
        float x, y;
        int z;
    };
    const Placed placed[] = {
        {g->hud().goalPanel, 240, 745, 0},
        {g->hud().boardFrame, 0, 80, 0},
        {g->hud().hudMenu->getChildByTag(-500), 420, 615, 4},
        {g->hud().timeBarFrame, 200, 615, 3},
        {g->hud().timeBarFrame->getChildByTag(-345), 0, 0, 4},
        {g->hud().background->getChildByTag(12345), 378, 750, 0},
        {g->hud().hudMenu->getChildByTag(1), 80, 45, 0},
        {g->hud().hudMenu->getChildByTag(2), 180, 45, 0},
        {g->hud().hudMenu->getChildByTag(3), 280, 45, 0},
        {g->hud().hudMenu->getChildByTag(4), 380, 45, 0},
        {g->hud().hudMenu->getChildByTag(5), 140, 680, 0},
        {g->hud().crystalLabel, 135, 680, 0},
        {g->hud().hintLabel, 240, 570, 0},
    };
    // Positions are relative to each node's own parent, which is why the bar inside its frame is
    // expected at 0, 0.
    for (const auto& p : placed) {
        ASSERT_NE(p.node, nullptr) << p.x << "," << p.y;
        EXPECT_EQ(p.node->position().x, p.x);
        EXPECT_EQ(p.node->position().y, p.y);
        EXPECT_EQ(p.node->z(), p.z);
    }
    EXPECT_EQ(imageOf(g->hud().hudMenu->getChildByTag(-500)), "images/games/stop1.png");
    EXPECT_EQ(imageOf(g->hud().hudMenu->getChildByTag(5)), "images/games/ShangChange_btn.png");
    for (int i = 0; i < 4; ++i) {
        // Buttons are indexed from 0, while their tags and image names count from 1:
        // itemButtons[0] has tag 1 and shows daoju_1.png.
        EXPECT_EQ(g->hud().itemButtons[i], g->hud().hudMenu->getChildByTag(i + 1));
        EXPECT_EQ(imageOf(g->hud().itemButtons[i]), "images/games/daoju_" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(g->hud().itemCountLabels[i]->parent(), g->hud().itemButtons[i]);
        EXPECT_FLOAT_EQ(g->hud().itemCountLabels[i]->position().x,
                        0.85f * g->hud().itemButtons[i]->contentSize().width);
        EXPECT_FLOAT_EQ(g->hud().itemCountLabels[i]->scaleX(), 0.7f);
    }
    EXPECT_EQ(g->hud().itemCountLabels[0]->text(), "0");
    EXPECT_EQ(g->hud().itemCountLabels[1]->text(), "12");
    EXPECT_EQ(g->hud().crystalLabel->text(), "345");
    EXPECT_EQ(b.scoreLabel()->text(), "0");
    EXPECT_EQ(b.scoreLabel()->anchor().x, 0);
    EXPECT_FALSE(g->hud().hintLabel->visible());
    EXPECT_EQ(g->hud().hintLabel->color(), (engine::Color3{255, 255, 0}));
    EXPECT_EQ(g->hud().hintLabel->font(), "Arial");

    // Draw order on the background: HUD first, then the crystal label above
    // the menu, the hint, then the candies.
    const auto& kids = g->hud().background->children();
    auto indexOf = [&](engine::Node* n) { return std::find(kids.begin(), kids.end(), n) - kids.begin(); };
    EXPECT_LT(indexOf(g->hud().hudMenu), indexOf(g->hud().crystalLabel));
    EXPECT_LT(indexOf(g->hud().crystalLabel), indexOf(g->candyAt(0)));
}

TEST(BoardLayout, DumpHasEveryBoardField) {
    BoardGame b(1);
    b.waitForStart();
    // Linking the first cell puts a mark in the dump and turns path[0] from -1 into tag 0, so
    // these two grids are not checked in their resting state alone.
    b.touch(0, 0);
    engine::Json j;
    b.g->dumpBoard(j);
    JsonValue v = JsonValue::parse(j.str());
    for (const char* grid : {"kinds", "specials", "marks", "path"}) EXPECT_EQ(v[grid].a.size(), 49u) << grid;
    EXPECT_EQ(v["marks"][0].integer(), 1);
    EXPECT_EQ(v["path"][0].integer(), 0);
    // The grids are written flat, row by row, so entry 9 is row 1, column 2.
    EXPECT_EQ(v["kinds"][9].integer(), b.g->model().kinds[1][2]);
    for (const char* n :
         {"pathTop", "score", "goalScore", "ticksLeft", "lastGain", "started", "ended", "paused", "busy", "goalShown"})
        EXPECT_EQ(v[n].type, JsonValue::Number) << n;
    EXPECT_EQ(v["started"].integer(), 1);
    EXPECT_EQ(v["goalScore"].integer(), 900);
    for (const char* f : {"bombArmed", "sameColourArmed", "crossArmed", "timerScheduled"})
        EXPECT_EQ(v[f].type, JsonValue::Bool) << f;
    EXPECT_TRUE(v["timerScheduled"].b);
}

}  // namespace
