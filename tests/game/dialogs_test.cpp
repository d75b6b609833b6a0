// The dialog screen as the player meets it: the intro over the level map, the
// win and lose panels over the board when the clock runs out, their drop, the
// stars, the numbers, and where every button leads.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "game/board/games.h"
#include "game/dialogs/tan_kuang.h"
#include "game/rules/random48.h"
#include "game/screens/level.h"
#include "game/state/only_one.h"
#include "game/state/stored_keys.h"
#include "game/ui/tags.h"
#include "game_harness.h"
#include "games_access.h"

namespace {

using engine::TransitionKind;

// A player past the tutorial and the gift pack, so the clock starts by itself.
GameHarness::Options veteran(bool music = true, engine::Size window = {480, 800}) {
    // Each call makes its own store, so games built from separate calls do not share progress. The
    // two activity flags keep the overlays from opening over the board, and "music" also governs
    // the effects that the sound checks listen for.
    auto s = std::make_shared<engine::MemorySettings>();
    s->setInt("DaoJuActivity", 1);
    s->setInt("BigActivity", 1);
    s->setBool("music", music);
    GameHarness::Options o;
    o.settings = s;
    o.view = window;  // the layout's formulas scale with a view of another size
    return o;
}

GameHarness::Options bareScene() {
    GameHarness::Options o = veteran();
    // Without the launch no title or map is built, which leaves a bare scene for tests that need a
    // panel and nothing else.
    o.launch = false;
    return o;
}

Level* openMap(GameHarness& h) {
    // The play button's place is given in the 480 by 800 design and scaled by the window on each
    // axis, so the tap also lands in a window of another shape.
    engine::Size w = engine::director().windowSize();
    h.advance(1);
    h.tap(240 * w.width / 480, 350 * w.height / 800);  // the title's play button
    // The zero step lets the pending scene change begin, and settling then waits out its
    // transition. The cast returns null if the screen reached is not the map, which callers have
    // to check.
    h.advance(0);
    h.settle();
    return dynamic_cast<Level*>(h.screen());
}

TanKuang* dialog(GameHarness& h) {
    return dynamic_cast<TanKuang*>(h.findByClass("TanKuang"));
}

// The intro as the map opens it, with a special mask of our choosing.
TanKuang* introOnMap(GameHarness& h, int level, int mask) {
    Level* map = openMap(h);
    if (!map) return nullptr;
    OnlyOne* state = OnlyOne::firstOnlyOne();
    // The dialog takes its mode, level and mask from this shared state while it is being built, so
    // the three values have to be set before it is shown. Setting them later would leave the panel
    // of the previous state.
    state->setOne(0);
    state->setLevel(level);
    state->setdaoju(mask);
    showDialogOn(map, z::kIntroDialog, true);
    return dialog(h);
}

// The map's real level button opens the intro.
TanKuang* introByButton(GameHarness& h, int level) {
    if (!openMap(h)) return nullptr;
    // The button is matched by tag and image together, because a tag is a plain number that nodes
    // of other kinds may carry as well.
    h.tapNode(h.find([&](engine::Node* n) { return n->tag() == level && imageOf(n) == "images/level/Guan_1.png"; }));
    return dialog(h);
}

void startLevel(GameHarness& h, int level) {
    h.playLevel(level);
    // The board goes live two seconds after set-up. Before that its clock stands still, so ending
    // the level through ticksLeft would not work.
    h.advance(2.5);  // past "ready" and "go"
}

// Lets the clock of the running level run out with the score given; returns
// in the frame the dialog appears.
TanKuang* runOutClock(GameHarness& h, int score) {
    Games* g = h.games();
    if (!g) return nullptr;
    GamesTestAccess::run(*g).score = score;
    GamesTestAccess::run(*g).ticksLeft = 1;
    // Frames are run one by one and the loop stops as soon as the dialog exists, so the panel is
    // still at its starting height when the caller gets it. If no dialog opens within ten frames
    // the result is null.
    for (int i = 0; i < 10 && !dialog(h); ++i) h.rt().frame();
    return dialog(h);
}

TanKuang* finishLevel(GameHarness& h, int level, int score) {
    startLevel(h, level);
    return runOutClock(h, score);
}

// A mode's dialog built on a bare running scene: the panel alone.
TanKuang* dialogOnBareScene(GameHarness& h, int mode) {
    // The mode has to be in place before the dialog is built, as it decides which panel appears.
    // The scene itself serves as the parent, so no map or board is involved.
    OnlyOne::firstOnlyOne()->setOne(mode);
    showDialogOn(h.scene(), 500, false);
    return dialog(h);
}

engine::Sprite* panelOf(TanKuang* d) {
    // The panel is the first child of the dim background. A missing dialog or an empty background
    // gives null, so callers can pass an unchecked dialog and assert on the result alone.
    if (!d || !d->dimBackground || d->dimBackground->children().empty()) return nullptr;
    return dynamic_cast<engine::Sprite*>(d->dimBackground->children().front());
}

engine::Button* buttonWithImage(TanKuang* d, const std::string& image) {
    // The first match wins, and null means that the panel has no such button. The dialog itself
    // has to exist, since its menu is read without a check.
    for (auto* n : d->dialogMenu->children())
        if (imageOf(n) == image) return dynamic_cast<engine::Button*>(n);
    return nullptr;
}

std::vector<engine::Node*> childrenWithImage(engine::Node* parent, const std::string& image) {
    std::vector<engine::Node*> out;
    // Only direct children are looked at, and their order is kept. The star checks depend on that,
    // because they match sprites to expected values by index.
    for (auto* c : parent->children())
        if (imageOf(c) == image) out.push_back(c);
    return out;
}

std::vector<std::string> typesOf(engine::Node* parent) {
    std::vector<std::string> out;
    // A child without an image is listed by its type name, so menus and number labels appear as
    // "menu" and "number-label". The resulting list fixes both the contents of a panel and their
    // order.
    for (auto* c : parent->children()) out.push_back(imageOf(c).empty() ? c->typeName() : imageOf(c));
    return out;
}

void expectAt(engine::Node* n, float x, float y) {
    // A failed assertion leaves just this helper and not the test that called it. A caller that
    // goes on to use the node needs an assertion of its own.
    ASSERT_TRUE(n);
    EXPECT_NEAR(n->position().x, x, 0.01f);
    EXPECT_NEAR(n->position().y, y, 0.01f);
}

std::string screenClass(GameHarness& h) {
    auto* s = h.screen();
    // Both a missing screen and a missing class name give an empty string, as building a
    // std::string from a null pointer is not allowed.
    return s && s->className() ? s->className() : "";
}

// Right after a button fired: the next frame changes the scene to `to`,
// through `kind` lasting `seconds`.
void expectSceneChange(GameHarness& h, const std::string& to, TransitionKind kind, double seconds) {
    // The change takes effect on the following frame, so a step of zero time is needed before the
    // new screen can be seen.
    h.advance(0);
    auto& d = engine::director();
    EXPECT_EQ(screenClass(h), to);
    if (kind == TransitionKind::None) {
        EXPECT_FALSE(d.inTransition());
        return;
    }
    ASSERT_TRUE(d.inTransition());
    EXPECT_EQ(d.transitionKind(), kind);
    // The length is bracketed from both sides: for one second the transition must still run at
    // 0.95 s and be over at 1.05 s.
    h.advance(seconds - 0.05);
    EXPECT_TRUE(d.inTransition()) << "over before " << seconds << " s";
    h.advance(0.1);
    EXPECT_FALSE(d.inTransition()) << "still running after " << seconds << " s";
}

// ---- the host: cover, blocker, dim, drop ---------------------------------

TEST(DialogHost, CoverSitsOnTheMapAtZ100AndOnTheBoardAtZ500FillingTheWindow) {
    // The second window has another shape as well as another size: 720 / 480 is 1.5 but 1280 / 800
    // is 1.6. A cover scaled by one factor for both axes would miss one side by far more than the
    // half unit allowed.
    for (engine::Size window : {engine::Size{480, 800}, engine::Size{720, 1280}}) {
        SCOPED_TRACE(window.width);
        {
            GameHarness h(veteran(true, window));
            TanKuang* d = introByButton(h, 1);
            ASSERT_TRUE(d);
            // The dialog's parent lies inside the cover, so the cover is two steps up. Its picture
            // is checked next to make sure that the right node was found.
            engine::Node* cover = d->parent()->parent();
            EXPECT_EQ(imageOf(cover), "images/tankuang/mu.png");
            EXPECT_EQ(cover->parent(), h.screen());
            EXPECT_EQ(cover->z(), 100);
            engine::Rect r = cover->worldBounds();
            EXPECT_NEAR(r.width, window.width, 0.5f);
            EXPECT_NEAR(r.height, window.height, 0.5f);
        }
        {
            GameHarness h(veteran(true, window));
            // A score of 0 loses level 2, and the lose panel comes up over the board. Here the
            // cover is a child of the board's background and not of the screen.
            TanKuang* d = finishLevel(h, 2, 0);
            ASSERT_TRUE(d);
            engine::Node* cover = d->parent()->parent();
            EXPECT_EQ(cover->parent(), h.games()->hud().background);
            EXPECT_EQ(cover->z(), 500);
            EXPECT_FLOAT_EQ(cover->scaleX(), 1) << "the background is fitted already";
            engine::Rect r = cover->worldBounds();
            EXPECT_NEAR(r.width, window.width, 0.5f);
            EXPECT_NEAR(r.height, window.height, 0.5f);
        }
    }
}

TEST(DialogHost, EachModeDropsItsPanelOnTheDimBackgroundWithItsSound) {
    struct Case {
        int mode;
        const char* panel;
        const char* sound;
    };
    const Case cases[] = {{0, "images/tankuang/xun.png", "musics/goto.mp3"},
                          {1, "images/tankuang/win.png", "musics/win.mp3"},
                          {2, "images/tankuang/shibai.png", "musics/over.mp3"}};
    for (const Case& c : cases) {
        for (bool music : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << " music " << music);
            GameHarness h(veteran(music));
            TanKuang* d = nullptr;
            if (c.mode == 0) {
                ASSERT_TRUE(openMap(h));
                h.takeSounds();
                d = introByButton(h, 1);
            } else {
                // Level 4 has a goal of 2100, so 5000 wins and 10 loses. Both runs go through the
                // real end of a level and do not set the mode by hand.
                startLevel(h, 4);
                h.takeSounds();
                d = runOutClock(h, c.mode == 1 ? 5000 : 10);
            }
            ASSERT_TRUE(d);
            // The order counts: on the map the click of the level button comes before the panel's
            // own sound. With music off the list must be empty.
            std::vector<std::string> expected;
            if (music && c.mode == 0) expected.push_back("musics/menu.mp3");  // the map's level button
            if (music) expected.push_back(c.sound);
            EXPECT_EQ(h.takeSounds(), expected);

            ASSERT_GE(d->children().size(), 2u);
            // The blocker comes first and the dim background with the panel second. The buttons
            // hang below the panel, so they belong to the second child and not to the blocker.
            EXPECT_STREQ(d->children()[0]->className(), "noTouchLayer");
            EXPECT_EQ(d->children()[1], d->dimBackground);
            EXPECT_EQ(d->dimBackground->tag(), tags::kDialogDim);
            EXPECT_EQ(d->dimBackground->opacity(), 130);
            EXPECT_EQ(imageOf(d->dimBackground), "images/tankuang/mu.png");
            expectAt(d->dimBackground, 0, 0);

            engine::Sprite* panel = panelOf(d);
            ASSERT_TRUE(panel);
            EXPECT_EQ(panel->image(), c.panel);
            ASSERT_TRUE(d->dialogMenu);
            EXPECT_EQ(d->dialogMenu->parent(), panel);
            // The panel starts at y 1000, above the 800 of the design, and lands at 400. After
            // three frames, 0.05 s, it is on its way, and at 0.175 s it has arrived; other tests
            // wait 0.2 s for the same reason.
            expectAt(panel, 240, 1000);
            h.advance(3.0 / 60);
            EXPECT_LT(panel->position().y, 1000);
            EXPECT_GT(panel->position().y, 400);
            h.advance(0.125);
            expectAt(panel, 240, 400);
        }
    }
}

