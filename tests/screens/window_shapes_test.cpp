// The game on the windows players have: phones of every shape at their
// pixel ratios, a tablet, a window turned on its side. Drawn offscreen with
// the real art, as each window shows it: the 480 x 800 view scaled by one
// factor, the screen's pictures covering the rest, each picture from the
// density of art its scale asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/director.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "engine/view_fit.h"
#include "game/board/games.h"
#include "game/rules/board_layout.h"
#include "game/screens/level.h"
#include "game_harness.h"

namespace {

using engine::sdl::Offscreen;
using engine::sdl::Pixel;

struct Screen {
    const char* name;
    engine::Size window;  // points
    float ratio;          // pixels per point
};

GameHarness::Options on(const Screen& s) {
    auto settings = std::make_shared<engine::MemorySettings>();
    settings->setInt("DaoJuActivity", 1);
    settings->setInt("BigActivity", 1);
    settings->setBool("music", false);
    GameHarness::Options o;
    o.settings = settings;
    o.window = s.window;
    o.pixelRatio = s.ratio;
    o.text = engine::sdl::ttfTextMeasure();
    return o;
}

// The view's rectangle in frame pixels (origin lower left, as Offscreen::pixel).
struct Box {
    int x0, y0, x1, y1;
};
Box viewInFrame(const Offscreen& off) {
    const engine::ViewFit fit =
        engine::fitView({480, 800}, static_cast<float>(off.width()), static_cast<float>(off.height()));
    const int x0 = static_cast<int>(std::lround(fit.left)), top = static_cast<int>(std::lround(fit.top));
    return {x0, off.height() - top - static_cast<int>(std::lround(800 * fit.scale)),
            x0 + static_cast<int>(std::lround(480 * fit.scale)), off.height() - top};
}

// Pixels of the spare space around the view that are black (nothing covered them).
int blackBeside(const Offscreen& off) {
    const Box v = viewInFrame(off);
    int black = 0;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            if (x >= v.x0 && x < v.x1 && y >= v.y0 && y < v.y1) continue;
            const Pixel p = off.pixel(x, y);
            black += std::max({p.r, p.g, p.b}) < 20;
        }
    return black;
}

// Where a blue ball is drawn: the box of the pixels it turns blue, in frame pixels.
struct Drawn {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    float width() const { return x1 - x0 + 1; }
    float height() const { return y1 - y0 + 1; }
};
Drawn drawnBall(Offscreen& off, engine::Sprite* candy) {
    std::vector<Pixel> without;
    candy->setVisible(false);
    off.render(engine::director());
    without.reserve(static_cast<size_t>(off.width()) * off.height());
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) without.push_back(off.pixel(x, y));
    candy->setVisible(true);
    off.render(engine::director());
    Drawn d;
    for (int y = 0; y < off.height(); ++y)
        for (int x = 0; x < off.width(); ++x) {
            const Pixel p = off.pixel(x, y), q = without[static_cast<size_t>(y) * off.width() + x];
            const bool changed = std::max({std::abs(p.r - q.r), std::abs(p.g - q.g), std::abs(p.b - q.b)}) > 24;
            const bool blue = p.b > 120 && p.b > p.r + 60 && p.b > p.g + 20;
            if (!changed || !blue) continue;
            d.x0 = std::min(d.x0, static_cast<float>(x)), d.x1 = std::max(d.x1, static_cast<float>(x));
            d.y0 = std::min(d.y0, static_cast<float>(y)), d.y1 = std::max(d.y1, static_cast<float>(y));
        }
    return d;
}

const Screen kShapes[] = {
    {"390x844 ratio 3", {390, 844}, 3},    // a tall phone of today
    {"360x640 ratio 2", {360, 640}, 2},    // a 16:9 phone
    {"768x1024 ratio 1", {768, 1024}, 1},  // a tablet
    {"1280x720 ratio 1", {1280, 720}, 1},  // a window on its side
};

