// Backgrounds, HUD pieces, panels and pages. Sizes and the places of the
// features inside each picture follow the layouts the screens use; the
// numbers in comments are game coordinates (origin lower left, y up).
#include <cmath>
#include <cstdint>

#include "pictures.h"
#include "words.h"

namespace art {

namespace {

// A fixed little generator so the scattered decorations are the same every build.
struct Dice {
    uint32_t s;
    double next() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    }
    double in(double a, double b) { return a + (b - a) * next(); }
};

TextStyle caption(double px, Rgb colour) {
    TextStyle st;
    st.px = px;
    st.top = colour;
    st.bottom = colour;
    st.shadow = 0;
    return st;
}

TextStyle outlined(double px, Rgb outline) {
    TextStyle st;
    st.px = px;
    st.outline = outline;
    st.outlineWidth = std::max(2.0, px * 0.1);
    st.bottom = hex(0xfff1b0);
    return st;
}

const Rgb kBrown = hex(0x7a3414);
const Rgb kPink = hex(0xd9437f);

void cloud(cairo_t* cr, double x, double y, double s, double alpha) {
    cairo_new_path(cr);
    const double bumps[][3] = {{0, 0, 1.0}, {0.9, -0.35, 0.8}, {1.8, 0.05, 0.85}, {-0.9, 0.15, 0.7}};
    for (auto& b : bumps) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + b[0] * s, y + b[1] * s, b[2] * s, 0, 2 * M_PI);
    }
    roundedRect(cr, x - 1.3 * s, y, 3.6 * s, 0.9 * s, 0.45 * s);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

void bokeh(cairo_t* cr, Box area, int count, uint32_t seed) {
    Dice d{seed};
    for (int i = 0; i < count; ++i) {
        double x = d.in(area.x0, area.x1), y = d.in(area.y0, area.y1), r = d.in(6, 34), a = d.in(0.05, 0.2);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, a);
        cairo_fill(cr);
    }
}

// Bokeh over the picture's bleed too, as many to the point as over its
// placed part; those of the placed part stay where they always were.
void bokeh(cairo_t* cr, const Image& img, int count, uint32_t seed) {
    const Box placed{0, 0, static_cast<double>(img.width()), static_cast<double>(img.height())};
    bokeh(cr, placed, count, seed);
    const Box all = img.extent();
    const double perPoint = count / (placed.width() * placed.height());
    // The bands around the placed part: above, below, left, right.
    const Box bands[4] = {{all.x0, all.y0, all.x1, 0},
                          {all.x0, placed.y1, all.x1, all.y1},
                          {all.x0, 0, 0, placed.y1},
                          {placed.x1, 0, all.x1, placed.y1}};
    for (int i = 0; i < 4; ++i)
        bokeh(cr, bands[i], static_cast<int>(std::lround(perPoint * bands[i].width() * bands[i].height())),
              seed * 7 + static_cast<uint32_t>(i) + 1);
}

