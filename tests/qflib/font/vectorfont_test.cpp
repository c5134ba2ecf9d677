/*
 * Builds small font files in memory, loads them with TVectorFont and compares the spans that
 * DrawGlyphScaled emits with spans worked out by hand. TGlyphProgram writes a glyph's commands,
 * MakeFont wraps them in a complete file, and TRecordingRenderer takes the place of a real
 * renderer and keeps what it is given. The cases cover glyph lookup and advances, damaged files,
 * fill rules, edge drawing, slant and scale.
 */
#include "spanrenderer.h"
#include "vectorfont.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <map>
#include <tuple>
#include <vector>

namespace {

struct TSpan {
    int x1, x2, y;
    uint32_t colour;
    bool operator==(const TSpan& o) const { return std::tie(x1, x2, y, colour) == std::tie(o.x1, o.x2, o.y, o.colour); }
};

// Each span is stored with the colour set last, so the tests see the order of SetColour and
// DrawSpan calls and not just the geometry.
class TRecordingRenderer : public TSpanRenderer {
public:
    void DrawSpan(int x1, int x2, int y) override { spans.push_back({x1, x2, y, colour}); }
    void SetColour(uint32_t argb) override { colour = argb; }
    uint32_t MakeColour(int r, int g, int b, int a) override
    {
        return (uint32_t(a & 255) << 24) | (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
    }
    // Spans of one row, in drawing order.
    std::vector<TSpan> Row(int y) const
    {
        std::vector<TSpan> row;
        for (const auto& s : spans)
            if (s.y == y)
                row.push_back(s);
        return row;
    }
    std::vector<TSpan> spans;
    uint32_t colour = 0;
};

// Builds glyph programs and font files in the file format.
struct TGlyphProgram {
    std::vector<uint8_t> bytes;
    TGlyphProgram& Op(std::initializer_list<uint8_t> b) { bytes.insert(bytes.end(), b); return *this; }
    TGlyphProgram& Coord(int x, int y)
    {
        // Coordinates are fixed-point numbers with 7 fraction bits, stored low byte first, x
        // before y. 5 becomes 640, or 0x0280, written as 80 02. The cast to unsigned comes first
        // so that a negative value can be shifted too.
        const unsigned fx = unsigned(x) << 7, fy = unsigned(y) << 7;
        return Op({uint8_t(fx), uint8_t(fx >> 8), uint8_t(fy), uint8_t(fy >> 8)});
    }
    TGlyphProgram& Shape(uint8_t r, uint8_t g, uint8_t b) { return Op({1, 7, r, g, b, 2, 1, 3, 1}); }
    TGlyphProgram& Move(int x, int y) { Op({4}); return Coord(x, y); }
    TGlyphProgram& Line(int x, int y) { Op({5}); return Coord(x, y); }
    TGlyphProgram& Square(int x0, int y0, int x1, int y1)
    {
        // Runs down the left side, along the bottom, up the right side and back along the top,
        // ending on the starting point. The direction matters when only edges are drawn, because
        // it decides on which side a horizontal edge gets its second row.
        return Move(x0, y0).Line(x0, y1).Line(x1, y1).Line(x1, y0).Line(x0, y0);
    }
};

void Put16(std::vector<uint8_t>& out, unsigned v) { out.push_back(uint8_t(v)); out.push_back(uint8_t(v >> 8)); }
void Put32(std::vector<uint8_t>& out, uint32_t v) { for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i))); }

struct TGlyphSpec {
    int advance;
    int height;
    std::vector<uint8_t> commands;
};

// codes empty: a font without header whose glyph i is code i + 32.
std::vector<uint8_t> MakeFont(const std::vector<uint32_t>& codes, const std::vector<TGlyphSpec>& glyphs)
{
    std::vector<uint8_t> out;
    if (!codes.empty()) {
        out.insert(out.end(), {'M', 'V', 'C', '1'});
        Put32(out, uint32_t(codes.size()));
        for (uint32_t c : codes)
            Put32(out, c);
    }
    // Glyph offsets count from here, after the code table, so they don't depend on how many codes
    // the file lists. With one code the block starts at byte 12 and the first glyph at byte 30,
    // giving offset 18.
    const size_t block = out.size();
    std::vector<uint8_t> header(14, 0);
    // Heights use the same 7 fraction bits: 100 becomes 12800, or 0x3200, stored as 00 32.
    header[2] = uint8_t((100 << 7) & 255); header[3] = uint8_t((100 << 7) >> 8);   // full height 100
    header[6] = uint8_t((80 << 7) & 255);  header[7] = uint8_t((80 << 7) >> 8);    // em height 80
    header[8] = uint8_t((90 << 7) & 255);  header[9] = uint8_t((90 << 7) >> 8);    // line height 90
    out.insert(out.end(), header.begin(), header.end());
    const size_t table = out.size();
    // The offset table has to come before the glyphs, so its space is reserved now and filled in
    // as each glyph's position becomes known.
    out.resize(table + 4 * glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const uint32_t offset = uint32_t(out.size() - block);
        for (int b = 0; b < 4; ++b)
            out[table + 4 * i + b] = uint8_t(offset >> (8 * b));
        const auto& g = glyphs[i];
        // The command length is stored high byte first, unlike the other numbers of the file.
        out.push_back(uint8_t(g.commands.size() >> 8));
        out.push_back(uint8_t(g.commands.size()));
        Put16(out, unsigned(g.advance) << 7);
        Put16(out, unsigned(g.height) << 7);
        out.insert(out.end(), g.commands.begin(), g.commands.end());
    }
    return out;
}

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

