/*
 * Works out two scene changes from progress alone, keeping no state and drawing nothing. The fade
 * down cuts the output into a grid and gives each row a share `gone` by how far the front has
 * passed it; that share sets both shrinking and alpha. The cross-fade is a single alpha.
 */
#include "engine/transition_tiles.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<TransitionTile> fadeDownTiles(float progress, int outW, int outH, const ViewFit& fit) {
    std::vector<TransitionTile> tiles;
    if (outW <= 0 || outH <= 0) return tiles;
    progress = std::clamp(progress, 0.0f, 1.0f);
    // The whole output: what the scene draws beside its view goes too.
    const int viewX = 0, viewY = 0, viewW = outW, viewH = outH;
    // Points become output pixels: scale 2 makes tiles of 80. A scale of zero or less counts as 1,
    // which keeps the divisions below valid.
    const float tile = kFadeTilePoints * (fit.scale > 0 ? fit.scale : 1);
    const int cols = std::max(1, static_cast<int>(std::ceil(static_cast<float>(viewW) / tile)));
    const int rows = std::max(1, static_cast<int>(std::ceil(static_cast<float>(viewH) / tile)));
    // The front runs kFadeWaveRows past the last row so that it too finishes. With 20 rows it ends
    // at 24; at progress 0.5 it is at 12, and row 10 is (12 - 10) / 4 = half gone.
    const float front = progress * (static_cast<float>(rows) + kFadeWaveRows);
    for (int r = 0; r < rows; ++r) {
        const float gone = std::clamp((front - static_cast<float>(r)) / kFadeWaveRows, 0.0f, 1.0f);
        if (gone >= 1) continue;
        const float keep = 1 - gone;
        const auto alpha = static_cast<uint8_t>(std::lround(keep * 255));
        // Each row ends where the next begins, so rounding leaves no gap: 100 pixels in 3 rows
        // split at 0, 33, 66, 100.
        const int y0 = viewY + r * viewH / rows, y1 = viewY + (r + 1) * viewH / rows;
        for (int c = 0; c < cols; ++c) {
            const int x0 = viewX + c * viewW / cols, x1 = viewX + (c + 1) * viewW / cols;
            TransitionTile t;
            t.srcX0 = x0, t.srcY0 = y0, t.srcX1 = x1, t.srcY1 = y1;
            const float w = static_cast<float>(x1 - x0), h = static_cast<float>(y1 - y0);
            t.dstX0 = static_cast<float>(x0) + gone * w / 2, t.dstX1 = t.dstX0 + w * keep;
            t.dstY0 = static_cast<float>(y0) + gone * h / 2, t.dstY1 = t.dstY0 + h * keep;
            t.alpha = alpha;
            tiles.push_back(t);
        }
    }
    return tiles;
}

uint8_t crossFadeAlpha(float progress) {
    return static_cast<uint8_t>(std::lround(std::clamp(progress, 0.0f, 1.0f) * 255));
}

}  // namespace engine
