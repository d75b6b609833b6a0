// The level map as the player meets it: pages built from the stored keys,
// swipes between pages, entering a level, the next-level request, the back
// and shop buttons.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "game/rules/random48.h"
#include "game/screens/level.h"
#include "game/screens/shop.h"
#include "game/state/only_one.h"
#include "game_harness.h"

namespace {

// Moves the store into the options, so a caller that passes a temporary from stored() keeps no
// hold on it. The keys are in place before GameHarness starts the game.
GameHarness::Options withSettings(std::shared_ptr<engine::Settings> settings) {
    GameHarness::Options o;
    o.settings = std::move(settings);
    return o;
}

// A view of another size than the design's (every platform makes the
// design's own): the layout's formulas scale with it.
GameHarness::Options withWindow(engine::Size window) {
    // Changes the view alone; the settings keep whatever a default Options has.
    GameHarness::Options o;
    o.view = window;
    return o;
}

// Title screen, wait for the play button to settle, press it, wait for the cross-fade.
Level* openMap(GameHarness& h) {
    // Returns null when the screen reached is not a Level, so each caller asserts the result
    // before using it.
    h.advance(1);
    // The play button's design point, 240, 350 on 480 x 800, is scaled on each axis by itself: a
    // 720 x 1280 window is tapped at 360, 560.
    h.tap(240 * h.rt().director().windowSize().width / 480, 350 * h.rt().director().windowSize().height / 800);
    h.advance(0);  // the scene changes at the end of the frame
    h.settle();
    return dynamic_cast<Level*>(h.screen());
}

// Matches tag and picture together, because tags repeat on the map: the shop button also has tag 1
// and the hint label tag 3. A locked level shows Guan_2.png instead, so it gives null, and the
// tests use that as the sign of a lock.
engine::Button* levelButton(GameHarness& h, int n) {
    return dynamic_cast<engine::Button*>(
        h.find([&](engine::Node* x) { return x->tag() == n && imageOf(x) == "images/level/Guan_1.png"; }));
}

// Looks at direct children only. That finds the lock pictures, which lie on the page itself, but
// not the level buttons, which are one step deeper.
std::vector<engine::Node*> childrenWithImage(engine::Node* parent, const std::string& image) {
    std::vector<engine::Node*> out;
    for (auto* c : parent->children())
        if (imageOf(c) == image) out.push_back(c);
    return out;
}

// One string serves for both kinds of search: it may be a picture path or a type name such as
// "number-label". Positions are in the parent's coordinates and match within 0.01 on both axes;
// the first match in child order wins, and null means there is none.
engine::Node* childAt(engine::Node* parent, const std::string& typeOrImage, float x, float y) {
    for (auto* c : parent->children()) {
        bool kind = imageOf(c) == typeOrImage || typeOrImage == c->typeName();
        if (kind && std::abs(c->position().x - x) < 0.01f && std::abs(c->position().y - y) < 0.01f) return c;
    }
    return nullptr;
}

// The flags come as ints so that both lists have the same shape: 0 is stored as false, any other
// number as true. A key left out stays absent, which the game can treat differently from a stored
// 0.
std::shared_ptr<engine::MemorySettings> stored(std::initializer_list<std::pair<const char*, int>> bools,
                                               std::initializer_list<std::pair<const char*, int>> ints = {}) {
    auto s = std::make_shared<engine::MemorySettings>();
    for (auto& [k, v] : bools) s->setBool(k, v != 0);
    for (auto& [k, v] : ints) s->setInt(k, v);
    return s;
}

// Every page in its place beside page p.
void expectOnGrid(Level* map, int p) {
    // Page q belongs at (q - p) * w. With page 3 shown in a 480 wide window the four pages stand
    // at -960, -480, 0 and 480.
    const float w = engine::director().windowSize().width;
    for (int q = 1; q <= 4; ++q) {
        EXPECT_FLOAT_EQ(map->pageBackgrounds[q - 1]->position().x, (q - p) * w) << "page " << q;
        EXPECT_FLOAT_EQ(map->pageBackgrounds[q - 1]->position().y, 0) << "page " << q;
    }
}

// The dark cover stands for the whole intro dialog: null means that no intro is open.
engine::Node* dialogCover(GameHarness& h) {
    return h.find([](engine::Node* n) { return imageOf(n) == "images/tankuang/mu.png"; });
}

// ---- pages ---------------------------------------------------------------

TEST(MapPages, FirstRunShowsLevelOneOpenWithoutStarsAndEveryOtherLevelLocked) {
    // Nothing is passed in, so no level key is given. Page 1 then has 24 locks and one button, the
    // other pages 25 locks each, which makes the 100 levels of the map.
    GameHarness h;
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    EXPECT_EQ(childrenWithImage(map->pageBackgrounds[0], "images/level/Guan_2.png").size(), 24u);
    for (int p = 1; p < 4; ++p)
        EXPECT_EQ(childrenWithImage(map->pageBackgrounds[p], "images/level/Guan_2.png").size(), 25u) << p;
    auto* one = levelButton(h, 1);
    ASSERT_TRUE(one);
    EXPECT_FLOAT_EQ(one->position().x, 70);
    EXPECT_FLOAT_EQ(one->position().y, 550);
    auto* number = childAt(map->pageBackgrounds[0], "number-label", 70, 560);
    ASSERT_TRUE(number);
    EXPECT_EQ(dynamic_cast<engine::NumberLabel*>(number)->text(), "1");
    EXPECT_TRUE(h.findAll([](engine::Node* n) { return imageOf(n).rfind("images/level/xing_", 0) == 0; }).empty());
}

TEST(MapPages, EachLevelFollowsItsOwnStoredKeys) {
    GameHarness h(withSettings(stored({{"guan7", 1}, {"guan30", 1}, {"guan77", 1}, {"guan100", 1}, {"guan101", 1}},
                                      {{"guanA7", 2}, {"guanA77", 5}, {"guanA29", 3}})));
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    // The places follow a grid of five columns, 83 points apart from x 70, and rows 90 points
    // apart downwards from y 550, with 25 levels to a page. Level 7 has index 6 on page 1: column
    // 1, row 1, so 153, 460. Level 100 has index 24 on page 4: column 4, row 4, so 402, 190. A new
    // case can be worked out the same way.
    struct Case {
        int level, page;
        float x, y;         // the place of the level on its page
        const char* stars;  // the star strip shown, or null
    } open[] = {
        {1, 1, 70, 550, nullptr},
        {7, 1, 153, 460, "images/level/xing_2.png"},
        {30, 2, 402, 550, nullptr},
        {77, 4, 153, 550, "images/level/xing_3.png"},  // a count above 3 shows the full strip
        {100, 4, 402, 190, nullptr},
    };
    for (const auto& c : open) {
        SCOPED_TRACE(testing::Message() << "level " << c.level);
        engine::Sprite* page = map->pageBackgrounds[c.page - 1];
        auto* button = levelButton(h, c.level);
        ASSERT_TRUE(button);
        // The button is the page's grandchild and so moves along with it. Its number and its star
        // strip are direct children of the page, which is why childAt can find those.
        EXPECT_EQ(button->parent()->parent(), page);
        EXPECT_FLOAT_EQ(button->position().x, c.x);
        EXPECT_FLOAT_EQ(button->position().y, c.y);
        // Page 1 lifts its numbers 10 points; the other pages centre them.
        auto* number = childAt(page, "number-label", c.x, c.y + (c.page == 1 ? 10 : 0));
        ASSERT_TRUE(number);
        EXPECT_EQ(dynamic_cast<engine::NumberLabel*>(number)->text(), std::to_string(c.level));
        EXPECT_EQ(dynamic_cast<engine::NumberLabel*>(number)->image(), "images/number.png");
        bool anyStrip = false;
        // Tries all three strips instead of the expected one, so that a wrong strip is named in
        // the failure. For a level without stars "none" matches no picture, and any strip found
        // there fails.
        for (int s = 1; s <= 3; ++s) {
            std::string image = "images/level/xing_" + std::to_string(s) + ".png";
            if (auto* strip = childAt(page, image, c.x, c.y - 15)) {
                anyStrip = true;
                EXPECT_EQ(imageOf(strip), c.stars ? c.stars : "none");
            }
        }
        // Catches the opposite case, in which stars are stored but no strip is found, so the loop
        // above compared nothing.
        EXPECT_EQ(anyStrip, c.stars != nullptr);
    }
    // Level 29 is locked beside the open level 30, stars stored or not.
    EXPECT_TRUE(childAt(map->pageBackgrounds[1], "images/level/Guan_2.png", 319, 550));
    EXPECT_FALSE(levelButton(h, 29));
    EXPECT_FALSE(childAt(map->pageBackgrounds[1], "images/level/xing_3.png", 319, 535));
    // Its key is stored, yet the fourth page ends at level 100, so no button may appear for it.
    EXPECT_FALSE(levelButton(h, 101));
    // Counting over the whole scene shows that no level besides the five in the table got a
    // button.
    int buttons =
        static_cast<int>(h.findAll([](engine::Node* n) { return imageOf(n) == "images/level/Guan_1.png"; }).size());
    EXPECT_EQ(buttons, 5);
}

TEST(MapPages, ButtonsHintAndPagesFitTheWindow) {
    // The second window is 1.5 times as wide as the design but 1.6 times as high. That tells the
    // two rules apart: places follow each axis, while the scale s follows the width alone. There
    // the back button stands at 144, 1100.8 with scale 1.5.
    struct Case {
        engine::Size window;
    } cases[] = {{{480, 800}}, {{720, 1280}}};
    for (const auto& c : cases) {
        const float w = c.window.width, hgt = c.window.height, s = w / 480;
        SCOPED_TRACE(testing::Message() << w << "x" << hgt);
        GameHarness h(withWindow(c.window));
        Level* map = openMap(h);
        ASSERT_TRUE(map);
        auto* back = h.findByImage("images/level/back_1.png");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->parent()->parent(), map) << "the back button stays put when pages move";
        EXPECT_NEAR(back->position().x, 0.2 * w, 0.01);
        EXPECT_NEAR(back->position().y, 0.86 * hgt, 0.01);
        EXPECT_FLOAT_EQ(back->anchor().y, 0);
        EXPECT_FLOAT_EQ(back->scaleX(), s);
        auto* shop = h.findByImage("images/Shop/ShangCheng.png");
        ASSERT_TRUE(shop);
        // The same tag as the button of level 1, so a search by tag alone could return either of
        // them.
        EXPECT_EQ(shop->tag(), 1);
        EXPECT_NEAR(shop->position().x, 0.88 * w, 0.01);
        EXPECT_NEAR(shop->position().y, 0.05 * hgt, 0.01);
        EXPECT_FLOAT_EQ(shop->scaleY(), s);
        auto* hint = dynamic_cast<engine::TextLabel*>(map->getChildByTag(3));
        ASSERT_TRUE(hint);
        EXPECT_EQ(hint->text(), "左右滑动更换关卡页!!!");
        EXPECT_EQ(hint->font(), "Arial");
        EXPECT_FLOAT_EQ(hint->fontSize(), 24);
        EXPECT_EQ(hint->color(), (engine::Color3{0, 255, 0}));
        EXPECT_NEAR(hint->position().x, 0.5 * w, 0.01);
        EXPECT_NEAR(hint->position().y, 0.15 * hgt, 0.01);
        EXPECT_FLOAT_EQ(hint->scaleX(), s);
        for (int q = 0; q < 4; ++q) {
            // Each page is exactly one window in size and starts where the one before it ends, so
            // no gap shows between neighbours during a slide.
            engine::Rect r = map->pageBackgrounds[q]->worldBounds();
            EXPECT_NEAR(r.x, q * w, 0.01);
            EXPECT_NEAR(r.width, w, 0.01);
            EXPECT_NEAR(r.height, hgt, 0.01);
        }
    }
}

