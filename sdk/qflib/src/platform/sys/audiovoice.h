// The state of one sound buffer, shared between its TSoundBuffer handle and the mixer.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>

#include "sys/audio.h"

namespace sys {

enum TVoiceState : int {
    kVoiceStopped = 0,
    kVoicePlayingOnce = 1,
    kVoiceLooping = 2,
};

struct TVoice {
    TVoice(const TWaveFormat& format, uint32_t bytes);

    // Fixed at creation.
    const TWaveFormat format;
    const uint32_t bytes;       // size as asked for
    const uint32_t frames;      // whole frames that fit in it
    const uint64_t step;        // buffer frames per mixed frame, 32.32 fixed point
    std::unique_ptr<int16_t[]> samples;  // bytes rounded up to whole samples

    // Commands from the game thread and progress from the mixer.
    std::atomic<int> state{kVoiceStopped};
    std::atomic<uint64_t> position{0};  // next frame to play, 32.32 fixed point
    std::atomic<int32_t> volume{kVolumeFull};

    // Mixer-only: the gain of the volume last seen, so pow runs only on a change.
    int32_t mixedVolume = kVolumeFull;
    float gain = 1.0f;

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(samples.get()); }
    uint32_t PlayFrame() const { return static_cast<uint32_t>(position.load(std::memory_order_acquire) >> 32); }
};

} // namespace sys
