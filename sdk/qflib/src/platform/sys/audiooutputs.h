// The outputs behind OpenAudioDevice.
#pragma once
#include <memory>

#include "sys/audio.h"

namespace sys {

// The desktop's sound output through SDL's audio subsystem; null when SDL is not built in.
std::unique_ptr<TAudioOutput> CreateSdlOutput();

// Silent output that consumes the mix at the real rate.
std::unique_ptr<TAudioOutput> CreateClockedNullOutput();

} // namespace sys
