// Sound data: decoding, streaming, instances, and what the mix hears of them.
#include "soundfixture.h"

#include "platform/sound/oggdecoder.h"
#include "sounddata.h"
#include "sys/file.h"

#include <cmath>
#include <string>

using namespace soundtest;

namespace {

std::shared_ptr<const std::string> Fixture(const char* name)
{
    auto bytes = std::make_shared<std::string>();
    EXPECT_TRUE(sys::ReadBinaryFile(std::string(QF_SOUND_FIXTURES) + "/" + name, *bytes)) << name;
    return bytes;
}

// The whole sound as the decoder gives it.
std::vector<int16_t> Decode(const std::shared_ptr<const std::string>& bytes)
{
    TOggDecoder decoder;
    EXPECT_TRUE(decoder.Open(bytes));
    // One second more than the reported duration leaves room for rounding. ReadFull counts in
    // bytes, hence the size times 2 going in and the result halved to get samples.
    std::vector<int16_t> out(static_cast<size_t>((decoder.Duration() + 1) * decoder.Rate() * decoder.Channels()));
    const uint32_t got = decoder.ReadFull(out.data(), static_cast<uint32_t>(out.size() * 2));
    out.resize(got / 2);
    return out;
}

class SoundDataTest : public SoundFixture {
protected:
    std::unique_ptr<TSoundData> Load(const char* name, bool streaming)
    {
        auto data = std::make_unique<TSoundData>();
        EXPECT_TRUE(data->Load(Fixture(name), streaming)) << name;
        return data;
    }

    // Frames since the device began mixing, which a test can use as the position where its next
    // sound will start.
    size_t FramesMixed() { return static_cast<size_t>(manager->GetDevice()->Mixer().FramesMixed()); }
};

TEST_F(SoundDataTest, DecodedSoundIsFollowedBySilence)
{
    auto data = Load("tone_2s.ogg", false);
    EXPECT_EQ(data->mRate, 44100);
    EXPECT_EQ(data->mChannels, 2);
    EXPECT_DOUBLE_EQ(data->mDuration, 2.0);
    // 2.1 * 44100 * 4 = 370440. The sound itself ends at 88200 * 4 = 352800, so the last 17640
    // bytes are the added tenth of a second of silence.
    EXPECT_EQ(data->mByteSize, 370440);  // 2.1 s of 16-bit stereo
    EXPECT_FALSE(data->IsStreamed());
    for (size_t i = 88200 * 4; i < data->mPcm.size(); ++i)
        ASSERT_EQ(data->mPcm[i], 0);
}

TEST_F(SoundDataTest, EffectPlayedThreeTimesSoundsThreeTimesOver)
{
    auto data = Load("effect_half.ogg", false);
    const auto reference = Decode(Fixture("effect_half.ogg"));
    EXPECT_EQ(data->Play(manager.get(), false), 0);
    EXPECT_EQ(data->Play(manager.get(), false), 1);
    EXPECT_EQ(data->Play(manager.get(), false), 2);
    std::vector<int16_t> mixed;
    Run(600, &mixed);
    // Exact equality holds because the three instances start on the same mixed frame, with no
    // resampling or volume change. It also needs three times the loudest sample to fit in 16 bits,
    // or clipping would break it.
    for (size_t i = 0; i < reference.size(); ++i)
        ASSERT_EQ(mixed[i], 3 * reference[i]) << "sample " << i;
    // The instances last until the silent tail has played as well, so they need more time before
    // the list is empty.
    Run(1500);
    EXPECT_TRUE(data->mInstances.empty());
    EXPECT_EQ(manager->GetActiveCount(), 0u);
}

TEST_F(SoundDataTest, LoopedEffectRepeatsItsWholeBufferWithoutEnd)
{
    auto data = Load("effect_half.ogg", false);
    // mPcm holds bytes, so it is viewed as 16-bit samples and its size halved. The modulo makes
    // the loop length the whole buffer, silent tail included.
    const auto* pcm = reinterpret_cast<const int16_t*>(data->mPcm.data());
    const size_t samples = data->mPcm.size() / 2;
    ASSERT_EQ(data->Play(manager.get(), true), 0);
    std::vector<int16_t> mixed;
    Run(4000, &mixed);
    for (size_t i = 0; i < mixed.size(); ++i)
        ASSERT_EQ(mixed[i], pcm[i % samples]) << "sample " << i;
    EXPECT_EQ(data->mInstances.size(), 1u);
    EXPECT_TRUE(data->Stop(0));
    EXPECT_TRUE(data->mInstances.empty());
}

TEST_F(SoundDataTest, TwoInstancesOfAStreamedSoundEachPlayTheWholeSound)
{
    auto data = Load("music_stereo.ogg", true);
    EXPECT_TRUE(data->IsStreamed());
    const auto reference = Decode(Fixture("music_stereo.ogg"));
    ASSERT_EQ(data->Play(manager.get(), false), 0);
    std::vector<int16_t> mixed;
    Run(700, &mixed);
    // Taken just before the second Play: the frames mixed so far, times 2 for stereo, give the
    // sample where the second instance begins.
    const size_t offset = FramesMixed() * 2;
    ASSERT_EQ(data->Play(manager.get(), false), 1);
    Run(4000, &mixed);
    ASSERT_GE(mixed.size(), offset + reference.size());
    for (size_t i = 0; i < offset + reference.size(); ++i) {
        // Each instance adds 0 outside its own span. Where they overlap, a decoder position shared
        // by both would break the sum.
        const int first = i < reference.size() ? reference[i] : 0;
        const int second = i >= offset ? reference[i - offset] : 0;
        ASSERT_EQ(mixed[i], first + second) << "sample " << i;
    }
    EXPECT_TRUE(data->mInstances.empty());
}

TEST_F(SoundDataTest, LoopingStreamedSineStaysContinuousAcrossRefillsAndLoops)
{
    auto data = Load("music_loop.ogg", true);
    EXPECT_EQ(data->mRate, 22050);
    EXPECT_EQ(data->mChannels, 1);
    ASSERT_EQ(data->Play(manager.get(), true), 0);
    std::vector<int16_t> mixed;
    Run(7000, &mixed);
    // A 440 Hz sine of amplitude 0.5 moves at most 2 pi 440 / 44100 x 16384 = 1027 a frame;
    // a gap, a repeated or a skipped block shows as a larger step or a silent stretch.
    const int kMaxStep = 1400;
    const size_t frames = mixed.size() / 2;
    const size_t start = 441;  // past the encoder's fade-in at the very start
    for (size_t n = start + 1; n < frames; ++n) {
        // Compares each left sample with the left sample one frame earlier, two places back in the
        // interleaved data.
        ASSERT_LE(std::abs(mixed[2 * n] - mixed[2 * n - 2]), kMaxStep) << "frame " << n;
        // A mono source has to reach both sides alike.
        ASSERT_EQ(mixed[2 * n], mixed[2 * n + 1]);
    }
    // Catches silence that starts and ends near a zero crossing, which the step check would let
    // through. A window of 441 frames is 10 ms, or 4.4 periods; the sine's RMS is 16384 / 1.414,
    // about 11585, so 10000 leaves some margin.
    for (size_t window = start; window + 441 <= frames; window += 441) {
        double energy = 0;
        for (size_t n = window; n < window + 441; ++n)
            energy += static_cast<double>(mixed[2 * n]) * mixed[2 * n];
        ASSERT_GT(std::sqrt(energy / 441), 10000.0) << "quiet at frame " << window;
    }
    EXPECT_TRUE(data->Stop(-1));
    EXPECT_FALSE(data->Stop(-1));
}

TEST_F(SoundDataTest, StopOfNothingIsFalse)
{
    auto data = Load("effect_half.ogg", false);
    EXPECT_FALSE(data->Stop(-1));
    EXPECT_FALSE(data->Stop(7));
    const int id = data->Play(manager.get(), false);
    EXPECT_FALSE(data->Stop(id + 1));
    EXPECT_TRUE(data->Stop(id));
    // An id is spent once its instance has stopped, so a second Stop with it reports false.
    EXPECT_FALSE(data->Stop(id));
}

TEST_F(SoundDataTest, BadBytesFailToLoad)
{
    const auto good = Fixture("effect_half.ogg");
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"empty", ""},
        {"text", "This is not an Ogg Vorbis file.\n"},
        {"cut inside the headers", good->substr(0, 100)},
        {"first page only", good->substr(0, 58)},
    };
    for (const auto& c : cases) {
        for (bool streaming : {false, true}) {
            // Fresh data for each case, so nothing from an earlier load can affect the result.
            // Play then has to refuse with -1 because nothing was loaded.
            TSoundData data;
            EXPECT_FALSE(data.Load(std::make_shared<std::string>(c.bytes), streaming)) << c.what;
            EXPECT_EQ(data.Play(manager.get(), false), -1) << c.what;
        }
    }
}

