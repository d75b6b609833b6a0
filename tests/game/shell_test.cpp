// The application shell: start-up, play state, fitting and the input blocker.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "game/app/game_application.h"
#include "game/rules/items.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "game/ui/no_touch_layer.h"
#include "game/ui/screen_fitting.h"
#include "game_harness.h"

namespace {

// The instance is reached through static members and outlives a test, so the state is reset both
// before the checks, to drop what earlier tests left, and after them, so that level 42 does not
// leak into later ones.
TEST(PlayState, OneInstanceStartingAtZero) {
    OnlyOne::resetForNewRun();
    OnlyOne* a = OnlyOne::firstOnlyOne();
    OnlyOne* b = OnlyOne::firstOnlyOne();
    ASSERT_EQ(a, b);
    EXPECT_EQ(a, OnlyOne::lastOnlyOne);
    // The bitwise OR is 0 only if all six values are 0, so one check covers them, though a failure
    // does not tell which value was set.
    EXPECT_EQ(a->getdaoju() | a->getOne() | a->getLevel() | a->getmynumber() | a->getgonumber() | a->XiaYiGuan(), 0);
    a->setLevel(42);
    a->seXiaYiGuan(1);
    // Written through a and read through b: both pointers must see the same state.
    EXPECT_EQ(b->getLevel(), 42);
    EXPECT_EQ(b->XiaYiGuan(), 1);
    OnlyOne::resetForNewRun();
}

TEST(StoredKeys, CountsStayAtZeroOrMoreAndNeverOverflow) {
    engine::HeadlessRuntime rt;
    // Each call makes one committed change and returns the count as the game then reads it. Reads
    // through settings().getInt() show the raw stored value instead, which can differ, as with the
    // negative count below.
    auto change = [](const char* key, int32_t amount) {
        engine::SettingsChange c(engine::settings());
        addCount(c, key, amount);
        c.commit();
        return storedCount(key);
    };
    // An absent key counts as 0, and 0 - 20 is held at 0. The default of -1 in the next check
    // proves that the 0 was really written and is not just a missing key.
    EXPECT_EQ(change("RMB", -20), 0);
    EXPECT_EQ(rt.settings().getInt("RMB", -1), 0);
    change("RMB", 39);
    // 39 - 40 would be -1; the count stops at 0.
    EXPECT_EQ(change("RMB", -40), 0);
    rt.settings().setInt("ZhaDan", INT32_MAX);
    // Adding 10 to INT32_MAX does not fit in 32 bits, so the sum has to stop at the maximum
    // instead of wrapping to a negative count.
    EXPECT_EQ(change("ZhaDan", 10), INT32_MAX);
    // A negative count in the file (another program's) is 0 to the game, and a gift adds to 0.
    rt.settings().setInt("TongSe", -7);
    EXPECT_EQ(storedCount("TongSe"), 0);
    // The order matters here: -7 is raised to 0 first and then 5 is added. Adding first would give
    // -2 and the gift would be lost.
    EXPECT_EQ(change("TongSe", 5), 5);
    // Stars are held to 0 to 3 when read: a stored -2 shows as 0 and a stored 9 as 3. The key
    // carries the level number, here 4.
    for (auto [stored, shown] : {std::pair{-2, 0}, {0, 0}, {2, 2}, {3, 3}, {9, 3}}) {
        rt.settings().setInt("guanA4", stored);
        EXPECT_EQ(storedStars(4), shown) << stored;
    }
    // The level number follows the prefix directly, without padding.
    EXPECT_EQ(guanKey(7), "guan7");
    EXPECT_EQ(guanAKey(101), "guanA101");
}

// Stored files written by every earlier build rely on these strings.
TEST(StoredKeys, TheKeyStringsNeverChange) {
    const std::pair<const char*, const char*> keys[] = {
        {stored::kEffects, "music"},
        {stored::kLoop, "listen"},
        {stored::kCrystals, "RMB"},
        {stored::kItemTutorialDone, "DaoJuActivity"},
        {stored::kBigPackGiven, "BigActivity"},
        {stored::kLevelNow, "guanNow"},
    };
    // Compares the characters, not the pointers, against literals written out here, so that
    // renaming a constant is harmless but changing its text fails.
    for (auto [key, text] : keys) EXPECT_STREQ(key, text);
    // The item stocks, in the order of the item bar.
    const char* bar[] = {"ShiJian", "ZhaDan", "TongSe", "ShiZi"};
    // Guards the indexing below. More items may be appended, but the first four must keep their
    // keys and order.
    ASSERT_GE(items::kItemCount, 4);
    for (int i = 0; i < 4; ++i) EXPECT_STREQ(items::kItems[i].key, bar[i]);
}

TEST(StoredKeys, SoundSwitchesStoreTheirFlagAndTheLoopFollowsAtOnce) {
    engine::HeadlessRuntime rt;
    // Nothing is stored yet, so both switches fall back to on.
    EXPECT_TRUE(soundSwitchOn(SoundSwitch::Effects)) << "absent: on";
    EXPECT_TRUE(soundSwitchOn(SoundSwitch::Loop));
    setSoundSwitch(SoundSwitch::Effects, false);
    EXPECT_FALSE(rt.settings().getBool("music", true));
    EXPECT_TRUE(rt.audio().calls().empty()) << "the effects switch plays nothing itself";
    setSoundSwitch(SoundSwitch::Loop, false);
    EXPECT_FALSE(rt.settings().getBool("listen", true));
    setSoundSwitch(SoundSwitch::Loop, true);
    EXPECT_TRUE(rt.settings().getBool("listen", false));
    // Only the two loop changes made sound calls: off gave the stop, on gave the looped file.
    auto calls = rt.audio().calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].kind, engine::SoundCall::StopMusic);
    EXPECT_EQ(calls[1].file, "musics/lisent.mp3");
    EXPECT_TRUE(calls[1].loop);
}

