// Unpredictable bytes from the system (never the game's replayable generator).
#pragma once
#include <cstddef>
#include <cstdint>

namespace sys {

// Fills out with system randomness; false when the system gave none.
bool SystemRandomBytes(uint8_t* out, size_t length);

} // namespace sys
