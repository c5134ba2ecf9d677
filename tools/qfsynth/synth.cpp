/*
 * Turns a text description into sound in three separate steps: text to a checked description,
 * description to interleaved 16-bit samples, samples to Ogg Vorbis bytes. Parse does the range
 * checks, and Render relies on them without repeating them, so a description built by hand must
 * keep the same limits. Voices are summed as doubles and clipped only once at the end. The steps
 * share no global state; the noise sequence starts from the seed in the description, so the same
 * description renders the same samples.
 */
#include "synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include <vorbis/vorbisenc.h>

namespace qfsynth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 192000;
// Also bounds the memory of Render: 600 s at 192000 Hz in stereo is 230,400,000 mix values of 8
// bytes each.
constexpr double kMaxSeconds = 600.0;  // ten minutes: longer than any music the game needs
// Frames handed to the encoder at a time; the last block may be shorter. 2500 frames go in as
// 1024, 1024 and 452.
constexpr int kEncodeBlockFrames = 1024;

bool ParseNumber(std::string_view text, double& out)
{
    // from_chars does not depend on the C locale.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

// The words are views into the caller's text, which must outlive them. Carriage returns count as
// blanks, so lines ending in CR LF parse like the others.
std::vector<std::string_view> SplitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        // Blanks at the end of a line leave j equal to i, and no empty word is added.
        if (j > i)
            words.push_back(line.substr(i, j - i));
        i = j;
    }
    return words;
}

// Leaves the output untouched when the name is unknown, which lets Parse use it as the test for a
// voice line.
bool WaveFromName(std::string_view name, TWave& out)
{
    static const std::pair<std::string_view, TWave> kWaves[] = {
        {"sine", TWave::kSine}, {"square", TWave::kSquare}, {"saw", TWave::kSaw},
        {"triangle", TWave::kTriangle}, {"noise", TWave::kNoise}};
    for (const auto& [n, w] : kWaves) {
        if (n == name) {
            out = w;
            return true;
        }
    }
    return false;
}

// Reads the key=number words after the wave name into a voice that already holds the defaults. A
// key given twice keeps its last value. The ranges are checked after the last word, so the order
// of the keys does not matter.
bool ParseVoice(const std::vector<std::string_view>& words, TVoiceSpec& voice, std::string& what)
{
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t eq = words[i].find('=');
        double value = 0.0;
        if (eq == std::string_view::npos || !ParseNumber(words[i].substr(eq + 1), value)) {
            what = "expected key=number, got '" + std::string(words[i]) + "'";
            return false;
        }
        const std::string_view key = words[i].substr(0, eq);
        if (key == "at") voice.at = value;
        else if (key == "for") voice.duration = value;
        else if (key == "freq") voice.freq = value;
        else if (key == "to") voice.freqEnd = value;
        else if (key == "amp") voice.amp = value;
        else if (key == "attack") voice.attack = value;
        else if (key == "release") voice.release = value;
        else if (key == "pan") voice.pan = value;
        else {
            what = "unknown key '" + std::string(key) + "'";
            return false;
        }
    }
    // The duration defaults to 0, so a voice without "for" is refused here. The end counts, not
    // just the start: at=599 for=2 ends at 601 s and fails.
    if (voice.at < 0 || voice.duration <= 0 || voice.at + voice.duration > kMaxSeconds) {
        what = "a voice needs at >= 0 and for > 0, within ten minutes";
        return false;
    }
    // The sweep end has no check of its own: a negative "to" means no sweep, as its default does.
    if (voice.freq <= 0 || voice.amp < 0 || voice.amp > 1 || voice.attack < 0 || voice.release < 0 ||
        voice.pan < -1 || voice.pan > 1) {
        what = "freq > 0, amp 0..1, attack and release >= 0, pan -1..1";
        return false;
    }
    return true;
}