TEST(DialogHost, TouchesOutsideTheButtonsReachNothingOnTheMapBeneath) {
    GameHarness h(veteran());
    TanKuang* d = introByButton(h, 1);
    ASSERT_TRUE(d);
    h.advance(0.2);
    auto* map = dynamic_cast<Level*>(h.screen());
    // The page is noted first, because the drag below would turn it if it reached the map.
    const int page = map->currentPage;
    h.takeSounds();

    engine::Node* levelOne =
        h.find([](engine::Node* n) { return n->tag() == 1 && imageOf(n) == "images/level/Guan_1.png"; });
    ASSERT_TRUE(levelOne);
    engine::Rect r = levelOne->worldBounds();
    engine::Vec2 onLevelOne{r.x + r.width / 2, r.y + r.height / 2};
    // The chosen point lies on the map's level button but on none of the dialog's. Should the
    // layout change and a dialog button cover it, this assertion stops the test before it draws a
    // wrong conclusion.
    ASSERT_EQ(d->dialogMenu->buttonAt(onLevelOne), nullptr) << "pick a spot off the dialog's buttons";
    h.tap(onLevelOne.x, onLevelOne.y);
    h.tapNode(h.findByImage("images/level/back_1.png"));
    // Three kinds of input are tried in turn, a tap on a level, a tap on the back button and a
    // swipe across the page. The wait afterwards gives a late reaction time to show.
    h.drag(400, 640, 100, 640);
    h.advance(0.5);

    EXPECT_TRUE(h.takeSounds().empty());
    EXPECT_EQ(h.screen(), map);
    EXPECT_FALSE(engine::director().inTransition());
    EXPECT_EQ(map->currentPage, page);
    EXPECT_EQ(h.countByClass("TanKuang"), 1);
}

