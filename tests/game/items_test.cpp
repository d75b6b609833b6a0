// Specials, clearing effects, the item bar and the item tutorial on the real
// game screen, headless.
#include "game/rules/items.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "board_fixture.h"
#include "engine/particles.h"
#include "game/items/dao_ju_yin_dao.h"
#include "games_access.h"

namespace {

// The armed items, by their place in the item table.
const int kBomb = items::itemIndex("ZhaDan");
const int kSameColour = items::itemIndex("TongSe");
const int kCross = items::itemIndex("ShiZi");

// Returns the glow emitters in the order findAll meets them, so a test can compare their images by
// index. The pointers are bare: read them only while the beams still burn, since a beam is gone
// from the tree within 0.45 seconds of the clear.
std::vector<engine::GlowEmitter*> beams(GameHarness& h) {
    std::vector<engine::GlowEmitter*> out;
    // The predicate lets through nothing but GlowEmitter nodes, so the static_cast below needs no
    // second check.
    for (auto* n : h.findAll([](engine::Node* n) { return dynamic_cast<engine::GlowEmitter*>(n) != nullptr; }))
        out.push_back(static_cast<engine::GlowEmitter*>(n));
    return out;
}

// Tells the gain labels from the other number labels by their text, which starts with ':' as in
// ":38". The emptiness check has to come before text()[0] is read.
std::vector<engine::NumberLabel*> popUps(GameHarness& h) {
    std::vector<engine::NumberLabel*> out;
    for (auto* n : h.findAll([](engine::Node* n) {
             auto* l = dynamic_cast<engine::NumberLabel*>(n);
             return l && !l->text().empty() && l->text()[0] == ':';
         }))
        out.push_back(static_cast<engine::NumberLabel*>(n));
    return out;
}

// Counts nodes by the start of their image path, so a burst is counted whichever of its tt00
// frames it shows at the moment. rfind with position 0 can match only at the start of the string.
int bursts(GameHarness& h) {
    return static_cast<int>(h.findAll([](engine::Node* n) {
                                 auto img = imageOf(n);
                                 return img.rfind("images/games/tt00", 0) == 0;
                             }).size());
}

// Cells of a board that are gone right after a clear, by tag.
std::vector<int> clearedTags(Games* g) {
    // Walks the tags upwards, so the result is already in order and can be compared with rowTags
    // or sorted directly. It has to be called before the board refills; 1.05 seconds after a clear
    // there are 49 candies again.
    std::vector<int> out;
    for (int t = 0; t < 49; ++t)
        if (!g->candyAt(t)) out.push_back(t);
    return out;
}

// A tag is row * 7 + column, so row 3 gives 21 to 27 in rising order and needs no sorting before
// it is compared with clearedTags.
std::vector<int> rowTags(int r) {
    std::vector<int> v;
    for (int c = 0; c < 7; ++c) v.push_back(board::tagOf(c, r));
    return v;
}

// Puts a hand-built list into the form clearedTags returns: rising, each tag once. The sort must
// come first because std::unique drops only neighbouring duplicates. The argument is a copy, so
// the caller's list stays as it was.
std::vector<int> sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

// Taps a button of the item bar by its tag: 1 is time, 2 the bomb, 3 same colour, 4 the cross and
// 5 the pack. Item tags start at 1 while itemCountLabels starts at 0, so the bomb's count is label
// 1.
void press(BoardGame& b, int tag) {
    b.h.tapNode(b.g->hud().hudMenu->getChildByTag(tag));
}

// ---- specials on a link ----------------------------------------------------

TEST(Specials, RowSpecialClearsItsRowFromEitherEdge) {
    struct Case {
        int c;  // column of the row special on row 3, linked downwards
    };
    // Both ends of the row are tried, since a clear that ran only to one side of the special would
    // still pass at one of them.
    for (Case k : {Case{0}, Case{6}}) {
        BoardGame b(1, 1);
        b.waitForStart();
        b.setKinds({{k.c, 4, 0}});
        // In a special's code the hundreds give the shape (1 row, 2 column, 3 cross) and the last
        // digit is the kind plus one. 101 is thus a row special of kind 0, which links with the
        // kind 0 candy placed below it.
        b.setSpecial(k.c, 3, 101);  // kind 0
        b.touch(k.c, 3);
        b.moveTo(k.c, 4);
        b.lift(k.c, 4);
        // Seven cells of row 3 plus the linked candy on row 4, which lies outside the row and is
        // cleared as part of the link: eight in all.
        std::vector<int> expect = rowTags(3);
        expect.push_back(board::tagOf(k.c, 4));
        EXPECT_EQ(clearedTags(b.g), sorted(expect)) << k.c;
        // Eight cells at 20 each and 4 for the one step of a two-candy link make 164.
        EXPECT_EQ(b.g->run().score, 20 * 8 + 4);
        auto shown = beams(b.h);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->image(), "images/texiao/light1.png");
        EXPECT_EQ(shown[0]->z(), 100);
        // The beam sits on the special itself, not in the middle of the row, so at column 0 or 6
        // it starts from the edge.
        EXPECT_NEAR(shown[0]->position().x, centre(k.c, 3).x, 1e-3);
        EXPECT_NEAR(shown[0]->position().y, centre(k.c, 3).y, 1e-3);
        b.h.advance(0.25);
        // The shrink from 50 to 0.1 takes 0.2 seconds and begins 0.2 seconds after the clear. At
        // 0.25 a quarter of it is done: 50 - 12.475 = 37.525. The wide tolerance allows for time
        // moving in whole frames.
        EXPECT_NEAR(shown[0]->scaleX(), 50 - (50 - 0.1) * 0.05 / 0.2, 2.0) << "stretched, shrinking back";
        b.h.advance(0.2);
        EXPECT_TRUE(beams(b.h).empty());
    }
}

