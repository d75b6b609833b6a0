// Frames drawn offscreen, probed pixel by pixel: where the transform puts a
// sprite's colours, what tint, opacity and additive glow do to them, bitmap
// numbers, text in Latin and Chinese, and both scene transitions.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "engine/actions.h"
#include "engine/headless.h"
#include "engine/label.h"
#include "engine/particles.h"
#include "engine/platform/sdl/desktop.h"
#include "engine/platform/sdl/fonts.h"
#include "engine/platform/sdl/sdl_renderer.h"
#include "png_fixture.h"

using namespace engine;
using engine::sdl::Offscreen;
using engine::sdl::Pixel;

namespace {

// Window points (origin lower left) and the colour expected there.
struct Probe {
    // In window points, which start() makes equal to pixels.
    int x, y;
    Color3 color;
};

constexpr Color3 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kBlack{0, 0, 0};

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // quad.png: red top left, green top right, blue bottom left, white bottom right.
        fixture::writePng(dir.file("images/quad.png"), 20, 20, [](int x, int y) {
            // Here y counts down from the picture's top, whereas probes count up from the window's
            // bottom, so y below 10 is the half seen above.
            if (y < 10) return x < 10 ? fixture::Rgba{255, 0, 0, 255} : fixture::Rgba{0, 255, 0, 255};
            return x < 10 ? fixture::Rgba{0, 0, 255, 255} : fixture::Rgba{255, 255, 255, 255};
        });
        fixture::writeSolidPng(dir.file("images/white.png"), 20, 20, {255, 255, 255, 255});
        fixture::writeSolidPng(dir.file("images/spark.png"), 8, 8, {255, 255, 255, 255});
    }

    // May be called several times in one test: each call replaces the runtime, the scene and the
    // offscreen target, so a case sees nothing of the one before. The scene pointer must be read
    // again afterwards.
    void start(Size window = {120, 120}) {
        HeadlessRuntime::Options o;
        o.assets = dir.path();
        o.view = window;  // a view of the window's own size: points are pixels
        o.window = window;
        o.text = sdl::ttfTextMeasure();
        rt = std::make_unique<HeadlessRuntime>(o);
        auto s = Scene::create();
        // The plain pointer is taken before ownership moves to the runtime, which from then on
        // decides how long the scene lives.
        scene = s.get();
        rt->runScene(std::move(s));
        offscreen = std::make_unique<Offscreen>(window);
        ASSERT_TRUE(offscreen->ok());
    }

    // Draws a new frame and then reads one pixel. To read more of the same frame, tests go to
    // offscreen directly.
    Pixel draw(int x, int y) {
        offscreen->render(rt->director());
        return offscreen->pixel(x, y);
    }

    // Covers its parent by taking the parent's size as it is now; a test that wants a smaller
    // patch resizes the returned node.
    static Node* layer(Node* parent, Color3 c, int alpha, int z = 0) {
        return parent->addChild(ColorLayer::create(c, alpha, parent->contentSize()), z);
    }

    // Renders once and reads all probes from that frame. The tolerance, per channel, allows for
    // rounding in scaling and blending.
    void expectProbes(const std::vector<Probe>& probes, int tolerance = 3) {
        offscreen->render(rt->director());
        for (const Probe& p : probes) {
            Pixel got = offscreen->pixel(p.x, p.y);
            EXPECT_NEAR(got.r, p.color.r, tolerance) << "at " << p.x << "," << p.y;
            EXPECT_NEAR(got.g, p.color.g, tolerance) << "at " << p.x << "," << p.y;
            EXPECT_NEAR(got.b, p.color.b, tolerance) << "at " << p.x << "," << p.y;
        }
    }

    // Pixels brighter than half in a box, with their colours.
    std::vector<Pixel> ink(int x0, int y0, int x1, int y1) {
        // Reads the frame last drawn and does not draw one itself. The box leaves out its right
        // and upper ends, so whole-window limits stay inside the picture.
        std::vector<Pixel> out;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                Pixel p = offscreen->pixel(x, y);
                // The brightest channel decides, so pure red text counts as ink just as white
                // does.
                if (std::max({p.r, p.g, p.b}) > 128) out.push_back(p);
            }
        return out;
    }

    // Declared first and so destroyed last: the pictures' folder outlives the runtime and the
    // renderer that read from it.
    fixture::TempDir dir;
    std::unique_ptr<HeadlessRuntime> rt;
    std::unique_ptr<Offscreen> offscreen;
    // Not owned; it points to the scene the last start() created.
    Scene* scene = nullptr;
};

// place() changes a sprite already sitting at 60,60 in a parent at the origin, so a case states
// only what differs from that.
struct TransformCase {
    const char* name;
    std::function<void(Node* parent, Sprite* sprite)> place;
    std::vector<Probe> probes;
};

