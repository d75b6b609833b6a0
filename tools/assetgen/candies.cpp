// The five candies, their striped and rainbow specials, the link bubble,
// the clearing burst, the beam glows and the bitmap digits.
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace art {

namespace {

// Five kinds that differ in hue and in outline, so they read without colour.
struct Kind {
    Rgb colour;
    PathFn shape;  // in a 100 x 100 box
};

// Pairs a colour with a path builder. Any number outside 0 to 3 gives the diamond, so a wrong kind
// still draws a candy.
Kind kindOf(int kind) {
    switch (kind) {
        case 0:  // red heart
            return {hex(0xf23a4f), [](cairo_t* cr) { heartPath(cr, 50, 46, 42); }};
        case 1:  // yellow star
            return {hex(0xffc61a), [](cairo_t* cr) { starPath(cr, 50, 53, 46, 24, 5); }};
        case 2:  // green wrapped sweet, twisted at both ends
            return {hex(0x45c43a), [](cairo_t* cr) {
                        // The two ends are mirror images: side flips the sign of every x offset
                        // from the middle, so the inner edges stand at 30 and 70.
                        for (int side = -1; side <= 1; side += 2) {
                            cairo_new_sub_path(cr);
                            cairo_move_to(cr, 50 + side * 20, 43);
                            cairo_curve_to(cr, 50 + side * 30, 36, 50 + side * 36, 22, 50 + side * 41, 20);
                            cairo_curve_to(cr, 50 + side * 47, 34, 50 + side * 47, 66, 50 + side * 41, 80);
                            cairo_curve_to(cr, 50 + side * 36, 78, 50 + side * 30, 64, 50 + side * 20, 57);
                            cairo_close_path(cr);
                        }
                        cairo_new_sub_path(cr);
                        // The unit circle is stretched to an ellipse reaching from 21 to 79
                        // across, which overlaps both twisted ends. Restoring the matrix keeps the
                        // path already made but leaves a later stroke evenly thick.
                        cairo_save(cr);
                        cairo_translate(cr, 50, 50);
                        cairo_scale(cr, 29, 27);
                        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
                        cairo_restore(cr);
                    }};
        case 3:  // blue ball
            return {hex(0x2e8ff2), [](cairo_t* cr) {
                        // Without a new sub-path, cairo would draw a line from any current point
                        // to the start of the arc.
                        cairo_new_sub_path(cr);
                        cairo_arc(cr, 50, 50, 40, 0, 2 * M_PI);
                    }};
        default:  // purple diamond
            return {hex(0xa54ef2), [](cairo_t* cr) {
                        cairo_new_sub_path(cr);
                        cairo_move_to(cr, 50, 7);
                        cairo_curve_to(cr, 56, 7, 88, 42, 91, 50);
                        cairo_curve_to(cr, 88, 58, 56, 93, 50, 93);
                        cairo_curve_to(cr, 44, 93, 12, 58, 9, 50);
                        cairo_curve_to(cr, 12, 42, 44, 7, 50, 7);
                        cairo_close_path(cr);
                    }};
    }
}

// Lays three bands in each wanted direction over a candy already filled, clipped to its shape so
// that they end at its edge.
void paintStripes(cairo_t* cr, const PathFn& shape, Rgb colour, Stripes stripes) {
    if (stripes == Stripes::None) return;
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    // A band is 9 wide around its centre: the one at 32 covers 27.5 to 36.5, and the next starts
    // at 45.5.
    auto band = [&](bool horizontal, double at) {
        if (horizontal)
            cairo_rectangle(cr, 0, at - 4.5, 100, 9);
        else
            cairo_rectangle(cr, at - 4.5, 0, 9, 100);
    };
    // Both passes build the same bands, since stroking uses up the path. All dark edges go down
    // before any white, so where rows and columns cross the white covers the edges inside. Of the
    // 3 wide line, 1.5 stays visible outside each band.
    for (int pass = 0; pass < 2; ++pass) {
        for (double at : {32.0, 50.0, 68.0}) {
            if (stripes == Stripes::Row || stripes == Stripes::Cross) band(true, at);
            if (stripes == Stripes::Column || stripes == Stripes::Cross) band(false, at);
        }
        if (pass == 0) {
            setColor(cr, darker(colour, 0.5), 0.55);
            cairo_set_line_width(cr, 3);
            cairo_stroke(cr);
        } else {
            cairo_set_source_rgba(cr, 1, 1, 1, 0.88);
            cairo_fill(cr);
        }
    }
    cairo_restore(cr);
}

// Paints the highlight: a white ellipse near the top, fading downwards and clipped to the shape.
// The ellipse spans y 16 to 42, the same range as its gradient.
void lens(cairo_t* cr, const PathFn& shape, double strength) {
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    cairo_save(cr);
    cairo_translate(cr, 44, 29);
    cairo_scale(cr, 26, 13);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 16, 0, 42);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.8 * strength);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// The candy takes this share of its box, so neighbours on the board keep a gap.
constexpr double kCandyScale = 0.9;

// Wraps a path so that it is scaled about the middle of the box: x = 8 moves to 50 - 42 * 0.9 =
// 12.2. The restore undoes the matrix but not the path, so line widths chosen by the caller are
// not scaled.
PathFn shrunk(PathFn shape) {
    return [shape](cairo_t* cr) {
        cairo_save(cr);
        cairo_translate(cr, 50, 50);
        cairo_scale(cr, kCandyScale, kCandyScale);
        cairo_translate(cr, -50, -50);
        shape(cr);
        cairo_restore(cr);
    };
}

}  // namespace

