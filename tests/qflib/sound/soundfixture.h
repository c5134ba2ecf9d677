// A sound manager on a silent device that the test drives with a virtual clock: each 10 ms
// step mixes 441 frames, and the manager ticks every 50 ms as its worker would.
#pragma once
#include "soundmanager.h"
#include "soundstream.h"
#include "sys/audio.h"
#include "sys/audiomixer.h"
#include "sys/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace soundtest {

inline std::atomic<uint32_t> gNow{0};
inline uint32_t VirtualNow() { return gNow.load(); }

constexpr uint32_t kStepMs = 10;
constexpr size_t kStepFrames = sys::kMixRate * kStepMs / 1000;

class SoundFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        gNow = 100000;
        sys::SetClockSource(&VirtualNow);
        manager = std::make_unique<TSoundManager>([] { return sys::CreateNullAudioDevice(false); }, false);
        ASSERT_TRUE(manager->Init());
    }

    void TearDown() override
    {
        manager.reset();
        sys::SetClockSource(nullptr);
    }

    // Runs ms of virtual time; the mixed frames are appended to capture when given.
    // fromThread ticks the way the worker does.
    void Run(uint32_t ms, std::vector<int16_t>* capture = nullptr, bool fromThread = false)
    {
        std::vector<int16_t> block(kStepFrames * sys::kMixChannels);
        for (uint32_t t = 0; t < ms; t += kStepMs) {
            manager->GetDevice()->Mixer().Mix(block.data(), kStepFrames);
            if (capture)
                capture->insert(capture->end(), block.begin(), block.end());
            gNow += kStepMs;
            mSinceTick += kStepMs;
            if (mSinceTick >= TSoundManager::kWorkerSleepMs) {
                mSinceTick = 0;
                manager->Tick(fromThread);
            }
        }
    }

    std::unique_ptr<TSoundManager> manager;

private:
    uint32_t mSinceTick = 0;
};

// A source of a known signal: frame n holds (n mod kPeriod) - kPeriod / 2 on every channel,
// for frames frames (or for ever when frames is 0 and the stream loops).
class RampSource : public TSoundSource {
public:
    static constexpr int kPeriod = 1000;

    RampSource(int channels, uint32_t frames) : mChannels(channels), mFrames(frames) {}

    bool Read(uint32_t bytes, void* buffer, uint32_t* bytesRead, bool loop) override
    {
        auto* out = static_cast<int16_t*>(buffer);
        const uint32_t frames = bytes / (2 * mChannels);
        uint32_t given = 0;
        bool more = true;
        for (uint32_t i = 0; i < frames; ++i) {
            int16_t value = 0;
            if (mFrames != 0 && mNext >= mFrames) {
                if (!loop) {
                    more = false;
                } else {
                    mNext = 0;
                }
            }
            if (mFrames == 0 || mNext < mFrames) {
                value = static_cast<int16_t>(mNext % kPeriod - kPeriod / 2);
                ++mNext;
                ++given;
            }
            for (int c = 0; c < mChannels; ++c)
                out[i * mChannels + c] = value;
        }
        if (mFrames != 0 && mNext >= mFrames && !loop)
            more = false;
        *bytesRead = given * 2 * mChannels;
        return more;
    }

private:
    int mChannels;
    uint32_t mFrames;
    uint32_t mNext = 0;
};

// Records the streams that died.
class DoneListener : public TSoundStreamListener {
public:
    void OnStreamDone(TSoundStream* stream) override { done.push_back(stream); }
    std::vector<TSoundStream*> done;
};

} // namespace soundtest