TEST(VectorFont, GlyphLookupWithAndWithoutCodeTable)
{
    // 95 glyphs stand for the codes 32 to 126, so 'A', code 65, is glyph 33. Space has no glyph
    // index even though the file has an entry for it.
    std::vector<TGlyphSpec> plain(95, TGlyphSpec{10, 10, {}});
    TVectorFont noTable(MakeFont({}, plain));
    EXPECT_EQ(noTable.GetGlyphIndex('A'), 33);
    EXPECT_EQ(noTable.GetGlyphIndex(' '), -1);
    EXPECT_EQ(noTable.GetGlyphIndex(128), -1);
    // A space doesn't use its entry's advance of 10: at scale 0.5 the result 48 means 96 units.
    EXPECT_FLOAT_EQ(GetGlyphAdvance(&noTable, ' ', 0.5f), 48.0f);
    EXPECT_FLOAT_EQ(GetGlyphAdvance(&noTable, 'A', 0.5f), 17.0f);  // (10 + 24) x 0.5
    EXPECT_FLOAT_EQ(GetGlyphAdvance(&noTable, '\n', 0.5f), 0.0f);
    EXPECT_EQ(noTable.GetFullHeight(), 100);
    EXPECT_EQ(noTable.GetEmHeight(), 80);
    EXPECT_EQ(noTable.GetLineHeight(), 90);

    // With a code table the index is the code's position in the list, and a code that falls
    // between two entries, such as 66, isn't found.
    TVectorFont table(MakeFont({33, 65, 8364}, {{1, 1, {}}, {2, 1, {}}, {3, 1, {}}}));
    EXPECT_EQ(table.GetGlyphIndex(8364), 2);
    EXPECT_EQ(table.GetGlyphIndex(33), 0);
    EXPECT_EQ(table.GetGlyphIndex(66), -1);
    EXPECT_EQ(table.GetGlyphIndex(32), -1);
    EXPECT_FLOAT_EQ(GetGlyphAdvance(&table, 8364, 1.0f), 27.0f);
}

TEST(VectorFont, DamagedFilesNeverReadOutside)
{
    std::vector<uint8_t> file = MakeFont({65}, {{5, 8, TGlyphProgram().Shape(255, 0, 0).Square(0, 0, 8, 8).bytes}});
    // A code count larger than the file: no glyphs at all.
    std::vector<uint8_t> badCount = file;
    // Raises the low byte of the count from 1 to 255. That many codes would need 1020 bytes, and
    // the whole file has 70.
    badCount[4] = 0xFF;
    TVectorFont countFont(badCount);
    EXPECT_EQ(countFont.GetGlyphIndex(65), -1);
    EXPECT_NE(countFont.GetProblem(), "");
    EXPECT_EQ(TVectorFont(file).GetProblem(), "");
    // Every cut of the file gives either no glyph or a glyph whose commands lie inside it, and
    // each is reported damaged.
    for (size_t size = 0; size <= file.size(); ++size) {
        std::vector<uint8_t> cut(file.begin(), file.begin() + long(size));
        TVectorFont font(cut);
        if (size < file.size())
            EXPECT_NE(font.GetProblem(), "") << size;
        TRecordingRenderer renderer;
        // Nothing is asserted about the drawing itself. It runs so that every cut file also passes
        // through the rasteriser's reading of commands.
        DrawGlyphScaled(&renderer, &font, 65, 0, 0, 1, 1, false, false, 1);
        TVectorFont::TGlyphView glyph;
        if (font.GetGlyph(65, glyph)) {
            EXPECT_LE(glyph.commandLength, size);
        }
    }
    // Hostile scales draw nothing rather than allocating without bound.
    TVectorFont font(file);
    TRecordingRenderer renderer;
    DrawGlyphScaled(&renderer, &font, 65, 0, 0, 1e30f, 1e30f, false, false, 1);
    DrawGlyphScaled(&renderer, &font, 65, 0, 0, 1, -1, false, false, 1);
    // Both calls share one renderer, so a span from the huge scale or from the negative one fails
    // here.
    EXPECT_TRUE(renderer.spans.empty());
}