// ---- swipes --------------------------------------------------------------

struct Touch {
    // A letter other than these three sends no touch, but perform still runs a frame for it.
    char phase;  // 'd' down, 'm' move, 'u' up
    float x;
};

// Each touch gets a frame of its own, so the map handles them one by one. The default height of
// 640 suits an 800 high window: it lies between the top row of levels, centred at 550, and the
// lower edge of the back button at 688, so a swipe does not start on a button.
void perform(GameHarness& h, const std::vector<Touch>& touches, float y = 640) {
    for (const auto& t : touches) {
        if (t.phase == 'd') h.rt().down(t.x, y);
        if (t.phase == 'm') h.rt().move(t.x, y);
        if (t.phase == 'u') h.rt().up(t.x, y);
        h.rt().frame();
    }
}

// Expects the map to be on page 1 and swipes left page - 1 times, 100 points each; for page 1 it
// does nothing. The 0.3 seconds let one slide end before the next swipe begins.
void turnTo(GameHarness& h, int page) {
    for (int p = 1; p < page; ++p) {
        perform(h, {{'d', 400}, {'m', 300}, {'u', 300}});
        h.advance(0.3);
    }
}

TEST(MapSwipes, TurnOnePageForThirtyPointsOrMoreOfSidewaysMove) {
    // The distance runs from the touch down to the last move. A press at 300 with a last move to
    // 260 gives 40 and turns the page even when the finger lifts at 300; moves to 100 and back to
    // 290 give 10 and turn nothing. A lift without any move counts as 0, however far away it is.
    struct Case {
        const char* name;
        int from;
        std::vector<Touch> touches;
        int to;
    } cases[] = {
        {"exactly 30 to the left", 1, {{'d', 300}, {'m', 285}, {'m', 270}, {'u', 270}}, 2},
        {"exactly 30 to the right", 2, {{'d', 270}, {'m', 285}, {'m', 300}, {'u', 300}}, 1},
        {"29 to the left", 1, {{'d', 300}, {'m', 271}, {'u', 271}}, 1},
        {"29 to the right", 2, {{'d', 271}, {'m', 300}, {'u', 300}}, 2},
        {"a tap", 2, {{'d', 300}, {'u', 300}}, 2},
        {"a tap lifted far away", 2, {{'d', 300}, {'u', 100}}, 2},
        {"the last move counts, not the lift", 1, {{'d', 300}, {'m', 260}, {'u', 300}}, 2},
        {"back and forth ending near the start", 1, {{'d', 300}, {'m', 100}, {'m', 290}, {'u', 290}}, 1},
        {"right past page 1", 1, {{'d', 100}, {'m', 400}, {'u', 400}}, 1},
        {"left past page 4", 4, {{'d', 400}, {'m', 100}, {'u', 100}}, 4},
        {"to the very edge of the window", 1, {{'d', 100}, {'m', 50}, {'m', 0}, {'u', 0}}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        Level* map = openMap(h);
        ASSERT_TRUE(map);
        turnTo(h, c.from);
        // Without the right starting page a "nothing turns" case could pass for the wrong reason.
        ASSERT_EQ(map->currentPage, c.from);
        perform(h, c.touches);
        h.advance(0.3);
        EXPECT_EQ(map->currentPage, c.to);
        expectOnGrid(map, c.to);
        // A swipe must not be taken for a press on a level either.
        EXPECT_FALSE(dialogCover(h));
    }
}

TEST(MapSwipes, OnlySidewaysMovementCountsInWindowPoints) {
    GameHarness h(withWindow({720, 1280}));
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    // A long vertical drag turns nothing.
    h.drag(600, 1000, 590, 100);
    h.advance(0.3);
    // The drag goes 900 points down but only 10 sideways, which is below the limit of 30.
    EXPECT_EQ(map->currentPage, 1);
    // 30 points of this window are only 20 points of the design, since it is 1.5 times as wide.
    // That the page turns shows that the limit is not scaled.
    h.drag(600, 1000, 570, 900);
    h.advance(0.3);
    EXPECT_EQ(map->currentPage, 2);
    expectOnGrid(map, 2);
}

TEST(MapSwipes, TwoQuickSwipesEndOnThePageGrid) {
    GameHarness h;
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    perform(h, {{'d', 400}, {'m', 300}, {'u', 300}});
    h.advance(0.05);
    // The first slide has to be still under way here, or the second swipe would not interrupt
    // anything.
    float midway = map->pageBackgrounds[1]->position().x;
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 480);
    perform(h, {{'d', 400}, {'m', 300}, {'u', 300}});
    h.advance(0.1);
    EXPECT_EQ(map->currentPage, 3);
    h.advance(0.2);
    // The second slide has to aim at the page's place on the grid. Moving one window width on from
    // the midway place would leave the pages off by the part of the first slide that was not yet
    // done.
    expectOnGrid(map, 3);
}

