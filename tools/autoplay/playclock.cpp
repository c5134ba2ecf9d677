/*
 * Replaces the engine's clock and sleep with a counter that moves only through Advance, so Install
 * has to run on the game's thread before the game starts.
 */
#include "playclock.h"

#include <atomic>
#include <chrono>
#include <thread>

#include "sys/clock.h"

namespace playclock {
namespace {

constexpr uint32_t kStartMs = 100000;  // far from 0, so no "time since" of the game starts negative

std::atomic<uint64_t> gElapsed{0};
std::thread::id gGameThread;

uint32_t Now()
{
    // The count has 64 bits but the engine's time has 32 and wraps; after Advance(500) from the
    // start this reads 100500.
    return kStartMs + static_cast<uint32_t>(gElapsed.load(std::memory_order_acquire));
}

void Sleep(uint32_t ms)
{
    if (std::this_thread::get_id() == gGameThread)
        return;
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace

void Install()
{
    // Set before Sleep is installed, since Sleep compares against it.
    gGameThread = std::this_thread::get_id();
    gElapsed.store(0);
    sys::SetClockSource(Now);
    sys::SetSleepFunction(Sleep);
}

void Uninstall()
{
    sys::SetSleepFunction(nullptr);
    sys::SetClockSource(nullptr);
}

void Advance(uint32_t ms)
{
    gElapsed.fetch_add(ms, std::memory_order_acq_rel);
}

uint64_t Elapsed()
{
    return gElapsed.load(std::memory_order_acquire);
}

}  // namespace playclock