TEST(Specials, TwoRowSpecialsOnOneRowMarkItOnceWithTwoBeams) {
    BoardGame b(1, 1);
    b.waitForStart();
    b.setKinds({});
    // Both specials are code 103, the same kind, so that they can be linked with each other.
    b.setSpecial(1, 3, 103);
    b.setSpecial(2, 3, 103);
    b.touch(1, 3);
    b.moveTo(2, 3);
    b.lift(2, 3);
    EXPECT_EQ(clearedTags(b.g), rowTags(3));
    // The gain is 20 * 7 + 4 = 144. Counting the row once for each special would give 14 cells, so
    // this shows that marks are not added up, while the beams below are drawn per special.
    EXPECT_EQ(b.g->run().lastGain, 20 * 7 + 4);
    EXPECT_EQ(beams(b.h).size(), 2u);
}

TEST(Specials, CrossMarksThirteenCellsAndDrawsBothBeams) {
    BoardGame b(1, 100);
    b.waitForStart();
    b.setKinds({{3, 4, 2}});
    b.setSpecial(3, 3, 303);  // kind 2
    b.touch(3, 3);
    b.moveTo(3, 4);
    b.lift(3, 4);
    // Row and column have seven cells each and share the centre: 7 + 7 - 1 = 13. The linked candy
    // at (3, 4) is already in the column and adds nothing.
    EXPECT_EQ(clearedTags(b.g).size(), 13u);
    // Thirteen cells pay 30 each, against 20 for seven or eight: 390 + 4 = 394.
    EXPECT_EQ(b.g->run().score, 30 * 13 + 4);
    auto shown = beams(b.h);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]->image(), "images/texiao/light1.png");
    EXPECT_EQ(shown[1]->image(), "images/texiao/light2.png") << "the vertical beam draws on top";
}

TEST(Specials, OnlySpecialsOnThePathFire) {
    BoardGame b(1, 11);
    b.waitForStart();
    b.setKinds({{0, 4, 0}});
    b.setSpecial(0, 3, 101);
    b.setSpecial(5, 3, 204);  // a column special in the cleared row, not on the link
    b.touch(0, 3);
    b.moveTo(0, 4);
    b.lift(0, 4);
    // Seven cells of the row and the linked candy at (0, 4). Had the column special fired as well,
    // the other six cells of column 5 would be gone too and the count would be 14.
    EXPECT_EQ(clearedTags(b.g).size(), 8u);
    EXPECT_EQ(beams(b.h).size(), 1u);
    // By now the board has refilled, including the place of the special that was cleared without
    // firing.
    b.h.advance(1.05);
    EXPECT_EQ(countCandies(b.g), 49);
}

