// White pictograms for the round buttons, drawn in a box from -1 to 1.
#include <cmath>

#include "pictures.h"

namespace art {

namespace {

// Fills the current path white over a dark edge, so it reads on any button.
void ink(cairo_t* cr) {
    // Colour, width and join go back to what they were, but save and restore do not cover the
    // path: the fill uses it up, so the caller starts its next shape with an empty one.
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.25, 0.08, 0.1, 0.55);
    cairo_set_line_width(cr, 0.22);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // The stroke is centred on the outline, so half of its 0.22 falls inside. Filling afterwards
    // covers that half and leaves an edge of 0.11 outside.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Strokes the current path as a thick white line with a dark edge.
void line(cairo_t* cr, double width) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_source_rgba(cr, 0.25, 0.08, 0.1, 0.55);
    // The wide dark stroke goes first and keeps the path for the white one. With width 0.34 the
    // dark band is 0.56, so 0.11 shows on each side.
    cairo_set_line_width(cr, width + 0.22);
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Crosses out an icon that is already drawn. The red 0.3 stroke lies on a white 0.5 one, leaving a
// 0.1 margin on each side that parts it from the white icon.
void slash(cairo_t* cr) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, -1.05, -1.05);
    cairo_line_to(cr, 1.05, 1.05);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.5);
    cairo_stroke_preserve(cr);
    setColor(cr, hex(0xd8203a));
    cairo_set_line_width(cr, 0.3);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace

// Both bars go into one path for a single ink call. They mirror each other about x = 0, with a gap
// from -0.2 to 0.2.
void iconPause(cairo_t* cr) {
    roundedRect(cr, -0.7, -0.85, 0.5, 1.7, 0.15);
    roundedRect(cr, 0.2, -0.85, 0.5, 1.7, 0.15);
    ink(cr);
}

// Unlike ink and line, this sets cap, width and colour without a save, so they remain set on cr
// when it returns.
void iconClock(cairo_t* cr) {
    cairo_arc(cr, 0, 0.05, 1.0, 0, 2 * M_PI);
    ink(cr);
    cairo_arc(cr, 0, 0.05, 0.78, 0, 2 * M_PI);
    setColor(cr, hex(0x1a5e9e));
    cairo_set_line_width(cr, 0.08);
    cairo_stroke(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // The long hand points straight up and the short one about 31 degrees below the horizontal,
    // which reads as four o'clock.
    cairo_move_to(cr, 0, 0.05);
    cairo_line_to(cr, 0, -0.55);
    cairo_move_to(cr, 0, 0.05);
    cairo_line_to(cr, 0.42, 0.3);
    setColor(cr, hex(0x1a5e9e));
    cairo_set_line_width(cr, 0.18);
    cairo_stroke(cr);
    // A plus badge: time is added.
    cairo_arc(cr, 0.78, -0.72, 0.36, 0, 2 * M_PI);
    setColor(cr, hex(0x3cbf2a));
    // The circle is kept so that the same path also gets the white rim. White then stays the
    // source for the plus, which changes only the width.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.08);
    cairo_stroke(cr);
    cairo_move_to(cr, 0.58, -0.72);
    cairo_line_to(cr, 0.98, -0.72);
    cairo_move_to(cr, 0.78, -0.92);
    cairo_line_to(cr, 0.78, -0.52);
    cairo_set_line_width(cr, 0.13);
    cairo_stroke(cr);
}

void iconBomb(cairo_t* cr) {
    cairo_arc(cr, -0.1, 0.2, 0.82, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.25, 0.08, 0.1, 0.6);
    cairo_set_line_width(cr, 0.2);
    cairo_stroke_preserve(cr);
    // The small inner circle sits up and to the left of the body's centre, which puts the light
    // there. The outer radius of 0.85 passes the body's 0.82, so the shading runs right to the
    // rim.
    cairo_pattern_t* p = cairo_pattern_create_radial(-0.4, -0.15, 0.05, -0.1, 0.2, 0.85);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.6, 0.6, 0.68);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.12, 0.12, 0.18);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this one must be dropped or each
    // painting would leak a pattern.
    cairo_pattern_destroy(p);
    roundedRect(cr, 0.22, -0.72, 0.42, 0.34, 0.06);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.36);
    cairo_fill(cr);
    // The fuse starts on the top edge of the neck and ends almost at the star's centre, so the
    // star, drawn later, hides its tip.
    cairo_move_to(cr, 0.45, -0.72);
    cairo_curve_to(cr, 0.55, -1.0, 0.8, -0.95, 0.88, -1.05);
    cairo_set_source_rgb(cr, 0.95, 0.85, 0.6);
    cairo_set_line_width(cr, 0.1);
    cairo_stroke(cr);
    starPath(cr, 0.9, -1.05, 0.32, 0.12, 6);
    setColor(cr, hex(0xffd21f));
    cairo_fill(cr);
    cairo_arc(cr, -0.42, -0.15, 0.14, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.8);
    cairo_fill(cr);
}

void iconRainbow(cairo_t* cr) {
    // Candy drops in three colours, joined in one burst: clears every candy of a kind.
    const unsigned colours[] = {0xf23a4f, 0xffc61a, 0x45c43a, 0x2e8ff2, 0xa54ef2};
    // The radii run 0.95, 0.78, 0.61, 0.44, 0.27. Bands 0.19 wide at steps of 0.17 overlap by
    // 0.02, so no gap shows between colours.
    for (int i = 0; i < 5; ++i) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0, 0.25, 0.95 - i * 0.17, M_PI, 2 * M_PI);
        setColor(cr, hex(colours[i]));
        cairo_set_line_width(cr, 0.19);
        cairo_stroke(cr);
    }
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0.25, 1.05, M_PI, 2 * M_PI);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 0.08);
    cairo_stroke(cr);
    starPath(cr, 0, 0.45, 0.55, 0.24, 5);
    ink(cr);
}