TEST_F(SoundDataTest, TruncatedSoundPlaysWhatItHas)
{
    const auto good = Fixture("music_stereo.ogg");
    // Half the compressed bytes still hold the complete headers, so loading succeeds and the sound
    // breaks off later, during decoding.
    auto cut = std::make_shared<std::string>(good->substr(0, good->size() / 2));
    for (bool streaming : {false, true}) {
        TSoundData data;
        ASSERT_TRUE(data.Load(cut, streaming));
        ASSERT_EQ(data.Play(manager.get(), false), 0);
        Run(4000);
        // The instance has to end by itself in both modes; a stream that kept waiting for the lost
        // half would still be listed here.
        EXPECT_TRUE(data.mInstances.empty());
    }
}

TEST_F(SoundDataTest, PlayWithoutAWorkingDeviceFails)
{
    // The factory returns no device, so Init fails, yet the manager can still be passed to Play.
    TSoundManager silent([] { return std::unique_ptr<sys::TAudioDevice>(); }, false);
    EXPECT_FALSE(silent.Init());
    auto data = Load("effect_half.ogg", false);
    EXPECT_EQ(data->Play(&silent, false), -1);
    EXPECT_EQ(data->Play(nullptr, false), -1);
    EXPECT_TRUE(data->mInstances.empty());
    EXPECT_EQ(silent.GetActiveCount(), 0u);
    // Here the manager works and the data was never loaded, so the -1 comes from the sound's side.
    TSoundData empty;
    EXPECT_EQ(empty.Play(manager.get(), false), -1);
}

} // namespace