// On every shape the candies are round (a ball is drawn as wide as it is
// tall), nothing of the window is left black on the title, the map or the
// board, and a press on a drawn candy, at the window point where it is
// drawn, marks exactly that cell.
TEST(WindowShapes, CandiesStayRoundTheWindowIsCoveredAndAPressMarksTheCellDrawn) {
    for (const Screen& s : kShapes) {
        SCOPED_TRACE(s.name);
        GameHarness h(on(s));
        auto off = Offscreen::forScreen(engine::director());
        ASSERT_TRUE(off->ok());
        EXPECT_EQ(off->width(), static_cast<int>(s.window.width * s.ratio));
        h.advance(1.2);
        off->render(engine::director());
        EXPECT_EQ(blackBeside(*off), 0) << "the title leaves part of the window black";
        h.tap(240, 350);
        h.advance(0);
        h.settle();
        ASSERT_TRUE(dynamic_cast<Level*>(h.screen()));
        off->render(engine::director());
        EXPECT_EQ(blackBeside(*off), 0) << "the map leaves part of the window black";

        h.playLevel(1);
        h.advance(2.5);
        Games* g = h.games();
        ASSERT_TRUE(g);
        ASSERT_TRUE(g->run().started);
        off->render(engine::director());
        EXPECT_EQ(blackBeside(*off), 0) << "the board leaves part of the window black";
        const engine::ViewFit fit = engine::fitView({480, 800}, s.window.width, s.window.height);
        for (int tag : {0, 24, 48}) {
            SCOPED_TRACE(testing::Message() << "cell " << tag);
            const int c = tag % 7, r = tag / 7;
            g->layCandy(c, r, 3, 0);  // a blue ball
            const Drawn d = drawnBall(*off, g->candyAt(tag));
            ASSERT_GT(d.width(), 0) << "the ball is not drawn";
            // About 60 points across, as on the design's own window.
            EXPECT_NEAR(d.width(), 60 * fit.scale * s.ratio, 0.06 * 60 * fit.scale * s.ratio);
            EXPECT_NEAR(d.width(), d.height(), std::max(2.0f, 0.02f * d.width())) << "the ball is not round";
            // The middle of what is drawn, as a window point (origin top
            // left), and through the window's fit to the view, as the
            // platforms map a touch.
            const float wx = (d.x0 + d.x1 + 1) / 2 / s.ratio;
            const float wy = (static_cast<float>(off->height()) - (d.y0 + d.y1 + 1) / 2) / s.ratio;
            const engine::Vec2 p = fit.toView(wx, wy);
            h.rt().down(p.x, p.y);
            for (int t = 0; t < 49; ++t)
                EXPECT_EQ(g->model().markAt(t) != 0, t == tag) << "cell " << t << " marked " << g->model().markAt(t);
            h.rt().up(p.x, p.y);
            h.advance(0.1);
        }
    }
}

// Each picture is drawn from the density of art its scale asks for: the
// lowest of 1x, 2x and 3x at or above the window's pixels per view point
// (the view's fit times the pixel ratio), 3x beyond.
TEST(WindowShapes, EachPictureIsDrawnFromTheDensityItsScaleAsks) {
    const struct {
        Screen screen;
        int density;
    } cases[] = {
        {{"480x800 ratio 1", {480, 800}, 1}, 1},       // 1 pixel a point
        {{"720x1280 ratio 1", {720, 1280}, 1}, 2},     // 1.5
        {{"360x640 ratio 2", {360, 640}, 2}, 2},       // 1.5
        {{"412x915 ratio 2.6", {412, 915}, 2.6f}, 3},  // 2.23
        {{"390x844 ratio 3", {390, 844}, 3}, 3},       // 2.44
        {{"1080x1920 ratio 1", {1080, 1920}, 1}, 3},   // 2.25
        {{"480x800 ratio 4", {480, 800}, 4}, 3},       // 4: the finest there is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen.name);
        GameHarness h(on(c.screen));
        h.playLevel(1);
        h.advance(2.5);
        auto off = Offscreen::forScreen(engine::director());
        off->render(engine::director());
        std::set<const engine::Texture*> pictures;
        for (engine::Node* n : h.findAll([](engine::Node* n) { return dynamic_cast<engine::Sprite*>(n) != nullptr; }))
            if (n->visible()) pictures.insert(static_cast<engine::Sprite*>(n)->frame().texture);
        ASSERT_GE(pictures.size(), 8u);
        for (const engine::Texture* t : pictures) {
            const int drawn = off->renderer()->drawnDensity(*t);
            if (drawn == 0) continue;  // under a visible parent that is hidden
            EXPECT_EQ(drawn, c.density) << t->path;
        }
        EXPECT_EQ(off->renderer()->drawnDensity(engine::texture("images/games/bj.png")), c.density);
        EXPECT_EQ(off->renderer()->drawnDensity(*h.games()->candyAt(24)->frame().texture), c.density) << "a candy";
    }
}

}  // namespace
