// qfsynth: turns a short text description of tones and noise into 16-bit PCM and Ogg Vorbis.
//
// A description holds one setting or one voice per line; '#' starts a comment.
//   rate 44100        samples per second (default 44100)
//   channels 2        1 or 2 (default 2)
//   length 1.5        seconds of sound (default: where the last voice ends)
//   quality 0.4       Vorbis quality, -0.1 to 1 (default 0.4)
//   seed 7            start of the noise sequence (default 1)
//   sine|square|saw|triangle|noise  key=value ...
// Voice keys: at (start, s), for (duration, s), freq (Hz), to (end frequency of a sweep, Hz),
// amp (0..1, default 0.5), attack and release (fade in and out, s), pan (-1 left .. 1 right).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qfsynth {

enum class TWave { kSine, kSquare, kSaw, kTriangle, kNoise };

struct TVoiceSpec {
    TWave wave = TWave::kSine;
    double at = 0.0;
    double duration = 0.0;
    double freq = 440.0;
    double freqEnd = -1.0;  // below 0: no sweep
    double amp = 0.5;
    double attack = 0.0;
    double release = 0.0;
    double pan = 0.0;
};

struct TDescription {
    int rate = 44100;
    int channels = 2;
    double length = -1.0;  // below 0: up to the end of the last voice
    float quality = 0.4f;
    uint32_t seed = 1;
    std::vector<TVoiceSpec> voices;
};

// Parses a description; on failure returns false with "line N: what" in error.
bool Parse(std::string_view text, TDescription& out, std::string& error);

// Renders interleaved 16-bit samples (clipped).
std::vector<int16_t> Render(const TDescription& description);

// Encodes interleaved samples as Ogg Vorbis bytes; false when the encoder refuses the format.
bool EncodeVorbis(const std::vector<int16_t>& samples, int rate, int channels, float quality, std::string& out);

} // namespace qfsynth
