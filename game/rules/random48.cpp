/*
 * Holds the game's shared generator and makes bounded draws and percentage chances from a given
 * one.
 */
#include "game/rules/random48.h"

Rand48& gameRandom() {
    static Rand48 r;
    return r;
}

namespace board {

int randomBelow(Rand48& rng, int n) {
    return n > 0 ? static_cast<int>(rng.next() % n) : 0;
}

bool chance(Rand48& rng, float p) {
    int d = static_cast<int>(p * 100.0f / 2.0f);
    int r = randomBelow(rng, 100);
    // Both bounds are exclusive: p = 0.05 gives d = 2, so 49, 50 and 51 pass.
    return 50 - d < r && r < 50 + d;
}

}  // namespace board
