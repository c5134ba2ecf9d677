// Which back ends the process uses: the system's (the X server, the sound device) or the
// in-memory ones (the fake window system, the null presenter and the clocked null sound output).
// Tests choose the in-memory ones explicitly with QUORVEL_BACKENDS=memory; nothing falls back
// to them when the system's are missing.
#pragma once
#include <string>

namespace sys {

constexpr const char* kBackendsVariable = "QUORVEL_BACKENDS";
constexpr const char* kMemoryBackends = "memory";

// True when QUORVEL_BACKENDS names the in-memory back ends.
bool UsesMemoryBackends();

// Why no X display could be opened, naming the display ($DISPLAY, or that it is not set).
std::string NoDisplayMessage();

} // namespace sys
