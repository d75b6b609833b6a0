/*
 * Paints shaded shapes, text and ready-made widgets with cairo and Pango, working in points while
 * the images hold one to three pixels per point. An Image takes its density from a per-thread
 * setting when it is built, and a Pen on it hides that scale and the bleed from the painter.
 * Shapes travel as callbacks that add a path to a context, so one shape can be replayed on a
 * scratch image for its blurred shadow and again for its fill, clip and rim. Painting is strictly
 * back to front: a shadow has to be laid down before the shape that covers it. Text is turned into
 * the painted language, laid out, shrunk to its width limit and then placed by its ink box, not by
 * its line box.
 */
#include "canvas.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "words.h"

namespace art {

// Takes 0xRRGGBB and ignores higher bits: 0xffa126 gives 255/255, 161/255 and 38/255, or about
// 1.0, 0.63 and 0.15.
Rgb hex(unsigned v) {
    return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Rgb lighter(Rgb c, double t) {
    return mix(c, {1, 1, 1}, t);
}
Rgb darker(Rgb c, double t) {
    return mix(c, {0, 0, 0}, t);
}

void setColor(cairo_t* cr, Rgb c, double alpha) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

namespace {
// Each thread starts at 1 and has its own value, so a density set on one thread does not change
// the images built on another.
thread_local int t_density = 1;
}  // namespace

// Remembers the value it replaces, so scopes can nest; they must end in reverse order, as locals
// do, for the right value to come back.
PaintDensity::PaintDensity(int density) : before_(t_density) {
    t_density = density;
}
PaintDensity::~PaintDensity() {
    t_density = before_;
}
int PaintDensity::current() {
    return t_density;
}

// The density is fixed here and later changes to the thread's setting do not touch it. The pixel
// size includes the bleed: 100 points with 10 of bleed on both sides at density 2 is 240 pixels.
// The surface is made in the body because pixelWidth() and pixelHeight() read the members set
// before it.
Image::Image(int w, int h, Bleed bleed) : w_(w), h_(h), density_(t_density), bleed_(bleed) {
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelWidth(), pixelHeight());
    // Cairo reports failure through the surface's status and does not return null, so the status
    // is what has to be tested.
    if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot make a surface");
}
Image::~Image() {
    if (surface_) cairo_surface_destroy(surface_);
}
// The source keeps its sizes but loses its surface, so all that is left to do with it is to
// destroy it or assign to it.
Image::Image(Image&& o) noexcept : surface_(o.surface_), w_(o.w_), h_(o.h_), density_(o.density_), bleed_(o.bleed_) {
    o.surface_ = nullptr;
}
// Swapping hands the old surface to the other object, whose destructor releases it; moving an
// image onto itself changes nothing.
Image& Image::operator=(Image&& o) noexcept {
    std::swap(surface_, o.surface_);
    std::swap(w_, o.w_);
    std::swap(h_, o.h_);
    std::swap(density_, o.density_);
    std::swap(bleed_, o.bleed_);
    return *this;
}

void paintImage(cairo_t* cr, const Image& img, double x, double y, double scale) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    // The source is measured in pixels, so dividing by its density brings it back to points. The
    // bleed offset below is therefore in pixels too: with a left bleed of 10 at density 2, pixel
    // column 20 lands on x.
    cairo_scale(cr, scale / img.density(), scale / img.density());
    cairo_set_source_surface(cr, img.surface(), -img.bleed().left * img.density(), -img.bleed().top * img.density());
    cairo_paint(cr);
    cairo_restore(cr);
}
void Image::save(const std::string& path) const {
    cairo_surface_flush(surface_);
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + path);
}

