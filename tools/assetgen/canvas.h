// The small drawing toolkit every Sweet Link picture is painted with: one
// palette, one button style, one panel style, one way to write Chinese text.
// Cairo works with y growing downwards; painters that place things at the
// game's layout positions (origin lower left, y up) flip with `up(h, y)`.
#pragma once

#include <cairo.h>

#include <functional>
#include <string>

namespace art {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb hex(unsigned v);
Rgb mix(Rgb a, Rgb b, double t);
Rgb lighter(Rgb c, double t);  // towards white
Rgb darker(Rgb c, double t);   // towards black

void setColor(cairo_t* cr, Rgb c, double alpha = 1.0);

inline double up(double h, double y) {
    return h - y;
}

// An ARGB picture that owns its cairo surface.
class Image {
public:
    Image(int w, int h);
    ~Image();
    Image(Image&& o) noexcept;
    Image& operator=(Image&& o) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    int width() const { return w_; }
    int height() const { return h_; }
    void save(const std::string& path) const;  // throws std::runtime_error

private:
    cairo_surface_t* surface_ = nullptr;
    int w_ = 0, h_ = 0;
};

// A cairo context on an image, destroyed with the scope.
class Pen {
public:
    explicit Pen(const Image& img);
    ~Pen();
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;
    operator cairo_t*() const { return cr_; }

private:
    cairo_t* cr_;
};

using PathFn = std::function<void(cairo_t*)>;

// Paths.
void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
void starPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rotation = 0);
void heartPath(cairo_t* cr, double cx, double cy, double size);

// Fills the current source with a vertical gradient from top to bottom.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom, double alpha = 1.0);

// Blurs the whole image in place (three box passes, premultiplied colour).
void blur(Image& img, int radius);

// Paints the path's soft shadow (offset, blurred) under whatever comes next.
void softShadow(const Image& target, const PathFn& path, double dx, double dy, int radius, double alpha,
                Rgb colour = {0.15, 0.05, 0.1});
// A soft coloured halo around the path, painted the same way.
void softGlow(const Image& target, const PathFn& path, int radius, Rgb colour, double alpha);

// The candy-gloss fill: base colour shaded from a light top-left to a deep
// bottom, a rim, and a white highlight in the upper part of the shape.
void glossyFill(cairo_t* cr, const PathFn& path, Rgb base, double x, double y, double w, double h,
                double highlight = 1.0);

// Text, drawn with pango; sizes are in pixels. Texts are written in Chinese
// and drawn in the language being painted (see words.h).
struct TextStyle {
    double px = 24;
    bool bold = true;
    std::string family = "WenQuanYi Micro Hei";
    Rgb top{1, 1, 1};
    Rgb bottom{1, 1, 1};
    Rgb outline{0.35, 0.12, 0.05};
    double outlineWidth = 0;  // 0 = no outline
    double shadow = 0.35;     // drop shadow alpha, 0 = none
    double maxWidth = 0;      // > 0 shrinks the text to fit
    double lineSpacing = 1.0;
    bool alignLeft = false;
};
struct TextBox {
    double x, y, w, h;
};
TextBox measureText(cairo_t* cr, const std::string& text, const TextStyle& st);
// Centres the ink of the text on (cx, cy) (cairo coordinates).
void drawText(cairo_t* cr, const std::string& text, double cx, double cy, const TextStyle& st);
// Puts the left edge of the text at x, its vertical centre at cy.
void drawTextLeft(cairo_t* cr, const std::string& text, double x, double cy, const TextStyle& st);

// Shared looks.
struct ButtonColours {
    Rgb base;
    Rgb rim;
};
ButtonColours greenButton();
ButtonColours orangeButton();
ButtonColours blueButton();
ButtonColours redButton();
ButtonColours pinkButton();
ButtonColours purpleButton();

// A pill button filling the image, with a label; `pressed` is darker and sunk.
void pillButton(const Image& img, const std::string& label, ButtonColours c, bool pressed, double textPx = 0);
// A round button filling the image; `icon` draws in a unit box centred at the
// origin (-1..1), white.
void roundButton(const Image& img, ButtonColours c, bool pressed, const PathFn& icon);
// A candy-pink panel with a cream inner card, filling (x, y, w, h).
void panel(const Image& img, double x, double y, double w, double h, double radius = 34);
// A ribbon banner with text across (x, y, w, h).
void ribbon(const Image& img, double x, double y, double w, double h, const std::string& text, Rgb colour,
            double textPx);
// A sunken well (for numbers) at (x, y, w, h).
void well(cairo_t* cr, double x, double y, double w, double h);
// A golden five-pointed star filling a box of `size` centred on (cx, cy).
void goldStar(const Image& img, double cx, double cy, double size, bool dull = false);
// A crystal (the game's soft currency) centred on (cx, cy).
void crystal(cairo_t* cr, double cx, double cy, double size);

}  // namespace art
