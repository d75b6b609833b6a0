#include "engine/cover.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Edges rather than corner and size: the geometry below cuts and grows.
struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 - x0 < 1e-3f || y1 - y0 < 1e-3f; }
    Rect rect() const { return {x0, y0, x1 - x0, y1 - y0}; }
};

Box boxOf(Rect r) {
    return {r.x, r.y, r.x + r.width, r.y + r.height};
}

Box cut(Box a, Box b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// A rectangle of view points in the local space of an upright, unmirrored
// transform.
Box toLocal(Box b, const Affine& toWorld) {
    return {(b.x0 - toWorld.tx) / toWorld.a, (b.y0 - toWorld.ty) / toWorld.d, (b.x1 - toWorld.tx) / toWorld.a,
            (b.y1 - toWorld.ty) / toWorld.d};
}

bool holds(Box outer, Box inner) {
    constexpr float e = 1e-2f;
    return outer.x0 <= inner.x0 + e && outer.y0 <= inner.y0 + e && outer.x1 >= inner.x1 - e && outer.y1 >= inner.y1 - e;
}

}  // namespace

std::vector<CoverPiece> coverPieces(Size size, const Insets& bleed, const Affine& toWorld, Rect view, Rect window) {
    std::vector<CoverPiece> pieces;
    if (toWorld.b != 0 || toWorld.c != 0 || toWorld.a <= 0 || toWorld.d <= 0) return pieces;
    if (size.width <= 0 || size.height <= 0 || window.width <= 0 || window.height <= 0) return pieces;
    const Box v = toLocal(boxOf(view), toWorld), w = toLocal(boxOf(window), toWorld);
    if (holds(v, w)) return pieces;  // the window shows the view only
    const Box placed{0, 0, size.width, size.height};
    const Box whole{-bleed.left, -bleed.bottom, size.width + bleed.right, size.height + bleed.top};
    // The spare space above and below the view, over the picture's own
    // columns, and beside it, the corners included.
    const Box columns{placed.x0, w.y0, placed.x1, w.y1};
    const Box bands[4] = {
        cut({v.x0, v.y1, v.x1, w.y1}, columns),  // above
        cut({v.x0, w.y0, v.x1, v.y0}, columns),  // below
        {w.x0, w.y0, v.x0, w.y1},                // left
        {v.x1, w.y0, w.x1, w.y1},                // right
    };
    // The one factor, about the placed part's centre, that lets the picture
    // reach the far side of every band.
    const float cx = size.width / 2, cy = size.height / 2;
    float k = 1;
    for (const Box& b : bands) {
        if (b.empty()) continue;
        k = std::max({k, (b.x1 - cx) / (whole.x1 - cx), (cx - b.x0) / (cx - whole.x0), (b.y1 - cy) / (whole.y1 - cy),
                      (cy - b.y0) / (cy - whole.y0)});
    }
    auto source = [&](Box to) {
        return Box{cx + (to.x0 - cx) / k, cy + (to.y0 - cy) / k, cx + (to.x1 - cx) / k, cy + (to.y1 - cy) / k};
    };
    const Box inView = cut(placed, v);
    if (k == 1 && holds(placed, v)) {
        // The usual case, a screen's own background: one piece, the window.
        const Box all = cut(w, whole);
        if (!all.empty()) pieces.push_back({all.rect(), all.rect()});
        return pieces;
    }
    if (!inView.empty()) pieces.push_back({inView.rect(), inView.rect()});
    for (const Box& b : bands)
        if (!b.empty()) pieces.push_back({b.rect(), cut(source(b), whole).rect()});
    return pieces;
}

}  // namespace engine
