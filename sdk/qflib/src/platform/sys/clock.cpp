/*
 * Gives a millisecond tick and a sleep, each of which a caller can replace through a function
 * pointer. TimeMs and SleepMs load their pointer on each call and fall back to the system when it
 * is null, so storing nullptr restores the default.
 */
#include "sys/clock.h"

#include <atomic>
#include <ctime>
#include <thread>

namespace sys {
namespace {

constexpr int64_t kNsPerMs = 1000000;

timespec MonotonicNow()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

uint32_t MonotonicMs()
{
    const timespec now = MonotonicNow();
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / kNsPerMs;
    // The cut to 32 bits makes the tick wrap after about 49.7 days, so elapsed time has to be
    // taken by unsigned subtraction.
    return static_cast<uint32_t>(ms);
}

std::atomic<ClockSource> gSource{nullptr};
std::atomic<SleepFunction> gSleep{nullptr};

} // namespace

uint32_t TimeMs()
{
    const ClockSource source = gSource.load(std::memory_order_acquire);
    return source ? source() : MonotonicMs();
}

void SetClockSource(ClockSource source)
{
    gSource.store(source, std::memory_order_release);
}

bool IsClockReplaced()
{
    return gSource.load(std::memory_order_acquire) != nullptr;
}

int64_t NsUntilTimeMsMovesOn(uint32_t ms)
{
    const int64_t whole = static_cast<int64_t>(ms) * kNsPerMs;
    if (ms == 0 || IsClockReplaced())
        return whole;
    // The part of the current millisecond already gone is taken off: for ms 2, at 300000 ns into a
    // millisecond, the result is 1700000 ns.
    return whole - MonotonicNow().tv_nsec % kNsPerMs;
}

void SetSleepFunction(SleepFunction function)
{
    gSleep.store(function, std::memory_order_release);
}

void SleepMs(uint32_t ms)
{
    if (const SleepFunction function = gSleep.load(std::memory_order_acquire)) {
        function(ms);
        return;
    }
    if (ms == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string LocalTimeText()
{
    const time_t now = time(nullptr);
    tm local{};
    char text[32];
    if (!localtime_r(&now, &local) || strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y", &local) == 0)
        return "Thu Jan  1 00:00:00 1970";
    return text;
}

} // namespace sys