TEST(DialogHost, TouchesOutsideTheButtonsLeaveARunningBoardAlone) {
    // The same clock gives the same board: first find a link and see it clear
    // on the open board, then make the same drag under a dialog.
    auto scoreAfterDrag = [](bool withDialog) {
        GameHarness::Options o = veteran();
        // A fixed clock seeds the board, so both calls play on the same candies and differ in
        // nothing but the dialog.
        o.clock = 4242;
        GameHarness h(o);
        h.playLevel(5);
        h.advance(2.5);
        Games* g = h.games();
        int from = -1, to = -1;
        // The search takes the first two neighbours in a row with equal kinds, and both loops stop
        // once it has them. Columns run to 5, since the cell to the right is read as well.
        for (int r = 0; r < 7 && from < 0; ++r)
            for (int c = 0; c + 1 < 7 && from < 0; ++c)
                if (g->model().kinds[r][c] == g->model().kinds[r][c + 1])
                    from = Games::quTag(c, r), to = Games::quTag(c + 1, r);
        // An EXPECT is used because a fatal assertion can only return void, while this lambda
        // returns the score.
        EXPECT_GE(from, 0) << "no pair of neighbours on this board";
        if (withDialog) {
            OnlyOne::firstOnlyOne()->setOne(2);
            showDialogOn(g->hud().background, 500, false);
        }
        engine::Vec2 a = g->cellCentre(Games::quX(from), Games::quY(from));
        engine::Vec2 b = g->cellCentre(Games::quX(to), Games::quY(to));
        h.drag(a.x, a.y, b.x, b.y);
        // The wait goes past the 1.0 s that a clear takes, so the score is read from a board at
        // rest.
        h.advance(1.2);
        return g->run().score;
    };
    // This run is the control: without it, a score of 0 under the dialog could simply mean that
    // the drag never linked anything.
    EXPECT_GT(scoreAfterDrag(false), 0) << "the drag links two candies on an open board";
    EXPECT_EQ(scoreAfterDrag(true), 0);
}

