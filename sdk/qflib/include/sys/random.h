// The engine's random generator: the classic 15-bit linear congruential sequence, so that a
// seed replays the same game everywhere. Used for all game and script randomness.
#pragma once
#include <cstdint>

namespace sys {

constexpr int kRandMax = 32767;  // largest value Random gives

void SeedRandom(uint32_t seed);
// Next value in 0..kRandMax: state = state * 214013 + 2531011, value = (state >> 16) & 0x7FFF.
int Random();

} // namespace sys