TEST(MapSwipes, DragStartingOnALevelButtonTurnsNoPageAndEntersNoLevel) {
    GameHarness h;
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    // Drops the sounds made on the way to the map, so the empty list below speaks of the drag
    // alone.
    h.takeSounds();
    auto* one = levelButton(h, 1);
    engine::Rect r = one->worldBounds();
    h.drag(r.x + r.width / 2, r.y + r.height / 2, r.x + r.width / 2 + 200, r.y + r.height / 2);
    h.advance(0.3);
    EXPECT_EQ(map->currentPage, 1);
    expectOnGrid(map, 1);
    EXPECT_FALSE(dialogCover(h));
    EXPECT_TRUE(h.takeSounds().empty());
    // The level number is still 0, so the press that became a drag chose nothing.
    EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), 0);
}

// ---- entering a level ----------------------------------------------------

TEST(MapEntry, LevelButtonOpensTheIntroOverTheMapAndTheMapStopsReacting) {
    GameHarness h(withSettings(stored({{"guan30", 1}})));
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    // Level 30 is on page 2, which lies outside the window until the map has turned.
    turnTo(h, 2);
    h.takeSounds();
    h.tapNode(levelButton(h, 30));
    // The map's click comes first; the dialog plays its own sounds after it.
    auto sounds = h.takeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.front(), "musics/menu.mp3");
    OnlyOne* state = OnlyOne::firstOnlyOne();
    EXPECT_EQ(state->getLevel(), 30);
    EXPECT_EQ(state->getOne(), 0);

    auto* cover = dialogCover(h);
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->parent(), map);
    // The dialog lies above the shop overlay, which has z 5.
    EXPECT_EQ(cover->z(), 100);
    engine::Rect r = cover->worldBounds();
    EXPECT_NEAR(r.width, 480, 0.01);
    EXPECT_NEAR(r.height, 800, 0.01);
    EXPECT_TRUE(h.findByClass("TanKuang"));

    // Beneath the dialog the back button, the shop and the pages are still.
    h.tap(96, 700);
    perform(h, {{'d', 400}, {'m', 200}, {'u', 200}});
    h.advance(0.5);
    // The tap before the swipe was at x 96, which is 0.2 * 480, just above the lower edge of the
    // back button at 688. Had the button reacted, the title would be on its way in.
    EXPECT_STREQ(h.screen()->className(), "Level");
    EXPECT_EQ(map->currentPage, 2);
    EXPECT_EQ(h.countByClass("Shop"), 0);
}

