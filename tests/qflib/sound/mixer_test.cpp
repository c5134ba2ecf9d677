// The sound device layer: buffers, cursors, volume, resampling and clipping in the mix.
#include "sys/audio.h"
#include "sys/audiomixer.h"
#include "sys/backends.h"
#include "sys/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A silent device with no clock of its own (the false argument): the mix moves only when a test
// calls Mix, so results can be checked sample by sample.
struct Device {
    std::unique_ptr<sys::TAudioDevice> device = sys::CreateNullAudioDevice(false);

    // Takes interleaved samples, not frames: 100 stereo frames are 200 samples and a buffer of 400
    // bytes. The lock starts at 0 and spans the whole buffer, so it cannot wrap and the first part
    // alone is filled.
    std::unique_ptr<sys::TSoundBuffer> Make(int rate, int channels, const std::vector<int16_t>& samples)
    {
        sys::TWaveFormat format{rate, channels, 16};
        std::unique_ptr<sys::TSoundBuffer> buffer;
        EXPECT_EQ(device->CreateBuffer(format, static_cast<uint32_t>(samples.size() * 2), buffer), sys::kAudioOk);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t b1 = 0, b2 = 0;
        EXPECT_EQ(buffer->Lock(0, buffer->Size(), &p1, &b1, &p2, &b2), sys::kAudioOk);
        std::memcpy(p1, samples.data(), b1);
        buffer->Unlock(p1, b1, p2, b2);
        return buffer;
    }

    // The mix is stereo whatever the buffers hold: frame i has its left sample at 2 * i and its
    // right one at 2 * i + 1.
    std::vector<int16_t> Mix(size_t frames)
    {
        std::vector<int16_t> out(frames * 2);
        device->Mixer().Mix(out.data(), frames);
        return out;
    }
};

TEST(AudioVolume, HundredthsOfADecibelToGain)
{
    struct Case { int32_t volume; float gain; };
    // The gain is 10 to the power volume / 2000, so -600 gives 10^-0.3 = 0.50119. Volumes above 0
    // stay at gain 1, and those from -10000 down count as silence.
    const Case cases[] = {{0, 1.0f}, {-2000, 0.1f}, {-600, 0.50119f}, {-10000, 0.0f}, {-20000, 0.0f}, {100, 1.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(sys::VolumeToGain(c.volume), c.gain, 1e-4f) << c.volume;
}

TEST(AudioBuffer, RefusesFormatsAndSizesItCannotPlay)
{
    Device d;
    std::unique_ptr<sys::TSoundBuffer> buffer;
    EXPECT_EQ(d.device->CreateBuffer({44100, 3, 16}, 4096, buffer), sys::kAudioErrBadFormat);
    EXPECT_EQ(d.device->CreateBuffer({44100, 2, 8}, 4096, buffer), sys::kAudioErrBadFormat);
    EXPECT_EQ(d.device->CreateBuffer({50, 2, 16}, 4096, buffer), sys::kAudioErrBadFormat);
    // Two bytes are less than one 16-bit stereo frame, which takes four.
    EXPECT_EQ(d.device->CreateBuffer({44100, 2, 16}, 2, buffer), sys::kAudioErrInvalidParam);
    EXPECT_EQ(d.device->CreateBuffer({44100, 2, 16}, 0x10000000, buffer), sys::kAudioErrInvalidParam);
    // One pointer serves all the refused calls, so this shows that none of them left a buffer
    // behind.
    EXPECT_EQ(buffer, nullptr);
    EXPECT_STREQ(sys::AudioResultName(sys::kAudioErrBadFormat), "DSERR_BADFORMAT");
}

TEST(AudioBuffer, LockWrapsAroundTheEnd)
{
    Device d;
    std::unique_ptr<sys::TSoundBuffer> buffer;
    ASSERT_EQ(d.device->CreateBuffer({44100, 2, 16}, 64, buffer), sys::kAudioOk);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t b1 = 0, b2 = 0;
    // 48 + 32 = 80 runs 16 bytes past the end of 64, so the lock splits into bytes 48 to 63 and
    // bytes 0 to 15. The pointer difference of 48 shows that the second part begins at the
    // buffer's start.
    ASSERT_EQ(buffer->Lock(48, 32, &p1, &b1, &p2, &b2), sys::kAudioOk);
    EXPECT_EQ(b1, 16u);
    EXPECT_EQ(b2, 16u);
    EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(p2), 48);
    EXPECT_EQ(buffer->Unlock(p1, b1, p2, b2), sys::kAudioOk);
    // An offset equal to the size is already out of range, and a length may not exceed the size
    // even from offset 0.
    EXPECT_EQ(buffer->Lock(64, 4, &p1, &b1, &p2, &b2), sys::kAudioErrInvalidParam);
    EXPECT_EQ(buffer->Lock(0, 65, &p1, &b1, &p2, &b2), sys::kAudioErrInvalidParam);
}

TEST(AudioBuffer, OneShotPlaysOnceThenStopsWithTheCursorAtTheStart)
{
    Device d;
    std::vector<int16_t> samples;
    // Opposite signs left and right would expose swapped channels, and starting at 1 keeps every
    // sound sample distinct from silence.
    for (int i = 1; i <= 100; ++i)
        samples.insert(samples.end(), {static_cast<int16_t>(i), static_cast<int16_t>(-i)});
    auto buffer = d.Make(44100, 2, samples);
    buffer->Play(false);
    const auto out = d.Mix(150);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(out[2 * i], i + 1);
        ASSERT_EQ(out[2 * i + 1], -(i + 1));
    }
    for (int i = 200; i < 300; ++i)
        ASSERT_EQ(out[i], 0);
    EXPECT_FALSE(buffer->IsPlaying());
    // Both start at 1 so that reading 0 proves the call wrote them.
    uint32_t play = 1, write = 1;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);
}