TEST(GlyphRasteriser, SquareFillsItsRows)
{
    TVectorFont font(MakeFont({65}, {{8, 8, TGlyphProgram().Shape(255, 0, 0).Square(0, 0, 8, 8).bytes}}));
    TRecordingRenderer renderer;
    DrawGlyphScaled(&renderer, &font, 65, 100, 20, 1, 1, false, false, 1);
    // The bottom edge is exclusive: a square from 0 to 8 drawn at y 20 fills rows 20 to 27. A
    // span's x2 is the right edge itself, 108.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(renderer.Row(20 + row), (std::vector<TSpan>{{100, 108, 20 + row, kRed}})) << "row " << row;
    EXPECT_TRUE(renderer.Row(28).empty());
}

TEST(GlyphRasteriser, FillRulesPerShape)
{
    // Two squares in one shape: parity leaves the inner one empty.
    TVectorFont sameShape(MakeFont({65}, {{20, 20, TGlyphProgram().Shape(255, 0, 0).Square(0, 0, 20, 20).Square(5, 5, 15, 15).bytes}}));
    TRecordingRenderer a;
    DrawGlyphScaled(&a, &sameShape, 65, 0, 0, 1, 1, false, false, 1);
    // Row 10 meets edges at 0, 5, 15 and 20, and parity pairs them into two spans. Row 2 lies
    // above the inner square and stays whole.
    EXPECT_EQ(a.Row(10), (std::vector<TSpan>{{0, 5, 10, kRed}, {15, 20, 10, kRed}}));
    EXPECT_EQ(a.Row(2), (std::vector<TSpan>{{0, 20, 2, kRed}}));

    // The inner square as a later shape with its own colour shows that colour.
    TVectorFont stacked(MakeFont({65}, {{20, 20, TGlyphProgram().Shape(255, 0, 0).Square(0, 0, 20, 20)
                                                      .Shape(0, 0, 255).Square(5, 5, 15, 15).bytes}}));
    TRecordingRenderer b;
    DrawGlyphScaled(&b, &stacked, 65, 0, 0, 1, 1, false, false, 1);
    // The red span is split around the blue one and not painted underneath it, and red resumes at
    // 15 once the inner shape ends.
    EXPECT_EQ(b.Row(10), (std::vector<TSpan>{{0, 5, 10, kRed}, {5, 15, 10, kBlue}, {15, 20, 10, kRed}}));
}

TEST(GlyphRasteriser, EdgeRowsHorizontalEdgesAndEdgesOnly)
{
    // A triangle-free check: a vertical pair from y 2 to 5 covers rows 2, 3 and 4 only.
    TVectorFont font(MakeFont({65}, {{10, 8, TGlyphProgram().Shape(255, 0, 0).Move(0, 2).Line(0, 5)
                                                  .Line(6, 5).Line(6, 2).Line(0, 2).bytes}}));
    TRecordingRenderer filled;
    DrawGlyphScaled(&filled, &font, 65, 0, 0, 1, 1, false, false, 1);
    std::vector<int> rows;
    for (const auto& s : filled.spans)
        rows.push_back(s.y);
    EXPECT_EQ(rows, (std::vector<int>{2, 3, 4}));

    // Edges only: no fill; each horizontal edge becomes two one-row spans, below when it runs
    // left to right and above when it runs right to left.
    TRecordingRenderer edges;
    DrawGlyphScaled(&edges, &font, 65, 0, 0, 1, 1, false, true, 1);
    std::map<int, int> perRow;
    for (const auto& s : edges.spans) {
        EXPECT_EQ(s.x1, 0);
        EXPECT_EQ(s.x2, 6);
        ++perRow[s.y];
    }
    // The bottom edge at y 5 runs right and gives rows 5 and 6; the top edge at y 2 runs left and
    // gives rows 2 and 1. The vertical edges add no spans.
    EXPECT_EQ(perRow, (std::map<int, int>{{5, 1}, {6, 1}, {2, 1}, {1, 1}}));
}

TEST(GlyphRasteriser, ItalicLeansLowerRowsLeftAndScaleApplies)
{
    TVectorFont font(MakeFont({65}, {{8, 8, TGlyphProgram().Shape(255, 0, 0).Square(0, 0, 8, 8).bytes}}));
    TRecordingRenderer italic;
    DrawGlyphScaled(&italic, &font, 65, 0, 0, 1, 1, true, false, 1);
    std::vector<int> starts;
    for (const auto& s : italic.spans)
        starts.push_back(s.x1);
    // Over these eight rows the start moves one unit left after every third row.
    EXPECT_EQ(starts, (std::vector<int>{0, 0, 0, -1, -1, -1, -2, -2}));

    // A display scale of 2 doubles the position and the glyph.
    TRecordingRenderer scaled;
    DrawGlyphScaled(&scaled, &font, 65, 10, 3, 1, 1, false, false, 2);
    ASSERT_EQ(scaled.spans.size(), 16u);
    // Position (10, 3) becomes (20, 6) and the width 8 becomes 16, so the first span is 20 to 36;
    // the 8 rows become 16.
    EXPECT_EQ(scaled.spans.front(), (TSpan{20, 36, 6, kRed}));
}

} // namespace
