// One monotonic millisecond clock serves "multimedia time" and "tick count".
#pragma once
#include <cstdint>
#include <string>

namespace sys {

// Milliseconds of the monotonic clock, wrapping at 2^32 as the multimedia timer did.
uint32_t TimeMs();

// Replaces the clock (tests); null restores the monotonic clock. The source must be thread-safe.
using ClockSource = uint32_t (*)();
void SetClockSource(ClockSource source);
// A source replaces the clock; it may run ahead of real time (a program that moves it itself).
bool IsClockReplaced();

// Nanoseconds until TimeMs has moved on by ms: less than ms whole milliseconds, since the current
// millisecond has partly passed (a replaced clock gives ms whole). A wait for a due time on
// TimeMs ends on the millisecond it falls due, not up to one later.
int64_t NsUntilTimeMsMovesOn(uint32_t ms);

// Sleeps the calling thread for the given milliseconds (0 yields).
void SleepMs(uint32_t ms);

// Replaces sleeping (a program that moves the clock itself need not wait for it); null restores
// it. The function is called from every thread that sleeps.
using SleepFunction = void (*)(uint32_t ms);
void SetSleepFunction(SleepFunction function);

// The local wall-clock time as the C runtime's ctime wrote it, without the newline
// (24 characters, "Www Mmm dd hh:mm:ss yyyy").
std::string LocalTimeText();

} // namespace sys