void paintCandy(const Image& img, int kind, Stripes stripes) {
    Kind k = kindOf(kind);
    // The shrunk shape replaces the original before anything is painted, so shadow, fill, stripes
    // and outline share one edge.
    k.shape = shrunk(k.shape);
    softShadow(img, k.shape, 0, 4, 6, 0.45);
    Pen cr(img);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Half the side of the candy's box after shrinking: 37.8, so the fill is given the square from
    // 12.2 to 87.8.
    const double half = 42 * kCandyScale;
    glossyFill(cr, k.shape, k.colour, 50 - half, 50 - half, 2 * half, 2 * half, stripes == Stripes::None ? 1.0 : 0.0);
    // The highlight and the dark outline come after the stripes, which would otherwise cover them.
    // The outline also hides the cut ends of the bands.
    if (stripes != Stripes::None) {
        paintStripes(cr, k.shape, k.colour, stripes);
        lens(cr, k.shape, 0.9);
        k.shape(cr);
        setColor(cr, darker(k.colour, 0.5));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    }
    if (stripes == Stripes::Cross) {
        // A bright spark in the middle marks the strongest of the stripes.
        starPath(cr, 50, 51, 13, 5.5, 4, M_PI / 4);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 1);
        cairo_fill_preserve(cr);
        setColor(cr, darker(k.colour, 0.4));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

// Paints from back to front: glow, shadow, coloured wedges, shading, sprinkles, highlight and
// outline. The wedges, shading and sprinkles share one clip to the ball.
void paintRainbowCandy(const Image& img) {
    auto ball = [](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 50, 50, 41 * kCandyScale, 0, 2 * M_PI);
    };
    softGlow(img, ball, 8, hex(0xfff2a0), 0.8);
    softShadow(img, ball, 0, 4, 6, 0.4);
    Pen cr(img);
    const unsigned colours[] = {0xf23a4f, 0xff9d1a, 0xffe21a, 0x45c43a, 0x2e8ff2, 0xa54ef2};
    cairo_save(cr);
    ball(cr);
    cairo_clip(cr);
    // Six swirling wedges.
    for (int i = 0; i < 6; ++i) {
        // Each wedge takes a sixth of the turn. Its second edge has the angle of the next wedge's
        // first edge, so the colours meet without a gap.
        double a0 = i * M_PI / 3, a1 = a0 + M_PI / 3;
        cairo_move_to(cr, 50, 50);
        // The edge is a curve made of short lines: while the radius grows from 0 to 44 the angle
        // grows by 1.1 radians. Halfway, at s = 6, the radius is 22 and the turn 0.55.
        for (int s = 0; s <= 12; ++s) {
            double t = s / 12.0, r = 44 * t, a = a0 + 1.1 * t;
            cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
        }
        // The outer arc lies at radius 44, beyond the ball's 36.9, so the clip gives the rim and
        // not the wedges.
        cairo_arc(cr, 50, 50, 44, a0 + 1.1, a1 + 1.1);
        // The way back to the middle follows the second edge with the same twist, which closes the
        // wedge.
        for (int s = 12; s >= 0; --s) {
            double t = s / 12.0, r = 44 * t, a = a1 + 1.1 * t;
            cairo_line_to(cr, 50 + r * std::cos(a), 50 + r * std::sin(a));
        }
        cairo_close_path(cr);
        setColor(cr, hex(colours[i]));
        cairo_fill(cr);
    }
    // Shade into a sphere.
    cairo_pattern_t* sh = cairo_pattern_create_radial(40, 36, 4, 50, 50, 46);
    // The light centre sits up and left of the ball's middle. White fades out by 0.55 of the way,
    // then a dark blue tone grows towards the rim.
    cairo_pattern_add_color_stop_rgba(sh, 0, 1, 1, 1, 0.45);
    cairo_pattern_add_color_stop_rgba(sh, 0.55, 1, 1, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(sh, 1, 0, 0, 0.1, 0.45);
    cairo_set_source(cr, sh);
    cairo_paint(cr);
    cairo_pattern_destroy(sh);
    // Sprinkles.
    const double dots[][2] = {{32, 57}, {61, 68}, {68, 45}, {45, 71}, {56, 32}, {29, 43}, {72, 59}};
    for (auto& d : dots) {
        cairo_arc(cr, d[0], d[1], 2.6, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
        cairo_fill(cr);
    }
    // The clip has to go before the outline is stroked, or the outer half of its width would be
    // cut off.
    cairo_restore(cr);
    lens(cr, ball, 1.0);
    ball(cr);
    setColor(cr, hex(0x5a2d6e));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

void paintBubble(const Image& img) {
    // Both the middle and the radius come from the width alone, so the image should be square. The
    // margin of 3 leaves room for the outer half of the 2.5 wide rim.
    const double c = img.width() / 2.0, r = c - 3;
    Pen cr(img);
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, r * 0.55, c, c, r);
    // Inside the inner circle the gradient keeps its first stop, which is fully transparent, so
    // the candy under the bubble stays visible.
    cairo_pattern_add_color_stop_rgba(p, 0, 0.7, 0.95, 1, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 0.75, 0.75, 0.95, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.9);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, c, c, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    // The blue ring is set 3 further in, which leaves a gap of 1 between it and the white rim.
    cairo_arc(cr, c, c, r - 3, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.45, 0.75, 1, 0.7);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Window reflections.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // Cairo's y axis points down, so angles between one and one and a half times pi lie at the
    // upper left.
    cairo_arc(cr, c, c, r * 0.78, M_PI * 1.08, M_PI * 1.42);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.95);
    cairo_set_line_width(cr, 3.5);
    cairo_stroke(cr);
    // The small dot at the lower right is filled with the white still set from the arc.
    cairo_arc(cr, c + r * 0.52, c + r * 0.5, 2.2, 0, 2 * M_PI);
    cairo_fill(cr);
}

// Paints one step of the burst. Frames 0 to 5 take t from 0 to 1, and sizes, distances and
// opacities are worked out from t, so no frame depends on another having been painted.
void paintBurst(const Image& img, int frame) {
    const double t = frame / 5.0, c = img.width() / 2.0;
    Pen cr(img);
    // Flash, then a fading warm glow.
    cairo_pattern_t* f = cairo_pattern_create_radial(c, c, 0, c, c, 20 + 22 * t);
    // The middle is fully opaque in frames 0 and 1, then drops to 0.7 * 0.6 = 0.42 in frame 2 and
    // to nothing in frame 5.
    cairo_pattern_add_color_stop_rgba(f, 0, 1, 1, 0.92, frame < 2 ? 1.0 : 0.7 * (1 - t));
    cairo_pattern_add_color_stop_rgba(f, 0.5, 1, 0.8, 0.35, 0.55 * (1 - t));
    cairo_pattern_add_color_stop_rgba(f, 1, 1, 0.6, 0.3, 0);
    cairo_set_source(cr, f);
    cairo_paint(cr);
    cairo_pattern_destroy(f);
    // Expanding ring.
    cairo_arc(cr, c, c, 12 + 32 * t, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.85, 0.35, 1 - 0.75 * t);
    // The line thins from 11 to 2 while the ring grows from radius 12 to 44. The path is kept so
    // that a narrower pale line can run along its middle.
    cairo_set_line_width(cr, 9 * (1 - t) + 2);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 0.9, 1 - 0.8 * t);
    cairo_set_line_width(cr, 3.5 * (1 - t) + 1);
    cairo_stroke(cr);
    // Sparkles thrown outwards, alternating gold and pink.
    for (int i = 0; i < 8; ++i) {
        // Odd sparkles are turned by a further 0.3 radians and fly less far, which breaks up the
        // even spacing.
        double a = i * M_PI / 4 + (i % 2) * 0.3;
        // The square root makes the throw fast at first: an even sparkle moves from 10 to about 27
        // in frame 1 and ends at 48.
        double d = 10 + (i % 2 ? 30 : 38) * std::sqrt(t);
        double s = (i % 2 ? 8.0 : 11.0) * (1 - 0.55 * t);
        starPath(cr, c + d * std::cos(a), c + d * std::sin(a), s, s * 0.38, 4, a);
        Rgb col = i % 2 ? hex(0xff5fae) : hex(0xffd21f);
        setColor(cr, col, 1 - 0.7 * t);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.8 * (1 - t));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    // Crumbs.
    for (int i = 0; i < 6; ++i) {
        double a = i * M_PI / 3 + 0.5;
        double d = 8 + 28 * t;
        // The term 6 * t * t pulls the crumbs downwards, more strongly towards the end, as if they
        // fell.
        cairo_arc(cr, c + d * std::cos(a), c + d * std::sin(a) + 6 * t * t, 3.5 * (1 - t) + 1, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 1 - 0.8 * t);
        cairo_fill(cr);
    }
}