// Every Pen is a new context with cairo's default state, so colours, clips and line widths set
// through one do not carry over to the next.
Pen::Pen(const Image& img) : cr_(cairo_create(img.surface())) {
    // The scale must come before the shift so that the bleed is counted in points: at density 2
    // with a left bleed of 10, the origin falls on pixel 20.
    cairo_scale(cr_, img.density(), img.density());
    cairo_translate(cr_, img.bleed().left, img.bleed().top);
}
Pen::~Pen() {
    cairo_destroy(cr_);
}

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Caps the radius at half the shorter side, since larger corner arcs would overlap. Passing h
    // / 2 on a wide box gives fully round ends.
    r = std::min({r, w / 2, h / 2});
    // Stops cairo from drawing a line from an earlier current point to the first arc. Any path
    // already there is kept, which panel() relies on to build a ring. The straight sides come from
    // cairo joining each arc to the one before.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // The quarter turn back puts the first vertex straight up. Five points make ten vertices
        // 36 degrees apart, with even ones on the outer radius and odd ones on the inner.
        double a = rotation - M_PI / 2 + i * M_PI / points;
        double r = (i % 2 == 0) ? outer : inner;
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void heartPath(cairo_t* cr, double cx, double cy, double s) {
    // s is the half width; the heart's dip is at cy - 0.55 s, its tip at cy + 0.95 s.
    cairo_new_sub_path(cr);
    // Runs from the tip up the left side to the dip, then down the right with mirrored control
    // points; a change to one half needs the same change in the other. With s = 10 around the
    // origin, the tip is at (0, 9.5) and the left side's curves meet at (-10, -2.8).
    cairo_move_to(cr, cx, cy + 0.95 * s);
    cairo_curve_to(cr, cx - 0.35 * s, cy + 0.62 * s, cx - 1.02 * s, cy + 0.25 * s, cx - 1.0 * s, cy - 0.28 * s);
    cairo_curve_to(cr, cx - 0.98 * s, cy - 0.82 * s, cx - 0.28 * s, cy - 1.0 * s, cx, cy - 0.52 * s);
    cairo_curve_to(cr, cx + 0.28 * s, cy - 1.0 * s, cx + 0.98 * s, cy - 0.82 * s, cx + 1.0 * s, cy - 0.28 * s);
    cairo_curve_to(cr, cx + 1.02 * s, cy + 0.25 * s, cx + 0.35 * s, cy + 0.62 * s, cx, cy + 0.95 * s);
    cairo_close_path(cr);
}

// Only sets the source; the caller still has to fill or stroke. Above y0 and below y1 the end
// colours simply continue. The heights are read in the coordinates in force at this call, so any
// translation must be applied first.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, alpha);
    cairo_set_source(cr, p);
    // The context holds its own reference, so the pattern lives on for as long as it is the
    // source.
    cairo_pattern_destroy(p);
}

namespace {

// One box pass along rows or along columns, all four channels at once.
void boxPass(std::vector<uint32_t>& px, int w, int h, int r, bool rows) {
    // The same loop serves both directions: n is the length of a line, and step is the distance
    // between neighbours in px, 1 along a row and w down a column.
    const int n = rows ? w : h, lines = rows ? h : w;
    const size_t step = rows ? 1 : static_cast<size_t>(w);
    const int span = 2 * r + 1;
    // Working from a copy lets the result be written in place without feeding blurred pixels back
    // in. The r zeros at each end make everything beyond the edge count as transparent.
    std::vector<uint32_t> line(static_cast<size_t>(n) + 2 * r, 0);
    for (int l = 0; l < lines; ++l) {
        uint32_t* base = px.data() + (rows ? static_cast<size_t>(l) * w : static_cast<size_t>(l));
        for (int i = 0; i < n; ++i) line[r + i] = base[i * step];
        // A running sum keeps the cost per pixel the same for any radius. It starts with 2r
        // entries; each step adds the entering one, divides by 2r + 1 and drops the oldest. With r
        // = 1 and a line a, b, c, the first result is (0 + a + b) / 3.
        int sum[4] = {0, 0, 0, 0};
        for (int i = 0; i < 2 * r; ++i)
            for (int c = 0; c < 4; ++c) sum[c] += (line[i] >> (8 * c)) & 0xff;
        for (int i = 0; i < n; ++i) {
            const uint32_t in = line[i + 2 * r], out = line[i];
            uint32_t v = 0;
            for (int c = 0; c < 4; ++c) {
                sum[c] += (in >> (8 * c)) & 0xff;
                // An average cannot exceed 255, so it stays inside its byte. Rounding down alike
                // in all channels also keeps each colour at or below alpha, as premultiplied
                // pixels require.
                v |= static_cast<uint32_t>(sum[c] / span) << (8 * c);
                sum[c] -= (out >> (8 * c)) & 0xff;
            }
            base[i * step] = v;
        }
    }
}

}  // namespace