TEST_F(DrawingTest, SpritesLandWhereTheirTransformSays) {
    // The 20-pixel picture centred on 60,60 covers 50 to 70, so probes at 55 and 65 sit in the
    // middle of its quarters, well away from blurred seams. Stretched three times across it covers
    // 30 to 90, which is why 35 and 85 show colour and 95 is black.
    const std::vector<TransformCase> cases = {
        {"untransformed, centred on its position",
         [](Node*, Sprite*) {},
         {{55, 65, kRed}, {65, 65, kGreen}, {55, 55, kBlue}, {65, 55, kWhite}, {75, 60, kBlack}, {60, 75, kBlack}}},
        {"anchored at its lower left",
         [](Node*, Sprite* s) { s->setAnchor(0, 0); },
         {{65, 75, kRed}, {75, 75, kGreen}, {65, 65, kBlue}, {75, 65, kWhite}, {55, 55, kBlack}}},
        {"scaled twice",
         [](Node*, Sprite* s) { s->setScale(2); },
         {{45, 75, kRed}, {75, 75, kGreen}, {45, 45, kBlue}, {75, 45, kWhite}, {85, 60, kBlack}}},
        {"stretched three times across only",
         [](Node*, Sprite* s) { s->setScale(3, 1); },
         {{35, 65, kRed}, {85, 65, kGreen}, {35, 55, kBlue}, {85, 55, kWhite}, {60, 75, kBlack}, {95, 60, kBlack}}},
        {"mirrored by a negative scale",
         [](Node*, Sprite* s) { s->setScaleX(-1); },
         {{55, 65, kGreen}, {65, 65, kRed}, {55, 55, kWhite}, {65, 55, kBlue}}},
        {"turned a quarter clockwise",
         [](Node*, Sprite* s) { s->setRotation(90); },
         {{65, 65, kRed}, {65, 55, kGreen}, {55, 55, kWhite}, {55, 65, kBlue}}},
        {"turned inside a moved and scaled parent",
         [](Node* parent, Sprite* s) {
             // Half scale leaves the sprite covering 45 to 55, and the half turn swaps opposite
             // corners: white, at the lower right before, is now at the upper left.
             parent->setPosition(20, 20);
             parent->setScale(0.5f);
             s->setRotation(180);
         },
         // The sprite's centre lands at 20 + 60/2 = 50 in both axes, 10 points wide.
         {{47, 53, kWhite}, {53, 53, kBlue}, {47, 47, kGreen}, {53, 47, kRed}, {58, 50, kBlack}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        Node* parent = scene->addChild(Node::create());
        Sprite* s = parent->addChild(Sprite::create("images/quad.png"));
        s->setPosition(60, 60);
        // Runs after the default position is set, so a case can override it.
        c.place(parent, s);
        expectProbes(c.probes);
    }
}

TEST_F(DrawingTest, PicturesDrawTheSameWhetherPreloadedDecodedIntoTheTextureOrUploaded) {
    // Half-transparent blue: the straight alpha and the channel order both show.
    fixture::writeSolidPng(dir.file("images/glass.png"), 20, 20, {0, 0, 255, 128});
    auto scenePictures = [&] {
        Sprite* q = scene->addChild(Sprite::create("images/quad.png"));
        q->setPosition(30, 60);
        Sprite* g = scene->addChild(Sprite::create("images/glass.png"));
        g->setPosition(90, 60);
    };
    // Blue at alpha 128 over black gives 255 * 128 / 255 = 128. Alpha applied twice would give 64,
    // and swapped channels would show red.
    const std::vector<Probe> probes = {
        {25, 65, kRed}, {35, 65, kGreen}, {25, 55, kBlue}, {35, 55, kWhite}, {90, 60, {0, 0, 128}}};
    // The three ways must give the same pixels: 0 and 1 draw through the offscreen renderer, 2
    // through a renderer built here.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way == 0   ? "decoded straight into the software renderer's texture"
                     : way == 1 ? "decoded ahead on worker threads"
                                : "decoded and uploaded");
        start();
        scenePictures();
        sdl::ImagePreload preload;
        if (way == 1) {
            // Started once the pictures are in the scene, since it is given the director to learn
            // what to decode.
            preload.start(rt->director());
            offscreen->renderer()->usePreload(&preload);
        }
        if (way == 2) {
            // A renderer that is not the software one gets its pixels uploaded.
            SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 120, 32, SDL_PIXELFORMAT_ARGB8888);
            SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
            sdl::SdlRenderer uploaded(r);
            // The renderer beneath is a software one, so the upload path has to be forced to be
            // tested at all.
            uploaded.uploadAlways();
            uploaded.drawFrame(rt->director());
            auto at = [&](int x, int y) {
                // Rows in the surface run from the top, so a probe's y is turned over: y 65 is row
                // 54. The pitch is in bytes and the pixels are four bytes each.
                return static_cast<const uint32_t*>(surface->pixels)[(119 - y) * (surface->pitch / 4) + x];
            };
            for (const Probe& p : probes) {
                // In ARGB8888 red is in bits 16 to 23, green in 8 to 15 and blue in the lowest
                // eight.
                const uint32_t v = at(p.x, p.y);
                EXPECT_NEAR(static_cast<int>((v >> 16) & 0xff), p.color.r, 3) << p.x << "," << p.y;
                EXPECT_NEAR(static_cast<int>((v >> 8) & 0xff), p.color.g, 3) << p.x << "," << p.y;
                EXPECT_NEAR(static_cast<int>(v & 0xff), p.color.b, 3) << p.x << "," << p.y;
            }
            SDL_DestroyRenderer(r);
            SDL_FreeSurface(surface);
            continue;
        }
        expectProbes(probes);
        // The renderer was given a pointer to a local object that ends with this pass, so it is
        // taken away first.
        offscreen->renderer()->usePreload(nullptr);
    }
}

TEST_F(DrawingTest, PicturesOfAScreenNoLongerShownAreLetGoAndReadAgainWhenItComesBack) {
    start();
    Sprite* s = scene->addChild(Sprite::create("images/quad.png"));
    s->setPosition(60, 60);
    offscreen->render(rt->director());
    EXPECT_EQ(offscreen->renderer()->cachedImages(), 1u);
    s->setVisible(false);  // the screen has gone
    // Runs one frame more than the limit, so the hidden picture has gone unused for longer than it
    // is kept.
    for (long f = 0; f <= sdl::SdlRenderer::kImageKeepFrames; ++f) offscreen->render(rt->director());
    EXPECT_EQ(offscreen->renderer()->cachedImages(), 0u);
    s->setVisible(true);
    // The colours must be right again from a picture that had left the cache, which proves it was
    // read anew.
    expectProbes({{55, 65, kRed}, {65, 65, kGreen}, {55, 55, kBlue}, {65, 55, kWhite}});
    EXPECT_EQ(offscreen->renderer()->cachedImages(), 1u);
}