TEST(DialogHost, ButtonsAlreadyRespondWhileThePanelDropsIn) {
    struct Case {
        int mode;
        const char* image;
        const char* to;
    };
    for (const Case& c :
         {Case{0, "images/tankuang/start_1.png", "Games"}, Case{1, "images/tankuang/btn_next.png", "Level"},
          Case{2, "images/tankuang/agen_1.png", "Games"}}) {
        SCOPED_TRACE(c.image);
        GameHarness h(veteran());
        // Level 6 has a goal of 2900, so 9000 brings the win panel and 0 the lose panel.
        TanKuang* d = c.mode == 0 ? introByButton(h, 1) : finishLevel(h, 6, c.mode == 1 ? 9000 : 0);
        ASSERT_TRUE(d);
        h.advance(3.0 / 60);
        engine::Sprite* panel = panelOf(d);
        ASSERT_GT(panel->position().y, 400) << "still dropping";
        // The button moves with the panel, so its bounds are read after the time step and used at
        // once, with no frame in between. Bounds taken earlier would point to where the button
        // used to be.
        engine::Rect r = buttonWithImage(d, c.image)->worldBounds();
        // A quick tap: finger down and up within one frame, where the button is now.
        h.rt().down(r.x + r.width / 2, r.y + r.height / 2);
        h.rt().up(r.x + r.width / 2, r.y + r.height / 2);
        h.advance(0);
        EXPECT_EQ(screenClass(h), c.to);
    }
}

// ---- the buttons ---------------------------------------------------------

TEST(DialogButtons, EveryButtonReachesItsScreenWithItsTransitionAndClicksOnlyWithMusicOn) {
    struct Case {
        const char* name;
        int mode;  // 0 intro over the map, 1 won, 2 lost
        const char* image;
        const char* to;
        TransitionKind kind;
        bool pulses;
        bool opensNextIntro;
    };
    const Case cases[] = {
        {"intro start", 0, "images/tankuang/start_1.png", "Games", TransitionKind::FadeDownTiles, true, false},
        {"intro close", 0, "images/tankuang/btn_close_1.png", "Level", TransitionKind::None, false, false},
        {"win menu", 1, "images/tankuang/btn_menu.png", "Level", TransitionKind::CrossFade, true, false},
        {"win again", 1, "images/tankuang/btn_agen.png", "Games", TransitionKind::FadeDownTiles, false, false},
        {"win next", 1, "images/tankuang/btn_next.png", "Level", TransitionKind::CrossFade, false, true},
        {"lose again", 2, "images/tankuang/agen_1.png", "Games", TransitionKind::FadeDownTiles, false, false},
        {"lose end", 2, "images/tankuang/end_1.png", "Level", TransitionKind::CrossFade, true, false},
    };
    const int level = 7;
    for (const Case& c : cases) {
        for (bool music : {true, false}) {
            SCOPED_TRACE(testing::Message() << c.name << ", music " << music);
            auto store = veteran(music);
            // The store is shared with the game through the options, so what is written here is
            // already there when the game starts.
            store.settings->setBool(guanKey(level), true);
            GameHarness h(store);
            TanKuang* d = nullptr;
            if (c.mode == 0) {
                d = introOnMap(h, level, 0);
            } else {
                // Exactly the goal, 3300 for level 7, is enough to win. A score of 0 loses.
                d = finishLevel(h, level, c.mode == 1 ? board::goalScoreFor(level) : 0);
            }
            ASSERT_TRUE(d);
            engine::Node* oldScreen = h.screen();
            h.advance(0.2);  // landed
            engine::Button* button = buttonWithImage(d, c.image);
            ASSERT_TRUE(button);
            // The pressed button belongs to the old screen, which is going to be replaced. The
            // handle lets the test ask later whether the button still exists, which a plain
            // pointer could not tell.
            engine::Handle<engine::Button> pressed(button);
            const float restScale = button->scaleX();
            h.takeSounds();
            h.tapNode(button);
            // The click first; the new screen is built at once and may sound too.
            auto sounds = h.takeSounds();
            if (music) {
                ASSERT_FALSE(sounds.empty());
                EXPECT_EQ(sounds.front(), "musics/menu.mp3");
            } else {
                EXPECT_TRUE(sounds.empty());
            }

            h.advance(0);
            if (c.kind != TransitionKind::None) {
                // At 0.15 s the one-second transition is still running, so the old screen and its
                // button can be looked at. By then a pulsing button must have grown visibly, and
                // the others must have kept their scale.
                h.advance(0.15);
                ASSERT_TRUE(pressed.get()) << "the old screen shows during the transition";
                if (c.pulses) {
                    EXPECT_GT(pressed->scaleX(), restScale + 0.01f) << "the pressed button pulses";
                } else {
                    EXPECT_FLOAT_EQ(pressed->scaleX(), restScale);
                }
            }
            h.settle();
            EXPECT_EQ(screenClass(h), c.to);
            // Closing the intro also leads to the class "Level", so the class name alone would not
            // show that anything happened. The pointers must differ, as even this button builds
            // the map anew.
            EXPECT_NE(h.screen(), oldScreen) << "a fresh screen";
            if (std::string(c.to) == "Games") {
                EXPECT_EQ(h.games()->run().score, 0);
                EXPECT_EQ(h.games()->run().ended, 0);
                // Playing again keeps the level number, but the score and the end flag start
                // afresh.
                EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), level) << "the same level again";
            }
            if (c.opensNextIntro) {
                // The new map served the request: the next level's intro is open on it.
                EXPECT_EQ(OnlyOne::firstOnlyOne()->XiaYiGuan(), 0);
                // "Next" leaves a request in the shared state, and the new map opens the intro for
                // level 8 and resets the request to 0. Left set, it would still be waiting when
                // the next map is built.
                EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), level + 1);
                EXPECT_TRUE(dialog(h));
            } else if (std::string(c.to) == "Level") {
                EXPECT_FALSE(dialog(h));
            }
        }
    }
}

