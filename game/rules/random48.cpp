#include "game/rules/random48.h"

Rand48& gameRandom() {
    static Rand48 r;
    return r;
}
