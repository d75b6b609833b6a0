// The screens as drawn with the real art and fonts: numbers stay in their
// places at every score and level, and nothing a player must read is drawn
// over something else. Overlaps are found in the pixels: a part is drawn
// alone, then its neighbour alone, and no pixel may change for both. Every
// case writes its frames to shots/ (in the build folder) for review, on two
// windows the game is played in: the design's own and a larger one, which
// shows the same 480 x 800 view half as large again (2x art, larger text).
// Touches and node boxes are in view points; masks in the frame's pixels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/director.h"
#include "engine/platform/sdl/desktop.h"
#include "game/board/games.h"
#include "game/dialogs/tan_kuang.h"
#include "game/screens/level.h"
#include "game/state/only_one.h"
#include "game/ui/tags.h"
#include "game_harness.h"
#include "games_access.h"

namespace {

using engine::sdl::Pixel;

const engine::Size kWindows[] = {{480, 800}, {720, 1280}};

std::string sizeName(engine::Size w) {
    return std::to_string(static_cast<int>(w.width)) + "x" + std::to_string(static_cast<int>(w.height));
}

// Frame pixels per view point in a window of this size.
float pixelsPerPoint(engine::Size window) {
    return std::min(window.width / 480, window.height / 800);
}

// A box in view points as frame pixels (origin lower left, as masks are).
engine::Rect inFrame(engine::Rect r, engine::Size window) {
    const float s = pixelsPerPoint(window);
    const float left = (window.width - 480 * s) / 2, bottom = (window.height - 800 * s) / 2;
    return {left + r.x * s, bottom + r.y * s, r.width * s, r.height * s};
}

GameHarness::Options player(engine::Size window, const std::vector<std::pair<std::string, int>>& ints = {},
                            const std::vector<std::string>& open = {}) {
    auto s = std::make_shared<engine::MemorySettings>();
    s->setInt("DaoJuActivity", 1);
    s->setInt("BigActivity", 1);
    s->setBool("music", false);
    for (auto& [k, v] : ints) s->setInt(k, v);
    for (const auto& k : open) s->setBool(k, true);
    GameHarness::Options o;
    o.settings = s;
    o.window = window;  // the view stays the design's, shown to fit
    o.text = engine::sdl::ttfTextMeasure();
    return o;
}

// One drawn frame, every pixel, origin at the lower left.
struct Frame {
    int w = 0, h = 0;
    std::vector<Pixel> px;
    const Pixel& at(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
};

class Camera {
public:
    explicit Camera(engine::Size window) : off_(window) {}
    Frame grab() {
        off_.render(engine::director());
        Frame f;
        f.w = off_.width(), f.h = off_.height();
        f.px.resize(static_cast<size_t>(f.w) * f.h);
        for (int y = 0; y < f.h; ++y)
            for (int x = 0; x < f.w; ++x) f.px[static_cast<size_t>(y) * f.w + x] = off_.pixel(x, y);
        return f;
    }
    // The frame of this moment, kept for review.
    void shot(const std::string& name) {
        mkdir(SHOTS_DIR, 0755);
        off_.render(engine::director());
        ASSERT_TRUE(off_.savePng(std::string(SHOTS_DIR) + "/" + name + ".png"));
    }

private:
    engine::sdl::Offscreen off_;
};

// The pixels a part changes: the frame with it against the frame without.
struct Mask {
    int w = 0, h = 0;
    std::vector<bool> on;
    int count = 0;
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    bool at(int x, int y) const { return on[static_cast<size_t>(y) * w + x]; }
    float midY() const { return (minY + maxY) / 2; }
};

Mask changed(const Frame& without, const Frame& with) {
    Mask m;
    m.w = with.w, m.h = with.h;
    m.on.assign(static_cast<size_t>(m.w) * m.h, false);
    for (int y = 0; y < m.h; ++y)
        for (int x = 0; x < m.w; ++x) {
            const Pixel &a = without.at(x, y), &b = with.at(x, y);
            int d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            if (d <= 24) continue;
            m.on[static_cast<size_t>(y) * m.w + x] = true;
            ++m.count;
            m.minX = std::min(m.minX, static_cast<float>(x)), m.maxX = std::max(m.maxX, static_cast<float>(x));
            m.minY = std::min(m.minY, static_cast<float>(y)), m.maxY = std::max(m.maxY, static_cast<float>(y));
        }
    return m;
}

// The pixels one part changes: the frame without it against the frame with
// it (either frame kept for a caller that asks for it).
Mask inkOf(Camera& cam, engine::Node* part, Frame* without = nullptr, Frame* with = nullptr) {
    part->setVisible(false);
    Frame none = cam.grab();
    part->setVisible(true);
    Frame shown = cam.grab();
    Mask m = changed(none, shown);
    if (without) *without = std::move(none);
    if (with) *with = std::move(shown);
    return m;
}

// The masks of two parts, each drawn with the other hidden.
std::pair<Mask, Mask> masksOf(Camera& cam, engine::Node* a, engine::Node* b) {
    a->setVisible(false), b->setVisible(false);
    Frame none = cam.grab();
    a->setVisible(true);
    Frame onlyA = cam.grab();
    a->setVisible(false), b->setVisible(true);
    Frame onlyB = cam.grab();
    a->setVisible(true);
    return {changed(none, onlyA), changed(none, onlyB)};
}

int overlap(const Mask& a, const Mask& b) {
    int n = 0;
    for (size_t i = 0; i < a.on.size(); ++i) n += a.on[i] && b.on[i];
    return n;
}

engine::NumberLabel* numberUnder(engine::Node* parent, const std::string& text) {
    for (auto* c : parent->children())
        if (auto* l = dynamic_cast<engine::NumberLabel*>(c); l && l->text() == text) return l;
    return nullptr;
}

// ---- the goal panel ---------------------------------------------------------

// However long the score, it starts where it always does and ends inside the
// panel's score well, in digits that still read.
TEST(GoalPanel, ScoreStaysInItsWellUpToSixDigits) {
    for (engine::Size window : kWindows) {
        for (int score : {0, 740, 9990, 47400, 123450, 999000}) {
            SCOPED_TRACE(testing::Message() << sizeName(window) << " score " << score);
            GameHarness h(player(window));
            h.playLevel(24);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            // The label shows the score after a clear, as in play.
            GamesTestAccess::run(*g).score = score;
            for (int c = 0; c < 7; ++c)
                for (int r = 0; r < 7; ++r) g->layCandy(c, r, (c + 2 * r) % 5, 0);
            for (int c = 0; c < 3; ++c) g->layCandy(c, 6, 1, 0);
            auto cell = [&](int c) { return g->cellCentre(c, 6); };
            auto p0 = cell(0), p2 = cell(2);
            h.rt().down(p0.x, p0.y);
            h.rt().move(cell(1).x, cell(1).y);
            h.rt().move(p2.x, p2.y);
            h.rt().up(p2.x, p2.y);
            h.advance(0);
            auto* label = dynamic_cast<engine::NumberLabel*>(g->hud().background->getChildByTag(12345));
            ASSERT_TRUE(label);
            ASSERT_EQ(label->text(), std::to_string(g->run().score));
            engine::Rect r = label->worldBounds();
            EXPECT_NEAR(r.x, 378, 0.5f) << "the score left its place";
            EXPECT_LE(r.x + r.width, 466.5f) << "the score runs out of its well";
            EXPECT_GE(r.height, 0.6f * 34 * 0.8f) << "the score is too small to read";
            if (label->text().size() <= 4) {
                EXPECT_FLOAT_EQ(label->glyphScale(), 1) << "a short score shrank";
            }
            if (score == 999000) {
                Camera cam(window);
                cam.shot("goal-panel-six-digits-" + sizeName(window));
            }
        }
    }
}

// ---- the item bar and the crystal count ------------------------------------------

// Stocks and crystals grow with every pack claimed: a count of any length
// stays clear of the next item's button and inside the window, and the
// crystal count stays between the pack button's gem and its plus (x 95 to
// 185); two-digit counts and four-digit crystals keep their full size.
TEST(ItemBar, CountsStayClearOfTheirNeighbours) {
    for (engine::Size window : kWindows) {
        for (int count : {7, 45, 999, 10000}) {
            const int crystals = count < 100 ? count * 100 : count * 12;  // 700 ... 120000
            SCOPED_TRACE(testing::Message() << sizeName(window) << " count " << count << " crystals " << crystals);
            GameHarness h(player(
                window,
                {{"ShiJian", count}, {"ZhaDan", count}, {"TongSe", count}, {"ShiZi", count}, {"RMB", crystals}}));
            h.playLevel(4);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            Camera cam(window);
            for (int i = 0; i < 4; ++i) {
                engine::NumberLabel* label = g->hud().itemCountLabels[i];
                ASSERT_EQ(label->text(), std::to_string(count));
                engine::Rect r = label->worldBounds();
                EXPECT_LE(r.x + r.width, 480.5f) << "item " << i << ": the count runs off the screen";
                if (i < 3) {
                    auto [countMask, nextMask] = masksOf(cam, label, g->hud().itemButtons[i + 1]);
                    EXPECT_EQ(overlap(countMask, nextMask), 0) << "item " << i << ": the count runs into the next item";
                }
                if (count < 100) {
                    EXPECT_FLOAT_EQ(label->glyphScale(), 1) << "a two-digit count shrank";
                }
            }
            engine::Rect c = g->hud().crystalLabel->worldBounds();
            EXPECT_GE(c.x, 94.5f) << "the crystal count covers the gem";
            EXPECT_LE(c.x + c.width, 185.5f) << "the crystal count covers the plus";
            if (crystals < 10000) {
                EXPECT_FLOAT_EQ(g->hud().crystalLabel->glyphScale(), 1) << "a four-digit crystal count shrank";
            }
            if (count == 999) cam.shot("item-bar-999-" + sizeName(window));
        }
    }
}

// ---- the gain pop-ups -------------------------------------------------------------

// A link across a whole row: the pop-up of every cell, the edge columns'
// included, stays on the screen; those that fit keep their full size.
TEST(GainPopUps, StayOnTheScreenAtTheEdges) {
    for (engine::Size window : kWindows) {
        for (int row : {0, 6}) {
            SCOPED_TRACE(testing::Message() << sizeName(window) << " row " << row);
            GameHarness h(player(window));
            h.playLevel(5);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            for (int c = 0; c < 7; ++c)
                for (int r = 0; r < 7; ++r)
                    g->layCandy(c, r, r == row ? 1 : (c + 2 * r) % 5 == 1 ? 2 : (c + 2 * r) % 5, 0);
            auto p = [&](int c) { return g->cellCentre(c, row); };
            h.rt().down(p(0).x, p(0).y);
            for (int c = 1; c < 7; ++c) h.rt().move(p(c).x, p(c).y);
            h.rt().up(p(6).x, p(6).y);
            h.advance(0);
            std::vector<engine::NumberLabel*> gains;
            for (auto* n : g->hud().background->children())
                if (auto* l = dynamic_cast<engine::NumberLabel*>(n); l && l->text().rfind(":", 0) == 0)
                    gains.push_back(l);
            ASSERT_EQ(gains.size(), 7u) << "one pop-up a cell of the link";
            for (auto* l : gains) {
                engine::Rect r = l->worldBounds();
                EXPECT_GE(r.x, -0.5f) << l->text() << " runs off the left edge";
                EXPECT_LE(r.x + r.width, 480.5f) << l->text() << " runs off the right edge";
                const float cx = l->position().x;
                if (cx > 120 && cx < 360) {
                    EXPECT_FLOAT_EQ(l->glyphScale(), 1) << "a pop-up inside the board shrank";
                }
            }
            if (row == 0) {
                h.advance(0.2);
                Camera cam(window);
                cam.shot("gain-pop-ups-" + sizeName(window));
            }
        }
    }
}

// ---- the intro ----------------------------------------------------------------

TanKuang* openIntro(GameHarness& h, int level) {
    h.advance(1);
    h.tap(240, 350);  // the title's play button
    h.advance(0);
    h.settle();
    auto* map = dynamic_cast<Level*>(h.screen());
    if (!map) return nullptr;
    OnlyOne* state = OnlyOne::firstOnlyOne();
    state->setOne(0);
    state->setLevel(level);
    state->setdaoju(111);  // rows, columns and crosses: three bonus icons
    showDialogOn(map, z::kIntroDialog, true);
    h.advance(1.5);  // the panel has dropped in
    return dynamic_cast<TanKuang*>(h.findByClass("TanKuang"));
}

// The goal number reads beside the stars, not over the right-hand one; the
// level number, up to three digits, keeps clear of the "关卡" caption.
TEST(Intro, NumbersKeepClearOfTheStarsAndTheCaption) {
    for (engine::Size window : kWindows) {
        for (const char* lang : {"zh", "en"}) {
            for (int level : {1, 24, 100, 101}) {
                SCOPED_TRACE(testing::Message() << sizeName(window) << " " << lang << " level " << level);
                GameHarness::Options o =
                    player(window, {{"guanA" + std::to_string(level), 1}});  // one star: the right one grey
                o.lang = lang;
                GameHarness h(o);
                TanKuang* intro = openIntro(h, level);
                ASSERT_TRUE(intro);
                engine::Node* panel = intro->dimBackground->children().front();
                std::vector<engine::Node*> stars;
                for (auto* c : panel->children())
                    if (imageOf(c) == "images/tankuang/xing.png") stars.push_back(c);
                ASSERT_EQ(stars.size(), 3u);
                engine::Node* right = stars[2];  // created middle, left, right
                auto* levelLabel = numberUnder(panel, std::to_string(level));
                auto* goal = numberUnder(panel, std::to_string(board::goalScoreFor(level)));
                ASSERT_TRUE(levelLabel && goal);

                Camera cam(window);
                auto [goalMask, starMask] = masksOf(cam, goal, right);
                EXPECT_GT(goalMask.count, 0);
                EXPECT_EQ(overlap(goalMask, starMask), 0) << "the goal number is drawn over the right star";

                // The caption is part of the panel: what the level number covers
                // of the frame without it, left of the number's own cells, must be
                // nothing but the panel's plain ground.
                Frame without;
                Mask number = inkOf(cam, levelLabel, &without);
                ASSERT_GT(number.count, 0);
                for (int y = static_cast<int>(number.minY); y <= static_cast<int>(number.maxY); ++y) {
                    // Scanning left from the number's first ink: the plain
                    // ground under the number for a word space (10 points at
                    // 480x800) before the caption's last ink, so that caption
                    // and number read as two words.
                    const int kGap = static_cast<int>(10 * pixelsPerPoint(window));
                    const Pixel ground = without.at(static_cast<int>(number.minX) + 1, y);
                    for (int x = static_cast<int>(number.minX); x > static_cast<int>(number.minX) - kGap; --x) {
                        const Pixel& p = without.at(x, y);
                        int d =
                            std::max({std::abs(p.r - ground.r), std::abs(p.g - ground.g), std::abs(p.b - ground.b)});
                        ASSERT_LE(d, 40) << "the level number touches the caption at row " << y;
                    }
                }
                if (level == 1 || level == 100)
                    cam.shot("intro-level-" + std::to_string(level) + "-" + lang + "-" + sizeName(window));
            }
        }
    }
}

// ---- the map -------------------------------------------------------------------

void turnTo(GameHarness& h, int page) {
    for (int p = 1; p < page; ++p) {
        h.drag(400, 300, 100, 300);
        h.advance(0.6);
    }
}

// On every page a level's number reads clear of its star strip and inside
// its button; on page 1, a number without stars sits on the button's centre.
TEST(Map, NumbersStarsAndButtonsKeepApart) {
    for (engine::Size window : kWindows) {
        SCOPED_TRACE(sizeName(window));
        // Stars on some levels of every page; 100 open; 2 open without stars.
        GameHarness h(player(window, {{"guanA1", 3}, {"guanA11", 1}, {"guanA26", 2}, {"guanA76", 3}, {"guanA99", 1}},
                             {"guan2", "guan11", "guan26", "guan51", "guan76", "guan99", "guan100"}));
        h.advance(1);
        h.tap(240, 350);
        h.advance(0);
        h.settle();
        auto* map = dynamic_cast<Level*>(h.screen());
        ASSERT_TRUE(map);
        Camera cam(window);
        struct Case {
            int level, page;
            bool stars;
        } cases[] = {{1, 1, true},   {2, 1, false}, {11, 1, true}, {26, 2, true},
                     {51, 3, false}, {76, 4, true}, {99, 4, true}, {100, 4, false}};
        int shown = 1;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "level " << c.level);
            if (c.page != shown) {
                cam.shot("map-page-" + std::to_string(shown) + "-" + sizeName(window));
                turnTo(h, c.page - shown + 1);
                shown = c.page;
            }
            engine::Sprite* page = map->pageBackgrounds[c.page - 1];
            auto* number = numberUnder(page, std::to_string(c.level));
            ASSERT_TRUE(number);
            engine::Node* button =
                h.find([&](engine::Node* n) { return n->tag() == c.level && imageOf(n) == "images/level/Guan_1.png"; });
            ASSERT_TRUE(button);
            const engine::Rect b = inFrame(button->worldBounds(), window);
            const float cx = b.x + b.width / 2, cy = b.y + b.height / 2;
            engine::Node* strip = nullptr;
            for (auto* n : page->children())
                if (imageOf(n).rfind("images/level/xing_", 0) == 0 &&
                    std::abs(n->position().x - number->position().x) < 1 &&
                    std::abs(n->position().y - (button->position().y - 15)) < 1)
                    strip = n;
            ASSERT_EQ(strip != nullptr, c.stars);
            if (strip) {
                auto [numberMask, stripMask] = masksOf(cam, number, strip);
                EXPECT_EQ(overlap(numberMask, stripMask), 0) << "the star strip covers the number";
            }
            // The number's ink stays on the button's disc (radius 32 of 72).
            Mask ink = inkOf(cam, number);
            ASSERT_GT(ink.count, 0);
            // (A disc of the 72-point picture, 1 point above its centre.)
            const float rx = 32 * b.width / 72 + 1, ry = 32 * b.height / 72 + 1, dy = b.height / 72;
            int outside = 0;
            for (int y = 0; y < ink.h; ++y)
                for (int x = 0; x < ink.w; ++x)
                    if (ink.at(x, y) && std::hypot((x + 0.5f - cx) / rx, (y + 0.5f - cy - dy) / ry) > 1) ++outside;
            EXPECT_EQ(outside, 0) << "the number runs off its button";
            if (!c.stars) {
                EXPECT_NEAR(ink.midY(), cy, 2.5f * b.height / 72) << "a number without stars is off-centre";
            }
        }
        cam.shot("map-page-4-" + sizeName(window));
    }
}

