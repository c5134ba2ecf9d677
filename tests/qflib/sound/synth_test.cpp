// qfsynth: descriptions, rendering, and what the decoder reads back from its Ogg Vorbis.
#include "platform/sound/oggdecoder.h"
#include "synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

TEST(Synth, DescriptionErrorsNameTheLine)
{
    struct Case { const char* text; const char* error; };
    const Case cases[] = {
        {"rate 44100\nchannels 3\nsine for=1", "line 2: channels must be 1 or 2"},
        {"sine for=1 freq=abc", "line 1: expected key=number, got 'freq=abc'"},
        {"# comment\n\nsine for=1 colour=2", "line 3: unknown key 'colour'"},
        {"sine at=0", "line 1: a voice needs at >= 0 and for > 0, within ten minutes"},
        {"sine for=1 amp=2", "line 1: freq > 0, amp 0..1, attack and release >= 0, pan -1..1"},
        {"chirp for=1", "line 1: unknown word 'chirp'"},
        {"rate 44100.5\nsine for=1", "line 1: rate must be a whole number from 8000 to 192000"},
        {"rate\nsine for=1", "line 1: expected 'rate NUMBER'"},
        {"# nothing\n", "nothing to render: no voice and no length"},
    };
    for (const auto& c : cases) {
        qfsynth::TDescription d;
        std::string error;
        EXPECT_FALSE(qfsynth::Parse(c.text, d, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

// At 8000 frames a second the voice starts at frame 4000 and lasts 2000 frames, so frame 6000 is
// silent again. A period of 100 Hz takes 80 frames, which puts the square's negative half at frame
// 4040. Samples are interleaved: 2 * frame is left and 2 * frame + 1 is right.
TEST(Synth, RendersVoicesWhereTheyAreAndPansThem)
{
    qfsynth::TDescription d;
    std::string error;
    ASSERT_TRUE(qfsynth::Parse("rate 8000\nlength 1\nsquare at=0.5 for=0.25 freq=100 amp=0.5 pan=1  # right only\n", d, error))
        << error;
    const auto samples = qfsynth::Render(d);
    // The description names no channel count, so this also pins the default of two.
    ASSERT_EQ(samples.size(), 8000u * 2);
    EXPECT_EQ(samples[2 * 3999 + 1], 0);
    EXPECT_EQ(samples[2 * 4000], 0);         // left silent
    EXPECT_EQ(samples[2 * 4000 + 1], 16384);  // right at half amplitude
    EXPECT_EQ(samples[2 * 4040 + 1], -16384);
    EXPECT_EQ(samples[2 * 6000 + 1], 0);     // over after 0.25 s
}

TEST(Synth, EncodedToneDecodesToTheSameLengthAndPitch)
{
    qfsynth::TDescription d;
    std::string error;
    ASSERT_TRUE(qfsynth::Parse("rate 22050\nchannels 1\nsine for=1 freq=300 amp=0.5\n", d, error)) << error;
    auto ogg = std::make_shared<std::string>();
    ASSERT_TRUE(qfsynth::EncodeVorbis(qfsynth::Render(d), d.rate, d.channels, d.quality, *ogg));
    TOggDecoder decoder;
    ASSERT_TRUE(decoder.Open(ogg));
    EXPECT_EQ(decoder.Rate(), 22050);
    EXPECT_EQ(decoder.Channels(), 1);
    EXPECT_DOUBLE_EQ(decoder.Duration(), 1.0);
    // Larger than the 22050 samples expected, so that a decoder giving too many would be noticed.
    std::vector<int16_t> pcm(30000);
    const uint32_t got = decoder.ReadFull(pcm.data(), static_cast<uint32_t>(pcm.size() * 2));
    ASSERT_EQ(got, 22050u * 2);
    // Counts the steps from negative to non-negative, one for each period, so one second of 300 Hz
    // gives about 300. The tolerance of 2 allows for the ends of the tone and for the lossy
    // coding.
    int rising = 0;
    for (size_t i = 1; i < 22050; ++i)
        rising += pcm[i - 1] < 0 && pcm[i] >= 0;
    EXPECT_NEAR(rising, 300, 2);
}

} // namespace