void blur(Image& img, int radius) {
    if (radius <= 0) return;
    cairo_surface_t* s = img.surface();
    // Cairo must finish pending drawing before the pixels are read directly, and must be told
    // afterwards that they changed, hence the mark_dirty at the end.
    cairo_surface_flush(s);
    const int w = img.pixelWidth(), h = img.pixelHeight(), stride = cairo_image_surface_get_stride(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    // Rows are packed without padding here, because boxPass steps by w while the surface's rows
    // are stride bytes apart.
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<uint32_t*>(data + y * stride), w, px.begin() + static_cast<ptrdiff_t>(y) * w);
    // Three box passes of half the radius each: about a Gaussian of the radius.
    const int r = std::max(1, radius * img.density() / 2);
    // A row pass followed by a column pass equals a square box, at far less work than averaging
    // the square directly.
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(px, w, h, r, true);
        boxPass(px, w, h, r, false);
    }
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + static_cast<ptrdiff_t>(y) * w, w, reinterpret_cast<uint32_t*>(data + y * stride));
    cairo_surface_mark_dirty(s);
}

namespace {

// Paints `fill` (a path filled or stroked on a scratch image), blurred, onto
// the target. Only the path's neighbourhood is blurred, which keeps it quick.
void blurredPaint(const Image& target, const PathFn& path, double dx, double dy, int radius,
                  const std::function<void(cairo_t*)>& fill) {
    double x0, y0, x1, y1;
    {
        // Used for measuring only; nothing is painted through it. The extents are those of the
        // bare path and leave out any line width that fill may stroke with.
        Pen probe(target);
        cairo_translate(probe, dx, dy);
        path(probe);
        cairo_path_extents(probe, &x0, &y0, &x1, &y1);
    }
    // In points, whole ones, so that the scratch image's pixels line up with the target's.
    const Box all = target.extent();
    // Three passes spread colour by about 1.5 times the radius, and softGlow's stroke adds 0.4 of
    // it. A radius of 6 gives a margin of 14 points against 9 for the blur and 2.4 for the stroke.
    const int margin = 2 * radius + 2;
    // Clipped to the target with its bleed, so no time goes into blurring pixels that could not
    // show.
    const int left = std::max(static_cast<int>(all.x0), static_cast<int>(std::floor(x0)) - margin);
    const int top = std::max(static_cast<int>(all.y0), static_cast<int>(std::floor(y0)) - margin);
    const int right = std::min(static_cast<int>(all.x1), static_cast<int>(std::ceil(x1)) + margin);
    const int bottom = std::min(static_cast<int>(all.y1), static_cast<int>(std::ceil(y1)) + margin);
    // Nothing of the shape falls on the picture, so there is no scratch image to make.
    if (right <= left || bottom <= top) return;
    // The scratch image takes the thread's density, which may differ from the target's. Matching
    // them makes one scratch pixel land on exactly one target pixel, with no resampling.
    PaintDensity same(target.density());
    Image tmp(right - left, bottom - top);
    {
        Pen cr(tmp);
        // Moves target point (left, top) to the scratch image's origin; paintImage below puts it
        // back at the same place.
        cairo_translate(cr, dx - left, dy - top);
        path(cr);
        fill(cr);
    }
    blur(tmp, radius);
    Pen cr(target);
    paintImage(cr, tmp, left, top);
}

}  // namespace

void softShadow(const Image& target, const PathFn& path, double dx, double dy, int radius, double alpha, Rgb colour) {
    blurredPaint(target, path, dx, dy, radius, [&](cairo_t* cr) {
        setColor(cr, colour, alpha);
        cairo_fill(cr);
    });
}

void softGlow(const Image& target, const PathFn& path, int radius, Rgb colour, double alpha) {
    blurredPaint(target, path, 0, 0, radius, [&](cairo_t* cr) {
        setColor(cr, colour, alpha);
        // Half of the stroke lies outside the path, so the halo starts 0.4 of the radius beyond
        // the edge before it is blurred.
        cairo_set_line_width(cr, radius * 0.8);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    });
}

