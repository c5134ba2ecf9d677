// Gathers the texts the game sends in 4-byte words into whole texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace quorvelctl {

// The relay buffer: at most 1023 bytes of text and its terminator.
constexpr std::size_t kRelayBufferSize = 1024;

class TPageRelay {
public:
    // Takes one message's two words; returns the text they completed, if any. A text longer
    // than the buffer holds is dropped whole when its terminator arrives.
    std::optional<std::string> OnGameText(uint32_t wParam, uint32_t lParam);

    // Appends the word's bytes, lowest first; true when a zero byte ended the text.
    bool AppendTextWord(uint32_t word);

    // Bytes of the unfinished text held so far.
    std::size_t Length() const { return mLength; }

private:
    char mBuffer[kRelayBufferSize] = {};
    std::size_t mLength = 0;
    bool mOverflow = false;
};

} // namespace quorvelctl
