// Fonts converted from outline files and drawn by our rasteriser cover the same pixels as
// FreeType's own rendering of the glyphs.
#ifdef QF_HAVE_CONVERTER
#include "coveragerenderer.h"
#include "outline.h"
#include "vectorfont.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Height in pixels of one text line, from the font's top to its bottom. The em comes out smaller
// or larger depending on the font's own proportions.
constexpr int kPixelSize = 64;       // line height the glyphs are drawn at
constexpr float kMaxMeanError = 0.08f;  // mean per-pixel coverage difference over a glyph's box
constexpr float kMaxInkError = 0.10f;   // relative difference of the total coverage

struct TCase {
    const char* path;
    const char* text;
};

class ConvertedFont : public ::testing::TestWithParam<TCase> {};

TEST_P(ConvertedFont, MatchesFreeTypeRendering)
{
    const TCase c = GetParam();
    if (!std::filesystem::exists(c.path))
        GTEST_SKIP() << c.path << " is not installed";
    mvec::Font converted;
    std::vector<std::string> warnings;
    std::string error;
    // The converter's output is written to bytes and read back through TVectorFont, so conversion,
    // writer and reader all have to agree before a single pixel is compared.
    ASSERT_TRUE(mvec::ConvertFont(c.path, mvec::DefaultCharacterSet(), {}, converted, warnings, error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(mvec::WriteFont(converted, bytes, error)) << error;
    TVectorFont font(bytes);

    FT_Library library;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    FT_Face face;
    ASSERT_EQ(FT_New_Face(library, c.path, 0, &face), 0);
    const double lineUnits = converted.sourceTop - converted.sourceBottom;
    const double pixelsPerUnit = kPixelSize / lineUnits;
    // FreeType takes the em size in 1/64 point, and at 72 dpi a point is a pixel. With 1000 units
    // per em and a line of 1250 units, the em is 1000 x 64 / 1250 = 51.2 pixels, passed as 3277.
    // Both renderings then share one scale.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(converted.sourceUnitsPerEm * pixelsPerUnit * 64)), 72, 72);
    const double baseline = converted.sourceTop * pixelsPerUnit;  // pixels below the line's top

    // Positions and sizes are given to the rasteriser in quarter pixels, hence the factor 4 here
    // and in the margin: 8 pixels become 32.
    const float scale = 4.0f * kPixelSize / float(std::max(font.GetEmHeight(), font.GetFullHeight()));
    const int margin = 8;
    for (const char* p = c.text; *p; ++p) {
        const uint32_t code = uint8_t(*p);
        const int box = kPixelSize * 2;
        TCoverageRenderer ours(box, box);
        DrawGlyphScaled(&ours, &font, code, margin * 4, margin * 4, scale, scale, false, false, 1.0f);

        // Hinting would move outlines onto the pixel grid and shift the edges, so it is off.
        ASSERT_EQ(FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_NO_HINTING), 0);
        const FT_Bitmap& bitmap = face->glyph->bitmap;
        std::vector<float> theirs(size_t(box) * box, 0.0f);
        const int left = margin + face->glyph->bitmap_left;
        // bitmap_top counts upwards from the baseline to the bitmap's first row, while rows here
        // count downwards, so it is subtracted.
        const int top = margin + int(std::lround(baseline)) - face->glyph->bitmap_top;
        for (unsigned row = 0; row < bitmap.rows; ++row)
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = left + int(col), y = top + int(row);
                // Pixels of a glyph that reaches past the box are dropped, which keeps the index
                // inside the vector.
                if (x >= 0 && y >= 0 && x < box && y < box)
                    theirs[size_t(y) * box + x] = bitmap.buffer[row * bitmap.pitch + col] / 255.0f;
            }

        double difference = 0, inkOurs = 0, inkTheirs = 0;
        int pixels = 0;
        for (int y = 0; y < box; ++y)
            for (int x = 0; x < box; ++x) {
                const float a = ours.Coverage(x, y), b = theirs[size_t(y) * box + x];
                // Pixels empty in both renderings don't count, otherwise the blank surroundings
                // would dilute the mean and hide a bad glyph.
                if (a == 0 && b == 0)
                    continue;
                difference += std::fabs(a - b);
                inkOurs += a;
                inkTheirs += b;
                ++pixels;
            }
        // Also keeps the division below from running on zero pixels.
        ASSERT_GT(pixels, 0) << "glyph " << *p;
        EXPECT_LT(difference / pixels, kMaxMeanError) << c.path << " glyph " << *p;
        // The ink total catches a glyph that is slightly too bold or too thin everywhere, which
        // small differences per pixel could let through.
        EXPECT_LT(std::fabs(inkOurs - inkTheirs) / inkTheirs, kMaxInkError) << c.path << " glyph " << *p;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

INSTANTIATE_TEST_SUITE_P(
    Fonts, ConvertedFont,
    ::testing::Values(TCase{"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "AgQ&%@8e?"},
                      TCase{"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", "BRaxj$09"},
                      TCase{"/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf", "KOgs!#4w"}));

} // namespace
#endif