TEST_F(DrawingTest, TheOldScreensPicturesGoOnceTheNewScreenStandsAloneNotDuringItsTransition) {
    start();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 120, 120, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    {
        // Lives in an inner block, so that it is gone before the SDL renderer and the surface it
        // draws on are freed.
        sdl::SdlRenderer renderer(r);
        scene->addChild(Sprite::create("images/quad.png"))->setPosition(60, 60);
        renderer.drawFrame(rt->director());
        EXPECT_EQ(renderer.cachedImages(), 1u);
        auto next = Scene::create();
        next->addChild(Sprite::create("images/white.png"))->setPosition(60, 60);
        rt->director().replaceScene(std::move(next), Transition::crossFade(0.5f));
        // 0.2 seconds is inside the half-second fade, so both scenes are drawn and both pictures
        // are needed.
        rt->advance(0.2);
        renderer.drawFrame(rt->director());
        EXPECT_EQ(renderer.cachedImages(), 2u) << "both screens show during the cross-fade";
        // 0.7 seconds in all, past the end of the fade. The old picture must go on the very next
        // frame, without waiting out the usual number of unused frames.
        rt->advance(0.5);
        renderer.drawFrame(rt->director());
        EXPECT_EQ(renderer.cachedImages(), 1u) << "only the new screen's picture is kept";
    }
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}

TEST(ShownOutline, CoversEveryTexelThatShowsAndLeavesOutTheClearCornersOfARoundLight) {
    // Each case describes a ring or disc to paint into a bare pixel buffer, and whether an outline
    // is expected for it.
    struct Case {
        const char* what;
        int size;
        double inner, outer;  // the ring's radii as shares of half the size
        float cx, cy;         // its centre as shares of the size
        bool outline;
    };
    const Case cases[] = {
        {"a ring", 160, 0.45, 0.95, 0.5f, 0.5f, true},
        {"a disc, as large as the title's light", 400, 0.0, 1.0, 0.5f, 0.5f, true},
        {"a small disc off centre", 200, 0.0, 0.4, 0.3f, 0.7f, true},
        {"a disc cut by the picture's edge", 200, 0.0, 0.9, 0.15f, 0.5f, true},
        {"nearly all shows: drawn whole", 160, 0.0, 1.5, 0.5f, 0.5f, false},
        {"too small to pay", 64, 0.45, 0.95, 0.5f, 0.5f, false},
    };
    for (const Case& c : cases) {
        // Starts all zero, that is, fully clear.
        std::vector<uint32_t> px(static_cast<size_t>(c.size * c.size));
        const double half = c.size / 2.0;
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // The distance is taken from the texel's centre and given as a share of half the
                // size. For the 160 ring half is 80, so texels from 36 to 76 away are lit. At 1.5
                // even the corners, about 1.41 away, are covered, so the whole square shows.
                const double d = std::hypot(x + 0.5 - c.cx * c.size, y + 0.5 - c.cy * c.size) / half;
                // A lit texel has an alpha of 0x40 only: faint light must be kept inside the
                // outline just as full light is.
                px[static_cast<size_t>(y * c.size + x)] = d >= c.inner && d <= c.outer ? 0x40ffffffu : 0u;
            }
        const std::vector<SDL_FPoint> poly = sdl::SdlRenderer::shownOutline(px.data(), c.size, c.size, c.size * 4);
        // An empty outline means the picture is to be drawn whole; the geometry checks below then
        // have nothing to test.
        EXPECT_EQ(!poly.empty(), c.outline) << c.what;
        if (poly.empty()) continue;
        // The outline must stay cheap to draw, so its number of corners is bounded.
        EXPECT_LE(poly.size(), 20u) << c.what;
        double area = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const SDL_FPoint &p = poly[i], &q = poly[(i + 1) % poly.size()];
            // The shoelace sum: its size is the polygon's area and its sign tells which way round
            // the corners run, which inside() needs.
            area += (static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y) / 2;
        }
        // An outline has to leave out at least a tenth of the square to be worth having. A disc
        // that fills the picture covers about 0.79 of it.
        EXPECT_LT(std::fabs(area), 0.9 * c.size * c.size) << c.what;
        // Convex, and every corner of every showing texel inside (or on) it.
        auto inside = [&](float x, float y) {
            // A point is inside if it lies on the same side of all edges, which holds for convex
            // shapes. The side comes from a cross product, turned over when the corners run the
            // other way, and points on an edge pass by the small margin.
            for (size_t i = 0; i < poly.size(); ++i) {
                const SDL_FPoint &p = poly[i], &q = poly[(i + 1) % poly.size()];
                const double side =
                    (static_cast<double>(q.x) - p.x) * (y - p.y) - (static_cast<double>(q.y) - p.y) * (x - p.x);
                if ((area > 0 ? side : -side) < -1e-3) return false;
            }
            return true;
        };
        // A corner beyond the picture would have the renderer read texels that do not exist.
        for (const SDL_FPoint& p : poly) {
            EXPECT_GE(p.x, -1e-3f) << c.what;
            EXPECT_LE(p.x, static_cast<float>(c.size) + 1e-3f) << c.what;
            EXPECT_GE(p.y, -1e-3f) << c.what;
            EXPECT_LE(p.y, static_cast<float>(c.size) + 1e-3f) << c.what;
        }
        for (int y = 0; y < c.size; ++y)
            for (int x = 0; x < c.size; ++x) {
                // Clear texels may fall on either side of the outline; leaving them out costs
                // nothing in the picture.
                if (!px[static_cast<size_t>(y * c.size + x)]) continue;
                const float fx = static_cast<float>(x), fy = static_cast<float>(y);
                // All four corners are tested, because an outline through the texel's centre would
                // still cut off part of it.
                ASSERT_TRUE(inside(fx, fy) && inside(fx + 1, fy) && inside(fx, fy + 1) && inside(fx + 1, fy + 1))
                    << c.what << ": texel " << x << "," << y << " would not be drawn";
            }
    }
}