// The rainbow takes its kind from the other candy of the link, so the link is drawn both ways: out
// from the rainbow and onto it. In both cases the clear comes with the move, before the finger is
// lifted.
TEST(Specials, RainbowClearsEveryCandyOfTheKindItMeets) {
    struct Case {
        bool startOnRainbow;
    };
    for (Case k : {Case{true}, Case{false}}) {
        BoardGame b(1, 1000);
        b.waitForStart();
        // Kinds 0 and 1 only, one candy of kind 2 next to a rainbow candy.
        std::vector<std::array<int, 3>> cells;
        // Fills the board with a chequered pattern of kinds 0 and 1, which leaves the candy added
        // below as the only one of kind 2 and fixes the expected result at two cells.
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 7; ++c) cells.push_back({c, r, (c + r) % 2});
        // These two entries name cells the loop has already listed, so they must come after it to
        // have the last word.
        cells.push_back({4, 3, 2});
        cells.push_back({3, 3, 100});
        b.setKinds(cells);
        if (k.startOnRainbow) {
            b.touch(3, 3);
            b.moveTo(4, 3);
            // (3, 3) is tag 3 * 7 + 3 = 24 and (4, 3) is 25. The score below is 2 * 10 + 4 = 24.
            EXPECT_EQ(clearedTags(b.g), (std::vector<int>{24, 25})) << "the single candy of kind 2 and the rainbow";
            EXPECT_EQ(b.g->run().score, 24);
        } else {
            b.touch(4, 3);
            b.moveTo(3, 3);  // onto the rainbow: every candy of kind 2
            EXPECT_EQ(clearedTags(b.g), (std::vector<int>{24, 25}));
        }
        // The board is already busy with the clear and the link is already reset (-1 in path[0])
        // while the finger is still down, so the lift that follows must not clear a second time.
        EXPECT_EQ(b.g->run().busy, 1);
        EXPECT_EQ(b.g->model().path[0], -1);
        EXPECT_TRUE(beams(b.h).empty());
        b.lift(3, 3);
        b.h.advance(1.05);
        EXPECT_EQ(b.g->run().busy, 0);
        EXPECT_EQ(countCandies(b.g), 49);
    }
}

TEST(Effects, EveryClearedCandyBurstsAndShowsTheSameGain) {
    BoardGame b(2);
    b.waitForStart();
    b.setKinds({{0, 6, 1}, {1, 6, 1}, {2, 6, 1}});
    b.touch(0, 6);
    b.moveTo(1, 6);
    b.moveTo(2, 6);
    b.lift(2, 6);
    auto shown = popUps(b.h);
    // One label for each cleared candy, and each shows the gain of the whole link, not a third of
    // it.
    ASSERT_EQ(shown.size(), 3u);
    for (auto* p : shown) {
        EXPECT_EQ(p->text(), ":38");  // 3 x 10 + 4 x 2
        EXPECT_EQ(p->z(), 205);
        EXPECT_FLOAT_EQ(p->scaleX(), 0.8f);
        EXPECT_FLOAT_EQ(p->scaleY(), 1.0f);
    }
    EXPECT_EQ(bursts(b.h), 3);
    EXPECT_NEAR(shown[0]->position().y, centre(0, 6).y, 1e-3);
    // The burst is checked part way through its frames. The node is found by z 100 and tag -1,
    // since its image is the very thing being tested.
    b.h.advance(0.25);
    EXPECT_EQ(imageOf(b.h.find([](engine::Node* n) { return n->z() == 100 && n->tag() == -1; })),
              "images/games/tt003.png");
    // At 0.45 seconds the labels are gone but the bursts still play; at 0.65 the bursts are gone
    // as well. The two effects end separately.
    b.h.advance(0.2);
    EXPECT_TRUE(popUps(b.h).empty());
    EXPECT_EQ(bursts(b.h), 3);
    b.h.advance(0.2);
    EXPECT_EQ(bursts(b.h), 0);
}

// ---- the item bar ------------------------------------------------------------

struct Stock {
    // The cases fill this by position, so the order of the fields matters: {60, 0, 0, 0, 0} is 60
    // crystals and no items.
    int crystals = 0, time = 0, bomb = 0, sameColour = 0, cross = 0;
};

// Writes all five keys, zeros included, so that no case depends on what the game takes for a key
// that is not there.
std::shared_ptr<engine::Settings> stock(Stock s) {
    auto store = std::make_shared<engine::MemorySettings>();
    store->setInt("RMB", s.crystals);
    store->setInt("ShiJian", s.time);
    store->setInt("ZhaDan", s.bomb);
    store->setInt("TongSe", s.sameColour);
    store->setInt("ShiZi", s.cross);
    return store;
}