TEST(StoredKeys, EffectsPlayOnlyWhileMusicIsOn) {
    engine::HeadlessRuntime rt;
    playEffect("musics/menu.mp3");  // absent: on
    rt.settings().setBool("music", false);
    playEffect("musics/menu.mp3");
    // Two requests but one sound: the flag is looked up at each call, so a change counts from the
    // next effect on.
    EXPECT_EQ(rt.audio().calls().size(), 1u);
}

// Whatever the window's shape, the game's view is the design's 480 x 800
// (the platform shows it scaled by one factor): full-window pictures fill it
// at their own size, covering the rest of the window too, and touches are
// design points. Their bleed is not part of their size.
TEST(ScreenFitting, FullWindowPicturesFitTheViewAndCoverTheWindowOnEveryShape) {
    // The design's width to height is 0.6. The list has the same shape, taller ones (720 x 1280 is
    // 0.56, 390 x 844 is 0.46) and wider ones (768 x 1024 is 0.75, the square is 1, 1280 x 720 is
    // 1.78).
    const engine::Size windows[] = {{480, 800}, {720, 1280}, {390, 844}, {768, 1024}, {600, 600}, {1280, 720}};
    for (engine::Size window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height);
        engine::HeadlessRuntime::Options o;
        // Sets the window and leaves the view alone. Setting the view instead changes the size
        // that the game lays out for, as the launch test below does with 720 x 1280.
        o.window = window;
        o.assets = SWEETLINK_ASSET_DIR;
        engine::HeadlessRuntime rt(o);
        EXPECT_FLOAT_EQ(engine::director().windowSize().width, 480);
        EXPECT_FLOAT_EQ(engine::director().windowSize().height, 800);
        auto bg = engine::Sprite::create("images/games/bj.png");
        EXPECT_FLOAT_EQ(bg->contentSize().width, 480);
        EXPECT_FLOAT_EQ(bg->contentSize().height, 800);
        nodeAdaptation(bg.get());
        EXPECT_FLOAT_EQ(bg->scaleX(), 1);
        EXPECT_FLOAT_EQ(bg->scaleY(), 1);
        EXPECT_TRUE(bg->coversWindow());
        // The view already has the design's size, so the mapping must give each point back
        // unchanged.
        engine::Vec2 d = pointAdaptation({123, 456});
        EXPECT_FLOAT_EQ(d.x, 123);
        EXPECT_FLOAT_EQ(d.y, 456);
    }
}