TEST(AudioBuffer, LoopingWrapsAndStopKeepsTheCursor)
{
    Device d;
    std::vector<int16_t> samples;
    for (int i = 0; i < 100; ++i)
        samples.insert(samples.end(), {static_cast<int16_t>(i), static_cast<int16_t>(i)});
    auto buffer = d.Make(44100, 2, samples);
    buffer->Play(true);
    // 250 frames are two full loops and 50 frames more, which leaves the cursor at frame 50, or
    // byte 200 at 4 bytes a frame.
    const auto out = d.Mix(250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(out[2 * i], i % 100);
    uint32_t play = 0, write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 50u * 4);
    EXPECT_NE(write, play);  // runs ahead while playing
    buffer->Stop();
    // A stopped buffer must not advance while the mix goes on; the later Play then resumes at
    // frame 50, whose sample is 50.
    d.Mix(10);
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 50u * 4);
    EXPECT_EQ(write, play);
    buffer->Play(true);
    EXPECT_EQ(d.Mix(1)[0], 50);
}

TEST(AudioMixer, ResamplesMonoToStereoByInterpolation)
{
    Device d;
    // A 22050 Hz ramp: every second mixed frame falls halfway between two samples.
    std::vector<int16_t> samples = {0, 100, 200, 300, 400, 500, 600, 700};
    auto buffer = d.Make(22050, 1, samples);
    buffer->Play(false);
    const auto out = d.Mix(20);
    // Mixed frame 1 lies halfway between 0 and 100 and gives 50. The check ends at frame 13 (650),
    // since frame 15 would fall after the last sample, with no next one to blend towards.
    for (int i = 0; i < 14; ++i) {
        EXPECT_EQ(out[2 * i], 50 * i) << i;
        EXPECT_EQ(out[2 * i + 1], 50 * i) << i;
    }
    EXPECT_EQ(out[2 * 16], 0);  // played out after 16 mixed frames
}