// White in the middle turns into the colour and fades to nothing at radius c. On a square image
// the glow therefore ends at the edges without a visible border, and the corners stay clear.
void paintGlow(const Image& img, Rgb colour) {
    const double c = img.width() / 2.0;
    Pen cr(img);
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, c);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.3, colour.r, colour.g, colour.b, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 0.7, colour.r, colour.g, colour.b, 0.2);
    cairo_pattern_add_color_stop_rgba(p, 1, colour.r, colour.g, colour.b, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

void paintNumberStrip(const Image& img) {
    // The cell after '9' is ':' in character order; it holds a plus sign, so
    // ":120" reads "+120" on the gain pop-ups.
    const char glyphs[] = "./0123456789+";
    // The cells follow character codes from '.' on, so a character's cell is its code minus that
    // of '.': '7' is in cell 9 and ':' in cell 12. Changing the order of the glyphs would break
    // that.
    const double cell = 26, h = 34;
    // Numbers are laid out one cell per glyph, so each digit fills its cell:
    // bold digits stretched until neighbouring outlines almost touch, their
    // ink filling the height. The "1" comes from a monospaced face, whose
    // "1" has a foot and a flag and so is as wide as the others.
    const double outline = 2.0, air = 0.5;
    // The room left for the ink is 21 by 29, after taking 2.5 off each side for outline and air.
    const double inkW = cell - 2 * (outline + air), inkH = h - 2 * (outline + air);
    Pen cr(img);
    // Makes a layout for one glyph; the caller owns it and has to release it, as inkOf and the
    // loop below both do.
    auto layoutFor = [&](char g) {
        PangoLayout* layout = newLayout(cr);
        PangoFontDescription* fd =
            pango_font_description_from_string(g == '1' ? "Liberation Mono Bold" : "Liberation Sans Bold");
        pango_font_description_set_absolute_size(fd, 40 * PANGO_SCALE);
        pango_layout_set_font_description(layout, fd);
        // The layout keeps its own copy of the description, so this one can be freed at once.
        pango_font_description_free(fd);
        pango_layout_set_text(layout, std::string(1, g).c_str(), -1);
        return layout;
    };
    auto inkOf = [&](char g) {
        PangoLayout* layout = layoutFor(g);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(layout, &ink, nullptr);
        g_object_unref(layout);
        return ink;
    };
    double widest = 0;
    // Digits other than "1" share one horizontal scale taken from the widest of these four, so
    // they keep their widths relative to each other.
    for (char g : {'0', '2', '4', '8'}) widest = std::max(widest, static_cast<double>(inkOf(g).width));
    const PangoRectangle zero = inkOf('0');
    for (int i = 0; i < 13; ++i) {
        const char g = glyphs[i];
        PangoLayout* layout = layoutFor(g);
        PangoRectangle ink;
        pango_layout_get_pixel_extents(layout, &ink, nullptr);
        // Digits and the slash fill the height; the point and the plus keep
        // their size and place against the digits.
        const bool tall = g == '/' || (g >= '0' && g <= '9');
        // The "1" is measured against itself, as its face has other proportions than the one the
        // common scale comes from.
        double sx = g == '1' ? inkW / ink.width : inkW / widest;
        double sy = tall ? inkH / ink.height : inkH / zero.height;
        // The point is centred by the middle of the zero instead of its own, which keeps it low in
        // the cell, where it stands beside a digit.
        double cy = tall ? ink.y + ink.height / 2.0 : zero.y + zero.height / 2.0;
        double cx = i * cell + cell / 2;
        if (g == '+') {
            // The gain pop-ups of neighbouring cells overlap by most of a
            // cell: a small plus at the right of its cell, next to the
            // digits it leads, leaves the last digit of the pop-up before
            // it uncovered.
            const double plus = 11;
            sx = sy = plus / ink.width;
            cy = ink.y + ink.height / 2.0;
            // In the last cell, i = 12, the middle falls at 329: the plus covers 323.5 to 334.5,
            // and its outline ends at 336.5, inside the cell's edge at 338.
            cx = (i + 1) * cell - outline - 1.5 - plus / 2;
        }
        cairo_save(cr);
        // The clip keeps a glyph from spilling into the neighbouring cell of the strip.
        cairo_rectangle(cr, i * cell, 0, cell, h);
        cairo_clip(cr);
        // The path is made stretched; the outline is stroked unstretched, so
        // it is as thick across as down.
        cairo_save(cr);
        cairo_translate(cr, cx, h / 2);
        // The cap of 1.6 limits how far a glyph may be widened, even if it then leaves part of its
        // cell empty.
        cairo_scale(cr, std::min(sx, 1.6), sy);
        // The layout starts at the current point, so this offset brings the middle of the ink, not
        // of the layout, to the translated origin.
        cairo_move_to(cr, -ink.x - ink.width / 2.0, -cy);
        pango_cairo_layout_path(cr, layout);
        cairo_restore(cr);
        setColor(cr, hex(0x5a1a08));
        cairo_set_line_width(cr, outline * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        // The stroke is twice the outline's width because the fill that follows covers its inner
        // half, leaving 2 outside the glyph.
        cairo_stroke_preserve(cr);
        verticalGradient(cr, outline + air, h - outline - air, hex(0xffffff), hex(0xffc928));
        cairo_fill(cr);
        cairo_restore(cr);
        g_object_unref(layout);
    }
}

void paintSlot(const Image& img) {
    const double w = img.width(), h = img.height();
    Pen cr(img);
    // The inset of 1.5 keeps the 2 wide border inside the picture, with half a pixel to spare.
    roundedRect(cr, 1.5, 1.5, w - 3, h - 3, 10);
    verticalGradient(cr, 0, h, hex(0xc98aa6), hex(0xf3d3df));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x9e4a72));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A faint dark band across the top makes the slot look sunken.
    roundedRect(cr, 4, 3, w - 8, h * 0.35, 6);
    cairo_set_source_rgba(cr, 0.3, 0, 0.15, 0.18);
    cairo_fill(cr);
}