// The phase counts cycles, not radians, and may grow without limit. The noise state advances only
// for the noise wave, so tonal voices do not disturb the sequence.
double Oscillator(TWave wave, double phase, uint32_t& noise)
{
    const double cycle = phase - std::floor(phase);
    switch (wave) {
    case TWave::kSine: return std::sin(2.0 * kPi * phase);
    case TWave::kSquare: return cycle < 0.5 ? 1.0 : -1.0;
    case TWave::kSaw: return 2.0 * cycle - 1.0;
    // Rises from -1 at the start of the cycle through 0 at a quarter to 1 at the half, then falls
    // back through 0 at three quarters.
    case TWave::kTriangle: return cycle < 0.5 ? 4.0 * cycle - 1.0 : 3.0 - 4.0 * cycle;
    case TWave::kNoise:
        // A linear congruential step; the unsigned product wraps modulo 2^32 by design of the
        // method.
        noise = noise * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they repeat with short periods in such a generator.
        // The 24 bits left, 0 to 16777215, map to -1 up to just below 1.
        return static_cast<double>(noise >> 8) / 8388608.0 - 1.0;
    }
    return 0.0;
}

} // namespace

// Each line is one setting, one voice or blank, and the first bad line ends the parse. A repeated
// setting overrides the earlier one, while voices add up in the order of the text, which Render
// keeps.
bool Parse(std::string_view text, TDescription& out, std::string& error)
{
    out = TDescription{};
    int lineNumber = 0;
    size_t start = 0;
    // The start moves one past the line end, so a last line without a newline leaves it at size +
    // 1 and ends the loop. After a final newline one empty line is still read, and skipped.
    while (start <= text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string_view::npos)
            stop = text.size();
        std::string_view line = text.substr(start, stop - start);
        start = stop + 1;
        ++lineNumber;
        // The comment is cut off before the split, so it may follow a setting or a voice on the
        // same line.
        const size_t hash = line.find('#');
        if (hash != std::string_view::npos)
            line = line.substr(0, hash);
        const auto words = SplitWords(line);
        if (words.empty())
            continue;
        std::string what;
        TVoiceSpec voice;
        double value = 0.0;
        const bool setting = words[0] == "rate" || words[0] == "channels" || words[0] == "length" ||
                             words[0] == "quality" || words[0] == "seed";
        if (setting) {
            if (words.size() != 2 || !ParseNumber(words[1], value)) {
                what = "expected '" + std::string(words[0]) + " NUMBER'";
            } else if (words[0] == "rate") {
                if (value < kMinRate || value > kMaxRate || value != std::floor(value))
                    what = "rate must be a whole number from 8000 to 192000";
                out.rate = static_cast<int>(value);
            } else if (words[0] == "channels") {
                if (value != 1 && value != 2)
                    what = "channels must be 1 or 2";
                out.channels = static_cast<int>(value);
            } else if (words[0] == "length") {
                if (value <= 0 || value > kMaxSeconds)
                    what = "length must be above 0 and at most ten minutes";
                out.length = value;
            } else if (words[0] == "quality") {
                if (value < -0.1 || value > 1.0)
                    what = "quality must be from -0.1 to 1";
                out.quality = static_cast<float>(value);
            } else {
                // The upper limit is the largest 32-bit unsigned value, which a double holds
                // exactly.
                if (value < 0 || value > 4294967295.0 || value != std::floor(value))
                    what = "seed must be a whole number";
                out.seed = static_cast<uint32_t>(value);
            }
        } else if (WaveFromName(words[0], voice.wave)) {
            if (ParseVoice(words, voice, what))
                out.voices.push_back(voice);
        } else {
            what = "unknown word '" + std::string(words[0]) + "'";
        }
        if (!what.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + what;
            return false;
        }
    }
    // A length without voices is accepted and renders silence.
    if (out.voices.empty() && out.length < 0) {
        error = "nothing to render: no voice and no length";
        return false;
    }
    return true;
}

