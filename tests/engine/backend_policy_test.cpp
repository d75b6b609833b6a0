// What the engine works out once for every backend: the frame loop's pacing,
// the fade-down's tiles, the text cache's policy and the sound recorder.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/actions.h"
#include "engine/frame_pacer.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/services.h"
#include "engine/text_cache.h"
#include "engine/transition_tiles.h"

using namespace engine;

namespace {

// ---- the frame pacer ---------------------------------------------------------

struct PacedScene {
    // Puts a new scene on a new headless runtime and runs one frame at a 60 Hz interval, so a test
    // starts from a running scene. The expected waits in the table below rely on that interval.
    PacedScene() {
        auto s = Scene::create();
        // The raw pointer is read before the move below, which leaves s empty.
        scene = s.get();
        rt.runScene(std::move(s));
        Director::get().setAnimationInterval(1.0 / 60);
        rt.frame();
    }
    HeadlessRuntime rt;
    // Borrowed, not owned: ownership went to runScene, so use it only while the scene is still
    // running.
    Scene* scene = nullptr;
};

TEST(FramePacer, MovingScreensRunAtTheIntervalStillOnesSleepUntilTheirTimer) {
    struct Case {
        const char* what;
        bool moving;      // an action runs
        // Given to schedule as a repeating interval, so the 0.01 s timer is due again within any
        // 60 Hz frame.
        double timerIn;   // a timer's interval; 0: none
        bool everyFrame;  // a script plays
        bool sleeps;
        // Checked to within 0.01 s. With 4 ms of the frame used, a waking frame expects 0.0167 -
        // 0.004, about 0.0127 s; the 2 s timer expects about 1.980 s.
        double seconds;  // the wait the pacer asks for; -1: until an event
    };
    const Case cases[] = {
        {"an action runs: the rest of the interval", true, 0, false, false, 1.0 / 60 - 0.004},
        {"a script plays on a still screen", false, 0, true, false, 1.0 / 60 - 0.004},
        {"a timer within a frame: the next frame", false, 0.01, false, false, 1.0 / 60 - 0.004},
        // The timer is due 2 s after it was set, a frame and 4 ms ago.
        {"a timer later: sleep until a millisecond past it", false, 2, false, true, 2.001 - 1.0 / 60 - 0.004},
        {"nothing due: sleep until an event", false, 0, false, true, -1},
    };
    for (const auto& c : cases) {
        // Built afresh for each row, so the action or timer of one row is not on the scene of the
        // next.
        PacedScene p;
        Director& d = Director::get();
        if (c.moving) p.scene->runAction(moveTo(10, {100, 100}));
        if (c.timerIn > 0)
            p.scene->schedule(
                "t", [](float) {}, static_cast<float>(c.timerIn));
        p.rt.frame();
        FramePacer pacer(d);
        // The clock starts at an arbitrary 100 s and is stepped to 100.004, so 4 ms of the frame
        // are already spent when next is asked. Its second argument, 100, is the frame's start,
        // from which the rest of the interval is measured.
        pacer.resetClock(100);
        pacer.step(100.004);
        FramePacer::Next next = pacer.next(100.004, 100, c.everyFrame);
        EXPECT_EQ(next.sleep, c.sleeps) << c.what;
        EXPECT_EQ(pacer.asleep(), c.sleeps) << c.what;
        if (c.seconds < 0) {
            // An empty optional stands for a wait without a time limit, which the table writes as
            // -1.
            EXPECT_FALSE(next.seconds) << c.what;
        } else {
            // An assertion rather than an expectation, because the next line dereferences the
            // optional.
            ASSERT_TRUE(next.seconds) << c.what;
            EXPECT_NEAR(*next.seconds, c.seconds, 0.01) << c.what;
        }
    }
}

TEST(FramePacer, ASleepPassesWholeBeforeTheEventThatEndsItAndTimeAwayIsNotGameTime) {
    PacedScene p;
    Director& d = Director::get();
    int fired = 0;
    p.scene->schedule(
        "t", [&](float) { ++fired; }, 3.0f);
    FramePacer pacer(d);
    pacer.resetClock(0);
    pacer.step(0.016);
    // Asking for the next wait is what puts the pacer to sleep; without this call wakeUp would
    // have nothing to catch up.
    ASSERT_TRUE(pacer.next(0.016, 0, false).sleep);
    const double before = d.time();
    // A touch 10 s into the sleep: the sleep passes first, the timer fired.
    pacer.wakeUp(10.016);
    EXPECT_NEAR(d.time() - before, 10.0, 1e-6);
    // The timer was set 10.016 s of game time ago and repeats every 3 s, so it fired at 3, 6 and
    // 9: a long sleep must not merge the missed firings into one.
    EXPECT_EQ(fired, 3);
    EXPECT_FALSE(pacer.asleep());
    // This call must also leave the pacer's clock at 10.016, not move it to 20, or the step to
    // 10.032 below would not add 0.016 s.
    EXPECT_FALSE(pacer.wakeUp(20)) << "awake: nothing to catch up";
    EXPECT_NEAR(d.time() - before, 10.0, 1e-6);
    // The next frame counts from the wake-up, one short step.
    pacer.step(10.032);
    EXPECT_NEAR(d.time() - before, 10.016, 1e-6);
    // Back from the background: the minutes away are not game time.
    pacer.resetClock(500);
    pacer.step(500.016);
    EXPECT_NEAR(d.time() - before, 10.032, 1e-6);
}

// ---- the fade-down's tiles ---------------------------------------------------------

TEST(TransitionTiles, TheFadeDownCoversTheWholeFrameThenRunsDownAndIsGone) {
    struct Case {
        Size view;
        int outW, outH;
    };
    // The frames differ in shape from the view on purpose: 1170 x 2532 is 2.44 times as wide but
    // 3.17 times as high as 480 x 800, and 1000 x 800 is only wider. In the last case both ratios
    // are exactly 3.
    for (const Case& c : {Case{{480, 800}, 480, 800}, Case{{480, 800}, 1170, 2532}, Case{{480, 800}, 1000, 800},
                          Case{{390, 844}, 1170, 2532}}) {
        const ViewFit fit = fitView(c.view, static_cast<float>(c.outW), static_cast<float>(c.outH));
        const std::vector<TransitionTile> start = fadeDownTiles(0, c.outW, c.outH, fit);
        ASSERT_FALSE(start.empty());
        // At the start the tiles pave the whole frame exactly, in whole pixels, opaque.
        long area = 0;
        // The bounds start inside out, so the first tile's edges replace all four.
        int x0 = c.outW, y0 = c.outH, x1 = 0, y1 = 0;
        for (const auto& t : start) {
            EXPECT_EQ(t.alpha, 255);
            EXPECT_FLOAT_EQ(t.dstX0, static_cast<float>(t.srcX0));
            EXPECT_FLOAT_EQ(t.dstY1, static_cast<float>(t.srcY1));
            // The summed tile areas are compared below with the area of the box around them, for
            // instance 480 * 800 = 384000 for the first case. The cast comes before the product so
            // that it is computed as long.
            area += static_cast<long>(t.srcX1 - t.srcX0) * (t.srcY1 - t.srcY0);
            x0 = std::min(x0, t.srcX0), y0 = std::min(y0, t.srcY0);
            x1 = std::max(x1, t.srcX1), y1 = std::max(y1, t.srcY1);
            // About 40 view points square.
            EXPECT_NEAR((t.srcX1 - t.srcX0) / fit.scale, 40, 8);
        }
        EXPECT_EQ(x0, 0);
        EXPECT_EQ(y0, 0);
        EXPECT_EQ(x1, c.outW) << "beside the view too";
        EXPECT_EQ(y1, c.outH);
        EXPECT_EQ(area, static_cast<long>(x1 - x0) * (y1 - y0)) << "no gap, no overlap";

        // Half-way: the top rows are gone, the lower ones still whole, and
        // each shown tile shrinks around its centre as it fades.
        const std::vector<TransitionTile> half = fadeDownTiles(0.5f, c.outW, c.outH, fit);
        EXPECT_LT(half.size(), start.size());
        // Ends as the smallest top edge among the tiles still shown. Rows count downwards from 0,
        // so a value above 0 means that no tile of the top row is left.
        int lowestGone = c.outH;
        for (const auto& t : half) {
            lowestGone = std::min(lowestGone, t.srcY0);
            // Size and opacity share one factor: a tile 40 pixels wide at alpha 128 is drawn about
            // 20 wide.
            const float keep = t.alpha / 255.0f;
            EXPECT_NEAR(t.dstX1 - t.dstX0, (t.srcX1 - t.srcX0) * keep, 1.0f);
            EXPECT_NEAR((t.dstX0 + t.dstX1) / 2, (t.srcX0 + t.srcX1) / 2.0f, 0.01f);
        }
        EXPECT_GT(lowestGone, 0) << "the top row is gone first";
        EXPECT_TRUE(fadeDownTiles(1, c.outW, c.outH, fit).empty());
    }
    // A frame without pixels gives no tiles, even in mid-fade.
    EXPECT_TRUE(fadeDownTiles(0.3f, 0, 0, ViewFit{}).empty());
    EXPECT_EQ(crossFadeAlpha(0), 0);
    // Half of 255 is 127.5, which rounds up to 128; progress past 1, as in the next line, is held
    // at 255.
    EXPECT_EQ(crossFadeAlpha(0.5f), 128);
    EXPECT_EQ(crossFadeAlpha(1.2f), 255);
}

// ---- the text cache --------------------------------------------------------------

TEST(TextCache, ALabelIsRasterisedWhenItChangesAndLetGoWhenLongUnseen) {
    HeadlessRuntime rt;
    // Stands in for a backend's own raster and counts how often it had to be made.
    struct Raster {
        int made = 0;
    };
    TextCache<Raster> cache;
    auto label = TextLabel::create("abc", "Arial", 20, TextAlign::Center);
    auto other = TextLabel::create("xyz", "Arial", 20, TextAlign::Center);
    const Affine at;
    long frame = 1;
    // Plays the backend's part: the cache hands back the label's entry and sets again when its
    // raster is out of date, and the caller then makes the raster anew.
    auto draw = [&](TextLabel& l, float fit = 1) {
        bool again = false;
        auto& e = cache.draw(l, at, fit, frame, again);
        if (again) ++e.raster.made;
        return again;
    };
    EXPECT_TRUE(draw(*label)) << "first drawn";
    EXPECT_EQ(cache.find(*label)->text, "abc");
    ++frame;
    EXPECT_FALSE(draw(*label)) << "unchanged";
    label->setText("abcd");
    ++frame;
    EXPECT_TRUE(draw(*label)) << "new text";
    EXPECT_EQ(cache.find(*label)->text, "abcd");
    ++frame;
    EXPECT_TRUE(draw(*label, 2)) << "shown twice as large";
    EXPECT_FLOAT_EQ(cache.find(*label)->scale.scale(), 2);
    // Made in frames 1, 3 and 4. The count survives a change of text or scale because the label
    // keeps its entry and only the raster is redone.
    EXPECT_EQ(cache.find(*label)->raster.made, 3);
    draw(*other);
    int released = 0;
    // The label was last drawn in frame 4, so its age is now exactly kKeepFrames, which still
    // counts as kept; one frame more lets it go. The other label is drawn each time and stays.
    frame += TextCache<Raster>::kKeepFrames;
    draw(*other);
    cache.forgetUnused(frame, [&](Raster&) { ++released; });
    EXPECT_EQ(released, 0) << "drawn within the keep";
    ++frame;
    draw(*other);
    cache.forgetUnused(frame, [&](Raster&) { ++released; });
    EXPECT_EQ(released, 1);
    EXPECT_EQ(cache.find(*label), nullptr);
    EXPECT_NE(cache.find(*other), nullptr);
    // Clearing also passes each remaining raster to the release callback, here the other label's,
    // which brings the count to 2.
    cache.clear([&](Raster&) { ++released; });
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(released, 2);
}

// ---- the sound recorder ----------------------------------------------------------

struct CountingAudio : Audio {
    int calls = 0;
    void playEffect(const std::string&) override { ++calls; }
    void playMusic(const std::string&, bool) override { ++calls; }
    void stopMusic() override { ++calls; }
};

TEST(SoundRecorder, OnlyWhenAskedAndOnlyWhatIsNotTakenYet) {
    // The test keeps its own share, so it can read the count while the services hold the player.
    auto sound = std::make_shared<CountingAudio>();
    setServices({sound, nullptr, nullptr, 0});
    EXPECT_EQ(soundRecorder(), nullptr) << "a player's game records nothing";
    audio().playEffect("musics/menu.mp3");
    RecordingAudio& rec = recordSounds();
    EXPECT_EQ(&recordSounds(), &rec) << "one recorder";
    EXPECT_EQ(soundRecorder(), &rec);
    EXPECT_TRUE(rec.calls().empty()) << "what played before it is not its";
    audio().playEffect("musics/remove.mp3");
    audio().playMusic("musics/lisent.mp3", true);
    // One call came before the recorder and two went through it.
    EXPECT_EQ(sound->calls, 3) << "every call still reaches the sound";
    auto taken = rec.takeNew();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].file, "musics/remove.mp3");
    EXPECT_TRUE(taken[1].loop);
    EXPECT_TRUE(rec.calls().empty()) << "taken calls are forgotten";
    // A run that never takes keeps the newest kMaxKept.
    for (size_t i = 0; i < RecordingAudio::kMaxKept + 5; ++i) audio().stopMusic();
    audio().playEffect("musics/down.mp3");
    EXPECT_EQ(rec.calls().size(), RecordingAudio::kMaxKept);
    // kMaxKept + 5 stops and one effect make kMaxKept + 6 calls, so the six oldest fall out. The
    // two calls taken earlier do not count as dropped.
    EXPECT_EQ(rec.dropped(), 6u);
    EXPECT_EQ(rec.calls().back().file, "musics/down.mp3");
    // The services are global, so they are reset here to keep this test's player and recorder from
    // reaching later tests.
    setServices({});
}

}  // namespace