void diagonalStripes(cairo_t* cr, Box area, double gap, double alpha) {
    cairo_save(cr);
    cairo_set_line_width(cr, gap * 0.35);
    const double h = area.height();
    // Lines at 45 degrees, on the same grid whatever the area.
    const double first = std::floor((area.x0 - h) / gap) * gap;
    for (double s = first; s < area.x1; s += gap) {
        cairo_move_to(cr, s, area.y0);
        cairo_line_to(cr, s + h, area.y1);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void lollipop(cairo_t* cr, double x, double y, double r, Rgb colour) {
    cairo_rectangle(cr, x - r * 0.12, y, r * 0.24, r * 2.6);
    cairo_set_source_rgb(cr, 0.98, 0.95, 0.92);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    setColor(cr, colour);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    cairo_clip(cr);
    cairo_set_line_width(cr, r * 0.22);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
    for (int i = 0; i < 40; ++i) {
        double t = i / 40.0;
        double a = t * 6 * M_PI, rr = r * t;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_arc(cr, x - r * 0.35, y - r * 0.35, r * 0.25, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
}

// A rolling hill from `top` down to the picture's foot, across its whole
// width (its bleed too); the ground below the placed part keeps the colour
// of the hill's foot.
void hills(cairo_t* cr, const Image& img, double top, Rgb colour, double phase, double amp) {
    const double w = img.width(), h = img.height();
    const Box all = img.extent();
    const double x0 = std::floor(all.x0 / 4) * 4;
    cairo_move_to(cr, x0, all.y1);
    for (double x = x0; x <= all.x1 + 4; x += 4)
        cairo_line_to(cr, x, top + amp * std::sin(x / 70.0 + phase) + amp * 0.5 * std::sin(x / 31.0 + phase * 2));
    cairo_line_to(cr, all.x1 + 4, all.y1);
    cairo_close_path(cr);
    verticalGradient(cr, top - amp, h, lighter(colour, 0.25), darker(colour, 0.1));
    cairo_fill_preserve(cr);
    // Sugar dots on the hill, and as many to the point on its bleed.
    cairo_save(cr);
    cairo_clip(cr);
    auto dots = [&](Box area, int count, uint32_t seed) {
        Dice d{seed};
        for (int i = 0; i < count; ++i) {
            cairo_arc(cr, d.in(area.x0, area.x1), d.in(area.y0, area.y1), d.in(2, 5), 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            cairo_fill(cr);
        }
    };
    const uint32_t seed = static_cast<uint32_t>(phase * 1000) + 7;
    dots({0, top, w, h}, 26, seed);
    const double perPoint = 26 / (w * (h - top));
    const Box more[3] = {{all.x0, top, 0, h}, {w, top, all.x1, h}, {all.x0, h, all.x1, all.y1}};
    for (int i = 0; i < 3; ++i)
        dots(more[i], static_cast<int>(std::lround(perPoint * more[i].width() * more[i].height())),
             seed * 5 + static_cast<uint32_t>(i) + 1);
    cairo_restore(cr);
}

void drawImage(cairo_t* cr, const Image& img, double x, double y, double scale = 1.0) {
    paintImage(cr, img, x, y, scale);
}

// A candy picture, drawn centred on (cx, cy) at `size` pixels.
void candyAt(cairo_t* cr, int kind, Stripes s, double cx, double cy, double size) {
    Image c(100, 100);
    if (kind == 100)
        paintRainbowCandy(c);
    else
        paintCandy(c, kind, s);
    drawImage(cr, c, cx - size / 2, cy - size / 2, size / 100);
}

void itemIconAt(cairo_t* cr, const items::Item& item, double cx, double cy, double size) {
    Image b(76, 76);
    paintItemButton(b, item);
    drawImage(cr, b, cx - size / 2, cy - size / 2, size / 76);
}

// A whole-image sky: top colour, a middle colour at `middle` (0 to 1), bottom colour.
void paintSky(cairo_t* cr, int h, const double (&top)[3], double middle, const double (&mid)[3],
              const double (&bottom)[3]) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(g, 0, top[0], top[1], top[2]);
    cairo_pattern_add_color_stop_rgb(g, middle, mid[0], mid[1], mid[2]);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom[0], bottom[1], bottom[2]);
    cairo_set_source(cr, g);
    cairo_paint(cr);
    cairo_pattern_destroy(g);
}

}  // namespace

void paintGameBackground(const Image& img) {
    const int w = img.width(), h = img.height();
    const Box all = img.extent();
    Pen cr(img);
    paintSky(cr, h, {1.0, 0.78, 0.88}, 0.5, {0.9, 0.74, 1.0}, {0.62, 0.82, 1.0});
    diagonalStripes(cr, all, 40, 0.06);
    bokeh(cr, img, 46, 11);
    cloud(cr, 70, 170, 26, 0.45);
    cloud(cr, 390, 140, 20, 0.4);
    cloud(cr, 330, -70, 22, 0.4);  // above the view on a tall phone
    // The shelf under the item buttons (game y 0 to 88), reaching down to
    // the foot of a tall phone's screen.
    roundedRect(cr, all.x0 - 20, h - 88, all.width() + 40, all.y1 - h + 120, 30);
    verticalGradient(cr, h - 88, h, hex(0xff9ccc), hex(0xc94c8c));
    cairo_fill(cr);
    roundedRect(cr, 10, h - 84, w - 20, 8, 4);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    cairo_fill(cr);
}

void paintTitleBackground(const Image& img) {
    const int h = img.height();
    Pen cr(img);
    paintSky(cr, h, {0.45, 0.8, 1.0}, 0.55, {1.0, 0.8, 0.92}, {1.0, 0.92, 0.7});
    // Warm light behind the logo (game (251, 640)).
    cairo_pattern_t* sun = cairo_pattern_create_radial(251, h - 640, 10, 251, h - 640, 300);
    cairo_pattern_add_color_stop_rgba(sun, 0, 1, 1, 0.85, 0.9);
    cairo_pattern_add_color_stop_rgba(sun, 1, 1, 0.9, 0.7, 0);
    cairo_set_source(cr, sun);
    cairo_paint(cr);
    cairo_pattern_destroy(sun);
    bokeh(cr, img, 30, 23);
    cloud(cr, 60, 330, 30, 0.7);
    cloud(cr, 410, 300, 24, 0.65);
    cloud(cr, 120, 470, 18, 0.5);
    cloud(cr, 380, 500, 22, 0.55);
    cloud(cr, 90, -60, 22, 0.6);  // above the view on a tall phone
    // Candy hills and lollipops at the foot, behind the buttons.
    lollipop(cr, 62, h - 215, 30, hex(0xff5f9e));
    lollipop(cr, 420, h - 240, 36, hex(0x45c4e0));
    lollipop(cr, 360, h - 180, 22, hex(0xffc61a));
    hills(cr, img, h - 160, hex(0xa8e6a0), 0.3, 14);
    hills(cr, img, h - 110, hex(0xffa8cf), 1.7, 12);
    hills(cr, img, h - 60, hex(0xc9a8ff), 3.1, 8);
}

void paintMapBackground(const Image& img) {
    const int w = img.width(), h = img.height();
    {
        Pen cr(img);
        paintSky(cr, h, {0.55, 0.85, 1.0}, 0.6, {0.8, 0.95, 1.0}, {0.78, 0.96, 0.78});
        bokeh(cr, img, 30, 37);
        cloud(cr, 380, 150, 24, 0.6);
        cloud(cr, 70, 180, 16, 0.5);
        cloud(cr, 300, -80, 20, 0.55);  // above the view on a tall phone
        hills(cr, img, h - 120, hex(0x8fdc7a), 0.9, 12);
        hills(cr, img, h - 70, hex(0x6cc85a), 2.2, 9);
    }
    // The board the 5 x 5 levels stand on (game x 70 to 402, y 190 to 550).
    auto board = [&](cairo_t* cr) { roundedRect(cr, 22, h - 604, w - 44, 468, 30); };
    softShadow(img, board, 0, 5, 10, 0.25);
    Pen cr(img);
    board(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Dotted candy trail along each row of levels.
    for (int row = 0; row < 5; ++row) {
        double y = h - (550 - 90 * row);
        for (double x = 70; x <= 402; x += 11) {
            cairo_arc(cr, x, y, 2.6, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.85, 0.35, 0.6, 0.35);
            cairo_fill(cr);
        }
    }
    // Backing for the green swipe hint (game y 120): dark enough that the
    // bright green letters stand out from the meadow around it.
    roundedRect(cr, 80, h - 120 - 20, w - 160, 40, 20);
    cairo_set_source_rgba(cr, 0.03, 0.1, 0.05, 0.7);
    cairo_fill(cr);
    Image rib(w, 80);
    ribbon(rib, 110, 10, w - 220, 58, "选择关卡", hex(0xff8a2a), 30);
    drawImage(cr, rib, 0, 0);
}

void paintCurtain(const Image& img) {
    Pen cr(img);
    cairo_set_source_rgba(cr, 0.1, 0.02, 0.15, 0.45);
    cairo_paint(cr);
}

void paintBoardFrame(const Image& img) {
    const double w = img.width(), h = img.height(), cell = w / 7;
    auto outer = [&](cairo_t* cr) { roundedRect(cr, 2, 2, w - 4, h - 4, 20); };
    Pen cr(img);
    outer(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_fill(cr);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 7; ++c) {
            roundedRect(cr, c * cell + 3, r * cell + 3, cell - 6, cell - 6, 12);
            if ((r + c) % 2 == 0)
                cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
            else
                cairo_set_source_rgba(cr, 1, 0.86, 0.94, 0.5);
            cairo_fill(cr);
        }
    outer(cr);
    setColor(cr, kPink);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    roundedRect(cr, 6, 6, w - 12, h - 12, 16);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void paintGoalPanel(const Image& img) {
    const double w = img.width();
    auto body = [&](cairo_t* cr) { roundedRect(cr, 3, 3, w - 6, 80, 26); };
    softShadow(img, body, 0, 4, 6, 0.35);
    Pen cr(img);
    body(cr);
    verticalGradient(cr, 3, 83, hex(0xff94c6), hex(0xd9437f));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x9e2358));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, 14, 6, w - 28, 10, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.4);
    cairo_fill(cr);
    // Wells under the level (game x 62), goal (260) and score (from 378) numbers at y 750.
    well(cr, 17, 23, 80, 34);
    well(cr, 185, 23, 140, 34);
    well(cr, 366, 23, 98, 34);
    TextStyle st = outlined(16, hex(0x9e2358));
    drawText(cr, "关卡", 57, 70, st);
    drawText(cr, "目标", 255, 70, st);
    drawText(cr, "得分", 415, 70, st);
}

void paintTimeBarFrame(const Image& img) {
    Pen cr(img);
    roundedRect(cr, 1, 1, 334, 28, 14);
    cairo_set_source_rgba(cr, 0.3, 0.08, 0.28, 0.7);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The little clock at the end of the bar.
    const double cx = 353, cy = 15;
    cairo_arc(cr, cx, cy, 13, 0, 2 * M_PI);
    verticalGradient(cr, 2, 28, hex(0xffffff), hex(0xffe0ef));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xe0305f));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx, cy - 8);
    cairo_move_to(cr, cx, cy);
    cairo_line_to(cr, cx + 6, cy + 3);
    setColor(cr, hex(0x5a1a30));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

