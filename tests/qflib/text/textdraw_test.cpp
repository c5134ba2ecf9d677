#include "textline.h"

#include "minivecdraw.h"
#include "platform/display/dxdisplayhandler.h"
#include "textfixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace textfixtures;

const TColor kWhite{1, 1, 1, 1};
const TColor kRed{1, 0, 0, 1};

// Everything a text line asks of its painter, in order.
class TRecordingPainter : public TTextPainter {
public:
    struct TBegin { float x, y; int shift; };
    struct TGlyph { uint32_t code; int x, y; float scale; bool italic, edges; };
    struct TColumn { int x, top, bottom; };
    struct TSpan { int x1, x2, y; };

    bool Begin(float originX, float originY, int shift) override
    {
        begins.push_back({originX, originY, shift});
        return ready;
    }
    void SetColour(const TColor& c) override { colours.push_back(c); }
    void DrawGlyph(const TVectorFont*, uint32_t code, int x, int y, float scale, bool italic, bool edges) override
    {
        glyphs.push_back({code, x, y, scale, italic, edges});
    }
    void DrawColumn(int x, int top, int bottom) override { columns.push_back({x, top, bottom}); }
    void DrawSpan(int x1, int x2, int y) override { spans.push_back({x1, x2, y}); }
    void Flush() override { ++flushes; }

    std::vector<int> GlyphX() const
    {
        std::vector<int> xs;
        for (const auto& g : glyphs)
            xs.push_back(g.x);
        return xs;
    }

    bool ready = true;
    std::vector<TBegin> begins;
    std::vector<TColor> colours;
    std::vector<TGlyph> glyphs;
    std::vector<TColumn> columns;
    std::vector<TSpan> spans;
    int flushes = 0;
};

struct TextDrawTest : ::testing::Test {
    TFontFolder fonts;
    TRecordingPainter painter;
    TTextLine* line = nullptr;

    void Draw(const char* text, const TRect& rect = {10, 20, 410, 220}, float scale = 1.0f, int flags = 0,
              int size = kUnitSize)
    {
        DeleteTextLine(line);
        line = TTextLine::Create(text, rect.right - rect.left, rect.bottom - rect.top, flags, "fonts\\test.mvec",
                                 size, kWhite);
        line->DrawWith(painter, rect, scale, 0);
    }
    ~TextDrawTest() override { DeleteTextLine(line); }
};

TEST_F(TextDrawTest, GlyphsAdvanceAcrossRunsFromTheLineOrigin)
{
    Draw("ab<font color=\"ff0000\">c</font> d");
    ASSERT_EQ(painter.begins.size(), 3u);
    EXPECT_FLOAT_EQ(painter.begins[0].x, 10.0f);
    EXPECT_FLOAT_EQ(painter.begins[0].y, 20.0f);
    EXPECT_EQ(painter.GlyphX(), (std::vector<int>{0, 40, 80, 120, 120 + kBlankQuarters}));
    EXPECT_FLOAT_EQ(painter.colours[1].g, 0.0f);  // the red run
    EXPECT_FLOAT_EQ(painter.glyphs[0].scale, 1.0f);
    EXPECT_EQ(painter.flushes, 3);

    // The drawing scale multiplies advances and glyph sizes; a centred line moves by its width.
    painter = TRecordingPainter();
    Draw("ab", {0, 0, 100, 100}, 2.0f, TTextLine::kHAlignCenter);
    EXPECT_EQ(painter.GlyphX(), (std::vector<int>{0, 80}));
    EXPECT_FLOAT_EQ(painter.glyphs[0].scale, 2.0f);
    EXPECT_FLOAT_EQ(painter.begins[0].x, 50.0f - 2.0f * 10.0f);
}

TEST_F(TextDrawTest, LinesStackByHeightAndVerticalCentreStartsAt30)
{
    // Two lines of 20 in a box of 100: the first starts at 30, the next 20 lower.
    Draw("x<br>y", {0, 0, 100, 100}, 1.0f, TTextLine::kVAlignCenter, 20);
    ASSERT_EQ(painter.begins.size(), 2u);
    EXPECT_FLOAT_EQ(painter.begins[0].y, 30.0f);
    EXPECT_FLOAT_EQ(painter.begins[1].y, 50.0f);
    // Runs whose bottom leaves the rectangle are skipped, the first line to draw is honoured.
    painter = TRecordingPainter();
    Draw("a<br>b<br>c<br>d", {0, 0, 100, 60});
    EXPECT_EQ(painter.begins.size(), 2u);
    painter = TRecordingPainter();
    line->SetFirstLine(2);
    line->DrawWith(painter, {0, 0, 100, 60}, 1.0f, 0);
    ASSERT_EQ(painter.glyphs.size(), 2u);
    EXPECT_EQ(painter.glyphs[0].code, uint32_t('c'));
}

