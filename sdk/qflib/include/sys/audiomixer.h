// The mixer: sums every playing sound buffer into 44100 Hz stereo 16-bit frames.
// Mix runs on the output's thread. It takes only the mixer's own small lock, which the game
// thread holds just long enough to add or remove a buffer; buffer commands cross as atomics.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "sys/audio.h"

namespace sys {

class TAudioMixer {
public:
    // Frames mixed in one pass into the scratch block; longer requests take several passes.
    static constexpr size_t kBlockFrames = 512;

    TAudioMixer();
    ~TAudioMixer();

    // Fills out with frames interleaved stereo frames of the current mix and advances every
    // playing buffer by the time they take.
    void Mix(int16_t* out, size_t frames);

    // Adds and removes a voice (the game thread, through TAudioDevice and TSoundBuffer).
    void Add(const std::shared_ptr<TVoice>& voice);
    void Remove(const TVoice* voice);

    // Frames mixed since the mixer was made.
    uint64_t FramesMixed() const;

private:
    void MixBlock(int16_t* out, size_t frames);

    mutable std::mutex mLock;
    std::vector<std::shared_ptr<TVoice>> mVoices;
    std::vector<float> mAccumulator;  // kBlockFrames stereo frames; used only under mLock
    uint64_t mFramesMixed = 0;
};

} // namespace sys
