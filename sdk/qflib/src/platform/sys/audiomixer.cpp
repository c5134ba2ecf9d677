#include "sys/audiomixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sys/audiovoice.h"

namespace sys {
namespace {

constexpr uint64_t kOneFrame = uint64_t{1} << 32;
constexpr uint64_t kFractionMask = kOneFrame - 1;
constexpr float kFractionScale = 1.0f / 4294967296.0f;

// Adds one voice's frames from pos on into acc (stereo). Interpolates linearly between
// neighbouring frames; the neighbour of the last frame is the first when looping.
// Returns false when a one-shot voice ran off its end (pos then is meaningless).
template <int kChannels>
bool MixVoice(const TVoice& voice, float* acc, size_t count, float gain, bool looping, uint64_t& pos)
{
    const int16_t* s = voice.samples.get();
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    const uint64_t last = end - kOneFrame;
    const uint64_t step = voice.step;
    size_t done = 0;
    while (done < count) {
        if (pos >= end) {
            if (!looping)
                return false;
            pos %= end;
        }
        const size_t left = count - done;
        float* out = acc + done * 2;
        if (step == kOneFrame && (pos & kFractionMask) == 0) {
            // Same rate, on a frame: a plain scaled copy up to the end of the buffer.
            const uint32_t first = static_cast<uint32_t>(pos >> 32);
            const size_t k = std::min<size_t>(left, voice.frames - first);
            const int16_t* in = s + static_cast<size_t>(first) * kChannels;
            for (size_t j = 0; j < k; ++j) {
                if constexpr (kChannels == 2) {
                    out[2 * j] += in[2 * j] * gain;
                    out[2 * j + 1] += in[2 * j + 1] * gain;
                } else {
                    const float v = in[j] * gain;
                    out[2 * j] += v;
                    out[2 * j + 1] += v;
                }
            }
            pos += k * kOneFrame;
            done += k;
            continue;
        }
        if (pos < last) {
            // Every frame here has its right neighbour inside the buffer.
            const size_t k = std::min<size_t>(left, (last - pos - 1) / step + 1);
            for (size_t j = 0; j < k; ++j) {
                const size_t i = static_cast<size_t>(pos >> 32) * kChannels;
                const float t = static_cast<float>(pos & kFractionMask) * kFractionScale;
                if constexpr (kChannels == 2) {
                    const float l = s[i] + (s[i + 2] - s[i]) * t;
                    const float r = s[i + 1] + (s[i + 3] - s[i + 1]) * t;
                    out[2 * j] += l * gain;
                    out[2 * j + 1] += r * gain;
                } else {
                    const float v = (s[i] + (s[i + 1] - s[i]) * t) * gain;
                    out[2 * j] += v;
                    out[2 * j + 1] += v;
                }
                pos += step;
            }
            done += k;
            continue;
        }
        // The last frame: its neighbour is the first frame when looping, else itself.
        const size_t i = static_cast<size_t>(pos >> 32) * kChannels;
        const size_t n = looping ? 0 : i;
        const float t = static_cast<float>(pos & kFractionMask) * kFractionScale;
        for (int c = 0; c < 2; ++c) {
            const int ch = kChannels == 2 ? c : 0;
            out[c] += (s[i + ch] + (s[n + ch] - s[i + ch]) * t) * gain;
        }
        pos += step;
        ++done;
    }
    if (pos >= end) {
        if (!looping)
            return false;
        pos %= end;
    }
    return true;
}

// Moves a silent voice on without touching samples.
bool AdvanceVoice(const TVoice& voice, size_t count, bool looping, uint64_t& pos)
{
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    pos += voice.step * count;
    if (pos < end)
        return true;
    if (!looping)
        return false;
    pos %= end;
    return true;
}

} // namespace

TAudioMixer::TAudioMixer() : mAccumulator(kBlockFrames * kMixChannels) {}

TAudioMixer::~TAudioMixer() = default;

void TAudioMixer::Add(const std::shared_ptr<TVoice>& voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    mVoices.push_back(voice);
}

void TAudioMixer::Remove(const TVoice* voice)
{
    std::lock_guard<std::mutex> hold(mLock);
    std::erase_if(mVoices, [voice](const std::shared_ptr<TVoice>& v) { return v.get() == voice; });
}

uint64_t TAudioMixer::FramesMixed() const
{
    std::lock_guard<std::mutex> hold(mLock);
    return mFramesMixed;
}

void TAudioMixer::Mix(int16_t* out, size_t frames)
{
    std::lock_guard<std::mutex> hold(mLock);
    while (frames > 0) {
        const size_t block = std::min(frames, kBlockFrames);
        MixBlock(out, block);
        out += block * kMixChannels;
        frames -= block;
        mFramesMixed += block;
    }
}

void TAudioMixer::MixBlock(int16_t* out, size_t frames)
{
    float* acc = mAccumulator.data();
    std::fill(acc, acc + frames * kMixChannels, 0.0f);
    // Sees the samples the game thread published with Unlock.
    std::atomic_thread_fence(std::memory_order_acquire);
    for (const auto& held : mVoices) {
        TVoice& voice = *held;
        const int state = voice.state.load(std::memory_order_acquire);
        if (state == kVoiceStopped || voice.frames == 0)
            continue;
        const int32_t volume = voice.volume.load(std::memory_order_relaxed);
        if (volume != voice.mixedVolume) {
            voice.mixedVolume = volume;
            voice.gain = VolumeToGain(volume);
        }
        const bool looping = state == kVoiceLooping;
        uint64_t pos = voice.position.load(std::memory_order_relaxed);
        bool playing;
        if (voice.gain == 0.0f)
            playing = AdvanceVoice(voice, frames, looping, pos);
        else if (voice.format.channels == 2)
            playing = MixVoice<2>(voice, acc, frames, voice.gain, looping, pos);
        else
            playing = MixVoice<1>(voice, acc, frames, voice.gain, looping, pos);
        if (playing) {
            voice.position.store(pos, std::memory_order_release);
            continue;
        }
        // A one-shot pass ended: the buffer stops and its cursor goes back to the start,
        // unless the game changed the state meanwhile.
        int expected = kVoicePlayingOnce;
        voice.state.compare_exchange_strong(expected, kVoiceStopped, std::memory_order_acq_rel);
        voice.position.store(0, std::memory_order_release);
    }
    for (size_t i = 0; i < frames * kMixChannels; ++i) {
        const float v = std::clamp(acc[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrintf(v));
    }
}

} // namespace sys
