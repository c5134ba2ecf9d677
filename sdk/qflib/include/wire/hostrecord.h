// The host record: what the browser control and the game send each other over the host channel,
// a socket pair of 12-byte records (message, first parameter, second parameter, each a
// little-endian 32-bit value). Both programs include this header, so the ends cannot drift apart.
// Header-only: the control links nothing of the engine.
#pragma once
#include <cstddef>
#include <cstdint>

namespace hostwire {

constexpr std::size_t kRecordSize = 12;
// The game finds its end of the channel at this descriptor, named in this environment variable.
constexpr int kGameFd = 3;
constexpr const char* kFdVariable = "QUORVEL_HOST_FD";
// The messages: a command or a text piece (WM_USER), and the end of the game (WM_QUIT).
constexpr uint32_t kMessageUser = 0x0400;
constexpr uint32_t kMessageQuit = 0x0012;

struct TRecord {
    uint32_t message = 0;
    uint32_t param1 = 0;
    uint32_t param2 = 0;
    bool operator==(const TRecord&) const = default;
};

// Writes the record's kRecordSize bytes.
inline void EncodeRecord(const TRecord& record, uint8_t* out)
{
    const uint32_t words[3] = {record.message, record.param1, record.param2};
    for (int word = 0; word < 3; ++word)
        for (int i = 0; i < 4; ++i)
            out[4 * word + i] = static_cast<uint8_t>(words[word] >> (8 * i));
}

// Reads a record from kRecordSize bytes.
inline TRecord DecodeRecord(const uint8_t* in)
{
    auto word = [in](int at) {
        return uint32_t{in[at]} | (uint32_t{in[at + 1]} << 8) | (uint32_t{in[at + 2]} << 16) |
               (uint32_t{in[at + 3]} << 24);
    };
    return TRecord{word(0), word(4), word(8)};
}

} // namespace hostwire