TEST(MapEntry, SpecialMaskIsDrawnFromTheSharedGenerator) {
    // Seeds of the board's generator and the mask the entry draws after them.
    struct Case {
        long seed;
        int mask;
    } cases[] = {{1, 0}, {2, 10}, {3, 11}, {4, 1}, {8, 11}, {18, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seed);
        GameHarness h;
        ASSERT_TRUE(openMap(h));
        // Seeded after the map is open and right before the press, so that numbers drawn earlier
        // cannot shift the entry's own draws.
        gameRandom().seed(c.seed);
        h.tapNode(levelButton(h, 1));
        EXPECT_EQ(OnlyOne::firstOnlyOne()->getdaoju(), c.mask);
    }
}

TEST(MapEntry, FirstEntryAfterLaunchDrawsTheSameMaskEveryTime) {
    // The generator is shared and can be reached without a harness, so its state would carry over
    // from one launch to the next. Putting a fresh Rand48 in its place before each harness makes
    // every round start the same sequence.
    std::vector<int> masks;
    for (int launch = 0; launch < 3; ++launch) {
        gameRandom() = Rand48();  // a new process: nothing has seeded the generator yet
        GameHarness h;
        ASSERT_TRUE(openMap(h));
        h.tapNode(levelButton(h, 1));
        masks.push_back(OnlyOne::firstOnlyOne()->getdaoju());
    }
    // The unseeded generator first yields 0 and 18: both draws miss.
    EXPECT_EQ(masks, (std::vector<int>{0, 0, 0}));
}

