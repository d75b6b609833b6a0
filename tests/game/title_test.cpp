// The title screen as the player meets it: the sound switches, the 0.4 s
// rest after a switch, the play button and the spinning lights.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/director.h"
#include "game_harness.h"

namespace {

// Hands over stored values before the launch, because the title reads its flags as it is built.
GameHarness::Options withSettings(std::shared_ptr<engine::Settings> settings) {
    GameHarness::Options o;
    o.settings = std::move(settings);
    return o;
}
// Touch points in the view's 480 x 800 units, with y growing upwards. The last one is where the
// play button comes to rest, so it is of use only after the drop.
constexpr engine::Vec2 kEffectsSwitch{350, 50};
constexpr engine::Vec2 kLoopSwitch{430, 50};
constexpr engine::Vec2 kRestingPlay{240, 350};

std::shared_ptr<engine::Settings> storedFlags(bool music, bool listen) {
    auto s = std::make_shared<engine::MemorySettings>();
    s->setBool("music", music);
    s->setBool("listen", listen);
    return s;
}

// Looks for a button inside a menu with this tag, so that another node with the same tag is not
// taken for it. Gives null if there is none.
engine::Button* titleButton(GameHarness& h, int tag) {
    return dynamic_cast<engine::Button*>(h.find([&](engine::Node* n) {
        // One side is made a std::string so that the text is compared and not two char pointers.
        return n->tag() == tag && dynamic_cast<engine::Button*>(n) && n->parent() &&
               n->parent()->typeName() == std::string("menu");
    }));
}

// The image of the switch button lying on top at a place, if it reacts.
std::string switchOnTop(GameHarness& h, int onTag) {
    // The two buttons of a switch carry opposite tags, such as -100 for on and 100 for off. Both
    // exist all the time; the higher z decides which one the player sees.
    auto* on = titleButton(h, onTag);
    auto* off = titleButton(h, -onTag);
    if (!on || !off) return "missing";
    auto* top = on->z() > off->z() ? on : off;
    auto* beneath = top == on ? off : on;
    // The top button must react and the hidden one must not. A failure comes back as text that
    // matches no image, so the caller's comparison prints the reason.
    if (!top->enabled() || beneath->enabled()) return "both or neither react";
    return top->image();
}

bool onScreen(const char* cls) {
    // Tells the screen by the class name of the scene's first child. No scene, an empty scene or a
    // child without a name counts as not on screen.
    auto* s = engine::director().runningScene();
    return s && !s->children().empty() && s->children().front()->className() &&
           std::string(cls) == s->children().front()->className();
}

TEST(TitleFirstRun, StartsWithBothSwitchesOnTheLoopPlayingAndLevelOneOpen) {
    GameHarness h;
    EXPECT_TRUE(onScreen("HelloWorld"));
    EXPECT_EQ(switchOnTop(h, -100), "images/insert/musicon.png");
    EXPECT_EQ(switchOnTop(h, -200), "images/insert/listenon.png");
    const auto& calls = h.rt().audio().calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, engine::SoundCall::Music);
    EXPECT_EQ(calls[0].file, "musics/lisent.mp3");
    EXPECT_TRUE(calls[0].loop);
    // Stored before the map can be reached: only "guan1" was written.
    auto stored = h.settings().all();
    // One entry means that the switches' defaults were not written: "music" and "listen" are still
    // absent and read as on.
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "guan1");
    EXPECT_EQ(stored[0].second, (engine::SettingValue{engine::SettingValue::Bool, 1}));
}