TEST_F(DrawingTest, AFrameStartsBlackUnlessItsFirstPictureCoversItOpaquely) {
    // The frame before is all red; whatever the next one leaves uncovered must be black, not red.
    struct Case {
        const char* what;
        std::function<void(Sprite*)> place;
        Probe corner, middle;
    };
    // Moved to 61 the picture covers 1 to 121 and leaves column 0 bare. At opacity 128 it gives
    // 128 grey over black, where leftover red would give 255 in the red channel. Turned by 45
    // degrees it reaches about 85 points along each axis but misses the window's corners.
    const Case cases[] = {
        {"covering the window opaquely", [](Sprite*) {}, {1, 1, kWhite}, {60, 60, kWhite}},
        {"one point short of the left edge",
         [](Sprite* s) { s->setPosition(61, 60); },
         {0, 60, kBlack},
         {60, 60, kWhite}},
        {"covering but half transparent",
         [](Sprite* s) { s->setOpacity(128); },
         {1, 1, {128, 128, 128}},
         {60, 60, {128, 128, 128}}},
        {"covering but turned", [](Sprite* s) { s->setRotation(45); }, {1, 1, kBlack}, {60, 60, kWhite}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start();
        Node* red = layer(scene, kRed, 255);
        // Fills the target with red, so that anything the next frame fails to clear shows up.
        offscreen->render(rt->director());
        red->removeFromParent();
        Sprite* s = scene->addChild(Sprite::create("images/white.png"));
        s->setScale(6);  // 20 pixels to the 120-point window
        s->setPosition(60, 60);
        // Applied last, so the case can undo the exact cover set up just above.
        c.place(s);
        expectProbes({c.corner, c.middle}, 4);
    }
}

TEST_F(DrawingTest, ABrokenPictureIsReportedOnceAndDrawsNothing) {
    // A good header (the game reads sizes from it) and no picture after it.
    fixture::writeSolidPng(dir.file("images/broken.png"), 20, 20, {255, 0, 0, 255});
    // A PNG's signature takes 8 bytes and its header chunk 25, so the first 40 hold the size
    // intact and no picture data.
    std::filesystem::resize_file(dir.file("images/broken.png"), 40);
    start();
    Sprite* s = scene->addChild(Sprite::create("images/white.png"));
    s->setPosition(60, 60);
    Sprite* b = scene->addChild(Sprite::create("images/broken.png"));
    b->setPosition(60, 60);
    testing::internal::CaptureStderr();
    // Goes past the number of frames an unused picture is kept, so the failure must stay
    // remembered and not be reported anew after that time.
    for (long f = 0; f <= sdl::SdlRenderer::kImageKeepFrames + 1; ++f) offscreen->render(rt->director());
    const std::string said = testing::internal::GetCapturedStderr();
    // First and last hit at the same place means at most one message; the check after it rules out
    // none at all.
    EXPECT_EQ(said.find("cannot draw image images/broken.png"), said.rfind("cannot draw image images/broken.png"))
        << said;
    EXPECT_NE(said.find("cannot draw image images/broken.png"), std::string::npos) << said;
    // The broken picture was added after the white one, so it would cover it if it drew anything;
    // the white must be untouched.
    EXPECT_EQ(offscreen->pixel(60, 60), (Pixel{255, 255, 255, 255}));
}

TEST_F(DrawingTest, RotationInsideAStretchedParentShears) {
    // A square turned 45 degrees is a diamond; stretched twice across, the
    // diamond is twice as wide as tall (half-diagonals 28.3 and 14.1). A
    // rotated rectangle could not take that shape.
    start();
    Node* parent = scene->addChild(Node::create());
    parent->setPosition(60, 60);
    // The stretch is on the parent and the turn on the child, so the turn comes first and the
    // stretch then acts on the turned shape.
    parent->setScale(2, 1);
    Sprite* s = parent->addChild(Sprite::create("images/white.png"));
    s->setRotation(45);
    // Inside the diamond, dx / 28.3 + dy / 14.1 is below 1. The probe 25 to the side gives 0.88
    // and is white; the one at 18 and 8 gives about 1.2 and is black. The wider tolerance allows
    // for softened edges.
    expectProbes({{60 + 25, 60, kWhite},
                  {60 - 25, 60, kWhite},
                  {60, 60 + 12, kWhite},
                  {60, 60 - 12, kWhite},
                  {60, 60 + 17, kBlack},
                  {60 + 18, 60 + 8, kBlack},
                  {60 - 18, 60 - 8, kBlack}},
                 8);
}

// One way of drawing a white picture and the colour it should end up as.
struct LookCase {
    const char* name;
    Color3 tint;
    int opacity;
    Color3 expected;  // over a blue background
};

TEST_F(DrawingTest, TintAndOpacityBlendOverWhatIsBeneath) {
    // The tint multiplies white and so gives the tint itself. Opacity then mixes: green at 64 over
    // blue gives 64 green and 255 * 191 / 255 = 191 blue.
    const LookCase cases[] = {
        {"plain white", kWhite, 255, kWhite},
        {"tinted red", kRed, 255, kRed},
        {"tinted grey", {100, 150, 200}, 255, {100, 150, 200}},
        {"half transparent", kWhite, 128, {128, 128, 255}},
        {"green at a quarter", kGreen, 64, {0, 64, 191}},
        {"invisible", kWhite, 0, kBlue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        layer(scene, kBlue, 255);
        Sprite* s = scene->addChild(Sprite::create("images/white.png"), 1);
        s->setPosition(60, 60);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        // The second probe lies outside the sprite, which covers 50 to 70, and shows that the
        // background keeps its own colour.
        expectProbes({{60, 60, c.expected}, {90, 90, kBlue}});
    }
}

TEST_F(DrawingTest, OneImageKeepsNoTintFromItsLastUse) {
    // The same image upright and turned, tinted and plain, in both orders:
    // each copy shows its own tint only.
    for (bool tintedFirst : {true, false}) {
        SCOPED_TRACE(tintedFirst ? "tinted drawn first" : "plain drawn first");
        start();
        // The z value sets the drawing order, so swapping 0 and 1 tries the shared texture both
        // ways round.
        Sprite* upright = scene->addChild(Sprite::create("images/white.png"), tintedFirst ? 0 : 1);
        upright->setPosition(30, 60);
        upright->setColor({0, 0, 255});
        upright->setOpacity(128);
        Sprite* turned = scene->addChild(Sprite::create("images/white.png"), tintedFirst ? 1 : 0);
        turned->setPosition(90, 60);
        turned->setRotation(30);
        expectProbes({{30, 60, {0, 0, 128}}, {90, 60, kWhite}});
        // A second frame with the tints exchanged: whatever the first frame left set on the
        // texture must not show here either.
        upright->setColor(kWhite);
        upright->setOpacity(255);
        turned->setColor(kRed);
        expectProbes({{30, 60, kWhite}, {90, 60, kRed}});
    }
}

TEST_F(DrawingTest, ColourLayersBlendByTheirAlpha) {
    start();
    layer(scene, kBlue, 255);
    Node* half = layer(scene, kRed, 128, 1);
    // Cut down to the left half of the window, so the right half shows the blue beneath.
    half->setContentSize({60, 120});
    // Red at alpha 128 leaves 255 * 127 / 255 = 127 of the blue.
    expectProbes({{30, 60, {128, 0, 127}}, {90, 60, kBlue}});
}

TEST_F(DrawingTest, GlowAddsLightToWhatIsBeneath) {
    start();
    layer(scene, {100, 100, 100}, 255);
    auto* glow = scene->addChild(GlowEmitter::create(), 1);
    glow->setTexture("images/spark.png");
    glow->setPosition(60, 60);
    // The emitter starts without sparks; half a second gives it time to send some out.
    rt->advance(0.5);
    // The one draw in this test: the loop and the corner check below read the same frame.
    Pixel centre = draw(60, 60);
    EXPECT_GT(centre.r, 160);
    // Light is added, never laid over: nothing around the glow gets darker
    // than the grey beneath, and its warm colour shows as more red than blue.
    bool warm = false;
    for (int y = 30; y <= 90; ++y)
        for (int x = 30; x <= 90; ++x) {
            Pixel p = offscreen->pixel(x, y);
            ASSERT_TRUE(p.r >= 100 && p.g >= 100 && p.b >= 100) << "darkened at " << x << "," << y;
            warm = warm || p.r > p.b + 30;
        }
    EXPECT_TRUE(warm);
    // Far from the glow the grey must be exact, with no tolerance.
    EXPECT_EQ(offscreen->pixel(3, 3), (Pixel{100, 100, 100, 255}));
}

TEST_F(DrawingTest, NumberLabelsDrawTheirGlyphCells) {
    // Twelve cells of 6x8 for '.', '/', '0' to '9', each a colour of its own.
    auto cellColour = [](int i) { return fixture::Rgba{uint8_t(20 * i + 10), uint8_t(250 - 20 * i), 128, 255}; };
    // Cell i covers the columns from 6 * i to 6 * i + 5, so x / 6 gives the cell: 72 columns make
    // 12.
    fixture::writePng(dir.file("images/digits.png"), 72, 8, [&](int x, int) { return cellColour(x / 6); });
    auto colour = [&](char c) {
        // The cell number is the character's distance from '.': '0' is 2 and '9' is 11, which
        // gives the colour 230, 30, 128.
        auto r = cellColour(c - '.');
        return Color3{r.r, r.g, r.b};
    };
    start();
    // Two cells of 6 are 12 wide and centred on 60, so they cover 54 to 66 and have their middles
    // at 57 and 63.
    auto* plain = scene->addChild(NumberLabel::create("90", "images/digits.png", 6, 8, '.'));
    plain->setPosition(60, 90);
    // A character before the first cell has no glyph: its cell stays empty.
    auto* minus = scene->addChild(NumberLabel::create("-7", "images/digits.png", 6, 8, '.'));
    minus->setPosition(60, 60);
    auto* big = scene->addChild(NumberLabel::create("3.", "images/digits.png", 6, 8, '.'));
    big->setPosition(60, 25);
    // At twice the size the cells are 12 wide and cover 48 to 72, which puts their middles at 54
    // and 66.
    big->setScale(2);
    expectProbes({{57, 90, colour('9')},
                  {63, 90, colour('0')},
                  {57, 60, kBlack},
                  {63, 60, colour('7')},
                  {54, 25, colour('3')},
                  {66, 25, colour('.')}},
                 2);
}

TEST_F(DrawingTest, LatinTextDrawsInItsBoxInItsColour) {
    start({200, 120});
    auto* label = scene->addChild(TextLabel::create("Sweet 42", "Arial", 24));
    label->setPosition(100, 60);
    label->setColor(kRed);
    Size size = label->contentSize();
    // Rough lower bounds only, as the exact size depends on the font installed.
    EXPECT_GT(size.width, 60);
    EXPECT_GT(size.height, 20);
    offscreen->render(rt->director());
    Rect box = label->worldBounds();
    auto inside = ink(static_cast<int>(box.x), static_cast<int>(box.y), static_cast<int>(box.x + box.width),
                      static_cast<int>(box.y + box.height));
    EXPECT_GT(inside.size(), 40u);
    // White glyphs tinted red can carry no green or blue, not even at their soft edges.
    for (const Pixel& p : inside) EXPECT_EQ(p.g + p.b, 0) << "tint is red only";
    // The same count over the whole window means that no bright pixel lies outside the label's
    // box.
    EXPECT_EQ(ink(0, 0, 200, 120).size(), inside.size()) << "nothing drawn outside the label's box";
}

// An outlined label: a dark ring in the outline's own colour around text in
// the tint's colour, both inside a box grown by the ring only.
TEST_F(DrawingTest, OutlinedTextHasARingOfItsOwnColour) {
    start({200, 120});
    auto* label = scene->addChild(TextLabel::create("Sweet 42", "Arial", 24));
    label->setPosition(100, 60);
    label->setColor({255, 255, 0});
    // Taken before the outline is set, to compare with the size afterwards.
    const Size plain = label->contentSize();
    label->setOutline({0, 0, 255}, 2);
    // The ring must not count in the size, or giving a label an outline would shift whatever is
    // laid out by it.
    EXPECT_FLOAT_EQ(label->contentSize().width, plain.width) << "the content size is the text's own";
    offscreen->render(rt->director());
    int yellow = 0, blue = 0, other = 0;
    Rect box = label->worldBounds();
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 200; ++x) {
            Pixel p = offscreen->pixel(x, y);
            // Black is the background, so anything else was drawn by the label or its ring.
            if (p.r + p.g + p.b == 0) continue;
            // The box is widened by 3: two for the ring and one for its soft edge.
            bool inBox = x >= box.x - 3 && x <= box.x + box.width + 3 && y >= box.y - 3 && y <= box.y + box.height + 3;
            EXPECT_TRUE(inBox) << "drawn at " << x << "," << y << " outside the label and its ring";
            // The thresholds keep to nearly pure colours. Blended pixels between text and ring go
            // to other, which is counted but not judged.
            if (p.r > 200 && p.g > 200 && p.b < 60)
                ++yellow;
            else if (p.b > 200 && p.r < 60 && p.g < 60)
                ++blue;
            else
                ++other;
        }
    EXPECT_GT(yellow, 40) << "the text keeps its tint";
    EXPECT_GT(blue, yellow / 2) << "no ring around the text";
}

// How text looks in a box: pixels it inks (any light), pixels lit more than
// half, and soft ones (a quarter to three quarters lit, the blur of edges),
// by the larger of the red and blue channels (text red, ring blue).
struct TextLook {
    // The counts overlap: a pixel can be both inked and soft, and one where letter and ring meet
    // may count for both.
    int inked = 0, text = 0, ring = 0, soft = 0;
    // With nothing inked the share is 1, the worst there is, so a label that was not drawn fails
    // the comparison and does not divide by zero.
    double softShare() const { return inked ? static_cast<double>(soft) / inked : 1; }
};

// Text shown larger than its point size (a parent scaled to the window, as
// the screens are at 720x1280, or the label's own scale) is rasterised at the
// size it is shown: it has the crisp edges and the ink of text set at that
// size directly, not the soft ones of small glyphs stretched, and its ring
// grows with it.
TEST_F(DrawingTest, TextShownLargerIsRasterisedAtItsShownSize) {
    struct Case {
        const char* name;
        // The two scales multiply to the size shown; the outline is in the label's own points and
        // grows with them.
        float parentScale, labelScale, outline;
    };
    const Case cases[] = {
        {"in a parent scaled 1.5", 1.5f, 1, 0},
        {"scaled 2 itself", 1, 2, 0},
        {"outlined, in a parent scaled 1.5", 1.5f, 1, 1.5f},
    };
    const float points = 16;
    // Draws one label in a fresh window and counts its pixels, so that the scaled and the directly
    // set text are measured in the same way.
    auto look = [&](float size, float parentScale, float labelScale, float outline) {
        start({240, 120});
        auto* parent = scene->addChild(Node::create());
        parent->setScale(parentScale);
        auto* label = parent->addChild(TextLabel::create("Sweet 42 gay", "Arial", size));
        label->setScale(labelScale);
        // Divided by the parent's scale so that the label lands on 120,60 of the window in all
        // cases: 120 / 1.5 = 80, and 80 * 1.5 = 120.
        label->setPosition(120 / parentScale, 60 / parentScale);
        label->setColor(kRed);
        if (outline > 0) label->setOutline(kBlue, outline);
        offscreen->render(rt->director());
        TextLook got;
        for (int y = 0; y < 120; ++y)
            for (int x = 0; x < 240; ++x) {
                const Pixel p = offscreen->pixel(x, y);
                // Text is red and the ring blue, so the larger of the two is how strongly the
                // pixel is lit, whichever it belongs to.
                const int lit = std::max(p.r, p.b);
                if (lit == 0) continue;
                ++got.inked;
                got.soft += lit >= 64 && lit <= 192;
                got.text += p.r > 128;
                got.ring += p.b > 128;
            }
        return got;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float shown = c.parentScale * c.labelScale;
        const TextLook scaled = look(points, c.parentScale, c.labelScale, c.outline);
        // The yardstick: the same text with no scaling at all. For the outlined case that is 24
        // points with a ring of 2.25.
        const TextLook direct = look(points * shown, 1, 1, c.outline * shown);
        // Makes sure there is enough ink for the shares and percentages below to mean something.
        ASSERT_GT(direct.text, 100);
        // Small glyphs stretched would have a much larger share of soft pixels; 15 percent and a
        // little more are left for differences in hinting and placement.
        EXPECT_LT(scaled.softShare(), direct.softShare() * 1.15 + 0.02)
            << "soft edges: " << scaled.soft << " of " << scaled.inked << " pixels, set directly " << direct.soft
            << " of " << direct.inked;
        // Checks the amount of ink as well, since text that is crisp but of the wrong size would
        // pass the softness test.
        EXPECT_NEAR(scaled.text, direct.text, direct.text * 0.12) << "the letters' ink";
        if (c.outline > 0) {
            EXPECT_NEAR(scaled.ring, direct.ring, direct.ring * 0.2) << "the ring's ink";
        }
    }
}

// A label under a running scale action is rasterised again only now and
// then, not every frame, and at its exact size once it holds still.
TEST_F(DrawingTest, TextUnderAScaleActionIsRasterisedAFewTimesThenAtItsFinalSize) {
    start({240, 120});
    auto* label = scene->addChild(TextLabel::create("Ready", "Arial", 16));
    label->setPosition(120, 60);
    auto* r = offscreen->renderer();
    offscreen->render(rt->director());
    EXPECT_FLOAT_EQ(r->textRasterScale(*label), 1);
    // Read after the first frame, so the label's first rasterising is not counted against the
    // growth.
    const long before = r->textRasterCount();
    label->runAction(scaleTo(1, 2.5f));
    for (int i = 0; i < 60; ++i) {
        // Each pass moves the action on by one frame and then draws, so the renderer meets a new
        // scale almost every time.
        rt->frame();
        offscreen->render(rt->director());
    }
    // In between, the picture made last is stretched to fit: a little softness while it moves in
    // exchange for not rendering glyphs 60 times.
    EXPECT_LE(r->textRasterCount() - before, 7) << "rasterised nearly every frame of the growth";
    // Ten more frames take the action to its end and give the renderer time to see the scale hold
    // still.
    for (int i = 0; i < 10; ++i) {
        rt->frame();
        offscreen->render(rt->director());
    }
    EXPECT_FLOAT_EQ(label->scaleX(), 2.5f);
    EXPECT_FLOAT_EQ(r->textRasterScale(*label), 2.5f) << "not rasterised at the size it came to rest at";
    const long settled = r->textRasterCount();
    // Draws without moving time on; at rest nothing may be rasterised again.
    for (int i = 0; i < 10; ++i) offscreen->render(rt->director());
    EXPECT_EQ(r->textRasterCount(), settled);
}

TEST_F(DrawingTest, ChineseTextDrawsRealGlyphs) {
    // Missing glyphs come out as identical boxes; real ones differ.
    auto shape = [&](const char* text) {
        start({100, 100});
        auto* label = scene->addChild(TextLabel::create(text, "Arial", 40));
        label->setPosition(50, 50);
        offscreen->render(rt->director());
        std::vector<bool> mask;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) mask.push_back(offscreen->pixel(x, y).r > 128);
        return mask;
    };
    auto you = shape("你"), hao = shape("好");
    auto count = [](const std::vector<bool>& m) { return std::count(m.begin(), m.end(), true); };
    // Two blank pictures would be told apart from real glyphs here, before the comparison.
    EXPECT_GT(count(you), 60);
    EXPECT_GT(count(hao), 60);
    long differ = 0;
    // A bool adds 1 for each pixel that differs. Two identical boxes for missing glyphs would give
    // 0.
    for (size_t i = 0; i < you.size(); ++i) differ += you[i] != hao[i];
    EXPECT_GT(differ, 60);
}

