// Sound manager and streams: volumes, buffer sizes, refills, one-shot timing, pausing, shutdown.
#include "soundfixture.h"

#include "debug.h"
#include "sys/clock.h"
#include "sys/file.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

using namespace soundtest;

namespace {

// A group no test gives a volume of its own, so a stream in it follows just its own volume and the
// master's.
constexpr int kNoGroup = 5;

// The static initializer runs once per process: the first call starts the log and later calls just
// read it again. A test that wants its messages found must therefore call this before it provokes
// them, as SoundManagerNoDevice does. The process id in the folder name keeps parallel test
// processes out of each other's log.
std::string LogText()
{
    static const std::string folder = [] {
        const auto path = std::filesystem::temp_directory_path() / ("qf_sound_log_" + std::to_string(::getpid()));
        StartLog(path.string().c_str());
        return path.string();
    }();
    std::string text;
    sys::ReadBinaryFile(folder + "/logfile.txt", text);
    return text;
}

// The ramp a looping RampSource of the given length yields, frame by frame.
std::vector<int16_t> ExpectedRamp(int channels, uint32_t length, size_t frames)
{
    RampSource source(channels, length);
    std::vector<int16_t> out(frames * channels);
    uint32_t got = 0;
    // The byte count is samples times two. With loop set the source rewinds by itself and fills
    // the whole buffer, so got needs no check.
    source.Read(static_cast<uint32_t>(out.size() * 2), out.data(), &got, true);
    return out;
}

using SoundManagerTest = SoundFixture;

TEST_F(SoundManagerTest, StreamVolumeInHundredthsOfADecibel)
{
    // The test does not delete its streams. The manager counts a stream among the active ones
    // until it is stopped, plays out or goes down with the manager.
    auto* stream = new TSoundStream(manager.get(), new RampSource(2, 100), false, kNoGroup, nullptr);
    ASSERT_TRUE(stream->Create(44100, 2, 16, 2.0f));
    struct Case { float volume; int32_t hundredths; };
    const Case cases[] = {{0.0f, -10000}, {1.0f, 0}, {0.75f, -1250}, {0.5f, -2500}, {2.0f, 0}, {-1.0f, -10000}, {0.001f, -4995}};
    for (const auto& c : cases) {
        stream->SetVolume(c.volume);
        EXPECT_EQ(stream->GetBufferVolume(), c.hundredths) << c.volume;
    }
}

// Volumes are multiplied before they are turned into hundredths of a decibel: master 0.75 times
// group 0.5 is 0.375, and (0.375 - 1) * 5000 = -3125. A change of the master volume must reach
// streams that are already playing, and group -1 asks for the master volume alone.
TEST_F(SoundManagerTest, MasterAndGroupVolumesCombine)
{
    manager->SetGroupVolume(1001, 0.5f);
    auto* music = new TSoundStream(manager.get(), new RampSource(2, 0), true, 1001, nullptr);
    auto* other = new TSoundStream(manager.get(), new RampSource(2, 0), true, kNoGroup, nullptr);
    ASSERT_TRUE(music->Create(44100, 2, 16, 2.0f));
    ASSERT_TRUE(other->Create(44100, 2, 16, 2.0f));
    music->Play(false);
    other->Play(false);
    EXPECT_EQ(music->GetBufferVolume(), -2500);
    EXPECT_EQ(other->GetBufferVolume(), 0);

    manager->SetMasterVolume(0.75f);
    EXPECT_FLOAT_EQ(manager->GetVolume(-1), 0.75f);
    EXPECT_FLOAT_EQ(manager->GetVolume(1001), 0.375f);
    EXPECT_EQ(other->GetBufferVolume(), -1250);
    EXPECT_EQ(music->GetBufferVolume(), -3125);

    manager->SetMasterVolume(0.0f);
    EXPECT_EQ(music->GetBufferVolume(), -10000);
    EXPECT_EQ(other->GetBufferVolume(), -10000);
}

// The size follows from rate and channels, two seconds at two bytes a sample, and the seconds
// passed to Create change nothing. For 11025 Hz mono that is 2 * 11025 * 2 = 44100 bytes, which is
// no multiple of 8 and so becomes 5513 * 8 = 44104.
TEST_F(SoundManagerTest, BufferHoldsTwoSecondsWhateverIsAsked)
{
    struct Case { int rate; int channels; float seconds; uint32_t bytes; };
    const Case cases[] = {
        {44100, 2, 2.0f, 2 * 44100 * 4},
        {44100, 2, 0.25f, 2 * 44100 * 4},
        {22050, 1, 9.0f, 2 * 22050 * 2},
        {11025, 1, 2.0f, 44104},  // 44100 rounded up to a multiple of 8
    };
    for (const auto& c : cases) {
        auto* stream = new TSoundStream(manager.get(), new RampSource(c.channels, 10), false, 0, nullptr);
        ASSERT_TRUE(stream->Create(c.rate, c.channels, 16, c.seconds));
        EXPECT_EQ(stream->GetBufferSize(), c.bytes) << c.rate << " Hz, " << c.channels << " channels";
        stream->Stop();
    }
    EXPECT_EQ(manager->GetActiveCount(), 0u);
}

TEST_F(SoundManagerTest, LoopingStreamStaysSampleContinuousAcrossRefills)
{
    // 1234 frames: refills and the source's rewinds fall at unrelated places.
    for (int channels : {1, 2}) {
        auto* stream = new TSoundStream(manager.get(), new RampSource(channels, 1234), true, 0, nullptr);
        ASSERT_TRUE(stream->Create(44100, channels, 16, 2.0f));
        stream->Play(false);
        std::vector<int16_t> mixed;
        // Six seconds are 264600 frames, so the two-second buffer is gone through three times and
        // the source rewinds over 200 times.
        Run(6000, &mixed);
        const size_t frames = mixed.size() / 2;
        // The reference comes from a second source in one single read. A frame lost or repeated at
        // a refill would shift everything after it and fail the comparison.
        const auto expected = ExpectedRamp(channels, 1234, frames);
        for (size_t n = 0; n < frames; ++n) {
            ASSERT_EQ(mixed[2 * n], expected[n * channels]) << "frame " << n << ", " << channels << " channels";
            // The mix is stereo for either source. With one channel the index channels - 1 is 0,
            // so the right side must repeat the mono sample.
            ASSERT_EQ(mixed[2 * n + 1], expected[n * channels + channels - 1]) << "frame " << n;
        }
        // Without this the mono stream would still sound in the stereo pass and be mixed into its
        // samples.
        stream->Stop();
    }
}

TEST_F(SoundManagerTest, LongSoundPlaysWholeThenLeaves)
{
    DoneListener listener;
    // 110250 frames against the 88200 that fit in the buffer: the last half second can be heard
    // only if a refill brings it in.
    const uint32_t frames = 44100 * 5 / 2;  // 2.5 s: two refills, then the countdown
    auto* stream = new TSoundStream(manager.get(), new RampSource(2, frames), false, 0, &listener);
    ASSERT_TRUE(stream->Create(44100, 2, 16, 2.0f));
    stream->Play(false);
    std::vector<int16_t> mixed;
    uint32_t elapsed = 0;
    // Single steps make elapsed exact to 10 ms, and the limit of ten seconds keeps a stream that
    // does not end from hanging the test.
    while (manager->GetActiveCount() > 0 && elapsed < 10000) {
        Run(kStepMs, &mixed);
        elapsed += kStepMs;
    }
    EXPECT_GE(elapsed, 2500u);
    EXPECT_LE(elapsed, 4000u);
    ASSERT_GE(mixed.size(), frames * 2);
    const auto expected = ExpectedRamp(2, frames, frames);
    for (size_t n = 0; n < frames; ++n)
        ASSERT_EQ(mixed[2 * n], expected[2 * n]) << "frame " << n;
    // The stream stays active for a while after its last frame. The buffer must hold silence by
    // then, or older parts of the sound would be heard again.
    for (size_t i = frames * 2; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], 0) << "after the end, sample " << i;
    ASSERT_EQ(listener.done.size(), 1u);
}

