// How the game's view, whose size in points is fixed when it starts, is shown
// in a window of any size and shape: scaled whole by one factor, so nothing
// is ever stretched, and centred. The spare space on two sides is covered by
// the full-window pictures (engine/cover.h). Touches are mapped back the
// same way, so what is drawn and what is touched always agree, however the
// window (or a phone's screen) changes. On a phone with a notch or a home
// bar, the view fits inside the safe area (the window less its insets).
#pragma once

#include <algorithm>

#include "engine/geometry.h"

namespace engine {

struct ViewFit {
    // Window units per view point, and where the view's top left corner
    // falls in the window (origin top left, the same units).
    float scale = 1, left = 0, top = 0;
    float viewHeight = 0;

    // A window position (origin top left) as view points (origin lower
    // left). Positions beside the view fall outside it.
    Vec2 toView(float x, float y) const { return {(x - left) / scale, viewHeight - (y - top) / scale}; }
    // A view point as a window position (origin top left).
    Vec2 toWindow(Vec2 p) const { return {left + p.x * scale, top + (viewHeight - p.y) * scale}; }
    // The whole window of this size, in view points (origin lower left).
    Rect windowInView(float windowWidth, float windowHeight) const {
        const Vec2 a = toView(0, windowHeight), b = toView(windowWidth, 0);
        return {a.x, a.y, b.x - a.x, b.y - a.y};
    }
};

inline ViewFit fitView(Size view, float windowWidth, float windowHeight, Insets safe = {}) {
    ViewFit f;
    f.viewHeight = view.height;
    const float w = windowWidth - safe.left - safe.right, h = windowHeight - safe.top - safe.bottom;
    if (view.width <= 0 || view.height <= 0 || w <= 0 || h <= 0) return f;
    f.scale = std::min(w / view.width, h / view.height);
    f.left = safe.left + (w - view.width * f.scale) / 2;
    f.top = safe.top + (h - view.height * f.scale) / 2;
    return f;
}

}  // namespace engine