TEST(MapEntry, NextLevelRequestOpensTheFollowingIntroOnce) {
    struct Case {
        int played;
        std::initializer_list<std::pair<const char*, int>> keys;
        bool opens;
    } cases[] = {
        {5, {}, true},  // an absent key counts as open on entry
        {5, {{"guan6", 1}}, true},
        {100, {{"guan101", 1}}, true},  // a level no page shows
        {7, {{"guan8", 0}}, false},
    };
    // An absent key and a stored 0 differ here: the request opens level 6 without a key, though
    // the pages draw such a level locked, while a stored 0 for level 8 stops it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.played);
        GameHarness h(withSettings(stored(c.keys)));
        // The title is handled here and not by openMap, because the request must be set after the
        // launch and before the play button is pressed.
        h.advance(1);
        OnlyOne* state = OnlyOne::firstOnlyOne();
        state->setLevel(c.played);
        // A marker unlike the masks 0, 1, 10 and 11 of the test above, so any new draw shows as a
        // change.
        state->setdaoju(123);
        state->seXiaYiGuan(1);
        h.takeSounds();
        h.tap(240, 350);
        // Checked before the scene has changed: the request is taken while the press is handled,
        // not when the map comes into view.
        EXPECT_EQ(state->XiaYiGuan(), 0) << "served at once";
        EXPECT_NE(state->getdaoju(), 123) << "a new mask is drawn either way";
        // The play button's click, then the entry's click, then the dialog's own sounds if it opened.
        auto sounds = h.takeSounds();
        ASSERT_GE(sounds.size(), 2u);
        EXPECT_EQ(sounds[0], "musics/menu.mp3");
        EXPECT_EQ(sounds[1], "musics/menu.mp3");
        EXPECT_EQ(sounds.size() > 2, c.opens);
        h.advance(0);
        h.settle();
        EXPECT_EQ(static_cast<bool>(dialogCover(h)), c.opens);
        // The level number moves on only together with the dialog: 5 becomes 6, but 7 stays 7 when
        // level 8 is closed.
        EXPECT_EQ(state->getLevel(), c.opens ? c.played + 1 : c.played);
        if (c.opens) {
            ASSERT_TRUE(dialogCover(h));
            EXPECT_EQ(dialogCover(h)->z(), 100);
            EXPECT_EQ(state->getOne(), 0);
        }
        // The next map opens nothing by itself.
        h.tapNode(h.findByImage("images/level/back_1.png"));
        h.advance(0);
        h.settle();
        // An open intro keeps the back button from reacting, so only the case without a dialog
        // gets back to the title. It presses play once more, now with the request already cleared.
        if (!c.opens) {
            h.advance(1);
            h.tap(240, 350);
            h.advance(0);
            h.settle();
            EXPECT_FALSE(dialogCover(h));
        }
    }
}

