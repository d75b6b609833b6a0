// How the game's view, whose size in points is fixed when it starts, is shown
// in a window of any size: scaled whole, keeping its aspect, centred, with
// black bars on the two spare sides. Touches are mapped back the same way, so
// what is drawn and what is touched always agree, however the window (or a
// phone's screen) changes.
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
    // left). Positions in the bars fall outside the view.
    Vec2 toView(float x, float y) const { return {(x - left) / scale, viewHeight - (y - top) / scale}; }
    // A view point as a window position (origin top left).
    Vec2 toWindow(Vec2 p) const { return {left + p.x * scale, top + (viewHeight - p.y) * scale}; }
};

inline ViewFit fitView(Size view, float windowWidth, float windowHeight) {
    ViewFit f;
    f.viewHeight = view.height;
    if (view.width <= 0 || view.height <= 0 || windowWidth <= 0 || windowHeight <= 0) return f;
    f.scale = std::min(windowWidth / view.width, windowHeight / view.height);
    f.left = (windowWidth - view.width * f.scale) / 2;
    f.top = (windowHeight - view.height * f.scale) / 2;
    return f;
}

}  // namespace engine