TEST(DialogButtons, TransitionsLastOneSecondAndTheCloseButtonNone) {
    struct Case {
        int mode;
        const char* image;
        const char* to;
        TransitionKind kind;
    };
    // One button stands for each way out, and level 1 is won with exactly its goal of 900. For the
    // close button the length passed below is ignored, because that path returns once it has seen
    // that no transition runs.
    for (const Case& c : {Case{0, "images/tankuang/btn_close_1.png", "Level", TransitionKind::None},
                          Case{0, "images/tankuang/start_1.png", "Games", TransitionKind::FadeDownTiles},
                          Case{1, "images/tankuang/btn_next.png", "Level", TransitionKind::CrossFade},
                          Case{2, "images/tankuang/end_1.png", "Level", TransitionKind::CrossFade}}) {
        SCOPED_TRACE(c.image);
        GameHarness h(veteran());
        TanKuang* d = c.mode == 0 ? introByButton(h, 1) : finishLevel(h, 1, c.mode == 1 ? 900 : 0);
        ASSERT_TRUE(d);
        h.advance(0.2);
        h.tapNode(buttonWithImage(d, c.image));
        expectSceneChange(h, c.to, c.kind, 1.0);
    }
}

// ---- the intro -----------------------------------------------------------

TEST(IntroPanel, BonusIconsFillTheSlotsFromTheLeft) {
    // The mask is read digit by digit in decimal: the ones give the row icon, the tens the column
    // icon and the hundreds the third. Icons are packed without gaps, so 110 puts the column icon
    // in the first slot and not in the second.
    struct Case {
        int mask;
        std::vector<std::string> icons;  // slot 900 onwards
    };
    const Case cases[] = {
        {0, {}},
        {1, {"images/tankuang/heng.png"}},
        {10, {"images/tankuang/shu.png"}},
        {11, {"images/tankuang/heng.png", "images/tankuang/shu.png"}},
        {110, {"images/tankuang/shu.png", "images/tankuang/shi.png"}},
        {111, {"images/tankuang/heng.png", "images/tankuang/shu.png", "images/tankuang/shi.png"}},
        {2, {}},  // only a digit of 1 enables a special
    };
    GameHarness h(veteran());
    Level* map = openMap(h);
    ASSERT_TRUE(map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        OnlyOne* state = OnlyOne::firstOnlyOne();
        state->setOne(0);
        state->setLevel(1);
        state->setdaoju(c.mask);
        // The random state is noted before the panel is built and compared after it. A needless
        // draw would shift the sequence for whatever uses the same generator next.
        const uint64_t before = gameRandom().state();
        // The dialog is built without being put on a screen, and the returned handle keeps it
        // alive to the end of the loop body.
        auto d = TanKuang::create();
        EXPECT_EQ(gameRandom().state(), before) << "no draw below 1000";
        engine::Sprite* panel = panelOf(d.get());
        ASSERT_TRUE(panel);
        for (int i = 0; i < TanKuang::kSlots; ++i) {
            engine::Node* slot = panel->getChildByTag(tags::kFirstBonusSlot + i);
            ASSERT_TRUE(slot);
            EXPECT_EQ(imageOf(slot), "images/tankuang/kong.png");
            if (i < static_cast<int>(c.icons.size())) {
                ASSERT_EQ(slot->children().size(), 1u) << "slot " << i;
                EXPECT_EQ(imageOf(slot->children()[0]), c.icons[i]);
                expectAt(slot->children()[0], 31.5f, 17.5f);
            } else {
                // Slots beyond the icons stay in place with their empty picture, so a test that
                // counts slots sees the same number for each mask.
                EXPECT_TRUE(slot->children().empty()) << "slot " << i;
            }
        }
    }
}