TEST(Items, BombSpendsCountFirstThenExactlyItsCrystals) {
    struct Case {
        Stock have;
        int crystalsAfter, bombsAfter;
    };
    // With no bomb in stock the 20 crystals are just enough and drop to 0. With one bomb in stock
    // the count drops to 0 and the 100 crystals stay untouched.
    const Case cases[] = {
        {{20, 0, 0, 0, 0}, 0, 0},
        {{100, 0, 1, 0, 0}, 100, 0},
    };
    for (const auto& c : cases) {
        BoardGame b(1, 0, 1000, stock(c.have));
        b.waitForStart();
        press(b, 2);
        EXPECT_TRUE(b.g->run().isArmed(kBomb));
        EXPECT_TRUE(b.g->hud().hintLabel->visible());
        EXPECT_EQ(b.g->hud().hintLabel->text(), "点击需要炸毁的糖果!!!");
        EXPECT_EQ(b.h.settings().getInt("RMB"), c.have.crystals) << "arming spends nothing";

        // The item acts on the press itself; nothing has to be lifted first. The move further down
        // belongs to this same touch and must not start a link.
        b.h.rt().down(centre(4, 2).x, centre(4, 2).y);
        EXPECT_EQ(clearedTags(b.g), (std::vector<int>{board::tagOf(4, 2)}));
        // A single cell pays 10 + 4, as with a link of one step.
        EXPECT_EQ(b.g->run().score, 14);
        EXPECT_FALSE(b.g->run().isArmed(kBomb));
        EXPECT_FALSE(b.g->hud().hintLabel->visible());
        EXPECT_EQ(b.h.settings().getInt("RMB"), c.crystalsAfter);
        EXPECT_EQ(b.h.settings().getInt("ZhaDan"), c.bombsAfter);
        EXPECT_EQ(b.g->hud().crystalLabel->text(), std::to_string(c.crystalsAfter));
        EXPECT_EQ(b.g->hud().itemCountLabels[1]->text(), std::to_string(c.bombsAfter));
        b.h.rt().move(centre(5, 2).x, centre(5, 2).y);  // the touch was not claimed
        EXPECT_EQ(b.g->model().markAt(board::tagOf(5, 2)), 0);
        EXPECT_EQ(b.g->model().pathTop, 0);
        EXPECT_EQ(b.g->model().path[0], -1) << "an item's touch leaves no link behind";
        b.h.rt().up(centre(5, 2).x, centre(5, 2).y);
    }
}

TEST(Items, SameColourAndCrossClearTheirCells) {
    struct Case {
        int tag;
        Stock have;
    };
    // Each item is paid for in another way: same colour from its count, the cross with exactly its
    // 60 crystals, so both end at 0.
    for (const Case& k : {Case{3, {0, 0, 0, 1, 0}}, Case{4, {60, 0, 0, 0, 0}}}) {
        BoardGame b(1, 0, 1000, stock(k.have));
        b.waitForStart();
        b.setKinds({});
        press(b, k.tag);
        // kinds is indexed by row first, then column, so this is the cell (5, 2) touched below.
        int kind = b.g->model().kinds[2][5];
        b.touch(5, 2);
        std::vector<int> expect;
        // Works out the expected cells after the touch, so it relies on kinds still holding the
        // cleared candies' values until the refill. For the cross it takes column 5 or row 2,
        // where the shared cell counts once.
        for (int t = 0; t < 49; ++t)
            if (k.tag == 3 ? b.g->model().kinds[t / 7][t % 7] == kind : (t % 7 == 5 || t / 7 == 2)) expect.push_back(t);
        EXPECT_EQ(clearedTags(b.g), expect);
        if (k.tag == 3) {
            // Guards against an empty proof: clearing just the touched candy and a few others
            // would not do.
            EXPECT_GE(expect.size(), 9u);
            EXPECT_EQ(b.h.settings().getInt("TongSe"), 0);
        } else {
            EXPECT_EQ(expect.size(), 13u);
            EXPECT_EQ(b.h.settings().getInt("RMB"), 0);
        }
        // The gain depends on the number of cells alone; the second argument is 1 for both items.
        EXPECT_EQ(b.g->run().lastGain, board::gainFor(static_cast<int>(expect.size()), 1));
        EXPECT_TRUE(beams(b.h).empty()) << "items show no beams";
        EXPECT_FALSE(b.g->run().anyArmed());
        b.h.rt().up(centre(5, 2).x, centre(5, 2).y);
    }
}