void paintBonusIcon(const Image& img, Stripes stripes, bool rainbow) {
    // A small candy on the left and what it does on the right.
    Image candy(100, 100);
    // With rainbow set, stripes has no effect on the candy. Otherwise the direction also picks the
    // kind: the heart for rows, the ball for columns and the diamond for the rest.
    if (rainbow)
        paintRainbowCandy(candy);
    else
        paintCandy(candy, stripes == Stripes::Row ? 0 : stripes == Stripes::Column ? 3 : 4, stripes);
    const double h = img.height();
    Pen cr(img);
    // The candy fills a square as high as the picture, so the width beyond h is what the sign has
    // to itself.
    paintImage(cr, candy, 0, 0, h / 100);
    // The sign a little left of the free space's middle, so its outline ends
    // inside the picture.
    const double cx = h + (img.width() - h) / 2 - 1.5, cy = h / 2, s = h * 0.34;
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Adds a double-headed arrow to the path without painting it, so that a cross can collect two
    // arrows and stroke them together. (dx, dy) is a unit step along one axis.
    auto arrow = [&](double dx, double dy) {
        cairo_move_to(cr, cx - dx * s, cy - dy * s);
        cairo_line_to(cr, cx + dx * s, cy + dy * s);
        for (int e = -1; e <= 1; e += 2) {
            double ex = cx + e * dx * s, ey = cy + e * dy * s;
            // Each head has barbs 5 back from the tip and 4 to either side. For a row arrow's
            // right end they start at ex - 5, with cy + 4 and cy - 4.
            cairo_move_to(cr, ex - e * dx * 5 + dy * 4, ey - e * dy * 5 + dx * 4);
            cairo_line_to(cr, ex, ey);
            cairo_line_to(cr, ex - e * dx * 5 - dy * 4, ey - e * dy * 5 - dx * 4);
        }
    };
    if (rainbow) {
        starPath(cr, cx, cy + 1, s * 1.05, s * 0.45, 5);
    } else {
        if (stripes == Stripes::Row || stripes == Stripes::Cross) arrow(1, 0);
        if (stripes == Stripes::Column || stripes == Stripes::Cross) arrow(0, 1);
    }
    setColor(cr, hex(0x6e1f45));
    cairo_set_line_width(cr, 5);
    // The path is kept for a second pass. On arrows, a 2.5 wide white line over this 5 wide dark
    // one leaves 1.25 of dark on each side; the star is filled instead, which covers the inner
    // half of its outline.
    cairo_stroke_preserve(cr);
    if (rainbow) {
        setColor(cr, hex(0xffd21f));
        cairo_fill(cr);
    } else {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    }
}

}  // namespace art
