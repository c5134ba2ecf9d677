// A tiny font of our own and a platform stand-in that finds it, for the text tests.
#pragma once
#include "../display/imagefixtures.h"

#include "sys/path.h"

#include <cstdint>
#include <string>
#include <vector>

namespace textfixtures {

// Font metrics chosen so that at size 25 the scale is exactly 1: a character advances 40
// quarter pixels (10 pixels), a blank (never a glyph) 96 (24 pixels), a line is 90 quarters.
constexpr int kFullHeight = 100, kEmHeight = 80, kLineHeight = 90;
constexpr int kGlyphAdvance = 16;  // font units; the reader adds its bias of 24
constexpr int kUnitSize = 25;
constexpr int kCharQuarters = 40, kBlankQuarters = 96;

inline void Put16(std::string& out, unsigned v)
{
    out += char(v & 255);
    out += char((v >> 8) & 255);
}

// A font without code table (codes 33..127): every glyph a filled square of 20 x 20 units.
inline std::string SquareFont(int lineHeight = kLineHeight)
{
    std::string commands = {1, 7, char(255), char(255), char(255), 2, 1, 3, 1};
    auto coord = [&](int x, int y) { Put16(commands, unsigned(x) << 7); Put16(commands, unsigned(y) << 7); };
    commands += char(4); coord(0, 0);
    commands += char(5); coord(0, 20);
    commands += char(5); coord(20, 20);
    commands += char(5); coord(20, 0);
    commands += char(5); coord(0, 0);

    constexpr int kGlyphs = 96;  // index 0 unused, 1..95 for codes 33..127
    std::string out(14, '\0');
    out[2] = char((kFullHeight << 7) & 255); out[3] = char((kFullHeight << 7) >> 8);
    out[6] = char((kEmHeight << 7) & 255);   out[7] = char((kEmHeight << 7) >> 8);
    out[8] = char((lineHeight << 7) & 255);  out[9] = char((lineHeight << 7) >> 8);
    const size_t table = out.size();
    out.resize(table + 4 * kGlyphs);
    for (int i = 0; i < kGlyphs; ++i) {
        const uint32_t offset = uint32_t(out.size());
        for (int b = 0; b < 4; ++b)
            out[table + 4 * i + b] = char((offset >> (8 * b)) & 255);
        out += char(commands.size() >> 8);
        out += char(commands.size() & 255);
        Put16(out, unsigned(kGlyphAdvance) << 7);
        Put16(out, 20u << 7);
        out += commands;
    }
    return out;
}

// The fake platform, finding files by their names with '\' as in the engine.
class TTextEnvironment : public fixtures::TFakeEnvironment {
public:
    TString FindFile(const char* name) const override
    {
        return fixtures::TFakeEnvironment::FindFile(sys::NativePath(name).c_str());
    }
};

// Installs the environment with fonts\test.mvec (and fonts\tall.mvec, line height 180) in a
// folder of its own.
struct TFontFolder {
    fixtures::TTempFolder folder;
    TTextEnvironment env;
    TFontFolder()
    {
        std::filesystem::create_directories(folder.Path() + "fonts");
        folder.Write("fonts/test.mvec", SquareFont());
        folder.Write("fonts/tall.mvec", SquareFont(2 * kLineHeight));
        folder.Write("outside.mvec", SquareFont(3 * kLineHeight));
        env.folder = folder.Path();
        SetDisplayEnvironment(&env);
    }
    ~TFontFolder() { SetDisplayEnvironment(nullptr); }
};

} // namespace textfixtures