TEST_F(TextDrawTest, StylePasses)
{
    Draw("<b>a</b>");
    ASSERT_EQ(painter.begins.size(), 1u);
    EXPECT_EQ(painter.begins[0].shift, 1);  // at least one quarter
    painter = TRecordingPainter();
    Draw("<b>a</b>", {0, 0, 400, 200}, 1.0f, 0, 75);
    EXPECT_EQ(painter.begins[0].shift, 4);  // 75 x 4 / 75

    painter = TRecordingPainter();
    Draw("<outline color=\"0000ff\">a</outline>");
    ASSERT_EQ(painter.begins.size(), 3u);
    EXPECT_EQ(painter.begins[0].shift, 2);
    EXPECT_EQ(painter.begins[1].shift, -2);
    EXPECT_EQ(painter.begins[2].shift, -2);
    EXPECT_FLOAT_EQ(painter.colours[1].b, 1.0f);
    EXPECT_FLOAT_EQ(painter.colours[2].r, 1.0f);
    ASSERT_EQ(painter.glyphs.size(), 3u);
    EXPECT_FALSE(painter.glyphs[1].edges);
    EXPECT_TRUE(painter.glyphs[2].edges);
}

TEST_F(TextDrawTest, ItalicLeadInCursorAndUnderline)
{
    Draw("a<i>b<cursor></i>");
    // The italic run starts 2 x size quarters further, and the cursor stands after its text.
    EXPECT_EQ(painter.GlyphX(), (std::vector<int>{0, 40 + 2 * kUnitSize}));
    EXPECT_TRUE(painter.glyphs[1].italic);
    ASSERT_EQ(painter.columns.size(), 1u);
    EXPECT_EQ(painter.columns[0].x, 40 + 2 * kUnitSize + 40 - 4);
    EXPECT_EQ(painter.columns[0].top, 0);
    EXPECT_EQ(painter.columns[0].bottom, 4 * kUnitSize);

    // Tags between <i> and the text make an empty italic run that carries the lead-in; right
    // aligned, the last glyph still ends at the edge the layout measured.
    for (const char* text : {"a<i><b>b</b></i>", "a<i><u><b>b</b></u></i>"}) {
        painter = TRecordingPainter();
        Draw(text);
        ASSERT_EQ(painter.glyphs.size(), 2u) << text;
        EXPECT_EQ(painter.glyphs[1].x, kCharQuarters + 2 * kUnitSize) << text;
        painter = TRecordingPainter();
        Draw(text, {0, 0, 400, 200}, 1.0f, TTextLine::kHAlignRight);
        ASSERT_EQ(painter.glyphs.size(), 2u) << text;
        // (the line's width is counted in whole pixels)
        EXPECT_NEAR(painter.begins.back().x + (painter.glyphs[1].x + kCharQuarters) / 4.0f, 400.0f, 1.0f) << text;
    }

    painter = TRecordingPainter();
    Draw("<u>ab</u>");
    ASSERT_EQ(painter.spans.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(painter.spans[i].y, kLineHeight + 6 + i);
        EXPECT_EQ(painter.spans[i].x1, 0);
        EXPECT_EQ(painter.spans[i].x2, 80);
    }
}

TEST_F(TextDrawTest, GlyphTopsAlignRunsOnTheLinesTallestRun)
{
    Draw("a<font face=\"tall.mvec\">b</font>");
    ASSERT_EQ(painter.glyphs.size(), 2u);
    EXPECT_EQ(painter.glyphs[0].y, kLineHeight);  // 180 - 90
    EXPECT_EQ(painter.glyphs[1].y, 0);
}

TEST_F(TextDrawTest, LiteralCursorMarksTheByteIndex)
{
    DeleteTextLine(line);
    line = TTextLine::Create("", 400, 100, 0, "fonts\\test.mvec", kUnitSize, kWhite);
    line->SetLiteral(true);
    line->SetCursor(0);
    line->DrawWith(painter, {0, 0, 400, 100}, 1.0f, 0);
    ASSERT_EQ(painter.columns.size(), 1u);  // an empty field still shows its cursor
    EXPECT_EQ(painter.columns[0].x, 0);

    painter = TRecordingPainter();
    line->SetText("<b>");
    line->SetCursor(1);
    line->DrawWith(painter, {0, 0, 400, 100}, 1.0f, 0);
    EXPECT_EQ(painter.glyphs.size(), 3u);
    ASSERT_EQ(painter.columns.size(), 1u);
    EXPECT_EQ(painter.columns[0].x, 40 - 4);
}