// ---- what a pack gave ------------------------------------------------------------

// The mean brightness of the frame, from every 8th pixel of every 8th row.
double brightness(engine::sdl::Offscreen& off) {
    off.render(engine::director());
    double sum = 0;
    int n = 0;
    for (int y = 0; y < off.height(); y += 8)
        for (int x = 0; x < off.width(); x += 8) {
            Pixel p = off.pixel(x, y);
            sum += p.r + p.g + p.b;
            ++n;
        }
    return sum / (3.0 * n);
}

// Pressing an item with nothing to pay for it, and the level-2 gift: no
// frame goes dark, and the notice of what was received reads over the board.
TEST(PackNotice, NoFrameFlashesDarkAndTheNoticeReads) {
    for (engine::Size window : kWindows) {
        for (bool gift : {false, true}) {
            SCOPED_TRACE(testing::Message() << sizeName(window) << (gift ? " level-2 gift" : " item without crystals"));
            GameHarness h(player(window, {{"BigActivity", gift ? 0 : 1}}));
            h.playLevel(gift ? 2 : 1);
            engine::sdl::Offscreen off(window);
            std::vector<double> seen;
            if (!gift) {
                h.advance(2.5);
                seen.push_back(brightness(off));
                h.tapNode(h.games()->hud().hudMenu->getChildByTag(2));  // the bomb, with no crystals
            }
            for (int i = 0; i < 10; ++i) {
                seen.push_back(brightness(off));
                h.rt().frame();
            }
            ASSERT_TRUE(h.games()->notice()) << "nothing says what was received";
            if (gift) h.advance(1);
            Camera cam(window);
            cam.shot(std::string(gift ? "gift" : "pack") + "-notice-" + sizeName(window));
            h.advance(Games::kNoticeSeconds);
            const double after = brightness(off);
            for (size_t i = 0; i < seen.size(); ++i)
                EXPECT_GT(seen[i], 0.9 * after) << "frame " << i << " flashes dark";
        }
    }
}