TEST(IntroPanel, RainbowIconShowsInAboutTwentyOneIntrosOfAHundred) {
    GameHarness h(bareScene());
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setOne(0);
    state->setLevel(3);
    const int runs = 2000;
    int shown = 0;
    for (int seed = 1; seed <= runs; ++seed) {
        // Seeding anew for each run makes the count the same every time the test is run, although
        // it checks a chance.
        gameRandom().seed(seed * 7919L);
        // 1011: row and column icons first, so a rainbow lands in the third slot.
        state->setdaoju(seed % 2 ? 1000 : 1011);
        auto d = TanKuang::create();
        engine::Sprite* panel = panelOf(d.get());
        // Odd seeds use the mask 1000, where the rainbow is alone and takes slot 0. Even seeds use
        // 1011, where two icons come first and push it to slot 2.
        const int slot = seed % 2 ? 0 : 2;
        const auto& icons = panel->getChildByTag(tags::kFirstBonusSlot + slot)->children();
        if (!icons.empty() && imageOf(icons[0]) == "images/tankuang/tong.png") ++shown;
    }
    // Of 2000 intros about 420 are expected to show the icon, and the count must lie between 340
    // and 500, both excluded. The margin is wide enough for this set of seeds and still tells the
    // chance from a quarter.
    EXPECT_GT(shown, runs * 17 / 100);
    EXPECT_LT(shown, runs * 25 / 100);

    state->setdaoju(2000);  // beyond the rainbow range: no icon and no draw
    const uint64_t before = gameRandom().state();
    auto d = TanKuang::create();
    EXPECT_EQ(gameRandom().state(), before);
    EXPECT_TRUE(panelOf(d.get())->getChildByTag(tags::kFirstBonusSlot)->children().empty());
}

