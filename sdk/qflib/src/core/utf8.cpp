// UTF-8: the one encoder and decoder of the engine.
#include "utf8.h"

// The lead byte fixes the sequence length, and each later byte gives its low six bits. Positions
// at or past length read as zero, so a cut-off sequence never reads outside the text. Bytes E2 82
// AC give 2 << 12 | 2 << 6 | 0x2C, which is 0x20AC, with bytes set to 3.
uint32_t DecodeUtf8(const char* text, int length, int index, int& bytes)
{
    auto at = [&](int i) -> uint32_t { return index + i < length ? static_cast<unsigned char>(text[index + i]) : 0; };
    const uint32_t b0 = at(0);
    if (b0 < 0xC0) {
        bytes = 1;
        return b0;
    }
    if (b0 < 0xE0) {
        bytes = 2;
        return (b0 & 0x1F) << 6 | (at(1) & 0x3F);
    }
    if (b0 < 0xF0) {
        bytes = 3;
        return (b0 & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
    }
    bytes = 4;
    return (b0 & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F);
}

// The ranges are tried from the smallest up, so each code gets its shortest form: 0xE9 becomes C3
// A9.
std::string EncodeUtf8(uint32_t code)
{
    std::string out;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
    return out;
}