void paintTimeBar(const Image& img) {
    const double w = img.width();
    Pen cr(img);
    auto bar = [&](cairo_t* c) { roundedRect(c, 3, 3, w - 6, 24, 12); };
    bar(cr);
    verticalGradient(cr, 3, 27, hex(0xc8ff6a), hex(0x45b81c));
    cairo_fill(cr);
    cairo_save(cr);
    bar(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 7);
    for (double s = -30; s < w + 30; s += 18) {
        cairo_move_to(cr, s, 30);
        cairo_line_to(cr, s + 24, 0);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_stroke(cr);
    roundedRect(cr, 10, 5, w - 20, 7, 3.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_fill(cr);
    cairo_restore(cr);
    bar(cr);
    setColor(cr, hex(0x2c7a10));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void paintItemButton(const Image& img, const items::Item& item) {
    // The button shows what the item does.
    switch (item.effect) {
        case items::Effect::AddTime:
            roundButton(img, blueButton(), false, iconClock);
            break;
        case items::Effect::ClearCandy:
            roundButton(img, redButton(), false, iconBomb);
            break;
        case items::Effect::ClearKind:
            roundButton(img, purpleButton(), false, iconRainbow);
            break;
        case items::Effect::ClearCross:
            roundButton(img, orangeButton(), false, iconCross);
            break;
    }
}

void paintPackButton(const Image& img) {
    // The crystal count is written over the middle (game (135, 680), button at (140, 680)),
    // between the gem (x 2 to 30, game x 67 to 95) and the plus (from x 120, game x 185).
    Pen cr(img);
    roundedRect(cr, 14, 4, 122, 32, 16);
    cairo_set_source_rgba(cr, 0.3, 0.08, 0.3, 0.65);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    crystal(cr, 16, 20, 28);
    cairo_arc(cr, 134, 20, 14, 0, 2 * M_PI);
    verticalGradient(cr, 6, 34, hex(0x9cf06a), hex(0x2f9d1c));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x1f6a10));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    cairo_move_to(cr, 127, 20);
    cairo_line_to(cr, 141, 20);
    cairo_move_to(cr, 134, 13);
    cairo_line_to(cr, 134, 27);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

void paintBigWord(const Image& img, const std::string& text, Rgb top, Rgb bottom, Rgb outline) {
    const double w = img.width(), h = img.height();
    Pen cr(img);
    TextStyle back;
    back.px = h * 0.68;
    back.outlineWidth = h * 0.1;
    back.outline = {1, 1, 1};
    back.top = back.bottom = {1, 1, 1};
    back.shadow = 0.45;
    back.maxWidth = w - 4;
    // A word with a descender ("Ready") is taller: smaller, so that its
    // white edge and shadow end inside the picture.
    const double room = h - 2 * (back.outlineWidth + back.px * 0.07 + 2);  // edge, shadow's drop, air
    if (const TextBox ink = measureText(cr, text, back); ink.h > room) back.px *= room / ink.h;
    drawText(cr, text, w / 2, h / 2, back);
    TextStyle front = back;
    front.outlineWidth = h * 0.05;
    front.outline = outline;
    front.top = top;
    front.bottom = bottom;
    front.shadow = 0;
    front.maxWidth = w - 4 - (back.outlineWidth - front.outlineWidth) * 2;
    drawText(cr, text, w / 2, h / 2, front);
}

void paintGoalBanner(const Image& img) {
    ribbon(img, 6, 18, img.width() - 12, 66, "达成目标！", hex(0xffa51f), 34);
    Pen cr(img);
    for (double x : {22.0, img.width() - 22.0}) {
        starPath(cr, x, 16, 13, 5, 4);
        cairo_set_source_rgb(cr, 1, 0.97, 0.7);
        cairo_fill(cr);
    }
}

void paintGuidePage(const Image& img) {
    const double w = img.width(), h = img.height();
    panel(img, 10, 20, w - 20, h - 34, 30);
    // Low enough that the arch of its top edge stays inside the picture.
    ribbon(img, 70, 11, w - 140, 62, "游戏玩法", hex(0xff6fae), 30);
    Pen cr(img);
    // A link of three blue candies being drawn by a finger.
    const double y = 140, xs[] = {110, 190, 270};
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, xs[0], y);
    cairo_line_to(cr, xs[2], y);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 12);
    cairo_stroke(cr);
    for (double x : xs) candyAt(cr, 3, Stripes::None, x, y, 70);
    Image bubble(60, 60);
    paintBubble(bubble);
    for (double x : xs) drawImage(cr, bubble, x - 42, y - 42, 1.4);
    candyAt(cr, 0, Stripes::None, 340, y, 60);
    // The finger.
    cairo_save(cr);
    cairo_translate(cr, 300, y + 22);
    cairo_rotate(cr, -0.5);
    roundedRect(cr, -11, -4, 22, 52, 11);
    cairo_set_source_rgb(cr, 1, 0.86, 0.74);
    cairo_fill_preserve(cr);
    setColor(cr, kBrown);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    cairo_restore(cr);

    TextStyle st = caption(17, kBrown);
    st.alignLeft = true;
    st.maxWidth = w - 80;
    const char* lines[] = {
        "1. 按住一颗糖果，拖过相邻的同色糖果",   "2. 横、竖、斜都能连，退回上一颗即可取消",
        "3. 松开手指，连住两颗以上就会消除得分", "4. 一次连得越多，得分越高",
        "5. 时间结束时达到目标分数即可过关",
    };
    double ty = 218;
    for (const char* l : lines) {
        drawTextLeft(cr, l, 40, ty, st);
        ty += 34;
    }
    // The special candies and what they clear.
    TextStyle small = caption(15, kPink);
    const struct {
        int kind;
        Stripes s;
        const char* text;
    } specials[] = {{0, Stripes::Row, "消除整行"},
                    {3, Stripes::Column, "消除整列"},
                    {4, Stripes::Cross, "十字消除"},
                    {100, Stripes::None, "消除同类"}};
    roundedRect(cr, 30, 392, w - 60, 124, 18);
    cairo_set_source_rgba(cr, 1, 0.8, 0.9, 0.5);
    cairo_fill(cr);
    drawText(cr, "特殊糖果", w / 2, 410, caption(16, kBrown));
    for (int i = 0; i < 4; ++i) {
        double cx = 72 + i * 92;
        candyAt(cr, specials[i].kind, specials[i].s, cx, 456, 58);
        drawText(cr, specials[i].text, cx, 500, small);
    }
    drawText(cr, "点击继续", w / 2, h - 52, caption(18, hex(0xb06a8a)));
}

