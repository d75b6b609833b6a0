// The keys a desktop player presses, through the real screens: the back key
// (Escape and P) pauses a running level and closes what is open as its close
// button does; losing the window's focus pauses a running level, and nothing
// else.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "game/board/games.h"
#include "game/dialogs/tan_kuang.h"
#include "game/items/dao_ju_yin_dao.h"
#include "game/screens/level.h"
#include "game/state/only_one.h"
#include "game_harness.h"
#include "games_access.h"

namespace {

// The tag under which the open pause panel is found among the children of the HUD background; no
// child with this tag means no panel.
constexpr int kCurtainTag = -799;
const char* const kClick = "musics/menu.mp3";

// Settings for a player who has already had the big pack, since it would otherwise open on level 2
// and hold the clock. With tutorialDone false the item tutorial opens on level 1. The 50 crystals
// let the shop case see that nothing was bought.
GameHarness::Options player(bool tutorialDone = true) {
    auto s = std::make_shared<engine::MemorySettings>();
    s->setInt("DaoJuActivity", tutorialDone ? 1 : 0);
    s->setInt("BigActivity", 1);
    s->setInt("RMB", 50);
    GameHarness::Options o;
    o.settings = s;
    return o;
}

// Sends the key by way of the director, as a real key press would go, and passes on whether
// anything answered it.
bool back() {
    return engine::director().key(engine::KeyRequest::Back);
}

// Null means either that no board is on screen or that the board has no panel, so tests can call
// it on the title and the map too.
engine::Node* curtain(GameHarness& h) {
    return h.games() ? h.games()->hud().background->getChildByTag(kCurtainTag) : nullptr;
}

// getChildByTag yields a single node, so a second panel laid over the first would go unseen; this
// counts them all.
int curtains(GameHarness& h) {
    int n = 0;
    if (Games* g = h.games())
        for (auto* c : g->hud().background->children()) n += c->tag() == kCurtainTag;
    return n;
}

// Uses level 2 by default, which stays clear of the level 1 tutorial. The sounds of the start are
// thrown away so that a later takeSounds holds only what the test itself caused.
void startLevel(GameHarness& h, int level = 2) {
    h.playLevel(level);
    h.advance(2.5);  // past "ready" and "go"
    h.takeSounds();
}

void openMap(GameHarness& h) {
    h.advance(1);
    h.tap(240, 350);  // the title's play button
    h.advance(0);
    h.settle();
    h.takeSounds();
}

void openIntro(GameHarness& h) {
    openMap(h);
    h.tapNode(h.find([](engine::Node* n) { return n->tag() == 1 && imageOf(n) == "images/level/Guan_1.png"; }));
    h.advance(0.3);
    h.takeSounds();
}

// Ends a level without playing it: the score decides between the win and the lose dialog, and a
// single tick is left on the clock. The score is set first, before any frame can run the clock
// out.
void endLevel(GameHarness& h, int score) {
    startLevel(h);
    GamesTestAccess::run(*h.games()).score = score;
    GamesTestAccess::run(*h.games()).ticksLeft = 1;
    // Stops at the frame that brings the dialog. The limit of ten keeps the test from hanging if
    // none ever comes.
    for (int i = 0; i < 10 && !h.findByClass("TanKuang"); ++i) h.rt().frame();
    h.advance(0.3);
    h.takeSounds();
}

TEST(BackKey, PausesARunningLevelAndContinuesItAsThePanelsButtonsDo) {
    GameHarness h(player());
    startLevel(h);
    Games* g = h.games();
    auto* pauseButton = h.findByImage("images/games/stop1.png");

    ASSERT_TRUE(back());
    EXPECT_EQ(g->run().paused, 1);
    ASSERT_NE(curtain(h), nullptr) << "the pause panel, as its button opens it";
    EXPECT_FALSE(g->hud().hudMenu->enabled());
    EXPECT_GT(pauseButton->runningActions(), 0) << "the pause button pulses as when pressed";
    // takeSounds also empties the list, so the same check after the second press sees that press
    // alone.
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{kClick});
    h.advance(0.2);
    EXPECT_NE(h.findByImage("images/tankuang/goto_1.png"), nullptr);
    // Read only once the panel is up, then compared twice: equal after a second of pause, smaller
    // half a second after going on.
    const int ticks = g->run().ticksLeft;
    h.advance(1);
    EXPECT_EQ(g->run().ticksLeft, ticks) << "the clock waits while paused";

