/*
 * Reads a font held in memory and serves glyph commands and metrics from it. The constructor takes
 * in an optional code table and sets mBlock, the base that later offsets count from. GetGlyph goes
 * from code to index to table entry and returns a view that points into mData, so a view must not
 * outlive its font. GetProblem walks through all glyphs at once to explain a bad file, while the
 * lookups repeat the bounds checks for themselves.
 */
#include "vectorfont.h"

#include "bytereader.h"
#include "mvecformat.h"
#include "spanrenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace mvecformat;

constexpr uint32_t kFirstPlainCode = 33;   // fonts without a code table cover 33..127
constexpr uint32_t kLastPlainCode = 127;
constexpr uint32_t kBlank = 32;
constexpr uint32_t kLineFeed = 10;
constexpr float kMissingAdvance = 96.0f;   // font units of a character without glyph


} // namespace

TVectorFont::TVectorFont(std::vector<uint8_t> data) : mData(std::move(data))
{
    if (mData.size() < kHeaderSize || std::memcmp(mData.data(), kHeaderTag, sizeof kHeaderTag) != 0)
        return;
    const uint32_t count = ReadU32LE(mData.data() + 4);
    // Dividing the space left avoids multiplying the count: 0x40000001 entries times 4 would wrap
    // to 4 in 32 bits and pass.
    if (count > (mData.size() - kHeaderSize) / 4) {
        // With the block at the end of the data, BlockWord finds no room and returns 0, and
        // GetProblem can recognise the case.
        mBlock = mData.size();  // the table does not fit: a font without glyphs
        mHasTable = true;
        return;
    }
    mCodeCount = static_cast<int>(count);
    mCodes.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        mCodes[i] = ReadU32LE(mData.data() + kHeaderSize + 4 * i);
    mBlock = kHeaderSize + 4 * static_cast<size_t>(count);
    mHasTable = true;
}

TVectorFont::~TVectorFont() = default;

int TVectorFont::GlyphCount() const
{
    return mHasTable ? mCodeCount : static_cast<int>(kLastPlainCode - kFirstPlainCode + 1);
}

std::string TVectorFont::GetProblem() const
{
    constexpr size_t kMetricsEnd = 10;  // the block's height words end here
    if (mHasTable && mBlock >= mData.size() && mCodeCount == 0 && mData.size() > kHeaderSize)
        return "its code table does not fit the file";
    if (mBlock + kMetricsEnd > mData.size())
        return "no room for the font's metrics";
    // Plain fonts number their glyphs by code minus 32, so the indexes run from 1 (code 33) to 95
    // (code 127).
    const int first = mHasTable ? 0 : static_cast<int>(kFirstPlainCode - 32);
    for (int index = first; index < first + GlyphCount(); ++index) {
        const size_t entry = mBlock + kGlyphTableOffset + 4 * static_cast<size_t>(index);
        if (entry + 4 > mData.size())
            return "glyph " + std::to_string(index) + " lies past the end of the file";
        const size_t start = mBlock + ReadU32LE(mData.data() + entry);
        // The first test catches a sum that wrapped around where size_t has 32 bits.
        if (start < mBlock || start + kGlyphHeaderSize > mData.size())
            return "glyph " + std::to_string(index) + " lies outside the file";
        // The length is big-endian, unlike the other words. A negative one passes here because
        // GetGlyph treats it as an empty command list.
        const int16_t length = static_cast<int16_t>(ReadU16BE(mData.data() + start));
        if (length > 0 && static_cast<size_t>(length) > mData.size() - start - kGlyphHeaderSize)
            return "glyph " + std::to_string(index) + " is cut by the end of the file";
    }
    return std::string();
}

int TVectorFont::GetGlyphIndex(uint32_t code) const
{
    if (!mHasTable)
        return code >= kFirstPlainCode && code <= kLastPlainCode ? static_cast<int>(code - 32) : -1;
    if (code == kBlank)
        return -1;
    // The binary search needs ascending codes; the constructor keeps them in file order.
    int low = 0, high = mCodeCount - 1;
    while (low <= high) {
        const int mid = low + (high - low) / 2;
        if (mCodes[static_cast<size_t>(mid)] == code)
            return mid;
        if (mCodes[static_cast<size_t>(mid)] < code)
            low = mid + 1;
        else
            high = mid - 1;
    }
    return -1;
}

uint16_t TVectorFont::BlockWord(size_t offset) const
{
    // Words beyond the data read as 0, so a truncated font reports zero heights.
    if (mBlock + offset + 2 > mData.size())
        return 0;
    return ReadU16LE(mData.data() + mBlock + offset);
}

int TVectorFont::GetFullHeight() const { return BlockWord(2) >> kFixedShift; }
int TVectorFont::GetEmHeight() const { return BlockWord(6) >> kFixedShift; }
int TVectorFont::GetLineHeight() const { return BlockWord(8) >> kFixedShift; }

bool TVectorFont::GetGlyph(uint32_t code, TGlyphView& glyph) const
{
    const int index = GetGlyphIndex(code);
    if (index < 0)
        return false;
    const size_t entry = mBlock + kGlyphTableOffset + 4 * static_cast<size_t>(index);
    if (entry + 4 > mData.size())
        return false;
    const size_t start = mBlock + ReadU32LE(mData.data() + entry);
    if (start < mBlock || start + kGlyphHeaderSize > mData.size())
        return false;
    const uint8_t* p = mData.data() + start;
    const int16_t length = static_cast<int16_t>(ReadU16BE(p));
    glyph.advance = ReadU16LE(p + 2) >> kFixedShift;
    glyph.height = ReadU16LE(p + 4) >> kFixedShift;
    glyph.commands = p + kGlyphHeaderSize;
    const size_t available = mData.size() - start - kGlyphHeaderSize;
    // A cut glyph keeps the commands that are present: length 50 with 20 bytes left gives 20.
    glyph.commandLength = length < 0 ? 0 : std::min(static_cast<size_t>(length), available);
    return true;
}

float GetGlyphAdvance(const TVectorFont* font, uint32_t code, float scale)
{
    // Tested before the font, so a line feed has no width even when font is null.
    if (code == kLineFeed)
        return 0.0f;
    TVectorFont::TGlyphView glyph;
    if (!font || !font->GetGlyph(code, glyph))
        return kMissingAdvance * scale;
    // The bias is in font units and is therefore added before scaling.
    return static_cast<float>(glyph.advance + kAdvanceBias) * scale;
}