TEST_F(TextDrawTest, EmbeddedDisplayScaleMultipliesOriginAndBars)
{
    fonts.env.embedded = true;
    fonts.env.scale = 2.0f;
    Draw("<u>a<cursor></u>", {10, 20, 410, 220});
    ASSERT_EQ(painter.begins.size(), 1u);
    EXPECT_FLOAT_EQ(painter.begins[0].x, 20.0f);
    EXPECT_FLOAT_EQ(painter.begins[0].y, 40.0f);
    EXPECT_EQ(painter.GlyphX(), (std::vector<int>{0}));  // the glyph drawer applies the scale itself
    ASSERT_EQ(painter.columns.size(), 1u);
    EXPECT_EQ(painter.columns[0].x, 2 * (40 - 4));
    EXPECT_EQ(painter.spans[0].x2, 80);
    EXPECT_EQ(painter.spans[0].y, 2 * (kLineHeight + 6));
}

TEST_F(TextDrawTest, NothingIsDrawnWhenThePainterCannotBegin)
{
    painter.ready = false;
    Draw("<u>ab<cursor></u>");
    EXPECT_TRUE(painter.glyphs.empty());
    EXPECT_TRUE(painter.spans.empty());
    EXPECT_EQ(painter.flushes, 0);
}

// Through the real span renderer onto the display: a red square glyph of 5 x 5 pixels.
TEST(TextPixels, GlyphsLandInTheRectangle)
{
    fixtures::TDisplayFixture display;
    TFontFolder fonts;
    fonts.env.handler = &display.handler;
    TTextLine* line = TTextLine::Create("<font color=\"ff0000\">X</font>", 100, 100, 0, "fonts\\test.mvec", kUnitSize,
                                        kWhite);
    ASSERT_TRUE(display.handler.BeginDraw(false));
    display.handler.Begin2d();
    line->Draw({100, 50, 200, 150}, 1.0f, 0);
    display.handler.End2d();
    auto pixel = [&](int x, int y) { return display.Back().Row(y)[x] & 0xFFFFFFu; };
    EXPECT_GE(pixel(102, 52) >> 16, 0xE0u);  // red, at most a trace of edge smoothing
    EXPECT_EQ(pixel(102, 52) & 0xFFFFu, 0u);
    EXPECT_EQ(pixel(98, 52), 0u);
    EXPECT_EQ(pixel(102, 48), 0u);
    EXPECT_EQ(pixel(110, 52), 0u);
    display.handler.EndDraw(false);
    DeleteTextLine(line);
}

