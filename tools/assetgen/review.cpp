/*
 * Lays a library's pictures out on one sheet, seven to a row in name order, and saves it. Each is
 * fitted to its cell over a checkerboard that shows through transparent parts, with its name and
 * pixel size below.
 */
#include "review.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace art {

namespace {

void checkerboard(cairo_t* cr, double x, double y, double w, double h, double cell) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0.82, 0.82, 0.84);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.66);
    // Odd rows start one square in; the clip trims squares that overhang, so w and h need not be
    // multiples of cell.
    for (int r = 0; r * cell < h; ++r)
        for (int c = (r % 2); c * cell < w; c += 2) cairo_rectangle(cr, x + c * cell, y + r * cell, cell, cell);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void writeContactSheet(const Library& lib, const std::string& path) {
    const int cols = 7, cellW = 210, thumb = 190, labelH = 40;
    // Rounds up to make room for a part-filled last row: 15 pictures give 21 / 7 = 3.
    const int rows = static_cast<int>((lib.size() + cols - 1) / cols);
    Image sheet(cols * cellW, rows * (thumb + labelH) + 10);
    Pen cr(sheet);
    cairo_set_source_rgb(cr, 0.97, 0.96, 0.95);
    cairo_paint(cr);
    TextStyle st;
    st.family = "Liberation Sans";
    st.px = 12;
    st.bold = false;
    st.top = st.bottom = {0.15, 0.15, 0.2};
    st.shadow = 0;
    st.maxWidth = cellW - 8;
    int i = 0;
    for (const auto& [name, img] : lib) {
        const double x0 = (i % cols) * cellW + (cellW - thumb) / 2.0, y0 = (i / cols) * (thumb + labelH) + 10;
        // The 1.0 stops small pictures being enlarged; 380 x 100 gets k = 0.5, drawn 190 x 50.
        const double k =
            std::min({1.0, thumb / static_cast<double>(img.width()), thumb / static_cast<double>(img.height())});
        const double w = img.width() * k, h = img.height() * k;
        const double x = x0 + (thumb - w) / 2, y = y0 + (thumb - h) / 2;
        checkerboard(cr, x, y, w, h, 8);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, img.surface(), 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
        // Without a slash, npos + 1 wraps to 0 and the whole name is kept.
        const std::string shortName = name.substr(name.find('/') + 1);
        drawText(cr, shortName, x0 + thumb / 2.0, y0 + thumb + 11, st);
        drawText(cr, std::to_string(img.width()) + " x " + std::to_string(img.height()), x0 + thumb / 2.0,
                 y0 + thumb + 27, st);
        ++i;
    }
    sheet.save(path);
}

}  // namespace art