// Payment is looked at again when the candy is touched, not only when the item is armed. One
// crystal short of the price, the touch disarms the item, takes nothing and leaves no mark, no
// link and no busy state that would block the next touch.
TEST(Items, AnItemNoLongerPaidForLeavesTheBoardAsItWas) {
    BoardGame b(1, 0, 1000, stock({60, 0, 0, 0, 0}));
    b.waitForStart();
    press(b, 3);
    ASSERT_TRUE(b.g->run().isArmed(kSameColour));
    b.h.settings().setInt("RMB", 59);  // spent elsewhere meanwhile
    b.h.rt().down(centre(2, 2).x, centre(2, 2).y);
    EXPECT_FALSE(b.g->run().isArmed(kSameColour));
    EXPECT_FALSE(b.g->hud().hintLabel->visible());
    EXPECT_EQ(b.g->model().markedCount(), 0);
    EXPECT_EQ(b.g->model().path[0], -1);
    EXPECT_EQ(b.g->run().busy, 0);
    EXPECT_EQ(countCandies(b.g), 49);
    EXPECT_EQ(b.h.settings().getInt("RMB"), 59);
    b.h.rt().up(centre(2, 2).x, centre(2, 2).y);
    EXPECT_TRUE(b.touch(2, 2)) << "the next touch links as usual";
}

TEST(Items, ArmingSwitchesAndASecondPressDisarms) {
    BoardGame b(1, 0, 1000, stock({0, 0, 1, 0, 1}));
    press(b, 2);
    press(b, 4);
    // At most one item is armed at a time: pressing the cross puts the bomb down and swaps the
    // hint text.
    EXPECT_FALSE(b.g->run().isArmed(kBomb));
    EXPECT_TRUE(b.g->run().isArmed(kCross));
    EXPECT_EQ(b.g->hud().hintLabel->text(), "点击糖果 十字消除糖果!!!");
    press(b, 4);
    EXPECT_FALSE(b.g->run().isArmed(kCross));
    EXPECT_FALSE(b.g->hud().hintLabel->visible());
    press(b, 2);
    press(b, 1);  // the time item disarms too (and, with nothing to pay, opens the pack)
    EXPECT_FALSE(b.g->run().isArmed(kBomb));
    EXPECT_FALSE(b.g->hud().hintLabel->visible());
    // Arming and disarming cost nothing. The pack opened by the last press has not added its bombs
    // yet, because it grants in the next frame and none has run.
    EXPECT_EQ(b.h.settings().getInt("ZhaDan"), 1);
}

TEST(Items, SameColourWithTooFewCrystalsOpensTheLimitedPack) {
    // 59 is one crystal below the price of same colour, the nearest value that must be turned
    // down.
    BoardGame b(1, 0, 1000, stock({59, 0, 0, 0, 0}));
    b.waitForStart();
    press(b, 3);
    EXPECT_FALSE(b.g->run().isArmed(kSameColour));
    EXPECT_FALSE(b.g->hud().hintLabel->visible());
    auto* pack = b.h.findByClass("ShopLimitPrivilege");
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->z(), 120);
    EXPECT_FALSE(b.g->isScheduled("timeN")) << "the clock stands while the pack is open";
    // One frame is enough for the pack to grant and close: 59 + 100 = 159 crystals and two of each
    // item.
    b.h.rt().frame();
    EXPECT_EQ(b.h.findByClass("ShopLimitPrivilege"), nullptr);
    EXPECT_TRUE(b.g->isScheduled("timeN"));
    EXPECT_EQ(b.h.settings().getInt("RMB"), 159);
    for (const char* key : {"ShiJian", "ZhaDan", "TongSe", "ShiZi"}) EXPECT_EQ(b.h.settings().getInt(key), 2) << key;
    EXPECT_EQ(b.g->hud().crystalLabel->text(), "159");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.g->hud().itemCountLabels[i]->text(), "2");
    EXPECT_FALSE(b.g->run().isArmed(kSameColour)) << "press again to use it";
    // The clock counts down, so a smaller value after half a second shows that it is really
    // running and not merely scheduled.
    int ticks = b.g->run().ticksLeft;
    b.h.advance(0.5);
    EXPECT_LT(b.g->run().ticksLeft, ticks) << "the clock runs on";
}