// The path callback runs twice, for the body and again for the rim, so it must add the same path
// each time. The box is not measured from the path: the caller gives it, and all the shading is
// placed by it.
void glossyFill(cairo_t* cr, const PathFn& path, Rgb base, double x, double y, double w, double h, double highlight) {
    cairo_save(cr);
    // Body: light from the upper left, deep colour at the lower edge.
    cairo_pattern_t* body =
        cairo_pattern_create_radial(x + 0.38 * w, y + 0.3 * h, 0, x + 0.45 * w, y + 0.45 * h, 0.72 * std::max(w, h));
    Rgb hi = lighter(base, 0.42), lo = darker(base, 0.38);
    cairo_pattern_add_color_stop_rgb(body, 0, hi.r, hi.g, hi.b);
    cairo_pattern_add_color_stop_rgb(body, 0.5, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(body, 1, lo.r, lo.g, lo.b);
    path(cr);
    cairo_set_source(cr, body);
    // Keeps the path so that it can become the clip, which holds the bounce light and highlight
    // inside the shape until the restore.
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(body);
    cairo_clip(cr);

    // Light bouncing back into the lower part.
    cairo_pattern_t* bounce =
        cairo_pattern_create_radial(x + 0.55 * w, y + 1.02 * h, 0, x + 0.55 * w, y + 1.02 * h, 0.5 * w);
    Rgb b = lighter(base, 0.55);
    cairo_pattern_add_color_stop_rgba(bounce, 0, b.r, b.g, b.b, 0.55);
    cairo_pattern_add_color_stop_rgba(bounce, 1, b.r, b.g, b.b, 0);
    cairo_set_source(cr, bounce);
    cairo_paint(cr);
    cairo_pattern_destroy(bounce);

    // The glossy highlight: a soft white lens in the upper part.
    if (highlight > 0) {
        // A unit circle stretched into an ellipse. The scale is undone before filling, while the
        // path stays, because cairo does not save paths with the state. The gradient is thus in
        // plain coordinates: for a 100 x 100 box the lens spans y + 10 to y + 44, the same range
        // as its gradient.
        cairo_save(cr);
        cairo_translate(cr, x + 0.42 * w, y + 0.27 * h);
        cairo_scale(cr, 0.34 * w, 0.17 * h);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        cairo_pattern_t* lens = cairo_pattern_create_linear(0, y + 0.1 * h, 0, y + 0.44 * h);
        cairo_pattern_add_color_stop_rgba(lens, 0, 1, 1, 1, 0.85 * highlight);
        cairo_pattern_add_color_stop_rgba(lens, 1, 1, 1, 1, 0.05 * highlight);
        cairo_set_source(cr, lens);
        cairo_fill(cr);
        cairo_pattern_destroy(lens);
        // A sparkle.
        cairo_arc(cr, x + 0.27 * w, y + 0.3 * h, 0.045 * w, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.9 * highlight);
        cairo_fill(cr);
    }
    // Lifts the clip; with it in force, the outer half of the rim's stroke would be cut off.
    cairo_restore(cr);

    // Rim.
    cairo_save(cr);
    path(cr);
    setColor(cr, darker(base, 0.5), 0.9);
    // A 100 point shape gets a 3.5 point rim; below about 43 points the width stays at 1.5.
    cairo_set_line_width(cr, std::max(1.5, 0.035 * w));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The caller owns the result and must release it with g_object_unref.
PangoLayout* newLayout(cairo_t* cr) {
    PangoLayout* layout = pango_cairo_create_layout(cr);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), options);
    cairo_font_options_destroy(options);
    // The font options were changed on the context after the layout was made, so the layout has to
    // be told to drop what it worked out from the old ones.
    pango_layout_context_changed(layout);
    return layout;
}

