// Loads arbitrary bytes as a vector font and draws every glyph it maps, filled and as edges.
#include "spanrenderer.h"
#include "vectorfont.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

class TCountingRenderer : public TSpanRenderer {
public:
    // Folds the coordinates into a sum instead of touching pixels, so spans of any position are
    // accepted; the unsigned sum may wrap.
    void DrawSpan(int x1, int x2, int y) override { mSum += static_cast<unsigned>(x1 ^ x2 ^ y); }
    void SetColour(uint32_t argb) override { mSum += argb; }
    uint32_t MakeColour(int r, int g, int b, int a) override
    {
        // Masking keeps the low byte of each part, so 300 becomes 44 and cannot spill into its
        // neighbour.
        return (static_cast<uint32_t>(a & 255) << 24) | (static_cast<uint32_t>(r & 255) << 16) |
               (static_cast<uint32_t>(g & 255) << 8) | static_cast<uint32_t>(b & 255);
    }
    unsigned mSum = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first byte sets the scale, from 0.05 to 3.9875, and is still part of the font data. Byte
    // 80 gives 80 % 64 = 16, so 1.05.
    const float scale = size > 0 ? 0.05f + static_cast<float>(data[0] % 64) / 16.0f : 1.0f;
    TVectorFont font(std::vector<uint8_t>(data, data + size));
    TCountingRenderer renderer;
    for (uint32_t code = 0; code < 300; ++code) {
        if (font.GetGlyphIndex(code) < 0)
            continue;
        GetGlyphAdvance(&font, code, scale);
        // Odd and even codes take different values of the flag, and the second call doubles one
        // scale, so the two calls cover equal and unequal scaling.
        DrawGlyphScaled(&renderer, &font, code, -40, 7, scale, scale, code & 1, false, 1.0f);
        DrawGlyphScaled(&renderer, &font, code, 3, -9, scale, scale * 2, false, true, 1.5f);
    }
    return 0;
}