void paintItemPage(const Image& img, int page, std::span<const items::Item> table) {
    const double w = img.width(), h = img.height();
    panel(img, 10, 20, w - 20, h - 34, 30);
    ribbon(img, 70, 11, w - 140, 62, "道具说明", hex(0x3fb4f2), 30);
    Pen cr(img);
    const int pages =
        static_cast<int>((table.size() + items::kItemsPerTutorialPage - 1) / items::kItemsPerTutorialPage);
    for (int i = 0; i < items::kItemsPerTutorialPage; ++i) {
        const size_t at = static_cast<size_t>((page - 1) * items::kItemsPerTutorialPage + i);
        if (at >= table.size()) break;
        const items::Item& it = table[at];
        const double top = 100 + i * 210;
        roundedRect(cr, 30, top, w - 60, 190, 20);
        cairo_set_source_rgba(cr, 1, 0.82, 0.9, 0.45);
        cairo_fill(cr);
        itemIconAt(cr, it, 92, top + 70, 96);
        drawTextLeft(cr, it.name, 160, top + 40, outlined(30, kPink));
        TextStyle st = caption(17, kBrown);
        st.alignLeft = true;
        drawTextLeft(cr, it.howTo[0], 160, top + 84, st);
        drawTextLeft(cr, it.howTo[1], 160, top + 110, st);
        crystal(cr, 58, top + 160, 24);
        TextStyle cost = caption(16, hex(0x1a5e9e));
        cost.alignLeft = true;
        // The price the game charges, put into the words of the language painted.
        drawTextLeft(cr, items::withPrice(say(items::kPriceWords), it.price), 76, top + 160, cost);
    }
    if (page == pages) {
        drawText(cr, items::withCount(say(items::kGiftWords), items::tutorialGift().items[0]), w / 2, 532,
                 caption(16, hex(0xd02a6a)));
        drawText(cr, "点击开始游戏", w / 2, h - 52, caption(18, hex(0xb06a8a)));
    } else {
        drawText(cr, "点击继续", w / 2, h - 52, caption(18, hex(0xb06a8a)));
    }
}

