#include "sys/random.h"

#include <atomic>

namespace sys {
namespace {
std::atomic<uint32_t> gState{1};  // the runtime's generator starts as if seeded with 1
}

void SeedRandom(uint32_t seed)
{
    gState.store(seed, std::memory_order_relaxed);
}

int Random()
{
    uint32_t state = gState.load(std::memory_order_relaxed);
    uint32_t next;
    do {
        next = state * 214013u + 2531011u;
    } while (!gState.compare_exchange_weak(state, next, std::memory_order_relaxed));
    return static_cast<int>((next >> 16) & 0x7FFF);
}

} // namespace sys
