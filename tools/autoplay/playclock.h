// The auto-player's clock: game time moves only when the player moves it, so a level plays in
// seconds of real time and a seed replays the same game. Sleeping on the game's own thread
// costs nothing; other threads (the silent sound output) still sleep for real.
#pragma once
#include <cstdint>

namespace playclock {

// Makes the clock the engine's (from now on, on the calling thread's terms) at a fixed start.
void Install();
// The engine's clock and sleeping back to the system's.
void Uninstall();
// Moves game time on.
void Advance(uint32_t ms);
// Milliseconds of game time since Install.
uint64_t Elapsed();

}  // namespace playclock