TEST_F(DrawingTest, FontsCoverTheTextTheyDraw) {
    // The same family name is asked for both times; the text decides which font file comes back.
    std::string latin = sdl::FontBook::get().fileFor("Score 900", "Arial");
    std::string chinese = sdl::FontBook::get().fileFor("点击屏幕继续", "Arial");
    ASSERT_FALSE(latin.empty());
    ASSERT_FALSE(chinese.empty());
    // "Arial" is a metric-compatible Latin face; Chinese needs another one.
    EXPECT_TRUE(latin.find("Liberation") != std::string::npos || latin.find("rial") != std::string::npos) << latin;
    // If both texts got one file, the choice would not be looking at the characters.
    EXPECT_NE(latin, chinese);
    // Mixed text goes to the face that shows all of it.
    EXPECT_EQ(sdl::FontBook::get().fileFor("Level 1 关卡", "Arial"), chinese);

    auto measure = sdl::ttfTextMeasure();
    // The second text has the same line twice: it must be as wide as one line, not two, and nearly
    // twice as tall.
    Size one = measure->measure("Level", "Arial", 20), two = measure->measure("Level\nLevel", "Arial", 20);
    EXPECT_FLOAT_EQ(two.width, one.width);
    // 1.8 and not 2, because the space between lines need not equal the height of a single one.
    EXPECT_GT(two.height, one.height * 1.8f);
    EXPECT_GT(measure->measure("LevelLevel", "Arial", 20).width, one.width * 1.8f);
}

