// The pause panel as the player meets it on a running level: the pause
// button, the panel sliding in, continue, end, and the two sound switches.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "game/board/games.h"
#include "game/state/stored_keys.h"
#include "game_harness.h"
#include "games_access.h"

namespace {

// The curtain hangs under the HUD background with this tag. Counting the nodes that have it also
// shows whether a second pause was laid over the first.
constexpr int kCurtainTag = -799;

// Both one-time gifts are marked as given, so neither the item tutorial nor the big gift pack
// opens over the level and takes the touches. The key "music" switches the sound effects, and
// "listen" switches the background loop.
GameHarness::Options veteran(bool music = true, bool listen = true) {
    auto s = std::make_shared<engine::MemorySettings>();
    s->setInt("DaoJuActivity", 1);
    s->setInt("BigActivity", 1);
    s->setBool("music", music);
    s->setBool("listen", listen);
    GameHarness::Options o;
    o.settings = s;
    return o;
}

engine::Button* pauseButton(GameHarness& h) {
    return dynamic_cast<engine::Button*>(h.findByImage("images/games/stop1.png"));
}

// Gives null when no curtain hangs there, which the tests read as "not paused on screen".
engine::Node* curtain(GameHarness& h) {
    return h.games()->hud().background->getChildByTag(kCurtainTag);
}

engine::Button* panelButton(GameHarness& h, const std::string& image) {
    Games* g = h.games();
    // The pause menu is null while the level is not paused, so a search then gives null instead of
    // reading through it.
    if (!g->hud().pauseMenu) return nullptr;
    for (auto* n : g->hud().pauseMenu->children())
        if (imageOf(n) == image) return dynamic_cast<engine::Button*>(n);
    return nullptr;
}

// Has no check for a missing menu, unlike panelButton: call it only while the panel is open.
engine::Button* switchButton(GameHarness& h, int tag) {
    return dynamic_cast<engine::Button*>(h.games()->hud().pauseMenu->getChildByTag(tag));
}

// Pauses and waits for the panel to land.
void pause(GameHarness& h) {
    h.tapNode(pauseButton(h));
    // The slide takes 0.15 seconds. A tap made earlier would meet buttons that are still moving.
    h.advance(0.2);
}

void tapPanel(GameHarness& h, const std::string& image) {
    h.tapNode(panelButton(h, image));
}

// The switch of the current state lies on top and reacts; its partner lies beneath, disabled.
void expectSwitch(GameHarness& h, int topTag) {
    // The two halves of a switch have opposite tags: -100 and 100 for effects, -200 and 200 for
    // music. The negative one is shown while the sound is on.
    engine::Button* top = switchButton(h, topTag);
    engine::Button* beneath = switchButton(h, -topTag);
    ASSERT_TRUE(top && beneath);
    EXPECT_EQ(top->z(), 4);
    EXPECT_TRUE(top->enabled());
    EXPECT_EQ(beneath->z(), 3);
    EXPECT_FALSE(beneath->enabled());
    // Both halves lie in the same place, so a point just inside the corner is asked for its
    // button. The answer must be the upper one, or a press would go to the disabled half.
    EXPECT_EQ(h.games()->hud().pauseMenu->buttonAt({top->worldBounds().x + 2, top->worldBounds().y + 2}), top);
}

TEST(PausePanel, PauseSlidesThePanelInAndStopsTheBoardAndItsButtons) {
    GameHarness h(veteran());
    h.playLevel(3);
    h.advance(3);
    Games* g = h.games();
    h.takeSounds();
    engine::Button* button = pauseButton(h);
    ASSERT_TRUE(button);
    h.tapNode(button);

    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/menu.mp3"});
    EXPECT_EQ(g->run().paused, 1);
    EXPECT_FALSE(g->hud().hudMenu->enabled());
    engine::Node* c = curtain(h);
    ASSERT_TRUE(c);
    EXPECT_EQ(imageOf(c), "images/tankuang/mu.png");
    EXPECT_EQ(c->z(), 100);
    EXPECT_FLOAT_EQ(c->position().x, 0);
    EXPECT_FLOAT_EQ(c->position().y, 0);
    ASSERT_EQ(c->children().size(), 1u);
    engine::Node* panel = c->children()[0];
    EXPECT_EQ(imageOf(panel), "images/tankuang/stop.png");
    // The panel starts at y 1000, above the 800 high window, and slides down to 400.
    EXPECT_FLOAT_EQ(panel->position().y, 1000);
    EXPECT_EQ(g->hud().pauseMenu->parent(), panel);

    h.advance(0.1);
    EXPECT_GT(panel->position().y, 400);
    EXPECT_GT(button->scaleX(), 1.1f) << "the pause button pulses";
    // 0.1 + 0.05 seconds after the press the slide has ended exactly on its place.
    h.advance(0.05);
    EXPECT_FLOAT_EQ(panel->position().y, 400);
    h.advance(0.3);
    EXPECT_FLOAT_EQ(button->scaleX(), 1);

    // The two halves of each switch share one place, and their pressed picture equals the normal
    // one. Continue and end have no tag and are found by picture.
    struct Expect {
        const char* image;
        const char* pressed;
        float x, y;
        int tag;
    };
    const Expect buttons[] = {
        {"images/tankuang/goto_1.png", "images/tankuang/goto_2.png", 230, 190, engine::Node::kNoTag},
        {"images/tankuang/end_1.png", "images/tankuang/end_2.png", 230, 100, engine::Node::kNoTag},
        {"images/tankuang/music.png", "images/tankuang/music.png", 180, 280, -100},
        {"images/tankuang/musicclose.png", "images/tankuang/musicclose.png", 180, 280, 100},
        {"images/tankuang/button.png", "images/tankuang/button.png", 300, 280, -200},
        {"images/tankuang/buttonclose.png", "images/tankuang/buttonclose.png", 300, 280, 200},
    };
    for (const Expect& e : buttons) {
        SCOPED_TRACE(e.image);
        engine::Button* b = panelButton(h, e.image);
        ASSERT_TRUE(b);
        EXPECT_EQ(b->pressedImage(), e.pressed);
        EXPECT_FLOAT_EQ(b->position().x, e.x);
        EXPECT_FLOAT_EQ(b->position().y, e.y);
        EXPECT_EQ(b->tag(), e.tag);
    }

    // The board and the pause button no longer react.
    const int ticks = g->run().ticksLeft;
    // A second press on the pause button must not lay another curtain, which the count at the end
    // checks.
    h.tapNode(button);
    engine::Vec2 a = g->cellCentre(0, 0), b = g->cellCentre(3, 3);
    h.drag(a.x, a.y, b.x, b.y);
    h.advance(1);
    EXPECT_TRUE(h.takeSounds().empty());
    // The drag across the cells from 0, 0 to 3, 3 has picked nothing: the path is still empty.
    EXPECT_EQ(g->model().pathTop, 0);
    EXPECT_EQ(g->run().ticksLeft, ticks);
    EXPECT_EQ(h.findAll([](engine::Node* n) { return n->tag() == kCurtainTag; }).size(), 1u);
}

TEST(PausePanel, SwitchesShowTheStoredStatesOnTop) {
    for (bool music : {true, false}) {
        for (bool listen : {true, false}) {
            SCOPED_TRACE(testing::Message() << "music " << music << " listen " << listen);
            GameHarness h(veteran(music, listen));
            h.playLevel(2);
            h.advance(2.5);
            pause(h);
            // The sign follows the stored value: effects on puts -100 on top, effects off puts 100
            // there.
            expectSwitch(h, music ? -100 : 100);
            expectSwitch(h, listen ? -200 : 200);
        }
    }
}

TEST(PausePanel, PauseDuringTheStartLetsGoFinishButHoldsTheClockUntilContinue) {
    GameHarness h(veteran());
    h.playLevel(4);
    h.advance(0.5);
    Games* g = h.games();
    // Half a second in, the level has not started yet; otherwise this would repeat the ordinary
    // pause.
    ASSERT_EQ(g->run().started, 0);
    const int ticks = g->run().ticksLeft;
    pause(h);
    ASSERT_EQ(g->run().paused, 1);
    h.advance(3);
    EXPECT_EQ(g->run().started, 1) << "the go picture still ends";
    // The start and the clock are separate: the level counts as started now, yet three seconds of
    // pause took no tick.
    EXPECT_EQ(g->run().ticksLeft, ticks);

    tapPanel(h, "images/tankuang/goto_1.png");
    h.advance(1);
    EXPECT_LT(g->run().ticksLeft, ticks);
}

TEST(PausePanel, ContinueRemovesThePanelAndTheClockGoesOnFromWhereItStood) {
    GameHarness h(veteran());
    h.playLevel(5);
    h.advance(4);
    Games* g = h.games();
    h.tapNode(pauseButton(h));
    const int ticks = g->run().ticksLeft;
    h.advance(6);
    EXPECT_EQ(g->run().ticksLeft, ticks);
    h.takeSounds();

    tapPanel(h, "images/tankuang/goto_1.png");
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/menu.mp3"});
    EXPECT_EQ(g->run().paused, 0);
    EXPECT_TRUE(g->hud().hudMenu->enabled());
    // The menu pointer is cleared at once, but the curtain is looked for only after the next frame
    // has run.
    EXPECT_EQ(g->hud().pauseMenu, nullptr);
    EXPECT_EQ(g->run().ticksLeft, ticks);
    h.advance(0);
    EXPECT_FALSE(curtain(h));
    h.advance(1);
    // The tolerance of one tick allows for the step between the last tick and the pause.
    EXPECT_NEAR(g->run().ticksLeft, ticks - 20, 1) << "20 ticks a second, as before the pause";

    // And the level can be paused again.
    pause(h);
    EXPECT_EQ(g->run().paused, 1);
    EXPECT_TRUE(curtain(h));
}

TEST(PausePanel, EndCrossFadesToTheMapAndStoresNothing) {
    for (bool music : {true, false}) {
        SCOPED_TRACE(music);
        GameHarness h(veteran(music));
        h.playLevel(6);
        h.advance(3);
        Games* g = h.games();
        GamesTestAccess::run(*g).score = 99999;  // far above the goal; ending must not count it
        pause(h);
        h.takeSounds();
        // Held by a handle and not by a plain pointer, because the button belongs to the scene
        // that is fading out. The handle can be tested for null before the button is read again.
        engine::Handle<engine::Button> end(panelButton(h, "images/tankuang/end_1.png"));
        h.tapNode(end.get());
        EXPECT_EQ(h.takeSounds(), music ? std::vector<std::string>{"musics/menu.mp3"} : std::vector<std::string>{});
        h.advance(0);
        auto& d = engine::director();
        ASSERT_TRUE(d.inTransition());
        EXPECT_EQ(d.transitionKind(), engine::TransitionKind::CrossFade);
        EXPECT_STREQ(h.screen()->className(), "Level");
        h.advance(0.1);
        ASSERT_TRUE(end.get());
        EXPECT_GT(end->scaleX(), 1.1f) << "the end button pulses while the board fades out";
        // The fade runs on after 0.95 seconds and is over after 1.05, so it lasts one second,
        // twice as long as the one from the map to the title.
        h.advance(0.85);
        EXPECT_TRUE(d.inTransition());
        h.advance(0.1);
        EXPECT_FALSE(d.inTransition());
        // These are the three keys that winning level 6 would write: its stars, the opening of
        // level 7 and the highest level reached.
        EXPECT_FALSE(h.settings().has(guanAKey(6)));
        EXPECT_FALSE(h.settings().has(guanKey(7)));
        EXPECT_FALSE(h.settings().has("guanNow"));
        EXPECT_FALSE(h.findByClass("TanKuang"));
    }
}

TEST(PausePanel, WithSoundEffectsOffPauseAndContinueAreSilent) {
    // Only the effects are off; the music loop stays on, so the empty list also shows that neither
    // pause nor continue starts the loop again.
    GameHarness h(veteran(false));
    h.playLevel(2);
    h.advance(3);
    h.takeSounds();
    pause(h);
    tapPanel(h, "images/tankuang/goto_1.png");
    h.advance(0.5);
    EXPECT_TRUE(h.takeSounds().empty());
}

TEST(PausePanel, SoundEffectsSwitchClicksOnlyWhenTurnedOffAndSwapsThePair) {
    GameHarness h(veteran());
    h.playLevel(2);
    h.advance(3);
    pause(h);
    h.takeSounds();

    engine::Button* on = switchButton(h, -100);
    engine::Button* off = switchButton(h, 100);
    h.tapNode(on);
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/menu.mp3"}) << "the click before the switch";
    // The default is the opposite of what is expected, here and in the similar checks below, so a
    // key that was not written fails the test.
    EXPECT_FALSE(h.settings().getBool("music", true));
    expectSwitch(h, 100);
    // Two frames after the press both halves are larger than normal: the pair pulses together
    // although only one half was pressed.
    h.advance(2.0 / 60);
    EXPECT_GT(on->scaleX(), 1);
    EXPECT_GT(off->scaleX(), 1);
    h.advance(0.1);
    EXPECT_FLOAT_EQ(on->scaleX(), 1);
    EXPECT_FLOAT_EQ(off->scaleX(), 1);

    h.tapNode(off);
    EXPECT_TRUE(h.takeSounds().empty()) << "effects were off when it was pressed";
    EXPECT_TRUE(h.settings().getBool("music", false));
    expectSwitch(h, -100);
    EXPECT_TRUE(h.settings().getBool("listen", false)) << "the other switch is untouched";
}

TEST(PausePanel, MusicSwitchStopsTheLoopAndRestartsItFromTheBeginning) {
    GameHarness h(veteran());
    h.playLevel(2);
    h.advance(3);
    pause(h);
    // The raw calls are needed here, since the test has to tell an effect from stopping or
    // starting the music and must see the loop flag.
    h.rt().audio().takeNew();

    h.tapNode(switchButton(h, -200));
    auto calls = h.rt().audio().takeNew();
    ASSERT_EQ(calls.size(), 2u);
    // The effects switch is still on, so the click plays first and the loop stops after it.
    EXPECT_EQ(calls[0].kind, engine::SoundCall::Effect);
    EXPECT_EQ(calls[0].file, "musics/menu.mp3");
    EXPECT_EQ(calls[1].kind, engine::SoundCall::StopMusic);
    EXPECT_FALSE(h.settings().getBool("listen", true));
    EXPECT_TRUE(h.settings().getBool("music", false)) << "the other switch is untouched";
    expectSwitch(h, 200);
    expectSwitch(h, -100);

    h.tapNode(switchButton(h, 200));
    calls = h.rt().audio().takeNew();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].kind, engine::SoundCall::Music);
    EXPECT_EQ(calls[1].file, "musics/lisent.mp3");
    EXPECT_TRUE(calls[1].loop);
    EXPECT_TRUE(h.settings().getBool("listen", false));
    expectSwitch(h, -200);

    // The next pause reads the switches again.
    h.tapNode(switchButton(h, -100));
    tapPanel(h, "images/tankuang/goto_1.png");
    h.advance(0.2);
    pause(h);
    expectSwitch(h, 100);
    expectSwitch(h, -200);
}

}  // namespace