TEST(Items, TimeItemAddsTimeUpToAFullClock) {
    struct Case {
        Stock have;
        int ticksBefore, ticksAfter;
        int crystalsAfter, timeAfter;
    };
    // The item adds 412 ticks and stops at the full 1012: 100 becomes 512, while 700 would reach
    // 1112 and is cut to 1012. It costs one from the count or, with none left, 40 crystals, which
    // is why the last case keeps its 90.
    const Case cases[] = {
        {{0, 1, 0, 0, 0}, 1012, 1012, 0, 0},  // full clock: still spent
        {{40, 0, 0, 0, 0}, 100, 512, 0, 0},
        {{40, 0, 0, 0, 0}, 700, 1012, 0, 0},
        {{90, 2, 0, 0, 0}, 100, 512, 90, 1},
    };
    for (const auto& c : cases) {
        BoardGame b(1, 0, 1000, stock(c.have));
        // Sets the clock directly through the test access, so a case need not play until that many
        // ticks are left.
        GamesTestAccess::run(*b.g).ticksLeft = c.ticksBefore;
        press(b, 1);
        EXPECT_EQ(b.g->run().ticksLeft, c.ticksAfter) << c.ticksBefore;
        EXPECT_EQ(b.h.settings().getInt("RMB"), c.crystalsAfter);
        EXPECT_EQ(b.h.settings().getInt("ShiJian"), c.timeAfter);
        EXPECT_EQ(b.g->hud().crystalLabel->text(), std::to_string(c.crystalsAfter));
        EXPECT_EQ(b.g->hud().itemCountLabels[0]->text(), std::to_string(c.timeAfter));
        EXPECT_EQ(b.h.findByClass("ShopLimitPrivilege"), nullptr);
    }
    // At 39 crystals, one below the price, the clock must stay at 100 and the pack opens instead.
    BoardGame poor(1, 0, 1000, stock({39, 0, 0, 0, 0}));
    GamesTestAccess::run(*poor.g).ticksLeft = 100;
    press(poor, 1);
    EXPECT_EQ(poor.g->run().ticksLeft, 100);
    EXPECT_NE(poor.h.findByClass("ShopLimitPrivilege"), nullptr);
}

TEST(Items, PackButtonWhileTheBombIsArmedGrantsAndKeepsItArmed) {
    BoardGame b(1, 0, 1000, stock({0, 0, 1, 0, 0}));
    b.waitForStart();
    press(b, 2);
    ASSERT_TRUE(b.g->run().isArmed(kBomb));
    press(b, 5);
    ASSERT_NE(b.h.findByClass("ShopLimitPrivilege"), nullptr);
    // Opening the pack stops the clock but, unlike pressing the time item, leaves the bomb armed.
    EXPECT_FALSE(b.g->isScheduled("timeN"));
    b.h.rt().frame();
    EXPECT_TRUE(b.g->isScheduled("timeN"));
    EXPECT_EQ(b.h.settings().getInt("RMB"), 100);
    // The one bomb in stock plus the two from the pack; the armed bomb is not spent by any of
    // this.
    EXPECT_EQ(b.h.settings().getInt("ZhaDan"), 3);
    EXPECT_TRUE(b.g->run().isArmed(kBomb));
    EXPECT_TRUE(b.g->hud().hintLabel->visible());
    // A second opening grants again.
    press(b, 5);
    b.h.rt().frame();
    EXPECT_EQ(b.h.settings().getInt("RMB"), 200);
    EXPECT_EQ(b.h.countByClass("ShopLimitPrivilege"), 0);
}

TEST(Items, OverlaysBlockTheBoardBeneath) {
    BoardGame b(1, 0, 1000, stock({0, 0, 0, 0, 0}));
    b.waitForStart();
    press(b, 5);
    // No frame has run since the press, so the pack is still open here. Advancing time first would
    // close it and uncover the board.
    EXPECT_FALSE(b.touch(3, 3));
    press(b, 2);  // the item bar is covered too
    EXPECT_FALSE(b.g->run().isArmed(kBomb));
}

// ---- the item tutorial -------------------------------------------------------