TEST_F(DrawingTest, TextIsRasterisedOnlyWhenItChanges) {
    start();
    auto* label = scene->addChild(TextLabel::create("7", "Arial", 20));
    label->setPosition(60, 60);
    auto* r = offscreen->renderer();
    // Read before the first draw, so the counts below include the label's first rasterising.
    long before = r->textRasterCount();
    for (int i = 0; i < 3; ++i) {
        rt->frame();
        offscreen->render(rt->director());
    }
    // Three frames, one rasterising: the later two reuse the picture of the first.
    EXPECT_EQ(r->textRasterCount(), before + 1);
    label->setText("8");
    offscreen->render(rt->director());
    // Setting the text it already has is not a change, so the total rises by one for the two
    // draws.
    label->setText("8");
    offscreen->render(rt->director());
    EXPECT_EQ(r->textRasterCount(), before + 2);
}

TEST_F(DrawingTest, SavedFrameIsThePictureTheRightWayUp) {
    start({40, 30});
    Node* top = layer(scene, kRed, 255);
    // A strip 10 high set at y 20 fills the top third of the 30-point window; the rest stays
    // black.
    top->setContentSize({40, 10});
    top->setPosition(0, 20);
    std::string file = dir.file("shot.png");
    offscreen->render(rt->director());
    ASSERT_TRUE(offscreen->savePng(file));
    SDL_Surface* img = IMG_Load(file.c_str());
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->w, 40);
    EXPECT_EQ(img->h, 30);
    // Converted to a known byte order, red first, so the reading below does not depend on the
    // format the loader chose.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(img, SDL_PIXELFORMAT_RGBA32, 0);
    auto at = [&](int x, int y) {
        // Rows are stepped by the pitch, which may be longer than the width times four.
        const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
        return Pixel{p[0], p[1], p[2], p[3]};
    };
    EXPECT_EQ(at(5, 2), (Pixel{255, 0, 0, 255}));  // the image's top row is the window's top
    // Row 25 from the top is below the strip. A file saved upside down would have the two colours
    // exchanged.
    EXPECT_EQ(at(5, 25), (Pixel{0, 0, 0, 255}));
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(img);
    // A folder that does not exist must be reported by the return value.
    EXPECT_FALSE(offscreen->savePng(dir.file("no/such/folder/shot.png")));
}

