// The small drawing toolkit every Sweet Link picture is painted with: one
// palette, one button style, one panel style, one way to write Chinese text.
// Cairo works with y growing downwards; painters that place things at the
// game's layout positions (origin lower left, y up) flip with `up(h, y)`.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <functional>
#include <string>
#include <vector>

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

// Points of picture painted beyond its size on each side: a full-window
// picture's bleed, which the game shows around the view on windows of
// another shape than its own.
struct Bleed {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// A rectangle in a painter's coordinates (points, y down).
struct Box {
    double x0, y0, x1, y1;
    double width() const { return x1 - x0; }
    double height() const { return y1 - y0; }
};

// The screen density pictures are painted at on this thread: 1, 2 or 3
// pixels per point. Painters work in points whatever it is (every Pen is
// scaled), so each picture comes out the same at every density, only
// finer; an Image made inside a painter takes the density too.
class PaintDensity {
public:
    explicit PaintDensity(int density);
    ~PaintDensity();
    PaintDensity(const PaintDensity&) = delete;
    PaintDensity& operator=(const PaintDensity&) = delete;
    static int current();

private:
    int before_;
};

// An ARGB picture that owns its cairo surface: w x h points (its bleed
// beyond), at the density being painted.
class Image {
public:
    Image(int w, int h, Bleed bleed = {});
    ~Image();
    Image(Image&& o) noexcept;
    Image& operator=(Image&& o) noexcept;
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    cairo_surface_t* surface() const { return surface_; }
    // Points, as the game places the picture.
    int width() const { return w_; }
    int height() const { return h_; }
    int density() const { return density_; }
    const Bleed& bleed() const { return bleed_; }
    // The whole picture, bleed included, in its painters' coordinates
    // (origin at the top left of the placed part).
    Box extent() const {
        return {-static_cast<double>(bleed_.left), -static_cast<double>(bleed_.top),
                static_cast<double>(w_ + bleed_.right), static_cast<double>(h_ + bleed_.bottom)};
    }
    int pixelWidth() const { return (w_ + bleed_.left + bleed_.right) * density_; }
    int pixelHeight() const { return (h_ + bleed_.top + bleed_.bottom) * density_; }
    void save(const std::string& path) const;  // throws std::runtime_error

private:
    cairo_surface_t* surface_ = nullptr;
    int w_ = 0, h_ = 0, density_ = 1;
    Bleed bleed_;
};

// Paints a picture (its placed part's top left at x, y; its bleed beyond)
// at `scale` onto a context, whatever the densities of the two.
void paintImage(cairo_t* cr, const Image& img, double x, double y, double scale = 1.0);

// A cairo context on an image in points: scaled to its density, its origin
// at the placed part's top left. Destroyed with the scope.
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

// Blurs the whole image in place (three box passes, premultiplied colour);
// the radius is in points.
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

// A pango layout on a context, laid out the same at every density: glyph
// advances are not rounded to the density's pixels (only their outlines
// are drawn finer), so a line is as wide at 3x as at 1x.
PangoLayout* newLayout(cairo_t* cr);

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
// Lets go of the font and drawing caches, so leak checkers see only our own
// memory; the last thing a program that painted does.
void releaseLibraries();

// From now on every text drawn is also added to *sink, as it was said in the
// language painted (tests read what a picture says); null stops.
void recordDrawnTexts(std::vector<std::string>* sink);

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