void iconCross(cairo_t* cr) {
    // Both bars share one path: with a line call for each, the dark edge of the second would cut
    // across the first.
    cairo_move_to(cr, -1, 0);
    cairo_line_to(cr, 1, 0);
    cairo_move_to(cr, 0, -1);
    cairo_line_to(cr, 0, 1);
    line(cr, 0.34);
    for (int i = 0; i < 4; ++i) {
        cairo_save(cr);
        cairo_rotate(cr, i * M_PI / 2);
        cairo_move_to(cr, 1.12, 0);
        cairo_line_to(cr, 0.72, -0.36);
        cairo_line_to(cr, 0.72, 0.36);
        cairo_close_path(cr);
        ink(cr);
        cairo_restore(cr);
    }
    cairo_arc(cr, 0, 0, 0.3, 0, 2 * M_PI);
    setColor(cr, hex(0xffd21f));
    cairo_fill(cr);
}

void iconSpeaker(cairo_t* cr, bool on) {
    cairo_move_to(cr, -0.95, -0.35);
    cairo_line_to(cr, -0.5, -0.35);
    cairo_line_to(cr, 0.05, -0.85);
    cairo_line_to(cr, 0.05, 0.85);
    cairo_line_to(cr, -0.5, 0.35);
    cairo_line_to(cr, -0.95, 0.35);
    cairo_close_path(cr);
    ink(cr);
    if (on) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.1, 0, 0.45, -0.9, 0.9);
        // Without a new sub-path, the arc call would draw a straight line from the end of the
        // first wave to the start of this one.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 0.1, 0, 0.85, -0.85, 0.85);
        line(cr, 0.16);
    } else {
        slash(cr);
    }
}

void iconNote(cairo_t* cr, bool on) {
    cairo_move_to(cr, -0.35, 0.55);
    cairo_line_to(cr, -0.35, -0.75);
    cairo_line_to(cr, 0.75, -0.95);
    cairo_line_to(cr, 0.75, 0.35);
    line(cr, 0.16);
    for (double x : {-0.6, 0.5}) {
        cairo_save(cr);
        cairo_translate(cr, x, x < 0 ? 0.6 : 0.4);
        cairo_scale(cr, 0.33, 0.25);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        // The path keeps its squashed shape after the restore, while the pen is even again. Inking
        // inside the scale would make the edge thinner, and unequal in x and y.
        cairo_restore(cr);
        ink(cr);
    }
    if (!on) slash(cr);
}

void iconQuestion(cairo_t* cr) {
    cairo_move_to(cr, -0.5, -0.4);
    cairo_curve_to(cr, -0.5, -1.05, 0.55, -1.05, 0.55, -0.45);
    cairo_curve_to(cr, 0.55, -0.05, 0.0, 0.0, 0.0, 0.35);
    line(cr, 0.32);
    cairo_arc(cr, 0, 0.8, 0.2, 0, 2 * M_PI);
    ink(cr);
}

void iconClose(cairo_t* cr) {
    cairo_move_to(cr, -0.62, -0.62);
    cairo_line_to(cr, 0.62, 0.62);
    cairo_move_to(cr, 0.62, -0.62);
    cairo_line_to(cr, -0.62, 0.62);
    line(cr, 0.36);
}

void iconLock(cairo_t* cr) {
    // The shackle comes first, so that the body, whose top is at -0.05, covers the ends of its
    // legs at 0.05.
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -0.2, 0.5, M_PI, 2 * M_PI);
    cairo_line_to(cr, 0.5, 0.05);
    cairo_move_to(cr, -0.5, 0.05);
    cairo_line_to(cr, -0.5, -0.2);
    line(cr, 0.22);
    roundedRect(cr, -0.8, -0.05, 1.6, 1.1, 0.22);
    // Repeats the dark edge of ink, but with a gold gradient as the fill instead of white.
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0.25, 0.08, 0.1, 0.55);
    cairo_set_line_width(cr, 0.22);
    cairo_stroke_preserve(cr);
    verticalGradient(cr, -0.05, 1.05, hex(0xffe27a), hex(0xe0a21a));
    cairo_fill(cr);
    cairo_restore(cr);
    // The circle and the tapered slot overlap and are filled as one path. Both run the same way
    // round, so the overlap stays filled.
    cairo_arc(cr, 0, 0.38, 0.16, 0, 2 * M_PI);
    cairo_move_to(cr, -0.07, 0.42);
    cairo_line_to(cr, 0.07, 0.42);
    cairo_line_to(cr, 0.1, 0.75);
    cairo_line_to(cr, -0.1, 0.75);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.45, 0.25, 0.05);
    cairo_fill(cr);
}

void iconBag(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -0.45, 0.38, M_PI, 2 * M_PI);
    line(cr, 0.14);
    cairo_move_to(cr, -0.85, -0.45);
    cairo_line_to(cr, 0.85, -0.45);
    cairo_line_to(cr, 0.72, 0.95);
    cairo_line_to(cr, -0.72, 0.95);
    cairo_close_path(cr);
    ink(cr);
    starPath(cr, 0, 0.3, 0.42, 0.18, 5);
    setColor(cr, hex(0xff5f9e));
    cairo_fill(cr);
}

}  // namespace art