// ---- transitions ----

class TransitionTest : public DrawingTest {
protected:
    // The running scene red, the next one blue, replaced through t and run
    // for `seconds` of it.
    void replaceAndRun(Transition t, double seconds) {
        // Both scenes are one solid colour, so any pixel tells how much of each is showing.
        layer(scene, kRed, 255);
        auto next = Scene::create();
        // The layer goes in while next still owns the scene; on the following line ownership
        // passes to the director.
        layer(next.get(), kBlue, 255);
        rt->director().replaceScene(std::move(next), t);
        rt->frame();  // the transition starts
        // With 0 seconds nothing more is run, which leaves the transition at its very start.
        if (seconds > 0) rt->advance(seconds);
        // Guards the tests below: past its end a transition would show just the new scene, and
        // mixed colours could not be judged.
        ASSERT_TRUE(rt->director().inTransition());
    }
};

TEST_F(TransitionTest, CrossFadeHalfwayMixesTheTwoScenes) {
    start();
    replaceAndRun(Transition::crossFade(1.0f), 0.5);
    // The progress is checked first, so a wrong colour afterwards points to the drawing and not to
    // the timing.
    EXPECT_NEAR(rt->director().transitionProgress(), 0.5f, 0.01f);
    expectProbes({{10, 10, {128, 0, 127}}, {60, 60, {128, 0, 127}}, {110, 110, {128, 0, 127}}}, 4);
}