TEST(AudioMixer, SumsVoicesAppliesVolumeAndClipsOnce)
{
    Device d;
    // Constant levels make each result independent of where the looping cursors stand.
    auto loud1 = d.Make(44100, 1, std::vector<int16_t>(64, 30000));
    auto loud2 = d.Make(44100, 1, std::vector<int16_t>(64, 30000));
    auto quiet = d.Make(44100, 1, std::vector<int16_t>(64, -20000));
    loud1->Play(true);
    loud2->Play(true);
    EXPECT_EQ(d.Mix(4)[0], 32767);
    quiet->Play(true);
    EXPECT_EQ(d.Mix(4)[0], 32767);  // 40000 clipped once, not 12767 from clipping each voice
    loud2->SetVolume(sys::kVolumeSilent);
    EXPECT_EQ(d.Mix(4)[0], 10000);
    loud1->SetVolume(-600);
    // 30000 * 0.50119 is about 15036, so the sum with the quiet voice is near -4964; the tolerance
    // of 1 allows for rounding.
    EXPECT_NEAR(d.Mix(4)[0], 30000 * 0.50119 - 20000, 1.0);
    EXPECT_EQ(loud1->SetVolume(1), sys::kAudioErrInvalidParam);
}

} // namespace

namespace {

// Polls until the mix has advanced, for at most a few seconds of real time.
bool WaitForFrames(sys::TAudioMixer& mixer, uint64_t frames)
{
    // 500 sleeps of 10 ms bound the wait at about five seconds. The count is read again after the
    // loop, so running out of time returns false.
    for (int i = 0; i < 500 && mixer.FramesMixed() < frames; ++i)
        sys::SleepMs(10);
    return mixer.FramesMixed() >= frames;
}

// Leaves the in-memory back ends for the guard's life: the test is about the system's output.
struct TSystemBackends {
    // The initializer reads the current choice before the body removes the variable; the other way
    // round, the destructor would have nothing to restore. The guard has to exist before the
    // device is opened.
    TSystemBackends() : mWasMemory(sys::UsesMemoryBackends()) { unsetenv(sys::kBackendsVariable); }
    ~TSystemBackends()
    {
        if (mWasMemory) setenv(sys::kBackendsVariable, sys::kMemoryBackends, 1);
    }
    bool mWasMemory;
};

TEST(AudioOutput, DesktopOutputPullsTheMix)
{
    // The final 0 keeps a driver that is already set in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);  // the suite never makes a sound
    TSystemBackends systemOutput;
    auto device = sys::OpenAudioDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->OutputName(), "sdl");
    EXPECT_EQ(device->OpenFailure(), "");
    std::unique_ptr<sys::TSoundBuffer> buffer;
    // 44100 bytes of 16-bit mono at 22050 Hz last one second, and the wait below covers a tenth of
    // that.
    ASSERT_EQ(device->CreateBuffer({22050, 1, 16}, 44100, buffer), sys::kAudioOk);
    buffer->Play(true);
    ASSERT_TRUE(WaitForFrames(device->Mixer(), 4410));
    uint32_t play = 0;
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_GT(play, 0u);
}

TEST(AudioOutput, ADesktopOutputThatCannotOpenGivesWayToSilenceAndSaysWhy)
{
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // The value is copied because the setenv below may invalidate the pointer from getenv.
    const std::string was = driver != nullptr ? driver : "";
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TSystemBackends systemOutput;
    auto device = sys::OpenAudioDevice();
    // The driver is put back before the first assertion, so a failing ASSERT, which returns at
    // once, cannot leave the bad name for later tests.
    if (was.empty()) unsetenv("SDL_AUDIODRIVER");
    else setenv("SDL_AUDIODRIVER", was.c_str(), 1);
    ASSERT_NE(device, nullptr);
    EXPECT_STREQ(device->OutputName(), "null");
    EXPECT_NE(device->OpenFailure().find("no-such-driver"), std::string::npos) << device->OpenFailure();
    EXPECT_TRUE(WaitForFrames(device->Mixer(), 441));  // the sounds still run their time
}

TEST(AudioOutput, SilentOutputKeepsTheCursorsMovingAtTheClock)
{
    auto device = sys::CreateNullAudioDevice(true);
    EXPECT_STREQ(device->OutputName(), "null");
    EXPECT_TRUE(WaitForFrames(device->Mixer(), 441));
}

} // namespace
