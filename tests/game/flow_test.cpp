// The scene flow end to end: every way from one screen to the next, driven
// by scripts through the real screens, with the transition each one uses.
#include <gtest/gtest.h>

#include <sstream>

#include "engine/director.h"
#include "game/app/script.h"
#include "game/board/games.h"
#include "game/state/only_one.h"
#include "game_harness.h"
#include "games_access.h"

namespace {

// Runs script lines against the harness's game, as the script runner does.
void play(GameHarness& h, const std::string& text) {
    // A fresh Script for each call, so nothing carries over between calls except the state of the
    // game itself. The fatal checks below only leave this function, so a caller carries on after a
    // bad line unless it wraps the call in ASSERT_NO_FATAL_FAILURE.
    Script script({});
    std::istringstream in(text);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        auto error = script.addLine(line, n);
        ASSERT_FALSE(error) << *error;
    }
    std::string error;
    script.run([&] { h.rt().frame(); }, false, error);
    ASSERT_TRUE(error.empty()) << error;
}

// A script tap on the centre of a node as it stands now.
std::string tapOn(engine::Node* n) {
    // A missing node becomes a line with no tap in it, so the null is never dereferenced and the
    // failure shows up in the screen or panel check that follows.
    if (!n) return "# nothing to tap\n";
    engine::Rect r = n->worldBounds();
    std::ostringstream out;
    // A node at x 100 with width 40 is tapped at x 120. The closing newline lets callers append
    // further script lines directly.
    out << "tap " << r.x + r.width / 2 << " " << r.y + r.height / 2 << "\n";
    return out.str();
}

// Gives an empty string when there is no screen or no class name, since a std::string must not be
// built from a null pointer.
std::string screenClass(GameHarness& h) {
    auto* s = h.screen();
    return s && s->className() ? s->className() : "";
}

// Right after the trigger: one frame, then the scene change must be the one
// expected, lasting `seconds`, and end on the screen `to`.
void expectChange(GameHarness& h, engine::TransitionKind kind, double seconds, const std::string& to) {
    // Call this straight after the tap, with no wait in between, or the start of the transition is
    // missed. The new screen must already be the current one while the transition still runs.
    play(h, "wait 0\n");
    auto& d = engine::director();
    EXPECT_EQ(screenClass(h), to);
    if (kind == engine::TransitionKind::None) {
        EXPECT_FALSE(d.inTransition());
        return;
    }
    ASSERT_TRUE(d.inTransition());
    EXPECT_EQ(d.transitionKind(), kind);
    std::ostringstream almost;
    // Brackets the length from both sides: for 0.5 s it looks after 0.45 s, when the change must
    // still run, and again 0.1 s later at 0.55 s, when it must be over.
    almost << "wait " << seconds - 0.05 << "\n";
    play(h, almost.str());
    EXPECT_TRUE(d.inTransition()) << "over before " << seconds << " s";
    play(h, "wait 0.1\n");
    EXPECT_FALSE(d.inTransition()) << "still running after " << seconds << " s";
}

engine::Node* byImage(GameHarness& h, const char* image) {
    return h.findByImage(image);
}

// Matches tag and picture together because the tag alone is ambiguous: the panel's close button
// carries tag 11 too. Null if no such button exists.
engine::Node* levelButton(GameHarness& h, int n) {
    return h.find([&](engine::Node* x) { return x->tag() == n && imageOf(x) == "images/level/Guan_1.png"; });
}

// Overlays that open by themselves at a level's start stay shut in these runs.
std::shared_ptr<engine::Settings> veteranPlayer() {
    auto s = std::make_shared<engine::MemorySettings>();
    s->setInt("DaoJuActivity", 1);
    s->setInt("BigActivity", 1);
    // Winning level n sets "guan" plus n + 1, so these flags stand for levels 1 to 5 being reached
    // already.
    for (int n = 1; n <= 5; ++n) s->setBool("guan" + std::to_string(n), true);
    return s;
}

// Builds new settings on each call, so what one run stores cannot leak into the next.
GameHarness::Options veteran() {
    GameHarness::Options o;
    o.settings = veteranPlayer();
    return o;
}

// Needs a game still on the title. The 0.6 s wait outlasts the 0.5 s cross-fade, so later taps
// land on a settled map.
void toMap(GameHarness& h) {
    play(h, "wait 1\ntap 240 350\nwait 0.6\n");
    ASSERT_EQ(screenClass(h), "Level");
}