TEST(TitleSwitches, ShowTheStoredFlagsAndOnlyTheTopButtonsReact) {
    struct Case {
        bool music, listen;
        const char* effectsImage;
        const char* loopImage;
        bool loopPlays;
    } cases[] = {
        {true, true, "images/insert/musicon.png", "images/insert/listenon.png", true},
        {false, true, "images/insert/musicoff.png", "images/insert/listenon.png", true},
        {true, false, "images/insert/musicon.png", "images/insert/listenoff.png", false},
        {false, false, "images/insert/musicoff.png", "images/insert/listenoff.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " listen " << c.listen);
        // A new game for each case, since the stored flags are applied while the title is built.
        GameHarness h(withSettings(storedFlags(c.music, c.listen)));
        EXPECT_EQ(switchOnTop(h, -100), c.effectsImage);
        EXPECT_EQ(switchOnTop(h, -200), c.loopImage);
        auto sounds = h.takeSounds();
        // One sound call at start-up either way: the loop starts, or an explicit stop is sent.
        ASSERT_EQ(sounds.size(), 1u);
        EXPECT_EQ(sounds[0], c.loopPlays ? "musics/lisent.mp3" : "stop");
        EXPECT_TRUE(h.settings().getBool("guan1"));
    }
}

TEST(TitleSwitches, EffectsSwitchClicksOnlyWhileEffectsWereOn) {
    GameHarness h;
    h.advance(1);
    // Drops the start-up loop from the list, so that only sounds caused by the taps are compared
    // below.
    h.takeSounds();
    h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
    EXPECT_FALSE(h.settings().getBool("music", true));
    // The switch clicks although this press turns effects off, because they were still on when it
    // was pressed.
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/menu.mp3"});
    EXPECT_EQ(switchOnTop(h, -100), "images/insert/musicoff.png");

    // Waits out the 0.4 s rest, or the second tap would be ignored.
    h.advance(0.5);
    h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
    EXPECT_TRUE(h.settings().getBool("music", false));
    // Effects were off at the press, so turning them on is silent.
    EXPECT_TRUE(h.takeSounds().empty());
    EXPECT_EQ(switchOnTop(h, -100), "images/insert/musicon.png");
}

TEST(TitleSwitches, LoopSwitchStopsAndRestartsTheLoop) {
    // Effects are off so that no click mixes with the loop's own calls.
    GameHarness h(withSettings(storedFlags(false, true)));
    h.advance(1);
    h.takeSounds();
    h.tap(kLoopSwitch.x, kLoopSwitch.y);
    EXPECT_FALSE(h.settings().getBool("listen", true));
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"stop"});
    EXPECT_EQ(switchOnTop(h, -200), "images/insert/listenoff.png");

    h.advance(0.5);
    h.tap(kLoopSwitch.x, kLoopSwitch.y);
    EXPECT_TRUE(h.settings().getBool("listen", false));
    // Read from the raw calls, because the list of names from takeSounds() does not show whether a
    // sound loops.
    const auto& last = h.rt().audio().calls().back();
    EXPECT_EQ(last.kind, engine::SoundCall::Music);
    EXPECT_EQ(last.file, "musics/lisent.mp3");
    EXPECT_TRUE(last.loop);
    EXPECT_EQ(switchOnTop(h, -200), "images/insert/listenon.png");
}

TEST(TitleSwitches, PressingASwitchRestsEveryTitleButtonForPointFourSeconds) {
    // Both flags start off, so an unwanted second press would show as a flag that flipped.
    GameHarness h(withSettings(storedFlags(false, false)));
    h.advance(1);
    h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
    ASSERT_TRUE(h.settings().getBool("music", false));

    // Within the rest nothing reacts: neither switch, nor the guide, nor play.
    h.advance(0.2);
    // About 0.2 s into the rest. If this tap counted, "music" would go back to false; the next one
    // would turn "listen" on, and the other two would open the guide and the map.
    h.tap(kEffectsSwitch.x, kEffectsSwitch.y);
    h.tap(kLoopSwitch.x, kLoopSwitch.y);
    h.tap(50, 50);
    h.tap(kRestingPlay.x, kRestingPlay.y);
    // About 0.3 s after the press, still inside the rest, so a late reaction would show up too.
    h.advance(0.1);
    EXPECT_TRUE(h.settings().getBool("music", false));
    EXPECT_FALSE(h.settings().getBool("listen", true));
    EXPECT_EQ(h.countByClass("XinShouYinDao"), 0);
    EXPECT_TRUE(onScreen("HelloWorld"));
    EXPECT_FALSE(engine::director().inTransition());

    // After it the title answers again.
    h.advance(0.2);
    // Now about 0.5 s after the press, past the 0.4 s. The play button lies at its resting place,
    // since the drop ended before the first tap.
    h.tap(kRestingPlay.x, kRestingPlay.y);
    h.advance(0);
    EXPECT_TRUE(onScreen("Level"));
}

