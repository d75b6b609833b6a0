// The application icon: the red heart candy on a candy-pink tile, painted
// once large and scaled down for every size desktops and phones ask for, and
// drawn the same way as a scalable vector picture (SVG). The maskable form
// (for phones that cut icons to their own shape) fills the whole square and
// keeps the candy inside the middle circle every mask keeps.
#include <cairo-svg.h>

#include <cmath>
#include <stdexcept>
#include <tuple>

#include "pictures.h"

namespace art {

namespace {

constexpr int kMaster = 512;

// All shapes in a 100 x 100 box, scaled onto the master.
constexpr double kUnit = kMaster / 100.0;

PathFn scaled(PathFn shape) {
    return [shape](cairo_t* cr) {
        cairo_save(cr);
        cairo_scale(cr, kUnit, kUnit);
        shape(cr);
        cairo_restore(cr);
    };
}

// Paints a soft shadow of a path, moved down by dy, spread by radius.
using ShadowFn = std::function<void(const PathFn& path, double dy, int radius, double alpha)>;

void paintIcon(cairo_t* cr, const ShadowFn& shadow, bool maskable = false) {
    // The tile leaves a margin for its shadow, as desktop icons do; a
    // maskable icon is all tile, the mask giving its shape.
    const PathFn tile = maskable ? scaled([](cairo_t* cr) { cairo_rectangle(cr, 0, 0, 100, 100); })
                                 : scaled([](cairo_t* cr) { roundedRect(cr, 6, 5, 88, 88, 20); });
    if (!maskable) shadow(tile, 2.2 * kUnit, static_cast<int>(2.5 * kUnit), 0.4);
    tile(cr);
    verticalGradient(cr, 5 * kUnit, 93 * kUnit, hex(0xffb3d6), hex(0xd9437f));
    cairo_fill(cr);
    // Candy stripes across the tile, faint.
    cairo_save(cr);
    tile(cr);
    cairo_clip(cr);
    cairo_set_line_width(cr, 4 * kUnit);
    for (double s = -100; s < 200; s += 14) {
        cairo_move_to(cr, s * kUnit, 0);
        cairo_line_to(cr, (s - 100) * kUnit, 100 * kUnit);
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_stroke(cr);
    // Gloss over the top half.
    cairo_rectangle(cr, 0, 0, 100 * kUnit, 46 * kUnit);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 5 * kUnit, 0, 46 * kUnit);
    cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(g, 1, 1, 1, 1, 0.0);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    cairo_restore(cr);
    if (!maskable) {
        tile(cr);
        setColor(cr, hex(0x9e2358));
        cairo_set_line_width(cr, 1.6 * kUnit);
        cairo_stroke(cr);
    }

    // The heart candy, large enough to read at 16 pixels; in the maskable
    // form drawn at 0.8 about the middle, inside the circle of 40 % radius.
    const double k = maskable ? 0.8 : 1.0;
    const auto heart = [k](cairo_t* cr) { heartPath(cr, 50, 50, 33 * k); };
    shadow(scaled(heart), 2.5 * kUnit * k, static_cast<int>(2 * kUnit * k), 0.45);
    cairo_save(cr);
    cairo_scale(cr, kUnit, kUnit);
    cairo_translate(cr, 50, 50);
    cairo_scale(cr, k, k);
    cairo_translate(cr, -50, -50);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    glossyFill(cr, heart, hex(0xf23a4f), 17, 17, 66, 66);
    heart(cr);
    setColor(cr, hex(0x8a1022));
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // Two sparkles beside it.
    for (auto [x, y, s] : {std::tuple{80.0, 22.0, 8.0}, std::tuple{22.0, 78.0, 5.5}}) {
        starPath(cr, x, y, s, s * 0.3, 4);
        cairo_set_source_rgba(cr, 1, 1, 0.9, 0.95);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

void paintMaster(const Image& img, bool maskable) {
    Pen cr(img);
    paintIcon(
        cr,
        [&](const PathFn& path, double dy, int radius, double alpha) { softShadow(img, path, 0, dy, radius, alpha); },
        maskable);
}

void paintScaled(const Image& img, bool maskable) {
    Image master(kMaster, kMaster);
    paintMaster(master, maskable);
    Pen cr(img);
    const double k = img.width() / static_cast<double>(kMaster);
    cairo_scale(cr, k, img.height() / static_cast<double>(kMaster));
    cairo_set_source_surface(cr, master.surface(), 0, 0);
    // A box filter over the whole footprint keeps the small sizes crisp.
    cairo_pattern_set_filter(cairo_get_source(cr), k < 1 ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
}

// A vector drawing has no blur: the shadow is the path filled faintly and
// widened in rings of fainter paint, which fades it out over about the same
// spread as the blur of the pictures.
void paintVectorShadow(cairo_t* cr, const PathFn& path, double dy, int radius, double alpha) {
    constexpr int kRings = 10;
    cairo_save(cr);
    cairo_translate(cr, 0, dy);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path(cr);
    cairo_set_source_rgba(cr, 0.15, 0.05, 0.1, alpha * 0.6);
    cairo_fill(cr);
    for (int i = kRings; i >= 1; --i) {
        path(cr);
        cairo_set_line_width(cr, 2.0 * radius * i / kRings);
        cairo_set_source_rgba(cr, 0.15, 0.05, 0.1, alpha / kRings);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace

void writeAppIconSvg(const std::string& path) {
    cairo_surface_t* svg = cairo_svg_surface_create(path.c_str(), kMaster, kMaster);
    cairo_svg_surface_set_document_unit(svg, CAIRO_SVG_UNIT_PX);
    cairo_t* cr = cairo_create(svg);
    paintIcon(cr, [cr](const PathFn& shape, double dy, int radius, double alpha) {
        paintVectorShadow(cr, shape, dy, radius, alpha);
    });
    cairo_destroy(cr);
    cairo_surface_finish(svg);
    const cairo_status_t status = cairo_surface_status(svg);
    cairo_surface_destroy(svg);
    if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}

void paintAppIcon(const Image& img) {
    paintScaled(img, false);
}

void paintMaskableIcon(const Image& img) {
    paintScaled(img, true);
}

const std::vector<int>& appIconSizes() {
    static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 192, 256, 512};
    return sizes;
}

const std::vector<int>& maskableIconSizes() {
    static const std::vector<int> sizes = {192, 512};
    return sizes;
}

}  // namespace art