TEST_F(TransitionTest, CrossFadeStartsOnTheOldSceneAndEndsOnTheNew) {
    start();
    replaceAndRun(Transition::crossFade(1.0f), 0);
    // At the start the new scene has no weight yet, so the old one shows all but unchanged.
    expectProbes({{60, 60, kRed}}, 1);
    rt->advance(1.0);
    EXPECT_FALSE(rt->director().inTransition());
    // No tolerance: once the fade is over nothing of the old scene may be mixed in.
    expectProbes({{60, 60, kBlue}}, 0);
}

TEST_F(TransitionTest, FadeDownUncoversTheNewSceneFromTheTop) {
    // A tall window gives many rows of tiles, so at halfway some are finished, some under way and
    // some not begun.
    start({120, 400});
    replaceAndRun(Transition::fadeDownTiles(1.0f), 0.5);
    // Halfway the top rows are gone, the bottom ones untouched.
    expectProbes({{60, 390, kBlue}, {20, 370, kBlue}, {60, 10, kRed}, {100, 30, kRed}}, 2);
    // A row in the middle of the wave: its tiles half shrunk and faded.
    Pixel middle = draw(60, 180);
    EXPECT_GT(middle.b, 0);
    EXPECT_GT(middle.r, 0);
    // Brings the time to 0.95 of 1 second, still inside the transition, and by now the middle has
    // been uncovered as well.
    rt->advance(0.45);
    expectProbes({{60, 390, kBlue}, {60, 200, kBlue}}, 2);
}

}  // namespace

TEST(OneColourPicture, IsToldRowByRowAndGivesTheColourTheWholeDecoderWould) {
    // Pictures of a single colour and some with one texel changed, placed in the first and the
    // last row, so a check that stops early is caught.
    struct Case {
        const char* what;
        int w, h;
        int oddX, oddY;  // the one texel of another colour, or -1
        fixture::Rgba colour;
    };
    const Case cases[] = {
        {"a translucent veil", 48, 80, -1, -1, {26, 5, 38, 115}},
        {"an opaque fill", 33, 7, -1, -1, {200, 10, 90, 255}},
        {"a clear picture", 16, 16, -1, -1, {0, 0, 0, 0}},
        {"one texel off in the last row", 48, 80, 47, 79, {26, 5, 38, 115}},
        {"one texel off in the first row", 48, 80, 3, 0, {26, 5, 38, 115}},
    };
    fixture::TempDir dir;
    for (const Case& c : cases) {
        // The case's description also serves as the file name, so each case has a file of its own.
        const std::string file = dir.file(std::string(c.what) + ".png");
        fixture::writePng(file, c.w, c.h, [&](int x, int y) {
            // The odd texel differs from the rest in blue and alpha only; red and green alone
            // would not give it away.
            return x == c.oddX && y == c.oddY ? fixture::Rgba{c.colour.r, c.colour.g, 255, 255} : c.colour;
        });
        uint32_t pixel = 0;
        const bool one = sdl::pngOneColour(file, pixel);
        EXPECT_EQ(one, c.oddX < 0) << c.what;
        // The full decoder serves as the reference: both ways must agree on whether there is one
        // colour, and on which.
        const sdl::DecodedImage d = sdl::decodePng(file);
        ASSERT_TRUE(d.pixels) << c.what;
        uint32_t decoded = 0;
        EXPECT_EQ(sdl::oneColour(d.pixels.get(), d.width, d.height, d.width * 4, decoded), c.oddX < 0) << c.what;
        if (one) {
            // Compared as whole 32-bit values, so the order of the channels and the handling of
            // alpha must match too.
            EXPECT_EQ(pixel, d.pixels[0]) << c.what;
        }
    }
    uint32_t pixel = 0;
    // A file that cannot be opened is simply not of one colour; the caller gets false.
    EXPECT_FALSE(sdl::pngOneColour(dir.file("missing.png"), pixel));
    fixture::writePng(dir.file("not a png.png"), 1, 1, [](int, int) { return fixture::Rgba{1, 2, 3, 4}; });
    // 20 bytes end inside the header chunk, so not even the picture's size can be read in full.
    std::filesystem::resize_file(dir.file("not a png.png"), 20);
    EXPECT_FALSE(sdl::pngOneColour(dir.file("not a png.png"), pixel));
}