TEST(ItemTutorial, ThreePagesGiftOnceAndHoldTheClockUntilTheLast) {
    auto store = std::make_shared<engine::MemorySettings>();
    // 0 marks the tutorial as not yet seen, which makes it open on level 1. The 7 crystals are
    // there to show that the gift adds items but no crystals.
    store->setInt("DaoJuActivity", 0);
    store->setInt("RMB", 7);
    BoardGame b(1, 0, 1000, store);
    auto* tutorial = b.h.findByClass("DaoJuYinDao");
    ASSERT_NE(tutorial, nullptr);
    // A reference into the tutorial node, so it may be used only up to the frame that removes the
    // tutorial.
    auto& pages = static_cast<DaoJuYinDao*>(tutorial)->tutorialPages;
    EXPECT_EQ(imageOf(pages[0]), "images/XinShou.png");
    EXPECT_TRUE(pages[0]->visible());
    EXPECT_FALSE(pages[1]->visible() || pages[2]->visible());
    EXPECT_EQ(b.h.countByClass("noTouchLayer"), 1);

    b.h.advance(2.1);
    EXPECT_EQ(b.g->run().started, 1) << "the start plays under the tutorial";
    EXPECT_FALSE(b.g->isScheduled("timeN"));
    EXPECT_EQ(b.g->run().ticksLeft, 1012);

    b.h.tapNode(pages[0]);  // the page covers the board: the board sees nothing
    EXPECT_EQ(b.g->model().markedCount(), 0);
    EXPECT_TRUE(pages[1]->visible());
    EXPECT_FALSE(pages[0]->visible());
    // The flag changes together with the gift, when page 2 is tapped. Up to then the tutorial
    // still counts as not seen.
    EXPECT_EQ(store->getInt("DaoJuActivity"), 0);
    b.h.tapNode(pages[1]);
    EXPECT_TRUE(pages[2]->visible());
    EXPECT_FALSE(pages[1]->visible());
    EXPECT_EQ(store->getInt("DaoJuActivity"), 1);
    for (const char* key : {"ShiJian", "ZhaDan", "TongSe", "ShiZi"}) EXPECT_EQ(store->getInt(key), 1) << key;
    EXPECT_EQ(store->getInt("RMB"), 7);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b.g->hud().itemCountLabels[i]->text(), "1");
    b.h.tapNode(pages[2]);  // the gift is given on page 2 only
    EXPECT_EQ(store->getInt("ZhaDan"), 1);
    // The tap on the last page starts the clock at once, but the tutorial and its touch blocker
    // leave the tree only with the next frame.
    EXPECT_TRUE(b.g->isScheduled("timeN"));
    b.h.rt().frame();
    EXPECT_EQ(b.h.findByClass("DaoJuYinDao"), nullptr);
    EXPECT_EQ(b.h.countByClass("noTouchLayer"), 0);
    b.h.advance(0.5);
    EXPECT_LT(b.g->run().ticksLeft, 1012);
    EXPECT_TRUE(b.touch(3, 3));

    // Level 1 again: no tutorial now.
    b.h.rt().up(centre(3, 3).x, centre(3, 3).y);
    b.h.playLevel(1);
    EXPECT_EQ(b.h.findByClass("DaoJuYinDao"), nullptr);
    // Asks the harness for the board, since playLevel has opened the level anew and b.g was taken
    // for the first one.
    EXPECT_TRUE(b.h.games()->isScheduled("timeN"));
}

TEST(ItemTutorial, PagesScaleByTheWindowWidthAndStayCentred) {
    auto store = std::make_shared<engine::MemorySettings>();
    store->setInt("DaoJuActivity", 0);
    GameHarness::Options o;
    o.view = {720, 1000};  // a view of another size than the design's
    BoardGame b(1, 0, 1000, store, o);
    auto* tutorial = static_cast<DaoJuYinDao*>(b.h.findByClass("DaoJuYinDao"));
    ASSERT_NE(tutorial, nullptr);
    for (auto* page : tutorial->tutorialPages) {
        // Both axes use the ratio of the widths, 720 / 480 = 1.5, so the picture keeps its
        // proportions whatever the height. The centre is half the view: (360, 500).
        EXPECT_FLOAT_EQ(page->scaleX(), 1.5f);
        EXPECT_FLOAT_EQ(page->scaleY(), 1.5f);
        EXPECT_EQ(page->position().x, 360);
        EXPECT_EQ(page->position().y, 500);
    }
}

// ---- what a pack gave ---------------------------------------------------------