// ---- texts the game writes over its art -------------------------------------------

// Relative luminance of a colour (0 black to 1 white).
double luminance(const Pixel& p) {
    auto lin = [](int c) {
        double v = c / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(p.r) + 0.7152 * lin(p.g) + 0.0722 * lin(p.b);
}

// How well a label's letters stand out from what is drawn right around them
// (its own edge, a plate, the art behind): the contrast ratio between the
// letters' fill and the pixels within 2 points of it that are not fill.
double letterContrast(Camera& cam, engine::TextLabel* label) {
    const int r = 2;
    Frame with;
    Mask ink = inkOf(cam, label, nullptr, &with);
    const engine::Color3 c = label->color();
    auto isFill = [&](int x, int y) {
        const Pixel& p = with.at(x, y);
        return ink.at(x, y) && std::max({std::abs(p.r - c.r), std::abs(p.g - c.g), std::abs(p.b - c.b)}) <= 40;
    };
    double fill = 0, around = 0;
    int nFill = 0, nAround = 0;
    for (int y = r; y < with.h - r; ++y)
        for (int x = r; x < with.w - r; ++x) {
            if (!isFill(x, y)) continue;
            fill += luminance(with.at(x, y)), ++nFill;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx)
                    if (!isFill(x + dx, y + dy)) around += luminance(with.at(x + dx, y + dy)), ++nAround;
        }
    if (nFill == 0 || nAround == 0) return 0;
    const double a = fill / nFill + 0.05, b = around / nAround + 0.05;
    return std::max(a, b) / std::min(a, b);
}

