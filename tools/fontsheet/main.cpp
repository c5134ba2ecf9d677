// fontsheet FONT.mvec OUT.png [SIZE] : draws every character of a vector font with the engine's
// glyph rasteriser into a grey sheet, for a person to look at.
#include "coveragerenderer.h"
#include "vectorfont.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int kColumns = 16;
constexpr uint32_t kLastCode = 0x2200;  // past the highest code the converter writes

// Succeeds only if libpng ran to the end and the file also closed without error, since the last
// buffered bytes may reach the disk only at fclose.
bool WritePng(const char* path, const TCoverageRenderer& sheet)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated ahead of setjmp, so a jump back from libpng passes over no constructor or
    // destructor.
    std::vector<png_byte> row(size_t(sheet.Width()));
    bool ok = png && info;
    // A libpng error inside this block jumps back here with a nonzero value and lands in the else
    // branch, so the cleanup below still runs.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(sheet.Width()), png_uint_32(sheet.Height()), 8, PNG_COLOR_TYPE_GRAY,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < sheet.Height(); ++y) {
            // Ink is dark on white: coverage 0 gives 255, coverage 1 gives 0, and 0.5 gives 255 -
            // 128 = 127.
            for (int x = 0; x < sheet.Width(); ++x)
                row[size_t(x)] = png_byte(255 - int(sheet.Coverage(x, y) * 255.0f + 0.5f));
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    } else {
        ok = false;
    }
    // Null pointers are accepted here, which covers a failed creation of either struct.
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: fontsheet FONT.mvec OUT.png [SIZE]\n");
        return 2;
    }
    // Text that is not a number reads as 0 and so becomes 6.
    const int size = argc == 4 ? std::clamp(std::atoi(argv[3]), 6, 128) : 32;
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.empty()) {
        std::fprintf(stderr, "fontsheet: cannot read %s\n", argv[1]);
        return 1;
    }
    TVectorFont font(std::move(data));
    std::vector<uint32_t> codes;
    for (uint32_t code = 0; code < kLastCode; ++code)
        if (font.GetGlyphIndex(code) >= 0)
            codes.push_back(code);
    // Quarter pixels for each unit of the taller height: size 32 and height 1024 give 0.125. The 1
    // in the list prevents a division by zero.
    const float scale = 4.0f * float(size) / float(std::max({font.GetEmHeight(), font.GetFullHeight(), 1}));
    const int cell = size + size / 2;
    // Rounds up: 17 glyphs give 32 / 16 = 2 rows. No glyphs give 0, which the sheet raises to 1.
    const int rows = int(codes.size() + kColumns - 1) / kColumns;
    TCoverageRenderer sheet(kColumns * cell, std::max(rows, 1) * cell);
    for (size_t i = 0; i < codes.size(); ++i) {
        const int x = int(i % kColumns) * cell + size / 4, y = int(i / kColumns) * cell + size / 4;
        // The pen position is in quarter pixels too, hence the factor 4.
        DrawGlyphScaled(&sheet, &font, codes[i], x * 4, y * 4, scale, scale, false, false, 1.0f);
    }
    if (!WritePng(argv[2], sheet)) {
        std::fprintf(stderr, "fontsheet: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
