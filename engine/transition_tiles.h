// The pictures of a scene change, worked out once for every backend: the
// old scene's tiles of the fade down and the new scene's opacity in a
// cross-fade. A backend draws the scene on top into a whole-frame texture and
// lays these over the scene beneath; all of them round alike, so every
// backend shows the same frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/view_fit.h"

namespace engine {

// One tile of the old scene: the source rectangle of the frame texture in
// whole output pixels (origin top left), drawn shrunk around its centre to
// the destination rectangle, at alpha.
struct TransitionTile {
    int srcX0 = 0, srcY0 = 0, srcX1 = 0, srcY1 = 0;
    float dstX0 = 0, dstY0 = 0, dstX1 = 0, dstY1 = 0;
    uint8_t alpha = 255;
};

// Fade-down tiles are about this many view points square; a wave this many
// rows tall runs down the view.
constexpr float kFadeTilePoints = 40;
constexpr float kFadeWaveRows = 4;

// The old scene's tiles that still show at `progress` (0 to 1) in a frame of
// outW x outH pixels showing the view through `fit` (whose scale sizes the
// tiles): they cover the whole output, what the scene draws beside its view
// too, and shrink and fade away as the wave runs from the top row to the
// bottom.
std::vector<TransitionTile> fadeDownTiles(float progress, int outW, int outH, const ViewFit& fit);

// The new scene's alpha over the opaque old one in a cross-fade.
uint8_t crossFadeAlpha(float progress);

}  // namespace engine