// A text drawn again replays the spans it recorded wherever its box lies: the same pixels as
// rasterising it there, for every kind of pass; only a new text or scale rasterises again.
TEST(TextPixels, RecordedTextsReplayTheSamePixels)
{
    fixtures::TDisplayFixture display;
    TFontFolder fonts;
    fonts.env.handler = &display.handler;
    auto screen = [&] {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < display.Back().Height(); ++y)
            for (int x = 0; x < display.Back().Width(); ++x)
                pixels.push_back(display.Back().Row(y)[x] & 0xFFFFFFu);
        return pixels;
    };
    // The text drawn into rect on a cleared back buffer, with recording on or off.
    auto draw = [&](TTextLine* line, const TRect& rect, float scale, bool recording) {
        TTextLine::EnableRecording(recording);
        EXPECT_TRUE(display.handler.BeginDraw(false));
        display.handler.FillRect(0, 0, 800, 600, TColor{0, 0, 0, 1}, nullptr);
        display.handler.Begin2d();
        line->Draw(rect, scale, 2);
        display.handler.End2d();
        display.handler.EndDraw(false);
        TTextLine::EnableRecording(true);
        return screen();
    };
    struct Case {
        const char* text;
        int flags;
        float scale;
    };
    const Case cases[] = {
        {"<font color=\"ff0000\">AB</font> C<br>DE", 0, 1.0f},
        {"<b>ab</b> <i>cd</i><u>ef</u>", TTextLine::kHAlignCenter | TTextLine::kVAlignCenter, 1.3f},
        {"<outline color=\"0000ff\">xy</outline>", TTextLine::kHAlignRight, 0.7f},
    };
    for (const Case& c : cases) {
        TTextLine* line = TTextLine::Create(c.text, 300, 120, c.flags, "fonts\\test.mvec", kUnitSize, kWhite);
        draw(line, {100, 50, 400, 170}, c.scale, true);  // recorded here
        const std::vector<uint32_t> replayed = draw(line, {237, 311, 537, 431}, c.scale, true);
        const std::vector<uint32_t> redrawn = draw(line, {237, 311, 537, 431}, c.scale, true);  // where it was
        EXPECT_EQ(line->GetRasterisedDraws(), 1) << c.text;
        const std::vector<uint32_t> plain = draw(line, {237, 311, 537, 431}, c.scale, false);
        EXPECT_EQ(replayed, plain) << c.text;
        EXPECT_EQ(redrawn, plain) << c.text;
        // Other line offsets of the renderer (a new calibration) move the spans: not redrawn as kept.
        const float offsets[3] = {TDxSpanRenderer::StartOffsetX(), TDxSpanRenderer::EndOffsetX(),
                                  TDxSpanRenderer::OffsetY()};
        TDxSpanRenderer::SetOffsets(offsets[0] - 0.25f, offsets[1] + 0.25f, offsets[2]);
        const std::vector<uint32_t> moved = draw(line, {237, 311, 537, 431}, c.scale, true);
        EXPECT_EQ(moved, draw(line, {237, 311, 537, 431}, c.scale, false)) << c.text;
        EXPECT_NE(moved, plain) << c.text;
        TDxSpanRenderer::SetOffsets(offsets[0], offsets[1], offsets[2]);

        // A new colour keeps the recording; a new text or scale does not.
        line->SetColour(kRed);
        const std::vector<uint32_t> red = draw(line, {20, 30, 320, 150}, c.scale, true);
        EXPECT_EQ(line->GetRasterisedDraws(), 3) << c.text;  // the plain draws above
        EXPECT_EQ(red, draw(line, {20, 30, 320, 150}, c.scale, false)) << c.text;
        draw(line, {20, 30, 320, 150}, c.scale * 2.0f, true);
        EXPECT_EQ(line->GetRasterisedDraws(), 5) << c.text;
        DeleteTextLine(line);
    }

    // One line shared by several texts in turn (the score pop-ups) keeps a recording of each.
    TTextLine* shared = TTextLine::Create("", 200, 100, TTextLine::kHAlignCenter, "fonts\\test.mvec", kUnitSize, kWhite);
    const char* texts[TTextLine::kMaxRecordings] = {"+1", "+2", "+3", "+4", "-5", "+6", "+7", "+8"};
    for (int round = 0; round < 3; ++round)
        for (const char* text : texts) {
            shared->SetText(text);
            draw(shared, {50 + round, 60, 250 + round, 160}, 1.0f, true);
        }
    EXPECT_EQ(shared->GetRasterisedDraws(), static_cast<int>(TTextLine::kMaxRecordings));
    shared->SetText("+9");  // one more than are kept: the oldest goes
    draw(shared, {50, 60, 250, 160}, 1.0f, true);
    shared->SetText("+1");
    draw(shared, {50, 60, 250, 160}, 1.0f, true);
    EXPECT_EQ(shared->GetRasterisedDraws(), static_cast<int>(TTextLine::kMaxRecordings) + 2);
    DeleteTextLine(shared);
}

// A pass that cannot draw records nothing: the next draw rasterises and shows the whole text.
TEST(TextPixels, ADrawThatCouldNotBeginIsNotRecorded)
{
    fixtures::TDisplayFixture display;
    TFontFolder fonts;
    fonts.env.handler = &display.handler;
    TTextLine* line = TTextLine::Create("AB", 100, 100, 0, "fonts\\test.mvec", kUnitSize, kWhite);
    display.handler.RequestRestore();
    ASSERT_FALSE(display.handler.IsReady());
    line->Draw({0, 0, 100, 100}, 1.0f, 0);  // every pass refused
    EXPECT_EQ(line->GetRasterisedDraws(), 1);
    display.handler.Restore();
    ASSERT_TRUE(display.handler.BeginDraw(false));
    display.handler.Begin2d();
    line->Draw({0, 0, 100, 100}, 1.0f, 0);
    display.handler.End2d();
    EXPECT_EQ(line->GetRasterisedDraws(), 2);
    EXPECT_NE(display.Back().Row(2)[2] & 0xFFFFFFu, 0u);
    display.handler.EndDraw(false);
    DeleteTextLine(line);
}

} // namespace