// Every line the game writes in a bright colour over its art (the map's green
// swipe hint on the meadow, the yellow item hints on the pink board, a pack's
// notice) reads: its letters stand out from what is around them at least as
// much as large print must (3 to 1), in both languages. Measured at 480x800,
// where the letters are drawn pixel for pixel: at 720x1280 the same labels are
// enlarged by their scale and their soft edges lower any such figure (the art
// and the outlines are the same there).
TEST(Texts, LettersStandOutFromWhatIsAroundThem) {
    {
        const engine::Size window = kWindows[0];
        for (const char* lang : {"zh", "en"}) {
            SCOPED_TRACE(testing::Message() << sizeName(window) << " " << lang);
            {
                GameHarness::Options o = player(window);
                o.lang = lang;
                GameHarness h(o);
                h.advance(1);
                h.tap(240, 350);  // the title's play button
                h.advance(0);
                h.settle();
                auto* map = dynamic_cast<Level*>(h.screen());
                ASSERT_TRUE(map);
                auto* hint = dynamic_cast<engine::TextLabel*>(map->getChildByTag(tags::kMapHint));
                ASSERT_TRUE(hint);
                Camera cam(window);
                EXPECT_GE(letterContrast(cam, hint), 3.0) << "the map's swipe hint: \"" << hint->text() << "\"";
            }
            for (int item : {2, 3, 4}) {  // bomb, same colour, cross
                GameHarness::Options o = player(window, {{"ZhaDan", 3}, {"TongSe", 3}, {"ShiZi", 3}});
                o.lang = lang;
                GameHarness h(o);
                h.playLevel(3);
                h.advance(2.5);
                Games* g = h.games();
                ASSERT_TRUE(g);
                h.tapNode(g->hud().hudMenu->getChildByTag(item));
                h.advance(0.2);
                ASSERT_TRUE(g->hud().hintLabel->visible());
                Camera cam(window);
                EXPECT_GE(letterContrast(cam, g->hud().hintLabel), 3.0)
                    << "the item hint: \"" << g->hud().hintLabel->text() << "\"";
            }
            {
                GameHarness::Options o = player(window, {{"BigActivity", 0}});
                o.lang = lang;
                GameHarness h(o);
                h.playLevel(2);  // the level-2 gift
                h.advance(1);
                ASSERT_TRUE(h.games()->notice());
                Camera cam(window);
                EXPECT_GE(letterContrast(cam, h.games()->notice()), 3.0)
                    << "the pack notice: \"" << h.games()->notice()->text() << "\"";
            }
        }
    }
}