void toIntro(GameHarness& h, int level) {
    ASSERT_NO_FATAL_FAILURE(toMap(h));
    // The map holds 25 levels a page: levels 1 to 25 need no drag, 26 needs one, and 100 needs 99
    // / 25 = 3.
    for (int page = 1; page <= (level - 1) / 25; ++page) play(h, "drag 400 640 100 640\nwait 0.3\n");
    // The button is looked up only after the drags have run, because the tap uses its position at
    // that moment.
    play(h, tapOn(levelButton(h, level)) + "wait 0.5\n");  // the panel drops in
    ASSERT_TRUE(h.findByClass("TanKuang"));
}

// Waits 1.1 s so that the 1.0 s tile fade is over before the caller touches the board.
void toBoard(GameHarness& h, int level) {
    ASSERT_NO_FATAL_FAILURE(toIntro(h, level));
    play(h, tapOn(byImage(h, "images/tankuang/start_1.png")) + "wait 1.1\n");
    ASSERT_EQ(screenClass(h), "Games");
}

// Ends the level at once with the score given, as a run-out clock does.
void runOutClock(GameHarness& h, bool won) {
    Games* g = h.games();
    ASSERT_TRUE(g);
    play(h, "wait 2.5\n");  // past "ready" and "go"
    // A score exactly equal to the goal is enough to win; zero loses.
    GamesTestAccess::run(*g).score = won ? g->run().goalScore : 0;
    GamesTestAccess::run(*g).ticksLeft = 1;
    play(h, "wait 1.5\n");  // the clock's last tick, then the panel drops in
    ASSERT_TRUE(h.findByClass("TanKuang"));
}

TEST(SceneFlow, LaunchShowsTheTitleWithoutATransition) {
    GameHarness h;
    EXPECT_EQ(screenClass(h), "HelloWorld");
    EXPECT_FALSE(engine::director().inTransition());
}

TEST(SceneFlow, TitlePlayCrossFadesToTheMapAndBackCrossFadesToTheTitle) {
    GameHarness h;
    play(h, "wait 1\ntap 240 350\n");
    expectChange(h, engine::TransitionKind::CrossFade, 0.5, "Level");
    play(h, tapOn(byImage(h, "images/level/back_1.png")));
    expectChange(h, engine::TransitionKind::CrossFade, 0.5, "HelloWorld");
}

TEST(SceneFlow, LevelButtonShowsTheIntroOverTheMap) {
    GameHarness h;
    ASSERT_NO_FATAL_FAILURE(toMap(h));
    play(h, tapOn(levelButton(h, 1)) + "wait 0.5\n");
    EXPECT_EQ(screenClass(h), "Level");
    auto* dialog = h.findByClass("TanKuang");
    ASSERT_TRUE(dialog);
    // The panel sits two levels below the dimming cover, so each parent is checked before the next
    // step up.
    engine::Node* cover = dialog->parent() ? dialog->parent()->parent() : nullptr;
    ASSERT_TRUE(cover);
    EXPECT_EQ(imageOf(cover), "images/tankuang/mu.png");
    EXPECT_EQ(cover->z(), 100);
    EXPECT_EQ(cover->parent(), h.screen());
    EXPECT_EQ(OnlyOne::firstOnlyOne()->getOne(), 0);
}

TEST(SceneFlow, IntroStartFadesDownToTheBoardAndCloseReturnsAtOnce) {
    {
        // Each half has its own scope, so the first game is gone before the second starts; both
        // use the one global director.
        GameHarness h(veteran());
        ASSERT_NO_FATAL_FAILURE(toIntro(h, 1));
        play(h, tapOn(byImage(h, "images/tankuang/start_1.png")));
        expectChange(h, engine::TransitionKind::FadeDownTiles, 1.0, "Games");
        EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), 1);
    }
    {
        GameHarness h(veteran());
        ASSERT_NO_FATAL_FAILURE(toIntro(h, 1));
        engine::Node* oldMap = h.screen();
        play(h, tapOn(h.find([](engine::Node* n) { return n->tag() == 11 && dynamic_cast<engine::Button*>(n); })));
        expectChange(h, engine::TransitionKind::None, 0, "Level");
        EXPECT_NE(h.screen(), oldMap) << "a fresh map";
        EXPECT_FALSE(h.findByClass("TanKuang"));
    }
}