namespace {

// Releases the layout when the scope ends. A copy would release the same layout twice, so it is
// built in place and not passed around.
struct Layout {
    PangoLayout* layout;
    ~Layout() { g_object_unref(layout); }
};

// The size comes from px and not from st.px, since fittedLayout tries smaller sizes with the same
// style.
PangoLayout* makeLayout(cairo_t* cr, const std::string& text, const TextStyle& st, double px) {
    PangoLayout* layout = newLayout(cr);
    PangoFontDescription* fd = pango_font_description_new();
    pango_font_description_set_family(fd, st.family.c_str());
    pango_font_description_set_weight(fd, st.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // An absolute size is in device units, so the font map's resolution does not alter it; Pango
    // counts 1024 units to each, making 24 into 24576.
    pango_font_description_set_absolute_size(fd, px * PANGO_SCALE);
    pango_layout_set_font_description(layout, fd);
    pango_font_description_free(fd);
    pango_layout_set_alignment(layout, st.alignLeft ? PANGO_ALIGN_LEFT : PANGO_ALIGN_CENTER);
    if (st.lineSpacing != 1.0) pango_layout_set_line_spacing(layout, static_cast<float>(st.lineSpacing));
    pango_layout_set_text(layout, text.c_str(), -1);
    return layout;
}

// Picks the size that fits maxWidth and returns the layout with its ink box.
PangoLayout* fittedLayout(cairo_t* cr, const std::string& text, const TextStyle& st, PangoRectangle& ink) {
    // Tries the wanted size first, then 6% less each round. Every layout that is too wide is
    // released, and the one returned belongs to the caller.
    double px = st.px;
    for (;;) {
        PangoLayout* layout = makeLayout(cr, text, st, px);
        pango_layout_get_pixel_extents(layout, &ink, nullptr);
        // The outline sticks out on both sides and does not shrink with the text. With a limit of
        // 100, an outline of 4 and ink 110 wide, the ink must come down to 92, about three rounds.
        // Below size 6 it gives up, so a very long text can still be wider than the limit. No
        // limit means one round.
        if (st.maxWidth <= 0 || ink.width + 2 * st.outlineWidth <= st.maxWidth || px < 6) return layout;
        g_object_unref(layout);
        px *= 0.94;
    }
}

// Paints shadow, outline and face in that order, each over the last. (ox, oy) is the layout's
// origin; the ink starts at ink.x, ink.y from there.
void paintLayout(cairo_t* cr, PangoLayout* layout, const PangoRectangle& ink, double ox, double oy,
                 const TextStyle& st) {
    cairo_save(cr);
    if (st.shadow > 0) {
        cairo_save(cr);
        // The drop follows the style's size and not the fitted one, so a shrunken text keeps the
        // shadow distance of the full size.
        cairo_move_to(cr, ox, oy + std::max(2.0, st.px * 0.07));
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0.2, 0.05, 0.05, st.shadow);
        if (st.outlineWidth > 0) {
            cairo_set_line_width(cr, st.outlineWidth * 2);
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            cairo_stroke_preserve(cr);
        }
        cairo_fill(cr);
        cairo_restore(cr);
    }
    cairo_move_to(cr, ox, oy);
    pango_cairo_layout_path(cr, layout);
    if (st.outlineWidth > 0) {
        setColor(cr, st.outline);
        // The stroke is centred on the glyph edge and the face then covers its inner half, so
        // twice the width leaves outlineWidth showing. Round joins keep sharp corners from growing
        // spikes.
        cairo_set_line_width(cr, st.outlineWidth * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
    }
    // One gradient runs over the ink of the whole text, so several lines share it from top to
    // bottom.
    verticalGradient(cr, oy + ink.y, oy + ink.y + ink.height, st.top, st.bottom);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

namespace {
// Borrowed, not owned: the list must stay alive until recording is stopped with null. Unlike the
// density, this is one pointer for all threads.
std::vector<std::string>* g_drawnTexts = nullptr;
}  // namespace

void releaseLibraries() {
    // The font map goes first because it holds on to fonts that use the two libraries below it. No
    // surface, context or layout may still be in use when cairo's static data is reset.
    pango_cairo_font_map_set_default(nullptr);
    cairo_debug_reset_static_data();
    FcFini();
}

void recordDrawnTexts(std::vector<std::string>* sink) {
    g_drawnTexts = sink;
}

namespace {
// The text as said, kept when a test records what is drawn.
std::string saidAndRecorded(const std::string& text) {
    std::string said = say(text);
    if (g_drawnTexts) g_drawnTexts->push_back(said);
    return said;
}
}  // namespace

// The box is relative to the layout's origin, so x and y need not be zero. It is the ink after any
// shrinking, without outline or shadow. Measuring calls say() directly, so it adds nothing to the
// recorded texts.
TextBox measureText(cairo_t* cr, const std::string& text, const TextStyle& st) {
    PangoRectangle ink;
    Layout l{fittedLayout(cr, say(text), st, ink)};
    return {static_cast<double>(ink.x), static_cast<double>(ink.y), static_cast<double>(ink.width),
            static_cast<double>(ink.height)};
}

void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& st) {
    PangoRectangle ink;
    Layout l{fittedLayout(cr, saidAndRecorded(text), st, ink)};
    // Taking off the ink's own offset centres what is seen. With cx = 100, ink.x = 2 and a width
    // of 40, the origin is 78 and the ink covers 80 to 120.
    paintLayout(cr, l.layout, ink, cx - ink.x - ink.width / 2.0, cy - ink.y - ink.height / 2.0, st);
}

void drawTextLeft(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& st) {
    PangoRectangle ink;
    Layout l{fittedLayout(cr, saidAndRecorded(text), st, ink)};
    // The ink's left edge sits exactly at x, so an outline reaches outlineWidth further left.
    paintLayout(cr, l.layout, ink, x - ink.x, cy - ink.y - ink.height / 2.0, st);
}

// In each of these pairs the first colour shades the cap, and the second paints the depth edge and
// the line around the cap.
ButtonColours greenButton() {
    return {hex(0x5ccf3a), hex(0x2f7d1c)};
}
ButtonColours orangeButton() {
    return {hex(0xffa126), hex(0xb55a00)};
}
ButtonColours blueButton() {
    return {hex(0x3fb4f2), hex(0x1a5e9e)};
}
ButtonColours redButton() {
    return {hex(0xf2484b), hex(0x9c1422)};
}
ButtonColours pinkButton() {
    return {hex(0xff6fae), hex(0xb02a6a)};
}
ButtonColours purpleButton() {
    return {hex(0xa46cf0), hex(0x5a2d9e)};
}

namespace {

// The shared body of every button: a darker "depth" edge under a glossy cap.
// Pressed buttons sink onto their edge and lose some light.
void buttonBody(const Image& img, ButtonColours c, bool pressed, const PathFn& shape, double x, double y, double w,
                double h, double depth) {
    // Sinks by three quarters of the depth, so a quarter of the edge still shows: a depth of 8
    // moves the cap by 6 and leaves 2.
    const double sink = pressed ? depth * 0.75 : 0;
    Rgb base = pressed ? darker(c.base, 0.18) : c.base;
    // Has to come before the body, which is painted over it. A pressed button casts no shadow.
    if (!pressed) softShadow(img, shape, 0, depth + 1, 4, 0.35);
    Pen cr(img);
    // Depth edge.
    cairo_save(cr);
    cairo_translate(cr, 0, depth);
    shape(cr);
    setColor(cr, c.rim);
    cairo_fill(cr);
    cairo_restore(cr);
    // Cap.
    cairo_translate(cr, 0, sink);
    shape(cr);
    verticalGradient(cr, y, y + h, lighter(base, pressed ? 0.15 : 0.35), darker(base, 0.12));
    cairo_fill(cr);
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    // Top gloss band.
    roundedRect(cr, x + w * 0.08, y + h * 0.06, w * 0.84, h * 0.42, h * 0.21);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y + h * 0.06, 0, y + h * 0.48);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, pressed ? 0.25 : 0.6);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.05);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    shape(cr);
    setColor(cr, c.rim);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

}  // namespace