TEST(TitlePlay, DropsInPulsesAndReactsWhileStillFalling) {
    GameHarness h;
    auto* play = titleButton(h, -5);
    ASSERT_TRUE(play);
    // Starts 1000 above its resting height of 350, far outside the view.
    EXPECT_FLOAT_EQ(play->position().y, 1350);
    // In the bounce after the drop the button already takes a press.
    h.advance(0.55);
    // A range around 350, as the bounce is still moving the button.
    EXPECT_GT(play->position().y, 310);
    EXPECT_LT(play->position().y, 380);
    h.takeSounds();
    // Taps the node and not a fixed point, because the button has not come to rest.
    h.tapNode(play);
    EXPECT_EQ(h.takeSounds(), std::vector<std::string>{"musics/menu.mp3"});
    h.advance(0);
    EXPECT_TRUE(onScreen("Level"));

    // Coming back builds the title anew: the button drops in again, then pulses.
    h.settle();
    h.tapNode(h.findByImage("images/level/back_1.png"));
    h.advance(0);
    ASSERT_TRUE(onScreen("HelloWorld"));
    // The earlier pointer belonged to the title that was left, so the button has to be looked up
    // again.
    play = titleButton(h, -5);
    EXPECT_GT(play->position().y, 1000);
    h.settle();
    h.advance(0.3);
    EXPECT_FLOAT_EQ(play->position().y, 350);
    // Then it fades out and in, over and over.
    int lowest = 255, highestAfterLowest = 0;
    for (int i = 0; i < 3 * 60; ++i) {
        h.advance(1.0 / 60);
        // Each new low clears the high, so the high counts only if it came after the lowest point.
        // A button that merely fades out would therefore fail the last check.
        if (play->opacity() < lowest) lowest = play->opacity(), highestAfterLowest = 0;
        highestAfterLowest = std::max(highestAfterLowest, play->opacity());
    }
    EXPECT_LT(lowest, 10);
    EXPECT_GT(highestAfterLowest, 245);
}

TEST(TitleLights, EachLightKeepsTurningOneWay) {
    GameHarness h;
    struct Light {
        const char* image;
    } lights[] = {{"images/insert/TeXiao_1.png"}, {"images/insert/TeXiao_2.png"}};
    // Looked up once, because the same two nodes are followed through all the frames.
    std::vector<engine::Node*> nodes{h.findByImage(lights[0].image), h.findByImage(lights[1].image)};
    ASSERT_TRUE(nodes[0] && nodes[1]);
    std::vector<float> turned(2, 0), last{nodes[0]->rotation(), nodes[1]->rotation()};
    for (int frame = 0; frame < 6 * 60; ++frame) {
        h.advance(1.0 / 60);
        for (int i = 0; i < 2; ++i) {
            // Gives the forward turn since the last frame in 0 to 360, even when the angle wraps.
            // From 350 to 2 the sum is 372, so the step is 12; a turn back by 2 gives 718, so the
            // step is 358 and the check below fails.
            float step = std::fmod(nodes[i]->rotation() - last[i] + 720.0f, 360.0f);
            // At an even speed the lights turn about 1 and 3 degrees a frame, so 20 leaves room
            // for uneven steps and still catches a turn back.
            ASSERT_LT(step, 20.0f) << lights[i].image << " turned back at frame " << frame;
            turned[i] += step;
            last[i] = nodes[i]->rotation();
        }
    }
    // In 6 s: one full turn for the slow light, three for the quick one.
    EXPECT_NEAR(turned[0], 360, 4);
    // The margins of 4 and 12 degrees are about four frames of turning for each light.
    EXPECT_NEAR(turned[1], 3 * 360, 12);
}

}  // namespace