// The sound lasts 0.3 s, but its buffer holds two seconds, so the middle lies at 1000 ms. The
// stream leaves no earlier than that; the upper bound of 1500 ms leaves room for the ticks that
// notice it.
TEST_F(SoundManagerTest, ShortEffectFinishesAfterThePlayCursorPassesTheMiddle)
{
    DoneListener listener;
    auto* stream = new TSoundStream(manager.get(), new RampSource(2, 44100 * 3 / 10), false, 0, &listener);
    ASSERT_TRUE(stream->Create(44100, 2, 16, 2.0f));
    stream->Play(true);
    uint32_t elapsed = 0;
    while (manager->GetActiveCount() > 0 && elapsed < 3000) {
        Run(kStepMs);
        elapsed += kStepMs;
    }
    EXPECT_GE(elapsed, 1000u);
    EXPECT_LE(elapsed, 1500u);
    EXPECT_EQ(listener.done.size(), 1u);
}

TEST_F(SoundManagerTest, InactiveApplicationPausesAllButResumesOnlyWhatItPaused)
{
    auto* music = new TSoundStream(manager.get(), new RampSource(2, 0), true, 0, nullptr);
    auto* paused = new TSoundStream(manager.get(), new RampSource(2, 0), true, 0, nullptr);
    auto* effect = new TSoundStream(manager.get(), new RampSource(2, 4410), false, 0, nullptr);
    for (auto* s : {music, paused, effect})
        ASSERT_TRUE(s->Create(44100, 2, 16, 2.0f));
    music->Play(false);
    paused->Play(false);
    effect->Play(true);
    // Paused by its own call before the application goes inactive, so the return to active must
    // not start it again.
    paused->Pause(true);

    manager->SetAppActive(false);
    EXPECT_FALSE(music->IsBufferPlaying());
    EXPECT_FALSE(effect->IsBufferPlaying());
    // The effect is 0.1 s long and would normally be gone after little more than a second, so
    // three seconds would show a wrong removal.
    Run(3000);  // a paused effect is not taken for one that has played out
    EXPECT_EQ(manager->GetActiveCount(), 3u);

    manager->SetAppActive(true);
    EXPECT_TRUE(music->IsBufferPlaying());
    EXPECT_TRUE(effect->IsBufferPlaying());
    EXPECT_FALSE(paused->IsBufferPlaying());
    EXPECT_TRUE(paused->IsPaused());
    Run(2000);
    EXPECT_EQ(manager->GetActiveCount(), 2u);  // the effect has now played out
}