// ---- back and shop -------------------------------------------------------

TEST(MapButtons, BackReturnsToANewTitleThroughAHalfSecondCrossFade) {
    GameHarness h;
    ASSERT_TRUE(openMap(h));
    h.takeSounds();
    h.tapNode(h.findByImage("images/level/back_1.png"));
    h.advance(0);
    EXPECT_TRUE(engine::director().inTransition());
    EXPECT_EQ(engine::director().transitionKind(), engine::TransitionKind::CrossFade);
    // During the fade the harness already reports the new scene as its screen.
    EXPECT_STREQ(h.screen()->className(), "HelloWorld");
    // The fade still runs after 0.45 seconds and is over after 0.55, which brackets the half
    // second.
    h.advance(0.45);
    EXPECT_TRUE(engine::director().inTransition());
    h.advance(0.1);
    EXPECT_FALSE(engine::director().inTransition());
    // No click: only the new title's loop.
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/lisent.mp3"});
}

TEST(MapButtons, ShopOpenedClosedAndReopenedLeavesOneOverlay) {
    GameHarness h;
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    // Searches anew at each use instead of keeping a pointer while overlays come and go.
    auto shopButton = [&] { return h.findByImage("images/Shop/ShangCheng.png"); };
    h.tapNode(shopButton());
    auto* shop = h.findByClass("Shop");
    ASSERT_TRUE(shop);
    EXPECT_EQ(shop->parent(), map);
    EXPECT_EQ(shop->z(), 5);

    // Beneath the shop the map does not react.
    h.tapNode(shopButton());
    // A swipe of 200 points would turn to page 2 if it reached the map.
    perform(h, {{'d', 400}, {'m', 200}, {'u', 200}});
    h.advance(0.3);
    EXPECT_EQ(h.countByClass("Shop"), 1);
    EXPECT_EQ(map->currentPage, 1);

    // Tag 6 is clear here only because a first run gives a button to level 1 alone. With guan6
    // stored, the button of level 6 would match as well.
    auto* close = h.find([&](engine::Node* n) { return n->tag() == 6 && dynamic_cast<engine::Button*>(n); });
    ASSERT_TRUE(close);
    h.tapNode(close);
    // One frame runs before the count, so that the closed shop has left the scene.
    h.advance(0);
    EXPECT_EQ(h.countByClass("Shop"), 0);

    h.tapNode(shopButton());
    h.advance(0);
    EXPECT_EQ(h.countByClass("Shop"), 1);
    // The map's own handle must point to the new shop, not to the one that was closed. The cast
    // makes both sides plain nodes for the comparison.
    EXPECT_EQ(static_cast<engine::Node*>(map->shopOverlay.get()), h.findByClass("Shop"));
}

}  // namespace