void pillButton(const Image& img, const std::string& label, ButtonColours c, bool pressed, double textPx) {
    const double w = img.width(), h = img.height();
    // The cap, its edge and the margins share the height: at h = 60 the depth is 4.8 and the cap
    // 50.2 high from y = 2, so the edge ends at 57 and leaves 3 points for the shadow.
    const double depth = std::max(3.0, h * 0.08);
    const double bx = 3, by = 2, bw = w - 6, bh = h - depth - 5;
    auto shape = [&](cairo_t* cr) { roundedRect(cr, bx, by, bw, bh, bh / 2); };
    buttonBody(img, c, pressed, shape, bx, by, bw, bh, depth);
    Pen cr(img);
    TextStyle st;
    st.px = textPx > 0 ? textPx : bh * 0.52;
    st.outline = darker(c.rim, 0.2);
    st.outlineWidth = std::max(2.0, st.px * 0.09);
    st.top = {1, 1, 1};
    st.bottom = hex(0xfff3c4);
    // A size given by the caller is kept whenever the label fits between the
    // rounded ends' inner curves; otherwise the label shrinks clear of them.
    st.maxWidth = textPx > 0 ? bw - 10 : bw - bh * 0.5;
    // The shift must match the sink in buttonBody, or a pressed label would slide off the middle
    // of its cap.
    drawText(cr, label, w / 2, by + bh / 2 + (pressed ? depth * 0.75 : 0), st);
}

void roundButton(const Image& img, ButtonColours c, bool pressed, const PathFn& icon) {
    const double w = img.width(), h = img.height();
    const double depth = std::max(3.0, h * 0.07);
    // The largest circle that leaves room for edge and margins: a 100 x 100 image has a depth of 7
    // and a diameter of 88, centred at (50, 46).
    const double d = std::min(w - 6, h - depth - 5);
    const double cx = w / 2, cy = 2 + d / 2;
    auto shape = [&](cairo_t* cr) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, cy, d / 2, 0, 2 * M_PI);
    };
    buttonBody(img, c, pressed, shape, cx - d / 2, cy - d / 2, d, d, depth);
    Pen cr(img);
    cairo_translate(cr, cx, cy + (pressed ? depth * 0.75 : 0));
    // One icon unit is 0.3 of the diameter, 26.4 points for a diameter of 88. Line widths are
    // scaled as well, so an icon must give them in these units, and it must set its own colour
    // because a new context starts with black.
    cairo_scale(cr, d * 0.3, d * 0.3);
    icon(cr);
}