// ---- the win panel ---------------------------------------------------------------

// The win panel's score, from five digits to six, is drawn on its dark well
// and keeps clear of the well's light rim and rounded end: every pixel the
// number changes lies on the well.
TEST(WinPanel, ScoreStaysOnItsWellUpToSixDigits) {
    for (engine::Size window : kWindows) {
        for (int score : {47400, 70000, 123456, 999999}) {
            SCOPED_TRACE(testing::Message() << sizeName(window) << " score " << score);
            GameHarness h(player(window));
            h.playLevel(100);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            GamesTestAccess::run(*g).score = score;
            GamesTestAccess::run(*g).ticksLeft = 1;
            h.advance(3);
            auto* label = dynamic_cast<engine::NumberLabel*>(h.find([&](engine::Node* n) {
                auto* l = dynamic_cast<engine::NumberLabel*>(n);
                return l && l->text() == std::to_string(score);
            }));
            ASSERT_TRUE(label);
            Camera cam(window);
            Frame without;
            Mask ink = inkOf(cam, label, &without);
            ASSERT_GT(ink.count, 0);
            int offWell = 0;
            for (int y = 0; y < ink.h; ++y)
                for (int x = 0; x < ink.w; ++x)
                    if (ink.at(x, y) && luminance(without.at(x, y)) > 0.25) ++offWell;
            EXPECT_EQ(offWell, 0) << "the score runs onto the well's rim or off it";
        }
    }
}