TEST(IntroPanel, UnearnedStarsAreGrey) {
    const engine::Color3 grey{166, 166, 166}, own{255, 255, 255};
    // The flags follow the order in which the stars are made, middle, left, right. They are earned
    // in another order: left with one star, middle with two, right with three.
    struct Case {
        int stored;
        bool middleGrey, leftGrey, rightGrey;
    };
    // A count outside 0 to 3 (left by another program) is the nearest one.
    const Case cases[] = {{0, true, true, true},    {1, true, false, true},   {2, false, false, true},
                          {3, false, false, false}, {7, false, false, false}, {-1, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameHarness h(veteran());
        // The count is stored before the intro opens, because the panel picks its colours when it
        // is made.
        h.settings().setInt(guanAKey(12), c.stored);
        TanKuang* d = introOnMap(h, 12, 0);
        engine::Sprite* panel = panelOf(d);
        ASSERT_TRUE(panel);
        auto stars = childrenWithImage(panel, "images/tankuang/xing.png");
        ASSERT_EQ(stars.size(), 3u);
        // Made middle, left, right.
        expectAt(stars[0], 240, 330);
        expectAt(stars[1], 160, 320);
        expectAt(stars[2], 320, 320);
        for (auto* s : stars) EXPECT_FLOAT_EQ(s->scaleX(), 0.7f);
        EXPECT_EQ(stars[0]->color(), c.middleGrey ? grey : own);
        EXPECT_EQ(stars[1]->color(), c.leftGrey ? grey : own);
        EXPECT_EQ(stars[2]->color(), c.rightGrey ? grey : own);
    }
}

TEST(IntroPanel, ShowsTheLevelAndItsGoalAboveEverythingElse) {
    // The goals follow 500 + 400 * level: 900, 4500 and 40500. The three levels also give numbers
    // of one, two and three digits.
    for (auto [level, goal] : {std::pair{1, "900"}, std::pair{10, "4500"}, std::pair{100, "40500"}}) {
        SCOPED_TRACE(level);
        GameHarness h(veteran());
        engine::Sprite* panel = panelOf(introOnMap(h, level, 1));
        ASSERT_TRUE(panel);
        const std::vector<std::string> order = {"images/tankuang/xing.png",
                                                "images/tankuang/xing.png",
                                                "images/tankuang/xing.png",
                                                "menu",
                                                "images/tankuang/kong.png",
                                                "images/tankuang/kong.png",
                                                "images/tankuang/kong.png",
                                                "images/tankuang/kong.png",
                                                "number-label",
                                                "number-label"};
        // The list is also the drawing order, so the two labels come last and lie on top. The
        // lookups below use fixed places in it, 3 for the menu, 8 for the level and 9 for the
        // goal, and have to move along when a child is added.
        EXPECT_EQ(typesOf(panel), order);
        auto* levelLabel = dynamic_cast<engine::NumberLabel*>(panel->children()[8]);
        auto* goalLabel = dynamic_cast<engine::NumberLabel*>(panel->children()[9]);
        EXPECT_EQ(levelLabel->text(), std::to_string(level));
        expectAt(levelLabel, 280, 385);
        EXPECT_FLOAT_EQ(levelLabel->scaleX(), 1.8f);
        EXPECT_EQ(goalLabel->text(), goal);
        expectAt(goalLabel, 300, 300);
        EXPECT_FLOAT_EQ(goalLabel->scaleX(), 0.7f);
        EXPECT_EQ(goalLabel->image(), "images/number.png");

        auto* menu = dynamic_cast<engine::Menu*>(panel->children()[3]);
        ASSERT_EQ(menu->children().size(), 2u);
        auto* start = dynamic_cast<engine::Button*>(menu->children()[0]);
        auto* close = dynamic_cast<engine::Button*>(menu->children()[1]);
        EXPECT_EQ(start->pressedImage(), "images/tankuang/start_2.png");
        expectAt(start, 230, 80);
        EXPECT_EQ(close->image(), "images/tankuang/btn_close_1.png");
        EXPECT_EQ(close->pressedImage(), "images/tankuang/btn_close_2.png");
        EXPECT_EQ(close->tag(), tags::kIntroClose);
        expectAt(close, 390, 390);
    }
}

// ---- the win panel -------------------------------------------------------

TEST(WinPanel, StarsOfTheStoredCountFadeInAndLandOneAfterTheOther) {
    // A star is described by where it begins and how large, by the second at which it starts, and
    // by where and at what size it comes to rest.
    struct Star {
        float fromX, fromY, fromScale, start, toX, toY, toScale;
    };
    const Star left{160, -200, 12, 0.8f, 82, 150, 0.92f};
    const Star middle{250, 0, 8, 1.0f, 190, 165, 1.1f};
    const Star right{340, 0, 5, 1.2f, 300, 150, 0.92f};
    // The stars are made in the order middle, left, right but start in the order left, middle,
    // right, at 0.8, 1.0 and 1.2 s. With one star only the left one exists, and with two the
    // middle one is made first.
    struct Case {
        int stored;
        std::vector<Star> made;  // in creation order
    };
    // A count outside 0 to 3 (left by another program) is the nearest one.
    const Case cases[] = {{1, {left}}, {2, {middle, left}},        {3, {middle, left, right}},
                          {0, {}},     {4, {middle, left, right}}, {-3, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        GameHarness h(bareScene());
        // The level and its stored count are set before the dialog is built, since the panel makes
        // its stars from the count under that level's key.
        OnlyOne::firstOnlyOne()->setLevel(8);
        h.settings().setInt(guanAKey(8), c.stored);
        engine::Sprite* panel = panelOf(dialogOnBareScene(h, 1));
        ASSERT_TRUE(panel);
        auto stars = childrenWithImage(panel, "images/tankuang/xing.png");
        ASSERT_EQ(stars.size(), c.made.size());
        for (size_t i = 0; i < stars.size(); ++i) {
            // The stars are the first children of the panel, so the parts that follow are drawn
            // over them.
            EXPECT_EQ(panel->children()[i], stars[i]) << "stars lie beneath the rest";
            expectAt(stars[i], c.made[i].fromX, c.made[i].fromY);
            EXPECT_FLOAT_EQ(stars[i]->scaleX(), c.made[i].fromScale);
            EXPECT_EQ(stars[i]->opacity(), 0);
        }
        // Frame by frame: when each star begins to show and when it has landed.
        std::vector<double> shows(stars.size(), -1), lands(stars.size(), -1);
        // At 60 frames a second this watches two seconds. The last star starts at 1.2 s and lands
        // at 1.5 s, which leaves half a second to spare.
        for (int f = 1; f <= 120; ++f) {
            h.rt().frame();
            for (size_t i = 0; i < stars.size(); ++i) {
                const Star& s = c.made[i];
                if (shows[i] < 0 && stars[i]->opacity() > 0) shows[i] = f / 60.0;
                // Place and scale must both have reached their end. A star that arrives but is
                // still shrinking does not count as landed.
                bool landed = std::abs(stars[i]->position().x - s.toX) < 0.01f &&
                              std::abs(stars[i]->position().y - s.toY) < 0.01f &&
                              std::abs(stars[i]->scaleX() - s.toScale) < 0.001f;
                if (lands[i] < 0 && landed) lands[i] = f / 60.0;
            }
        }
        for (size_t i = 0; i < stars.size(); ++i) {
            // A star is still fully transparent at the moment it starts, so its first visible
            // frame may come one frame later. The tolerance is therefore just over one frame.
            EXPECT_NEAR(shows[i], c.made[i].start, 1.01 / 60) << "star " << i;
            EXPECT_NEAR(lands[i], c.made[i].start + 0.3, 1.01 / 60) << "star " << i;
            EXPECT_EQ(stars[i]->opacity(), 255);
        }
    }
}

TEST(WinPanel, ShowsTheScoreGrowingRightwardsAndThreeButtons) {
    GameHarness h(veteran());
    TanKuang* d = finishLevel(h, 2, 2600);
    engine::Sprite* panel = panelOf(d);
    ASSERT_TRUE(panel);
    EXPECT_EQ(typesOf(panel), (std::vector<std::string>{"images/tankuang/xing.png", "images/tankuang/xing.png",
                                                        "images/tankuang/xing.png", "images/tankuang/over.png",
                                                        "images/tankuang/num.png", "menu"}))
        << "2600 is twice the goal of level 2: three stars";
    expectAt(panel->children()[3], 240, 300);
    engine::Node* frame = panel->children()[4];
    expectAt(frame, 250, 230);
    ASSERT_EQ(frame->children().size(), 1u);
    auto* label = dynamic_cast<engine::NumberLabel*>(frame->children()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "2600");
    expectAt(label, 70, -131);
    // With its anchor at the left edge the label grows to the right only. A centred anchor would
    // move the first digit whenever the score gained one.
    EXPECT_FLOAT_EQ(label->anchor().x, 0);
    EXPECT_FLOAT_EQ(label->anchor().y, 0.5f);
    EXPECT_FLOAT_EQ(label->scaleX(), 1.2f);
    // A longer score keeps its left edge and widens to the right, as far as
    // the panel's well (146 of the label's units): beyond, it is drawn smaller.
    const float left = label->worldBounds().x, width = label->worldBounds().width;
    label->setText("26001");
    // One digit more widens the label from four digits to five, by 5 / 4. Eight digits would need
    // twice the width of four, which is more than the well holds, so the width stops at 146 * 1.2
    // = 175.2.
    EXPECT_NEAR(label->worldBounds().x, left, 0.01f);
    EXPECT_NEAR(label->worldBounds().width, width * 5 / 4, 0.01f);
    label->setText("26001357");
    EXPECT_NEAR(label->worldBounds().x, left, 0.01f);
    EXPECT_NEAR(label->worldBounds().width, 146 * 1.2f, 0.01f);

    struct Expect {
        const char* image;
        float x;
    };
    const Expect buttons[] = {{"images/tankuang/btn_menu.png", 75},
                              {"images/tankuang/btn_agen.png", 185},
                              {"images/tankuang/btn_next.png", 300}};
    ASSERT_EQ(d->dialogMenu->children().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        auto* b = dynamic_cast<engine::Button*>(d->dialogMenu->children()[i]);
        EXPECT_EQ(b->image(), buttons[i].image);
        // These buttons use one picture for both states, unlike those of the intro and the lose
        // panel, which have a second one for being pressed.
        EXPECT_EQ(b->pressedImage(), buttons[i].image);
        expectAt(b, buttons[i].x, 0);
        EXPECT_FLOAT_EQ(b->scaleX(), 1.2f);
    }
}

TEST(WinPanel, MenuPressedBeforeTheStarsLandStillCrossFadesToTheMap) {
    GameHarness h(veteran());
    TanKuang* d = finishLevel(h, 3, 3400);
    ASSERT_TRUE(d);
    // The left star flies from 0.8 to 1.1 s, and the middle and right ones have not started yet.
    // Leaving now replaces the screen while star animations are still pending.
    h.advance(0.9);  // the left star is on its way
    h.tapNode(buttonWithImage(d, "images/tankuang/btn_menu.png"));
    expectSceneChange(h, "Level", TransitionKind::CrossFade, 1.0);
}

// ---- the lose panel ------------------------------------------------------

TEST(LosePanel, ShowsTheMissedGoalNotTheScore) {
    GameHarness h(veteran());
    // The goal of level 3 is 1700, so 1234 loses. Since the two numbers differ, the label shows
    // which of them was used.
    TanKuang* d = finishLevel(h, 3, 1234);
    engine::Sprite* panel = panelOf(d);
    ASSERT_TRUE(panel);
    EXPECT_EQ(typesOf(panel), (std::vector<std::string>{"images/tankuang/off.png", "menu"}));
    engine::Node* frame = panel->children()[0];
    expectAt(frame, 240, 330);
    ASSERT_EQ(frame->children().size(), 1u);
    auto* label = dynamic_cast<engine::NumberLabel*>(frame->children()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "1700");
    expectAt(label, 190, 12);
    EXPECT_FLOAT_EQ(label->scaleX(), 1);
    std::vector<std::string> numbers;
    // The whole dialog is searched and not just the places where a number is expected, so a score
    // shown anywhere in it would be found. The function calls itself for the children and
    // therefore needs a named std::function.
    std::function<void(engine::Node*)> collect = [&](engine::Node* n) {
        if (auto* l = dynamic_cast<engine::NumberLabel*>(n)) numbers.push_back(l->text());
        for (auto* c : n->children()) collect(c);
    };
    collect(d);
    EXPECT_EQ(numbers, std::vector<std::string>{"1700"});

    // Unlike the buttons of the win panel, which stand side by side, these two are stacked: the
    // same x, with "again" 90 units above "end".
    ASSERT_EQ(d->dialogMenu->children().size(), 2u);
    auto* again = dynamic_cast<engine::Button*>(d->dialogMenu->children()[0]);
    auto* end = dynamic_cast<engine::Button*>(d->dialogMenu->children()[1]);
    EXPECT_EQ(again->image(), "images/tankuang/agen_1.png");
    EXPECT_EQ(again->pressedImage(), "images/tankuang/agen_2.png");
    expectAt(again, 220, 180);
    EXPECT_EQ(end->image(), "images/tankuang/end_1.png");
    EXPECT_EQ(end->pressedImage(), "images/tankuang/end_2.png");
    expectAt(end, 220, 90);
}

}  // namespace