// A screen with a touch listener beneath an overlay that starts with a blocker.
struct BlockerFixture : ::testing::Test {
    GameHarness h{GameHarness::Options{{480, 800}, nullptr, 0, false}};
    std::vector<std::string> events;
    // Puts a node that logs its touches under the parent, which takes ownership; the returned
    // pointer is only borrowed.
    engine::Node* addListener(engine::Node* parent, const std::string& name, int z) {
        auto n = engine::Node::create();
        engine::TouchHandlers t;
        t.began = [this, name](const engine::Touch&) {
            events.push_back(name + " began");
            // Returning true claims the touch, so its later moves and its end come to this node
            // too.
            return true;
        };
        t.moved = [this, name](const engine::Touch&) { events.push_back(name + " moved"); };
        t.ended = [this, name](const engine::Touch&) { events.push_back(name + " ended"); };
        n->setTouchHandlers(t);
        return parent->addChild(std::move(n), z);
    }
    engine::Node* addOverlay(engine::Node* parent, int z) {
        auto layer = engine::Layer::create();
        // The blocker goes in first, at the default z, so that content added later at a higher z
        // lies above it and still gets touches.
        layer->addChild(noTouchLayer::create());
        return parent->addChild(std::move(layer), z);
    }
};

TEST_F(BlockerFixture, OverlayBlocksNewTouchesButNotOneAlreadyDown) {
    engine::Node* screen = h.scene();
    addListener(screen, "board", 0);
    h.rt().down(100, 100);  // begins on the board before the overlay opens
    engine::Node* overlay = addOverlay(screen, 120);
    // The board claimed this touch at its start, so the move and the release still reach it
    // through the overlay.
    h.rt().move(120, 100);
    h.rt().up(120, 100);
    h.tap(200, 200);  // a new touch meets the blocker
    h.rt().down(300, 300);
    h.rt().move(310, 310);
    h.rt().up(310, 310);
    // Exactly one touch was logged: the tap and the second drag, both begun under the overlay,
    // left nothing.
    EXPECT_EQ(events, (std::vector<std::string>{"board began", "board moved", "board ended"}));
    overlay->removeFromParent();
    h.advance(0);
    h.tap(200, 200);
    EXPECT_EQ(events.back(), "board ended");
}

TEST_F(BlockerFixture, TwoOverlaysEachBlockWhatLiesBeneath) {
    engine::Node* screen = h.scene();
    addListener(screen, "board", 0);
    engine::Node* shop = addOverlay(screen, 5);
    addListener(shop, "shop", 1);
    engine::Node* dialog = addOverlay(screen, 100);
    // The dialog at z 100 stops the tap before the shop at 5 and the board at 0.
    h.tap(240, 400);
    EXPECT_TRUE(events.empty());
    dialog->removeFromParent();
    h.advance(0);
    h.tap(240, 400);
    // The shop's listener at z 1 lies above the shop's own blocker and gets the tap, while the
    // board beneath that blocker stays silent.
    EXPECT_EQ(events, (std::vector<std::string>{"shop began", "shop ended"}));
}

TEST(Application, LaunchOpensTheViewOnlyWhenThePlatformHasNone) {
    {
        // The director is global, so each case has its own block: the first runtime is gone before
        // the second one starts.
        engine::HeadlessRuntime rt;
        engine::director().reset();  // no view yet
        GameApplication app;
        // This runtime was made without options, so the asset folder has to be set before the
        // launch loads pictures.
        engine::setAssetRoot(SWEETLINK_ASSET_DIR);
        ASSERT_TRUE(rt.launch(app));
        // The title shows that the application opened the view itself, at the design's width.
        EXPECT_EQ(engine::director().viewTitle(), "My Game");
        EXPECT_FLOAT_EQ(engine::director().windowSize().width, 480);
        EXPECT_DOUBLE_EQ(engine::director().animationInterval(), 1.0 / 60);
        EXPECT_NE(engine::director().runningScene(), nullptr);
    }
    {
        engine::HeadlessRuntime::Options o;
        o.view = {720, 1280};
        o.assets = SWEETLINK_ASSET_DIR;
        engine::HeadlessRuntime rt(o);
        GameApplication app;
        ASSERT_TRUE(rt.launch(app));
        // The platform's view was kept: it has no title, and its width is still 720, not 480.
        EXPECT_EQ(engine::director().viewTitle(), "");
        EXPECT_FLOAT_EQ(engine::director().windowSize().width, 720);
        // Going to the background must stop the animation, and coming back must start it again.
        rt.background();
        EXPECT_FALSE(engine::director().animating());
        rt.foreground();
        EXPECT_TRUE(engine::director().animating());
    }
}

}  // namespace