void paintTitleLogo(const Image& img) {
    const double w = img.width();
    Pen cr(img);
    const char* chars[] = {"甜", "蜜", "连", "连"};
    const unsigned tops[] = {0xff8ab8, 0xffe066, 0x8cf07a, 0x7cc8ff};
    const unsigned bottoms[] = {0xe0205f, 0xff9a1a, 0x2fae2a, 0x2f6fe0};
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 62 + i * 92, 78 + (i % 2 ? 6 : -4));
        cairo_rotate(cr, i % 2 ? 0.07 : -0.07);
        TextStyle back;
        back.px = 84;
        back.outlineWidth = 9;
        back.outline = {1, 1, 1};
        back.shadow = 0.5;
        drawText(cr, chars[i], 0, 0, back);
        TextStyle front;
        front.px = 84;
        front.outlineWidth = 4;
        front.outline = hex(0x6e1f45);
        front.top = hex(tops[i]);
        front.bottom = hex(bottoms[i]);
        front.shadow = 0;
        drawText(cr, chars[i], 0, 0, front);
        cairo_restore(cr);
    }
    Image rib(static_cast<int>(w), 64);
    ribbon(rib, 80, 6, w - 160, 50, "SWEET LINK", hex(0xa46cf0), 24);
    drawImage(cr, rib, 0, 134);
}

