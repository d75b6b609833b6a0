// The game's random numbers: the 48-bit linear congruential generator of
// the C library's lrand48/srand48, written out so that a seed gives the same
// board on every platform. One generator serves the whole game: the board
// seeds it from the clock, the level map draws from it too.
#pragma once

#include <cstdint>

class Rand48 {
public:
    // The state the C library starts from when nothing was seeded.
    Rand48() : state_(0x1234ABCD330EULL) {}
    void seed(long seedValue) { state_ = (static_cast<uint64_t>(static_cast<uint32_t>(seedValue)) << 16) | 0x330E; }
    // A non-negative 31-bit number, as lrand48 gives.
    long next() {
        state_ = (state_ * 0x5DEECE66DULL + 0xB) & ((1ULL << 48) - 1);
        return static_cast<long>(state_ >> 17);
    }
    uint64_t state() const { return state_; }

private:
    uint64_t state_;
};

Rand48& gameRandom();

// The game's two draws, used by the board and the map alike.
namespace board {
// A number from 0 to n - 1, as lrand48() % n; 0 for n <= 0.
int randomBelow(Rand48& rng, int n);
// True with a probability near p, from one draw of 0 to 99 around 50:
// 3 in 100 for p = 0.05, 49 in 100 for p = 0.5.
bool chance(Rand48& rng, float p);
}  // namespace board