// Both packs of the board say what they gave in a notice over the board that
// goes by itself; the limited pack's dimmer never shows in the frame it is
// open.
TEST(PackNotice, SaysWhatThePackGaveAndGoesByItself) {
    struct Case {
        const char* name;
        int level;
        int crystals;
        // Also chooses the way in: when true, the test presses an item it cannot pay for and gets
        // the limited pack; when false, the big pack opens by itself with the level.
        bool bigPackGiven;
        const char* says;
    } cases[] = {
        {"an item pressed with nothing to pay", 1, 0, true,
         "获得礼包！\n水晶 +100\n时间 +2  炸弹 +2\n同色 +2  十字 +2"},
        {"the gift of level 2", 2, 5, false, "获得礼包！\n水晶 +200\n时间 +5  炸弹 +10\n同色 +5  十字 +3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto store = std::make_shared<engine::MemorySettings>();
        store->setInt("RMB", c.crystals);
        store->setInt("BigActivity", c.bigPackGiven ? 1 : 0);
        BoardGame b(c.level, 0, 1000, store);
        if (c.bigPackGiven) {
            b.waitForStart();
            EXPECT_EQ(b.g->notice(), nullptr);
            press(b, 3);
            auto* pack = b.h.findByClass("ShopLimitPrivilege");
            ASSERT_NE(pack, nullptr);
            for (auto* n : pack->children()) {
                // typeName is turned into a std::string so that the text is compared and not the
                // pointers.
                if (std::string(n->typeName()) == "color-layer") {
                    EXPECT_EQ(n->opacity(), 0) << "the dimmer is drawn dark in the frame the pack is open";
                }
            }
        }
        b.h.rt().frame();  // the pack grants and closes
        ASSERT_NE(b.g->notice(), nullptr);
        EXPECT_EQ(b.g->notice()->text(), c.says);
        EXPECT_TRUE(b.g->notice()->visible());
        EXPECT_GT(b.g->notice()->outlineWidth(), 0);
        // Looks half a second before the notice is due to go and, 0.6 seconds later, just 0.1
        // after it, so a time that is off in either direction is caught.
        b.h.advance(Games::kNoticeSeconds - 0.5);
        ASSERT_NE(b.g->notice(), nullptr) << "gone too soon to read";
        b.h.advance(0.6);
        EXPECT_EQ(b.g->notice(), nullptr) << "the notice stays";
        EXPECT_TRUE(b.g->isScheduled("timeN"));
    }
}

// ---- the big gift pack -------------------------------------------------------

TEST(BigGiftPack, GivenOnceFromLevelTwoOn) {
    auto store = std::make_shared<engine::MemorySettings>();
    store->setInt("BigActivity", 0);
    store->setInt("RMB", 5);
    BoardGame b(2, 0, 1000, store);
    ASSERT_NE(b.h.findByClass("BigDaLiBao"), nullptr);
    EXPECT_FALSE(b.g->isScheduled("timeN"));
    EXPECT_EQ(store->getInt("RMB"), 5) << "nothing is granted while it opens";
    // The grant and the closing share one frame: 5 + 200 = 205 crystals, the flag set and the
    // clock started.
    b.h.rt().frame();
    EXPECT_EQ(b.h.findByClass("BigDaLiBao"), nullptr);
    EXPECT_TRUE(b.g->isScheduled("timeN"));
    EXPECT_EQ(store->getInt("BigActivity"), 1);
    EXPECT_EQ(store->getInt("RMB"), 205);
    // Listed in the order of itemCountLabels, because the loop uses one index for both the stored
    // count and its label.
    const std::pair<const char*, int> items[] = {{"ShiJian", 5}, {"ZhaDan", 10}, {"TongSe", 5}, {"ShiZi", 3}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(store->getInt(items[i].first), items[i].second);
        EXPECT_EQ(b.g->hud().itemCountLabels[i]->text(), std::to_string(items[i].second));
    }
    EXPECT_EQ(b.g->hud().crystalLabel->text(), "205");

    // Level 5 would also qualify for the pack, so only the flag set above keeps it from opening
    // and granting a second time.
    b.h.playLevel(5);
    b.h.rt().frame();
    EXPECT_EQ(b.h.findByClass("BigDaLiBao"), nullptr);
    EXPECT_EQ(store->getInt("RMB"), 205);
    EXPECT_TRUE(b.h.games()->isScheduled("timeN"));
}

}  // namespace