// Mixes the voices one after the other into a buffer of doubles, then converts the sum. Expects a
// description within the ranges that Parse enforces.
std::vector<int16_t> Render(const TDescription& d)
{
    double length = d.length;
    if (length < 0) {
        length = 0;
        for (const auto& v : d.voices)
            length = std::max(length, v.at + v.duration);
    }
    const size_t frames = static_cast<size_t>(std::llround(length * d.rate));
    std::vector<double> mix(frames * static_cast<size_t>(d.channels), 0.0);
    // One noise state runs through all voices: a second noise voice goes on where the first
    // stopped. Adding, reordering or shortening a noise voice therefore changes the noise of those
    // after it.
    uint32_t noise = d.seed;
    for (const auto& v : d.voices) {
        const size_t first = static_cast<size_t>(std::llround(v.at * d.rate));
        const size_t count = static_cast<size_t>(std::llround(v.duration * d.rate));
        // Panning only lowers the far side, and the centre leaves both at full level: pan 0.5
        // gives left 0.5 and right 1, pan -1 gives left 1 and right 0. Mono ignores the pan.
        const double left = d.channels == 2 ? std::min(1.0, 1.0 - v.pan) : 1.0;
        const double right = std::min(1.0, 1.0 + v.pan);
        double phase = 0.0;
        // A voice reaching past a set length is cut at the last frame, without its release being
        // moved forward.
        for (size_t n = 0; n < count && first + n < frames; ++n) {
            const double t = static_cast<double>(n) / d.rate;
            double envelope = 1.0;
            if (v.attack > 0 && t < v.attack)
                envelope = t / v.attack;
            const double untilEnd = v.duration - t;
            // Where the two fades overlap, the lower one counts. For a 1 s voice with attack and
            // release of 0.8 s, t = 0.6 gives 0.75 and 0.5, so 0.5 is used.
            if (v.release > 0 && untilEnd < v.release)
                envelope = std::min(envelope, untilEnd / v.release);
            const double value = Oscillator(v.wave, phase, noise) * v.amp * envelope;
            // The sweep is linear in time: from 400 to 800 Hz over 2 s it stands at 500 Hz after
            // 0.5 s.
            const double freq = v.freqEnd < 0 ? v.freq : v.freq + (v.freqEnd - v.freq) * (t / v.duration);
            // The phase is summed step by step, since frequency times t would give wrong pitches
            // while the frequency changes. It advances after the oscillator call, so a voice
            // starts at phase 0.
            phase += freq / d.rate;
            double* out = &mix[(first + n) * static_cast<size_t>(d.channels)];
            out[0] += value * left;
            if (d.channels == 2)
                out[1] += value * right;
        }
    }
    std::vector<int16_t> samples(mix.size());
    // Clamped before the conversion, as a sum outside the 16-bit range would not fit: two voices
    // at 0.8 can meet at 1.6 and come out as 32767. The lowest sample is -32767.
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = static_cast<int16_t>(std::lround(std::clamp(mix[i], -1.0, 1.0) * 32767.0));
    return samples;
}

// Feeds the samples to libvorbis block by block and appends the finished Ogg pages to the output.
// The output is cleared first, so it is empty when the format is refused.
bool EncodeVorbis(const std::vector<int16_t>& samples, int rate, int channels, float quality, std::string& out)
{
    out.clear();
    vorbis_info info;
    vorbis_info_init(&info);
    // At this point only the info structure has been set up, so it is all that the failure path
    // clears.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return false;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "qfsynth");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // A fixed serial number keeps the output the same for the same description.
    ogg_stream_init(&stream, 0x51F5);

    ogg_page page;
    ogg_packet packet;
    const auto writePage = [&out](const ogg_page& p) {
        out.append(reinterpret_cast<const char*>(p.header), static_cast<size_t>(p.header_len));
        out.append(reinterpret_cast<const char*>(p.body), static_cast<size_t>(p.body_len));
    };
    // The identification, comment and setup headers must be the first three packets of the stream,
    // in this order.
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flush forces out pages that are not full, because the first audio packet has to begin on a
    // page of its own.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage(page);

    const size_t frames = samples.size() / static_cast<size_t>(channels);
    size_t done = 0;
    bool ended = false;
    while (!ended) {
        const size_t count = std::min<size_t>(kEncodeBlockFrames, frames - done);
        // Writing zero frames tells the encoder that the input has ended; it then releases what it
        // still holds and marks the last packet.
        if (count == 0) {
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            // The encoder wants one float array per channel, so the interleaved samples are taken
            // apart here and scaled to -1 up to just below 1.
            for (size_t i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(done + i) * static_cast<size_t>(channels) + static_cast<size_t>(c)] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        }
        // The encoder buffers input, so one round may give no block or several; all that are ready
        // must be taken before more is written.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            // No packet is asked for here because the packets come from the bitrate calls that
            // follow.
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                // Gives a page only when enough data has gathered or the stream ends. The page
                // with the end mark is what stops the outer loop, not the last sample.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    writePage(page);
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    // Taken down in reverse order of setup: the block and the encoder state refer to the info
    // structure, which must go last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

} // namespace qfsynth
