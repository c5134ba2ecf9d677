/*
 * Rebuilds texts from 4-byte words, keeping an unfinished text in `mBuffer` between calls.
 */
#include "pagerelay.h"

namespace quorvelctl {

bool TPageRelay::AppendTextWord(uint32_t word)
{
    // The word 0x00434241 appends "ABC" and then ends the text.
    for (int i = 0; i < 4; ++i) {
        const char byte = static_cast<char>((word >> (8 * i)) & 0xFF);
        if (byte == 0) {
            mBuffer[mLength] = 0;
            return true;
        }
        // After an overflow the scan goes on, because the terminator must still be found.
        if (mLength >= kRelayBufferSize - 1) {
            mOverflow = true;
            continue;
        }
        mBuffer[mLength++] = byte;
    }
    return false;
}

std::optional<std::string> TPageRelay::OnGameText(uint32_t wParam, uint32_t lParam)
{
    // When the first word ends the text, the second is not read, so its bytes cannot begin the
    // next text.
    const bool ended = AppendTextWord(wParam) || AppendTextWord(lParam);
    if (!ended)
        return std::nullopt;
    std::optional<std::string> text;
    if (!mOverflow)
        text.emplace(mBuffer, mLength);
    mLength = 0;
    mOverflow = false;
    return text;
}

} // namespace quorvelctl