// A tick from the worker takes the finished stream off the active list but just parks it. The
// listener hears of it in ReleaseParked, so its code does not run on the worker thread.
TEST_F(SoundManagerTest, StreamsFinishedOnTheWorkerAreReleasedOnTheMainThread)
{
    DoneListener listener;
    auto* stream = new TSoundStream(manager.get(), new RampSource(2, 441), false, 0, &listener);
    ASSERT_TRUE(stream->Create(44100, 2, 16, 2.0f));
    stream->Play(true);
    Run(2000, nullptr, true);
    EXPECT_EQ(manager->GetActiveCount(), 0u);
    EXPECT_EQ(manager->GetParkedCount(), 1u);
    EXPECT_TRUE(listener.done.empty());
    manager->ReleaseParked();
    EXPECT_EQ(manager->GetParkedCount(), 0u);
    EXPECT_EQ(listener.done.size(), 1u);
}

TEST(SoundManagerNoDevice, InitFailsAndStreamsCannotBeCreated)
{
    // Called for its side effect: the log has to be open before Init writes its error.
    LogText();
    TSoundManager manager([] { return std::unique_ptr<sys::TAudioDevice>(); }, false);
    EXPECT_FALSE(manager.Init());
    EXPECT_NE(LogText().find("DX Error: DSERR_NODRIVER, File "), std::string::npos);
    DoneListener listener;
    auto* stream = new TSoundStream(&manager, new RampSource(2, 100), false, 0, &listener);
    EXPECT_FALSE(stream->Create(44100, 2, 16, 2.0f));
    stream->Play(true);
    stream->SetVolume(0.5f);
    EXPECT_NE(LogText().find("TSoundStream::SetVolume failed because mData->mDSB is NULL!"), std::string::npos);
    // The failed Create did not take the stream off the manager's list, so the stream still has to
    // be removed by a tick.
    EXPECT_EQ(manager.GetActiveCount(), 1u);
    manager.Tick(false);  // before a successful Init every tick removes what exists
    EXPECT_EQ(manager.GetActiveCount(), 0u);
    EXPECT_EQ(listener.done.size(), 1u);
}

// The worker sleeps until the streams' next refill falls due, but looks every kWorkerSleepMs
// before Init and on a replaced clock (one that may run ahead of real time).
TEST(SoundManagerWorker, SleepsUntilTheNextRefillFallsDue)
{
    TSoundManager manager([] { return sys::CreateNullAudioDevice(false); }, false);
    EXPECT_EQ(manager.GetWorkerSleepMs(), TSoundManager::kWorkerSleepMs);
    ASSERT_TRUE(manager.Init());
    const uint32_t sleep = manager.GetWorkerSleepMs();
    EXPECT_GT(sleep, TSoundManager::kUpdateIntervalMs - TSoundManager::kWorkerSleepMs);  // a slow machine's margin
    EXPECT_LE(sleep, TSoundManager::kUpdateIntervalMs + 1);
    // A clock that stands still at 7 counts as replaced, whatever it returns, and brings back the
    // short sleep.
    sys::SetClockSource([] { return 7u; });
    EXPECT_EQ(manager.GetWorkerSleepMs(), TSoundManager::kWorkerSleepMs);
    // The clock source is global, so a test that leaves its own behind would change the timing of
    // the tests after it.
    sys::SetClockSource(nullptr);
}

TEST(SoundManagerWorker, ShutdownWithPlayingStreamsReturns)
{
    // Declared outside the block because the manager's destruction ends the streams and reports
    // each one here; the listener has to outlive the manager.
    DoneListener listener;
    {
        TSoundManager manager([] { return sys::CreateNullAudioDevice(true); }, true);
        ASSERT_TRUE(manager.Init());
        for (int i = 0; i < 8; ++i) {
            // Endless sources, so all eight streams are still playing when the manager is
            // destroyed.
            auto* stream = new TSoundStream(&manager, new RampSource(2, 0), true, 0, &listener);
            ASSERT_TRUE(stream->Create(44100, 2, 16, 2.0f));
            stream->Play(false);
        }
        // Real time passes here, unlike in the fixture, so the worker gets to run before the
        // shutdown.
        std::this_thread::sleep_for(std::chrono::milliseconds(120));
    }
    EXPECT_EQ(listener.done.size(), 8u);
}

} // namespace