void panel(const Image& img, double x, double y, double w, double h, double radius) {
    auto outer = [&](cairo_t* cr) { roundedRect(cr, x, y, w, h, radius); };
    softShadow(img, outer, 0, 6, 12, 0.45);
    Pen cr(img);
    outer(cr);
    verticalGradient(cr, y, y + h, hex(0xff8cc0), hex(0xd9437f));
    cairo_fill(cr);
    // Candy-stripe border.
    cairo_save(cr);
    // Two nested outlines under the even-odd rule leave only the 12 point ring between them as the
    // clip. The rule has to be set before the clip is taken.
    outer(cr);
    roundedRect(cr, x + 12, y + 12, w - 24, h - 24, radius - 10);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_line_width(cr, 7);
    // Each stripe ends h further left at the bottom than it starts at the top, so the starts must
    // run on to w + h to reach the lower right corner.
    for (double s = -h; s < w + h; s += 22) {
        cairo_move_to(cr, x + s, y);
        cairo_line_to(cr, x + s - h, y + h);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.22);
    cairo_stroke(cr);
    cairo_restore(cr);
    // Inner card.
    roundedRect(cr, x + 12, y + 12, w - 24, h - 24, radius - 10);
    verticalGradient(cr, y + 12, y + h - 12, hex(0xfff9ec), hex(0xffe6c7));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0xb8306a));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Outer rim and gloss.
    outer(cr);
    setColor(cr, hex(0x9e2358));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    roundedRect(cr, x + 6, y + 4, w - 12, 10, 5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

void ribbon(const Image& img, double x, double y, double w, double h, const std::string& text, Rgb colour,
            double textPx) {
    // The band is inset by tail at both ends and stops fold above the bottom, where the tails hang
    // lower. With h = 60 these are 27 and 13.2.
    const double tail = h * 0.45, fold = h * 0.22;
    auto band = [&](cairo_t* cr) {
        cairo_move_to(cr, x + tail, y);
        cairo_curve_to(cr, x + w * 0.35, y - h * 0.12, x + w * 0.65, y - h * 0.12, x + w - tail, y);
        cairo_line_to(cr, x + w - tail, y + h - fold);
        cairo_curve_to(cr, x + w * 0.65, y + h - fold - h * 0.12, x + w * 0.35, y + h - fold - h * 0.12, x + tail,
                       y + h - fold);
        cairo_close_path(cr);
    };
    softShadow(img, band, 0, 4, 6, 0.35);
    Pen cr(img);
    // Tails behind the band.
    for (int side = 0; side < 2; ++side) {
        // The right tail is the left one mirrored: dir turns every distance inwards. Tails reach
        // 1.4 times tail inwards, so their inner ends are hidden once the band is painted.
        double sx = side == 0 ? x : x + w, dir = side == 0 ? 1 : -1;
        cairo_move_to(cr, sx + dir * tail * 1.4, y + fold);
        cairo_line_to(cr, sx, y + fold);
        cairo_line_to(cr, sx + dir * tail * 0.45, y + fold + (h - fold) / 2);
        cairo_line_to(cr, sx, y + h);
        cairo_line_to(cr, sx + dir * tail * 1.4, y + h);
        cairo_close_path(cr);
        setColor(cr, darker(colour, 0.25));
        cairo_fill(cr);
        // The darkest piece, a small triangle below the band's lower corner, reads as the cloth
        // turning back to the tail.
        cairo_move_to(cr, sx + dir * tail, y + h - fold);
        cairo_line_to(cr, sx + dir * tail * 1.4, y + h);
        cairo_line_to(cr, sx + dir * tail, y + h);
        cairo_close_path(cr);
        setColor(cr, darker(colour, 0.55));
        cairo_fill(cr);
    }
    band(cr);
    // Starts above y because the curved upper edge rises about 0.09 h over it.
    verticalGradient(cr, y - h * 0.1, y + h - fold, lighter(colour, 0.3), darker(colour, 0.1));
    cairo_fill_preserve(cr);
    setColor(cr, darker(colour, 0.45));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    TextStyle st;
    st.px = textPx;
    st.outline = darker(colour, 0.55);
    st.outlineWidth = std::max(2.0, textPx * 0.08);
    st.bottom = hex(0xfff1a8);
    // Narrower than the band: at w = 400 and h = 60 the text gets 329.8 of the band's 346 points.
    // The text is also raised by 0.04 h to follow the bow.
    st.maxWidth = w - tail * 2.6;
    drawText(cr, text, x + w / 2, y + (h - fold) / 2 - h * 0.04, st);
}

void well(cairo_t* cr, double x, double y, double w, double h) {
    roundedRect(cr, x, y, w, h, h / 2);
    verticalGradient(cr, y, y + h, hex(0x6b2448), hex(0x93406a), 0.85);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // A dark strip along the top looks like shade cast by the rim, which makes the shape seem
    // hollow.
    roundedRect(cr, x + 3, y + 2, w - 6, h * 0.35, h * 0.17);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_fill(cr);
}

void goldStar(const Image& img, double cx, double cy, double size, bool dull) {
    const double outer = size * 0.5, inner = size * 0.23;
    // Lowered a little because a star reaches less far down than up. At size 100 it runs from cy -
    // 46 to about cy + 44.5, close to centred. The facets below repeat this offset and must change
    // with it.
    auto shape = [&](cairo_t* cr) { starPath(cr, cx, cy + size * 0.04, outer, inner, 5); };
    softShadow(img, shape, 0, size * 0.04, std::max(2, static_cast<int>(size * 0.06)), 0.4);
    Pen cr(img);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    Rgb base = dull ? hex(0xb9b9b9) : hex(0xffc21a);
    glossyFill(cr, shape, base, cx - outer, cy - outer, 2 * outer, 2 * outer, 0.9);
    // Facets from the centre to each point give it a bevel.
    cairo_save(cr);
    shape(cr);
    cairo_clip(cr);
    // Each triangle joins the centre, a point and the next inner corner, so just one half of every
    // arm is lightened. The angles match those of starPath without rotation.
    for (int i = 0; i < 5; ++i) {
        double a = -M_PI / 2 + i * 2 * M_PI / 5;
        double a2 = a + M_PI / 5;
        cairo_move_to(cr, cx, cy + size * 0.04);
        cairo_line_to(cr, cx + outer * std::cos(a), cy + size * 0.04 + outer * std::sin(a));
        cairo_line_to(cr, cx + inner * std::cos(a2), cy + size * 0.04 + inner * std::sin(a2));
        cairo_close_path(cr);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_fill(cr);
    cairo_restore(cr);
}

void crystal(cairo_t* cr, double cx, double cy, double s) {
    // A cut gem: a flat top, a pointed bottom.
    const double w = s * 0.5, top = cy - s * 0.32, mid = cy - s * 0.08, tip = cy + s * 0.45;
    // w is half the full width: at s = 100 the gem is 100 wide at mid, 55 across the flat top, and
    // runs from cy - 32 to cy + 45.
    cairo_save(cr);
    cairo_move_to(cr, cx - w * 0.55, top);
    cairo_line_to(cr, cx + w * 0.55, top);
    cairo_line_to(cr, cx + w, mid);
    cairo_line_to(cr, cx, tip);
    cairo_line_to(cr, cx - w, mid);
    cairo_close_path(cr);
    verticalGradient(cr, top, tip, hex(0xb8f4ff), hex(0x1e86d6));
    cairo_fill_preserve(cr);
    setColor(cr, hex(0x0d4f8a));
    // Follows the size down to 24 points; smaller gems keep 1.2 so that the outline does not fade
    // away.
    cairo_set_line_width(cr, std::max(1.2, s * 0.05));
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // Facets.
    cairo_move_to(cr, cx - w, mid);
    cairo_line_to(cr, cx + w, mid);
    cairo_move_to(cr, cx - w * 0.2, top);
    cairo_line_to(cr, cx - w * 0.45, mid);
    cairo_line_to(cr, cx, tip);
    cairo_line_to(cr, cx + w * 0.45, mid);
    cairo_line_to(cr, cx + w * 0.2, top);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.55);
    cairo_set_line_width(cr, std::max(0.8, s * 0.03));
    cairo_stroke(cr);
    // Only the upper left facet is whitened, which suggests light from that side.
    cairo_move_to(cr, cx - w * 0.55, top);
    cairo_line_to(cr, cx - w * 0.2, top);
    cairo_line_to(cr, cx - w * 0.45, mid);
    cairo_line_to(cr, cx - w, mid);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace art