void paintSunburst(const Image& img, int rays, double alpha) {
    const double c = img.width() / 2.0;
    Pen cr(img);
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.95, 0.7, alpha * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.9, 0.6, 0);
    for (int i = 0; i < rays; ++i) {
        double a = i * 2 * M_PI / rays, half = M_PI / rays * 0.55;
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, c, a - half, a + half);
        cairo_close_path(cr);
    }
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_arc(cr, c, c, c * 0.45, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void paintSparkleRing(const Image& img) {
    // Drawn over the logo: thin rays and little stars, clear in the middle.
    const double c = img.width() / 2.0;
    paintSunburst(img, 12, 0.22);
    Pen cr(img);
    cairo_arc(cr, c, c, c * 0.42, 0, 2 * M_PI);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (int i = 0; i < 8; ++i) {
        double a = i * M_PI / 4 + 0.2, r = c * (i % 2 ? 0.82 : 0.68);
        double s = i % 2 ? 9 : 13;
        starPath(cr, c + r * std::cos(a), c + r * std::sin(a), s, s * 0.32, 4, a);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.85);
        cairo_fill(cr);
    }
}

void paintLevelButton(const Image& img) {
    // The number sits 10 above the centre, the star strip 15 below it.
    const double c = img.width() / 2.0;
    auto disc = [&](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, c, c - 1, c - 4, 0, 2 * M_PI);
    };
    softShadow(img, disc, 0, 3, 4, 0.4);
    Pen cr(img);
    glossyFill(cr, disc, hex(0xf25593), 4, 3, 2 * c - 8, 2 * c - 8, 0.7);
}

void paintLevelLock(const Image& img) {
    const double c = img.width() / 2.0;
    auto disc = [&](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, c, c - 1, c - 4, 0, 2 * M_PI);
    };
    softShadow(img, disc, 0, 3, 4, 0.35);
    Pen cr(img);
    glossyFill(cr, disc, hex(0xa3a9bb), 4, 3, 2 * c - 8, 2 * c - 8, 0.6);
    cairo_translate(cr, c, c);
    cairo_scale(cr, c * 0.5, c * 0.5);
    iconLock(cr);
}

void paintStarStrip(const Image& img, int stars) {
    // The strip is centred 15 below the level button's centre, where pages 2
    // to 4 centre the level number on the button: the stars sit in the
    // strip's lower part, 27 below the centre, clear of the number's cells
    // (17 below), so they hang on the button's lower rim.
    const double cy = img.height() / 2.0 + 12;
    for (int i = 0; i < 3; ++i) goldStar(img, 11 + i * 22, cy, i < stars ? 19 : 14, i >= stars);
}

