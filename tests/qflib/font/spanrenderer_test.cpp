/*
 * Turns horizontal spans, measured in quarter pixels, into line vertices whose alpha stands for
 * how much of a pixel is covered, and checks the result twice: as vertices read back from the
 * renderer and as pixels on a display. A renderer is calibrated first, then unlocked and given a
 * colour; Begin sets the origin, DrawSpan collects vertices and Flush empties them. Without
 * calibration Begin fails and spans are dropped.
 */
#include "minivecdraw.h"

#include "../display/imagefixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct SpanRendererTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    TDxSpanRenderer renderer;

    void SetUp() override
    {
        renderer.Calibrate();
        ASSERT_TRUE(renderer.IsEnabled());
    }
    // Segments as (first pixel, last pixel, covered positions) read back from the vertices.
    struct TSegment {
        int first, last, row, positions;
        bool operator==(const TSegment& o) const
        {
            return first == o.first && last == o.last && row == o.row && positions == o.positions;
        }
    };
    std::vector<TSegment> Segments()
    {
        std::vector<TSegment> out;
        const auto* v = renderer.Vertices();
        for (int i = 0; i + 1 < renderer.VertexCount(); i += 2) {
            const uint32_t alpha = v[i].diffuse >> 24;
            // One, two or three covered positions weigh 17, 40 or 73 of 256, so full alpha 255
            // becomes 16, 39 or 72. Other alphas read as a whole pixel, so this only works for
            // colours with alpha 255.
            const int positions = alpha == (255u * 17 >> 8) ? 1 : alpha == (255u * 40 >> 8) ? 2 : alpha == (255u * 73 >> 8) ? 3 : 4;
            // The second vertex lies one past the last pixel, hence the minus 1.
            out.push_back({int(v[i].x), int(v[i + 1].x) - 1, int(v[i].y), positions});
        }
        return out;
    }
};

TEST_F(SpanRendererTest, SegmentsAndCoverage)
{
    TDxSpanRenderer::SetOffsets(0, 0, 0);
    renderer.SetLock(false);
    renderer.SetColour(kWhite);
    struct Case {
        int x1, x2, shift;
        float ox, oy;
        std::vector<TSegment> expected;
    };
    // Span ends are inclusive and four positions make a pixel: 2..9 is half of pixel 0, all of
    // pixel 1 and half of pixel 2. Position -1 belongs to pixel -1; a division rounding towards
    // zero would put it in pixel 0.
    const Case cases[] = {
        {0, 3, 0, 10, 20, {{10, 10, 20, 4}}},
        {1, 2, 0, 0, 0, {{0, 0, 0, 2}}},
        {2, 9, 0, 0, 0, {{0, 0, 0, 2}, {1, 1, 0, 4}, {2, 2, 0, 2}}},
        {4, 7, 2, 0, 0, {{0, 0, 0, 2}, {1, 1, 0, 4}, {2, 2, 0, 2}}},  // shift 2 covers 2..9
        {-1, -1, 0, 0, 0, {{-1, -1, 0, 1}}},                           // floor division
        {0, 11, 0, 0, 0, {{0, 2, 0, 4}}},                              // whole pixels join the middle
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(renderer.Begin(c.ox, c.oy, c.shift));
        renderer.DrawSpan(c.x1, c.x2, 0);
        EXPECT_EQ(Segments(), c.expected) << c.x1 << ".." << c.x2;
        renderer.Flush();
        EXPECT_EQ(renderer.VertexCount(), 0);
    }
}

TEST_F(SpanRendererTest, ColourLockAndEdgeAlphas)
{
    renderer.SetLock(false);
    renderer.SetColour(0xFF102030u);
    renderer.SetLock(true);
    renderer.SetColour(0xFFFFFFFFu);  // ignored while locked
    ASSERT_TRUE(renderer.Begin(0, 0, 0));
    renderer.DrawSpan(0, 0, 0);
    ASSERT_EQ(renderer.VertexCount(), 2);
    // One position at alpha 255 gives 16, so the vertex holds 0x10102030.
    EXPECT_EQ(renderer.Vertices()[0].diffuse, (uint32_t(255 * 17 >> 8) << 24) | 0x102030u);
    renderer.Flush();
}

TEST_F(SpanRendererTest, CalibratedLinesCoverExactlyTheirPixels)
{
    ASSERT_TRUE(display.handler.BeginDraw(false));
    display.handler.Begin2d();
    renderer.SetLock(false);
    renderer.SetColour(kWhite);
    ASSERT_TRUE(renderer.Begin(10, 20, 0));
    renderer.DrawSpan(0, 11, 0);  // pixels 10, 11 and 12 of row 20
    // The flush has to come before End2d so that the collected line is drawn inside the 2d block.
    renderer.Flush();
    display.handler.End2d();
    auto lit = [&](int x, int y) { return (display.Back().Row(y)[x] & 0xFFFFFFu) != 0; };
    for (int x = 10; x <= 12; ++x)
        EXPECT_TRUE(lit(x, 20)) << x;
    // The neighbours on all four sides stay dark, which a line shifted or lengthened by one pixel
    // would break.
    EXPECT_FALSE(lit(9, 20));
    EXPECT_FALSE(lit(13, 20));
    EXPECT_FALSE(lit(11, 19));
    EXPECT_FALSE(lit(11, 21));
    display.handler.EndDraw(false);
}

TEST(SpanRendererNoDisplay, BeginFailsAndSpansAreIgnored)
{
    TDxSpanRenderer renderer;
    EXPECT_FALSE(renderer.Begin(0, 0, 0));
    renderer.DrawSpan(0, 100, 0);  // not enabled: nothing is collected
    EXPECT_EQ(renderer.VertexCount(), 0);
}

} // namespace
