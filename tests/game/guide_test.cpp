// The newbie guide over the title screen: it blocks the title, closes on a
// tap on its picture and keeps its picture centred and scaled on any window.
#include <gtest/gtest.h>

#include "engine/director.h"
#include "game_harness.h"

namespace {

// A view of another size than the design's (every platform makes the
// design's own): the layout's formulas scale with it.
GameHarness::Options withWindow(engine::Size window) {
    GameHarness::Options o;
    o.view = window;
    return o;
}

constexpr engine::Vec2 kGuideButton{50, 50};

engine::Node* guidePicture(GameHarness& h) {
    return h.findByImage("images/XinShou.png");
}

bool isInside(engine::Node* n, engine::Vec2 p) {
    return n->worldBounds().contains(p);
}

TEST(Guide, OpensAboveTheTitleAndBlocksItUntilItsPictureIsTapped) {
    GameHarness h;
    h.advance(1);
    h.tap(kGuideButton.x, kGuideButton.y);
    auto* guide = h.findByClass("XinShouYinDao");
    ASSERT_TRUE(guide);
    EXPECT_EQ(guide->parent(), h.screen());
    EXPECT_EQ(guide->z(), 120);
    EXPECT_EQ(guide->parent()->children().back(), guide) << "drawn above every title element";
    EXPECT_STREQ(guide->children().front()->className(), "noTouchLayer");

    // Taps on the title's switches, outside the picture, go nowhere.
    h.takeSounds();
    for (engine::Vec2 p : {engine::Vec2{350, 50}, engine::Vec2{430, 50}, kGuideButton}) {
        ASSERT_FALSE(isInside(guidePicture(h), p)) << p.x << "," << p.y;
        h.tap(p.x, p.y);
    }
    EXPECT_TRUE(h.takeSounds().empty());
    EXPECT_TRUE(h.settings().getBool("music", true));
    EXPECT_TRUE(h.settings().getBool("listen", true));
    EXPECT_EQ(h.countByClass("XinShouYinDao"), 1);

    h.tapNode(guidePicture(h));
    h.advance(0);
    EXPECT_EQ(h.countByClass("XinShouYinDao"), 0);
    EXPECT_TRUE(h.takeSounds().empty()) << "the guide changes nothing";

    // The title reacts again at once, and the guide button opens a fresh guide.
    h.tap(350, 50);
    EXPECT_FALSE(h.settings().getBool("music", true));
    h.advance(0.5);
    h.tap(kGuideButton.x, kGuideButton.y);
    EXPECT_EQ(h.countByClass("XinShouYinDao"), 1);
}

TEST(Guide, PictureIsCentredAndScaledByTheWindowWidth) {
    struct Case {
        engine::Size window;
        float scale;
    } cases[] = {{{480, 800}, 1.0f}, {{720, 1280}, 1.5f}, {{600, 800}, 1.25f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.window.width << "x" << c.window.height);
        GameHarness h(withWindow(c.window));
        h.advance(1);
        // The guide button sits at (50, 50) on the stretched title art.
        h.tap(50 * c.window.width / 480, 50 * c.window.height / 800);
        auto* picture = guidePicture(h);
        ASSERT_TRUE(picture);
        EXPECT_FLOAT_EQ(picture->scaleX(), c.scale);
        EXPECT_FLOAT_EQ(picture->scaleY(), c.scale);
        engine::Rect r = picture->worldBounds();
        EXPECT_NEAR(r.x + r.width / 2, c.window.width / 2, 0.01);
        EXPECT_NEAR(r.y + r.height / 2, c.window.height / 2, 0.01);
        EXPECT_NEAR(r.width, picture->contentSize().width * c.scale, 0.01);
    }
}

}  // namespace