    // The back key again continues, as the panel's continue button does.
    ASSERT_TRUE(back());
    EXPECT_EQ(g->run().paused, 0);
    EXPECT_EQ(curtain(h), nullptr);
    EXPECT_TRUE(g->hud().hudMenu->enabled());
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{kClick});
    h.advance(0.5);
    EXPECT_LT(g->run().ticksLeft, ticks);
}

// What is open closes as a tap on its close button closes it.
TEST(BackKey, ClosesWhatIsOpenAsItsCloseButtonDoes) {
    // open brings the overlay up and expectClosed checks what is left after one press of the key.
    // The loop does the pressing, so neither function presses the key that closes.
    struct Case {
        const char* what;
        bool tutorialDone;
        std::function<void(GameHarness&)> open;
        std::function<void(GameHarness&)> expectClosed;
    } cases[] = {
        {"the guide over the title", true,
         [](GameHarness& h) {
             h.advance(1);
             h.tap(50, 50);
             ASSERT_EQ(h.countByClass("XinShouYinDao"), 1);
         },
         [](GameHarness& h) {
             EXPECT_EQ(h.countByClass("XinShouYinDao"), 0);
             EXPECT_STREQ(h.screen()->className(), "HelloWorld");
         }},
        {"the shop over the map", true,
         [](GameHarness& h) {
             openMap(h);
             h.tapNode(h.findByImage("images/Shop/ShangCheng.png"));
             h.advance(0.1);
             ASSERT_EQ(h.countByClass("Shop"), 1);
         },
         [](GameHarness& h) {
             EXPECT_EQ(h.countByClass("Shop"), 0);
             EXPECT_STREQ(h.screen()->className(), "Level");
             EXPECT_EQ(h.settings().getInt("RMB", 0), 50) << "closing buys nothing";
         }},
        {"the intro over the map", true,
         [](GameHarness& h) {
             openIntro(h);
             ASSERT_NE(h.findByClass("TanKuang"), nullptr);
         },
         [](GameHarness& h) {
             // The close button's branch: a fresh map at once, no transition.
             EXPECT_FALSE(engine::director().inTransition());
             EXPECT_STREQ(h.screen()->className(), "Level");
             EXPECT_EQ(h.findByClass("TanKuang"), nullptr);
             // Exactly one click: the loop empties the sounds between opening and pressing, so the
             // taps that led here are not in the list.
             EXPECT_EQ(h.takeSounds(), std::vector<std::string>{kClick});
         }},
        {"the item tutorial over level 1, a page a press", false,
         [](GameHarness& h) {
             h.playLevel(1);
             h.advance(2.5);
             ASSERT_NE(h.findByClass("DaoJuYinDao"), nullptr);
             auto* tutorial = static_cast<DaoJuYinDao*>(h.findByClass("DaoJuYinDao"));
             // Two presses here turn pages 1 and 2; the press in the loop is the third and closes
             // the tutorial from its last page.
             ASSERT_TRUE(back());
             EXPECT_TRUE(tutorial->tutorialPages[1]->visible()) << "the second page, as a tap shows it";
             ASSERT_TRUE(back());
             EXPECT_TRUE(tutorial->tutorialPages[2]->visible());
             EXPECT_EQ(h.settings().getInt("ZhaDan", 0), 1) << "the tutorial's gift, as a tap gives it";
         },
         [](GameHarness& h) {
             EXPECT_EQ(h.findByClass("DaoJuYinDao"), nullptr);
             EXPECT_TRUE(h.games()->isScheduled("timeN")) << "the clock runs, as when the last page is tapped";
             EXPECT_EQ(h.games()->run().paused, 0);
         }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h(player(c.tutorialDone));
        // An ASSERT inside the lambda leaves only the lambda. This wrapper ends the test as well,
        // so the key is not pressed with nothing open.
        ASSERT_NO_FATAL_FAILURE(c.open(h));
        h.takeSounds();
        EXPECT_TRUE(back());
        h.advance(0);
        c.expectClosed(h);
    }
}

// Where nothing answers the key, the screen stays as it is: no panel, no
// change of screen, no sound.
TEST(BackKey, LeavesAloneWhatHasNoCloseButton) {
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> open;
        const char* screen;
        // Whether a TanKuang dialog must still be there afterwards: the end dialogs have to
        // survive the key, and none may appear on the title or the map.
        bool dialog;
    } cases[] = {
        {"the title", [](GameHarness& h) { h.advance(1); }, "HelloWorld", false},
        {"the level map", openMap, "Level", false},
        {"the win dialog over the board", [](GameHarness& h) { endLevel(h, 1000000); }, "Games", true},
        {"the lose dialog over the board", [](GameHarness& h) { endLevel(h, 0); }, "Games", true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h(player());
        c.open(h);
        h.takeSounds();
        // The return value is left unchecked; the test looks at the result on screen. The half
        // second that follows gives a wrong panel, sound or change of screen time to show.
        back();
        h.advance(0.5);
        EXPECT_FALSE(engine::director().inTransition());
        EXPECT_STREQ(h.screen()->className(), c.screen);
        EXPECT_EQ(h.findByClass("TanKuang") != nullptr, c.dialog);
        EXPECT_EQ(curtain(h), nullptr) << "no pause panel over an ended level";
        EXPECT_TRUE(h.takeSounds().empty());
    }
}

TEST(FocusLoss, PausesARunningLevelWithItsPanelAndNothingElse) {
    GameHarness h(player());
    startLevel(h);
    Games* g = h.games();
    h.rt().loseFocus();
    EXPECT_EQ(g->run().paused, 1);
    EXPECT_NE(curtain(h), nullptr);
    h.advance(0.2);
    EXPECT_NE(h.findByImage("images/tankuang/goto_1.png"), nullptr) << "the panel is shown";
    EXPECT_TRUE(engine::director().animating()) << "the frame loop goes on";

    // Losing the focus again leaves the open panel as it is.
    h.takeSounds();
    // Unlike the back key, which continues a paused level on the second press, a second loss of
    // focus must not toggle: the level stays paused with one panel and no new click.
    h.rt().loseFocus();
    h.advance(0.2);
    EXPECT_EQ(g->run().paused, 1);
    EXPECT_EQ(curtains(h), 1);
    EXPECT_TRUE(h.takeSounds().empty());
}

TEST(FocusLoss, ChangesNothingWhereNoLevelRuns) {
    struct Case {
        const char* what;
        bool tutorialDone;
        std::function<void(GameHarness&)> open;
        const char* screen;
        // Null where nothing lies over the screen, and the check is then skipped.
        const char* overlay;  // still open afterwards
    } cases[] = {
        {"the title", true, [](GameHarness& h) { h.advance(1); }, "HelloWorld", nullptr},
        {"the intro over the map", true, openIntro, "Level", "TanKuang"},
        {"the win dialog", true, [](GameHarness& h) { endLevel(h, 1000000); }, "Games", "TanKuang"},
        {"the item tutorial", false,
         [](GameHarness& h) {
             h.playLevel(1);
             h.advance(2.5);
         },
         "Games", "DaoJuYinDao"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h(player(c.tutorialDone));
        c.open(h);
        h.takeSounds();
        h.rt().loseFocus();
        h.advance(0.3);
        EXPECT_STREQ(h.screen()->className(), c.screen);
        if (c.overlay) {
            EXPECT_NE(h.findByClass(c.overlay), nullptr);
        }
        EXPECT_EQ(curtain(h), nullptr);
        // The title and the map have no board, so the paused flag is read only where one exists.
        // Under the win dialog or the tutorial it must stay 0.
        if (h.games()) {
            EXPECT_EQ(h.games()->run().paused, 0);
        }
        EXPECT_TRUE(h.takeSounds().empty());
    }
}

}  // namespace