void paintShopBoard(const Image& img, std::span<const items::Pack> packs, std::span<const items::Item> table) {
    const double w = img.width(), h = img.height();
    panel(img, 8, 8, w - 16, h - 16, 34);
    ribbon(img, 90, 34, 260, 64, "商城", hex(0xffa126), 32);
    Pen cr(img);
    drawText(cr, "选一个礼包，立即到账！", w / 2, 136, caption(18, kBrown));
    for (int i = 0; i < 5; ++i) crystal(cr, 150 + i * 35, 182 + (i % 2) * 6, 30);
    // Pack rows; their buy buttons sit at 0.76 of the width and these heights.
    const double rows[] = {0.59, 0.45, 0.336, 0.215, 0.09};
    // What a pack gives, as a line of "name ×amount" entries.
    auto entry = [](const char* name, int n) { return say(name) + " ×" + std::to_string(n); };
    for (int i = 0; i < std::min<int>(5, static_cast<int>(packs.size())); ++i) {
        const items::Pack& pack = packs[static_cast<size_t>(i)];
        const double cy = h - rows[i] * h, rh = i == 0 ? 106 : 72;
        roundedRect(cr, 24, cy - rh / 2, w - 48, rh, 18);
        verticalGradient(cr, cy - rh / 2, cy + rh / 2, hex(0xffffff), hex(0xffe0ee));
        cairo_fill_preserve(cr);
        setColor(cr, hex(0xf0a0c4));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        if (i == 0) {
            // The big pack: a gift box and everything inside it.
            roundedRect(cr, 36, cy - 26, 44, 40, 5);
            verticalGradient(cr, cy - 26, cy + 14, hex(0xff7fb6), hex(0xd9437f));
            cairo_fill(cr);
            cairo_rectangle(cr, 54, cy - 26, 8, 40);
            cairo_rectangle(cr, 32, cy - 32, 52, 10);
            setColor(cr, hex(0xffd21f));
            cairo_fill(cr);
            // A bow on the lid, so the box reads as a gift.
            for (int side : {-1, 1}) {
                cairo_save(cr);
                cairo_translate(cr, 58 + side * 9, cy - 38);
                cairo_rotate(cr, side * -0.45);
                cairo_scale(cr, 10, 6);
                cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                cairo_restore(cr);
                setColor(cr, hex(0xffd21f));
                cairo_fill_preserve(cr);
                setColor(cr, hex(0xd99a00));
                cairo_set_line_width(cr, 1.5);
                cairo_stroke(cr);
            }
            cairo_arc(cr, 58, cy - 35, 4.5, 0, 2 * M_PI);
            setColor(cr, hex(0xffc400));
            cairo_fill_preserve(cr);
            setColor(cr, hex(0xd99a00));
            cairo_set_line_width(cr, 1.5);
            cairo_stroke(cr);
            TextStyle title = outlined(21, kPink);
            title.alignLeft = true;
            drawTextLeft(cr, "超值大礼包", 92, cy - 30, title);
            TextStyle st = caption(15, kBrown);
            st.alignLeft = true;
            // The contents on two lines split where they come out most even,
            // in one type size that fits both short of the buy button.
            const double room = 186;
            std::vector<std::string> entries = {entry(items::kCrystalsName, pack.crystals)};
            for (size_t k = 0; k < table.size() && k < pack.items.size(); ++k)
                if (pack.items[k] > 0) entries.push_back(entry(table[k].name, pack.items[k]));
            auto joined = [&](size_t from, size_t to) {
                std::string line;
                for (size_t k = from; k < to; ++k) line += (line.empty() ? "" : "  ") + entries[k];
                return line;
            };
            std::string lines[2];
            double widest = 1e9;
            for (size_t split = 1; split <= entries.size(); ++split) {
                const std::string a = joined(0, split), b = joined(split, entries.size());
                const double w = std::max(measureText(cr, a, st).w, b.empty() ? 0.0 : measureText(cr, b, st).w);
                if (w < widest) widest = w, lines[0] = a, lines[1] = b;
            }
            if (widest > room) st.px *= room / widest;
            st.maxWidth = room;
            drawTextLeft(cr, lines[0], 92, cy + 2, st);
            if (!lines[1].empty()) drawTextLeft(cr, lines[1], 92, cy + 28, st);
        } else {
            for (int g = 0; g < i; ++g) crystal(cr, 52 + g * 11, cy + 4 - (g % 2) * 8, 30);
            TextStyle st = outlined(24, hex(0x1a5e9e));
            st.alignLeft = true;
            drawTextLeft(cr, entry(items::kCrystalsName, pack.crystals), 108, cy, st);
        }
    }
}

void paintPausePanel(const Image& img) {
    // Buttons: continue (230, 190), end (230, 100), switches (180, 280) and (300, 280).
    const double w = img.width(), h = img.height();
    panel(img, 8, 26, w - 16, h - 34, 34);
    // Low enough that the arch of its top edge stays inside the picture.
    ribbon(img, 110, 9, w - 220, 58, "暂停", hex(0x3fb4f2), 32);
    Pen cr(img);
    drawText(cr, "音效", 180, up(h, 338), caption(18, kBrown));
    drawText(cr, "音乐", 300, up(h, 338), caption(18, kBrown));
}

void paintIntroPanel(const Image& img) {
    // Level number at (280, 385), stars at y 320 to 330, goal hanging from (300, 300),
    // bonus slots at y 180, start at (230, 80), close at (390, 390).
    const double w = img.width(), h = img.height();
    panel(img, 8, 8, w - 16, h - 16, 34);
    Pen cr(img);
    // Left of the level number (at 280, 1.8 times the digits' cells), so that
    // even "101" keeps clear of it. A longer word ends where the Chinese one
    // does, growing to the left.
    if (language() == kOwnLanguage) {
        drawText(cr, "关卡", 160, up(h, 385), outlined(36, kPink));
    } else {
        const TextBox caption = measureText(cr, "关卡", outlined(36, kPink));
        drawTextLeft(cr, "关卡", 196 - caption.w, up(h, 385), outlined(36, kPink));
    }
    // A soft shelf for the stars.
    roundedRect(cr, 112, up(h, 362), 256, 72, 36);
    cairo_set_source_rgba(cr, 0.85, 0.35, 0.55, 0.16);
    cairo_fill(cr);
    // Under the goal number, which hangs from (300, 300) below the stars.
    drawText(cr, "目标分数", 300, up(h, 262), caption(16, kBrown));
    drawText(cr, "本关特殊糖果", 220, up(h, 226), caption(16, kBrown));
    roundedRect(cr, 56, up(h, 206), 328, 52, 26);
    cairo_set_source_rgba(cr, 0.85, 0.35, 0.55, 0.14);
    cairo_fill(cr);
}