// ---- panels and the item hint: for review ---------------------------------------

TEST(Shots, ItemHintLoseAndWinPanels) {
    for (engine::Size window : kWindows) {
        SCOPED_TRACE(sizeName(window));
        {
            GameHarness h(player(window, {{"ZhaDan", 3}}));
            h.playLevel(3);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            h.tapNode(g->hud().hudMenu->getChildByTag(2));  // the bomb
            h.advance(0.2);
            ASSERT_TRUE(g->hud().hintLabel->visible());
            EXPECT_GT(g->hud().hintLabel->outlineWidth(), 0) << "the hint has no dark edge";
            Camera cam(window);
            cam.shot("item-hint-" + sizeName(window));
        }
        // Lost at 0; won at level 100 (goal 40500) with one, two and three
        // stars, the last at six digits.
        for (int score : {0, 47400, 70000, 999999}) {
            GameHarness h(player(window));
            h.playLevel(100);
            h.advance(2.5);
            Games* g = h.games();
            ASSERT_TRUE(g);
            GamesTestAccess::run(*g).score = score;
            GamesTestAccess::run(*g).ticksLeft = 1;
            h.advance(3);
            ASSERT_TRUE(h.findByClass("TanKuang"));
            Camera cam(window);
            cam.shot(score ? "win-panel-" + std::to_string(score) + "-" + sizeName(window)
                           : "lose-panel-" + sizeName(window));
        }
    }
}

}  // namespace
