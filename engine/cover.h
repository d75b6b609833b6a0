// How a full-window picture covers a window of another shape than the
// view's. The view is shown whole, scaled by one factor and centred, so the
// window has spare space on two sides. The picture shows its own part in
// the view as any picture does, and in the spare space beside it what it
// has there: its bleed, painted beyond its size for this. Above and below
// the view each picture answers for its own columns only, so pictures side
// by side (the map's pages) share that space without drawing over one
// another; beside the view, the one drawn last shows. Where the bleed does
// not reach far enough (a window much wider than tall), the spare space
// shows the whole picture scaled up by one factor about its centre, cropped
// at the window's edge.
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/pictures.h"

namespace engine {

struct CoverPiece {
    Rect to;    // where it is drawn, in the picture's local space
    Rect from;  // what of the picture is drawn there, in the same space
};

// The pieces of a picture whose placed part is the local rectangle
// (0,0)-(size), with `bleed` points of picture beyond it, drawn through
// toWorld into a view of `view` points shown in `window` (both in view
// points). Empty when there is nothing beyond the view to cover, or when
// the picture is turned or mirrored: it is then drawn as any picture.
std::vector<CoverPiece> coverPieces(Size size, const Insets& bleed, const Affine& toWorld, Rect view, Rect window);

}  // namespace engine