void paintWinPanel(const Image& img) {
    // Stars land at (82, 150), (190, 165), (300, 150); the score is written
    // from x 130 at y 81; the buttons sit on the lower edge.
    const double w = img.width(), h = img.height();
    panel(img, 8, 12, w - 16, h - 20, 32);
    Pen cr(img);
    const double sockets[][3] = {{82, 150, 32}, {190, 165, 38}, {300, 150, 32}};
    for (auto& s : sockets) {
        cairo_arc(cr, s[0], up(h, s[1]), s[2], 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.85, 0.35, 0.55, 0.16);
        cairo_fill(cr);
    }
    drawText(cr, "得分", 86, up(h, 81), outlined(20, kPink));
    // Wide enough that six digits (shrunk to 175 points from x 130) end
    // before its rounded end.
    well(cr, 116, up(h, 81) - 23, 206, 46);
}

void paintWinBanner(const Image& img) {
    // Placed at x 240 of a panel whose middle is at 190: the ribbon is drawn
    // around x 190 of this picture.
    ribbon(img, 30, 14, 320, 76, "恭喜过关！", hex(0xffa51f), 36);
}

void paintScoreFrame(const Image& img) {
    // Centred at x 250 on the win panel; its content is centred on the panel's
    // middle (x 190), which is x 130 here.
    Pen cr(img);
    const double cy = img.height() / 2.0;
    drawText(cr, "本关成绩", 130, cy, caption(20, kPink));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double x0 : {40.0, 180.0}) {
        cairo_move_to(cr, x0, cy);
        cairo_line_to(cr, x0 + 40, cy);
    }
    setColor(cr, kPink, 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    for (double x : {34.0, 226.0}) {
        starPath(cr, x, cy, 7, 3, 4);
        setColor(cr, hex(0xffb020));
        cairo_fill(cr);
    }
}

void paintLosePanel(const Image& img) {
    // Goal number at (220, 302) (the goal frame puts it there), again (220, 180), end (220, 90).
    const double w = img.width(), h = img.height();
    panel(img, 8, 26, w - 16, h - 34, 34);
    // Low enough that the arch of its top edge stays inside the picture.
    ribbon(img, 90, 9, w - 180, 58, "闯关失败", hex(0x8a6fd1), 30);
    Pen cr(img);
    well(cr, 130, up(h, 302) - 22, 180, 44);
    drawText(cr, "时间到了，再试一次吧！", 220, up(h, 250), caption(18, kBrown));
}

void paintGoalFrame(const Image& img) {
    // Centred at x 240 on the lose panel; its middle (x 220) is x 190 here,
    // and the goal number is written at (190, 12).
    Pen cr(img);
    const double cy = 20;
    drawText(cr, "目标分数", 190, cy, caption(20, hex(0x6a4fb1)));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double x0 : {90.0, 250.0}) {
        cairo_move_to(cr, x0, cy);
        cairo_line_to(cr, x0 + 50, cy);
    }
    setColor(cr, hex(0x8a6fd1), 0.6);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintBigStar(const Image& img) {
    // The intro tints the stars not yet earned with a mid grey, which
    // multiplies every channel alike: a saturated gold would come out a
    // muddy olive. So the star's body is light, its gold is in a pale warm
    // gradient rather than deep colour, and its rim and bevel are neutral:
    // untinted it reads gold, tinted it reads a dull grey star.
    // A little high in its box and clear of its edges: on the intro its lower
    // points end above the goal number hanging 20 points below its centre.
    const double cx = img.width() / 2.0, cy = img.height() / 2.0 - 2, size = img.width() - 12;
    const double outer = size * 0.5, inner = size * 0.235;
    auto shape = [&](cairo_t* cr) { starPath(cr, cx, cy, outer, inner, 5); };
    softShadow(img, shape, 0, 2, 3, 0.3);
    Pen cr(img);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shape(cr);
    setColor(cr, hex(0xa09680));
    cairo_set_line_width(cr, 4);
    cairo_stroke_preserve(cr);
    verticalGradient(cr, cy - outer, cy + outer * 0.85, hex(0xfff8d8), hex(0xffcf45));
    cairo_fill(cr);
    // Facets from the centre to each point: light on one side, shade on the other.
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        for (int side = -1; side <= 1; side += 2) {
            double a2 = a + side * M_PI / 5;
            cairo_move_to(cr, cx, cy);
            cairo_line_to(cr, cx + outer * std::cos(a), cy + outer * std::sin(a));
            cairo_line_to(cr, cx + inner * std::cos(a2), cy + inner * std::sin(a2));
            cairo_close_path(cr);
            if (side < 0)
                cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            else
                cairo_set_source_rgba(cr, 0.35, 0.3, 0.25, 0.12);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

}  // namespace art