TEST(SceneFlow, RunOutClockShowsTheWinOrLosePanelOverTheBoard) {
    for (bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        GameHarness h(veteran());
        ASSERT_NO_FATAL_FAILURE(toBoard(h, 2));
        ASSERT_NO_FATAL_FAILURE(runOutClock(h, won));
        EXPECT_EQ(screenClass(h), "Games");
        // The panel's kind is kept in getOne(): 0 for the intro, 1 for a win, 2 for a loss.
        EXPECT_EQ(OnlyOne::firstOnlyOne()->getOne(), won ? 1 : 2);
        auto* dialog = h.findByClass("TanKuang");
        ASSERT_TRUE(dialog && dialog->parent() && dialog->parent()->parent());
        auto* cover = dialog->parent()->parent();
        EXPECT_EQ(imageOf(cover), "images/tankuang/mu.png");
        EXPECT_EQ(cover->z(), 500);
        EXPECT_EQ(cover->parent(), h.games()->hud().background);
    }
}

TEST(SceneFlow, WinAndLosePanelsAgainAndMapButtons) {
    struct Case {
        bool won;
        const char* button;
        engine::TransitionKind kind;
        double seconds;
        const char* to;
    } cases[] = {
        {true, "images/tankuang/btn_agen.png", engine::TransitionKind::FadeDownTiles, 1.0, "Games"},
        {true, "images/tankuang/btn_menu.png", engine::TransitionKind::CrossFade, 1.0, "Level"},
        {false, "images/tankuang/agen_1.png", engine::TransitionKind::FadeDownTiles, 1.0, "Games"},
        {false, "images/tankuang/end_1.png", engine::TransitionKind::CrossFade, 1.0, "Level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        GameHarness h(veteran());
        ASSERT_NO_FATAL_FAILURE(toBoard(h, 3));
        ASSERT_NO_FATAL_FAILURE(runOutClock(h, c.won));
        engine::Node* oldBoard = h.screen();
        play(h, tapOn(byImage(h, c.button)));
        // Both outcomes share the same two routes: again fades down to a new board, and the map
        // button cross-fades to the map.
        expectChange(h, c.kind, c.seconds, c.to);
        EXPECT_NE(h.screen(), oldBoard);
        EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), 3) << "again replays the same level";
        EXPECT_FALSE(h.findByClass("TanKuang")) << "no intro opens by itself";
    }
}

TEST(SceneFlow, NextAfterAWinOpensTheFollowingIntroOnce) {
    struct Case {
        // Level 4 stays on the first page, while 100 is the last of its page, so its successor 101
        // lies on the next one.
        int level;
    } cases[] = {{4}, {100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        auto settings = veteranPlayer();
        // Level 100 is outside the five that veteranPlayer() sets, so it is added here.
        settings->setBool("guan" + std::to_string(c.level), true);
        GameHarness::Options o;
        o.settings = settings;
        GameHarness h(o);
        ASSERT_NO_FATAL_FAILURE(toBoard(h, c.level));
        ASSERT_NO_FATAL_FAILURE(runOutClock(h, true));
        EXPECT_TRUE(h.settings().getBool("guan" + std::to_string(c.level + 1)));
        play(h, tapOn(byImage(h, "images/tankuang/btn_next.png")));
        expectChange(h, engine::TransitionKind::CrossFade, 1.0, "Level");
        EXPECT_EQ(OnlyOne::firstOnlyOne()->getLevel(), c.level + 1);
        // Back at 0 once the intro is open, so the request for the next level is used up and the
        // map made by closing it stays bare.
        EXPECT_EQ(OnlyOne::firstOnlyOne()->XiaYiGuan(), 0);
        EXPECT_EQ(h.countByClass("TanKuang"), 1);
        // Closing that intro gives a map that opens nothing by itself.
        play(h, tapOn(h.find([](engine::Node* n) { return n->tag() == 11 && dynamic_cast<engine::Button*>(n); })));
        expectChange(h, engine::TransitionKind::None, 0, "Level");
        EXPECT_EQ(h.countByClass("TanKuang"), 0);
    }
}

TEST(SceneFlow, PauseEndCrossFadesToTheMap) {
    GameHarness h(veteran());
    ASSERT_NO_FATAL_FAILURE(toBoard(h, 2));
    // tapOn() runs before the script starts, so the pause button's position is taken before the
    // 2.5 s wait. The end button needs its own play() call, since it must be looked up after the
    // pause panel has appeared.
    play(h, "wait 2.5\n" + tapOn(byImage(h, "images/games/stop1.png")) + "wait 0.5\n");
    play(h, tapOn(byImage(h, "images/tankuang/end_1.png")));
    expectChange(h, engine::TransitionKind::CrossFade, 1.0, "Level");
    EXPECT_FALSE(h.settings().has("guanA2")) << "nothing of the level is stored";
}

}  // namespace
