// The display handler's viewports, render targets and fills, and texture drawing, checked on
// the back buffer pixel by pixel.
#include "texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "debug.h"
#include "imagefixtures.h"
#include "platform/display/dxtexturedata.h"

namespace {

// At() clears the top byte before anything is compared with this, so only the low 24 bits can
// count and the top byte here must stay zero.
constexpr uint32_t kBackground = 0x00000000u;

// Each TEST_F body runs inside an open frame and 2D bracket, and reads its pixels straight from
// the back buffer before the frame ends. A body that closes the frame itself must open it again,
// because TearDown closes it unconditionally.
struct DrawingTest : ::testing::Test {
    fixtures::TDisplayFixture display;
    // Bound to the handler inside display, so display must stay declared above it: members are
    // initialised in declaration order.
    TDxDisplayHandler& h = display.handler;

    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test draws into a frame that
        // did not begin.
        ASSERT_TRUE(h.BeginDraw(false));
        h.Begin2d();
    }
    void TearDown() override
    {
        h.End2d();
        h.EndDraw(true);
    }
    uint32_t At(int x, int y) { return display.Back().Row(y)[x] & 0x00FFFFFFu; }
    // The bounding box of the pixels that differ from the background.
    TRect Drawn()
    {
        // Starts inside out, so the first differing pixel sets all four sides. If nothing was
        // drawn, right stays -1, which the tests use as the sign of an empty screen. Right and
        // bottom are exclusive: a last drawn column of 131 gives 132.
        TRect box{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < display.Back().Height(); ++y)
            for (int x = 0; x < display.Back().Width(); ++x)
                if (At(x, y) != kBackground)
                    box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
        return box;
    }
    // A texture whose pixel (x, y) is opaque 0xFF_xx_yy_01 (never the background).
    static std::shared_ptr<TTexture> Numbered(int w, int h, bool alpha = true)
    {
        auto t = TTexture::Create(w, h, alpha);
        auto& surface = *static_cast<TDxTextureData*>(t->mData)->mSurface;
        // Only the w by h image is numbered, though the surface may be larger. x and y get eight
        // bits each, so neither side may exceed 256. Pixel (3, 2) becomes 0xFF030201, and the
        // constant low 1 keeps pixel (0, 0) distinct from the background.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                surface.Row(y)[x] = 0xFF000001u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8;
        return t;
    }
    // The same number as Numbered() writes, without the alpha byte, so it compares directly with
    // At().
    static uint32_t Texel(int x, int y) { return 0x000001u | static_cast<uint32_t>(x) << 16 | static_cast<uint32_t>(y) << 8; }
};

TEST_F(DrawingTest, ViewportsClampPushAndPop)
{
    int l, t, r, b;
    h.SetViewport(-10, -10, 900, 700);
    h.GetViewport(&l, &t, &r, &b);
    EXPECT_EQ((TRect{l, t, r, b}), (TRect{0, 0, 800, 600}));
    h.SetViewport(10, 20, 110, 220);
    h.PushViewport(1, 2, 3, 4);
    h.GetViewport(&l, &t, &r, &b);
    EXPECT_EQ((TRect{l, t, r, b}), (TRect{1, 2, 3, 4}));
    h.PopViewport();
    h.GetViewport(&l, &t, &r, &b);
    EXPECT_EQ((TRect{l, t, r, b}), (TRect{10, 20, 110, 220}));
    h.PopViewport();  // an empty stack changes nothing
    h.GetViewport(&l, &t, &r, &b);
    EXPECT_EQ((TRect{l, t, r, b}), (TRect{10, 20, 110, 220}));
    // Inside out becomes empty, and an empty viewport draws nothing.
    h.SetViewport(50, 50, 40, 40);
    h.GetViewport(&l, &t, &r, &b);
    EXPECT_EQ(r - l, 0);
    // Centred on (45, 45), the sprite would cover 41 to 48 both ways. It would therefore show in
    // full if the viewport's swapped edges were put in order as 40 to 50 instead of being made
    // empty.
    Numbered(8, 8)->DrawSprite({45, 45}, 1.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(Drawn().right, -1);
}

TEST_F(DrawingTest, SpriteAtIntegerPositionReproducesTexels)
{
    auto t = Numbered(64, 32);
    // Without an anchor the position is the image's centre: 100 - 64 / 2 = 68 on the left and 100
    // - 32 / 2 = 84 at the top.
    t->DrawSprite({100, 100}, 1.0f, 1.0f, 0.0f, 0);
    EXPECT_EQ(Drawn(), (TRect{68, 84, 132, 116}));
    // The steps sample the image sparsely but still reach its first and last columns, since 63 is
    // a multiple of 9.
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 64; x += 9)
            ASSERT_EQ(At(68 + x, 84 + y), Texel(x, y)) << x << "," << y;
}

TEST_F(DrawingTest, ScaledSpriteCoversItsRectangle)
{
    auto t = Numbered(64, 32);
    // The scale of 2 grows the image about its centre: 128 x 64 pixels, so left is 100 - 64 = 36
    // and top is 100 - 32 = 68.
    t->DrawSprite({100, 100}, 1.0f, 2.0f, 0.0f, 0);
    EXPECT_EQ(Drawn(), (TRect{36, 68, 164, 132}));
    EXPECT_EQ(h.mData->mDevice->State().magFilter, sys::TFilter::kLinear);
}

TEST_F(DrawingTest, FlipsMirrorInPlace)
{
    auto t = Numbered(16, 8);
    t->DrawSprite({50, 50}, 1.0f, 1.0f, 0.0f, kFlipHorizontal);
    EXPECT_EQ(Drawn(), (TRect{42, 46, 58, 54}));
    EXPECT_EQ(At(42, 46), Texel(15, 0));
    EXPECT_EQ(At(57, 46), Texel(0, 0));
    // Drawn over the previous sprite without clearing; the texels are opaque and alpha is 1, so
    // they replace what was there.
    t->DrawSprite({50, 50}, 1.0f, 1.0f, 0.0f, kFlipVertical | kFlipHorizontal);
    EXPECT_EQ(At(42, 46), Texel(15, 7));
    // A half turn equals both flips.
    t->DrawSprite({150, 50}, 1.0f, 1.0f, static_cast<float>(M_PI), 0);
    // The turned copy lies exactly 100 pixels to the right of the doubly flipped one, so equal
    // offsets from 142 and 42 must show equal texels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(At(142 + x, 46 + y), At(42 + x, 46 + y)) << x << "," << y;
}

TEST_F(DrawingTest, RotationAboutTheAnchor)
{
    auto t = Numbered(10, 4);
    const TVector2 pos{200, 200}, anchor{0, 0};
    // A quarter turn about the top-left corner: the image hangs down-left of it.
    t->DrawSprite(&pos, 1.0f, 1.0f, static_cast<float>(M_PI / 2), &anchor, 0);
    const TRect box = Drawn();
    // The quarter turn swaps the sides, 10 x 4 becoming 4 x 10. The limits below allow a pixel of
    // rounding at the top edge instead of fixing exact positions.
    EXPECT_EQ(box.right - box.left, 4);
    EXPECT_EQ(box.bottom - box.top, 10);
    EXPECT_LE(box.right, 200);
    EXPECT_GE(box.top, 199);
}

TEST_F(DrawingTest, TransformShearsAboutTheTopLeft)
{
    auto t = Numbered(8, 8);
    TMatrix2 stretch;
    stretch.m[0][0] = 2.0f;  // x doubles
    stretch.m[1][1] = 1.0f;
    const TVector2 pos{20, 20}, anchor{0, 0};
    // Goes through mData to pass the matrix. With the anchor at the top left, x grows only to the
    // right: 20 + 8 x 2 = 36, while y still ends at 28.
    t->mData->DrawSprite(pos, 1.0f, 1.0f, 0.0f, &anchor, 0, &stretch);
    EXPECT_EQ(Drawn(), (TRect{20, 20, 36, 28}));
    // A flip about the anchor mirrors the image to the other side of it.
    display.env.in2d = true;
    // Wipes the stretched sprite back to the background value, so that Drawn() measures the next
    // sprite alone.
    h.FillRect(0, 0, 800, 600, {0, 0, 0, 0}, nullptr);
    // The image would span 20 to 27 unflipped; mirrored about x = 20 it spans 12 to 19, and its
    // first column ends up next to the anchor at 19.
    t->DrawSprite(&pos, 1.0f, 1.0f, 0.0f, &anchor, kFlipHorizontal);
    EXPECT_EQ(Drawn(), (TRect{12, 20, 20, 28}));
    EXPECT_EQ(At(19, 20), Texel(0, 0));
}

TEST_F(DrawingTest, NegativeAlphaIgnoresTheImageAlpha)
{
    auto t = TTexture::Create(4, 4, true);
    sys::ColorFill(*static_cast<TDxTextureData*>(t->mData)->mSurface, nullptr, 0x00FFFFFFu);  // invisible white
    t->DrawSprite({10, 10}, 0.5f, 1.0f, 0.0f, 0);
    EXPECT_EQ(At(10, 10), kBackground);
    // The sign only selects the mode and the magnitude is still the opacity: white at alpha 127
    // over black gives 127, or 0x7F, in each channel.
    t->DrawSprite({10, 10}, -0.5f, 1.0f, 0.0f, 0);
    EXPECT_EQ(At(10, 10), 0x7F7F7Fu);  // alpha 127 (0.5 x 255 truncated)
}

TEST_F(DrawingTest, DrawWithSourceRectangleShowsExactlyThatPart)
{
    auto t = Numbered(32, 32);
    const TRect source{10, 10, 20, 20};
    // Unlike DrawSprite, the position is the top-left corner of the result. Source pixel (10, 10)
    // lands on (100, 100), and the exclusive edge at 20 makes (19, 19) the last one shown.
    t->Draw(100, 100, 1.0f, 1.0f, &source);
    EXPECT_EQ(Drawn(), (TRect{100, 100, 110, 110}));
    EXPECT_EQ(At(100, 100), Texel(10, 10));
    EXPECT_EQ(At(109, 109), Texel(19, 19));
    int l, tp, r, b;
    h.GetViewport(&l, &tp, &r, &b);
    EXPECT_EQ((TRect{l, tp, r, b}), (TRect{0, 0, 800, 600}));  // the pushed clip is popped
}

TEST_F(DrawingTest, DrawWithoutSourceIsClippedToTheImage)
{
    auto t = Numbered(20, 10);  // surface 32 x 16: the padding must not show, even ignoring alpha
    // With no source rectangle the image's own size sets the limits: 5 + 20 = 25 and 5 + 10 = 15.
    t->Draw(5, 5, -1.0f, 1.0f, nullptr);
    EXPECT_EQ(Drawn(), (TRect{5, 5, 25, 15}));
}

TEST_F(DrawingTest, DrawFastCopiesAndChecksAlpha)
{
    const std::string log = ::testing::TempDir() + "qf_drawfast_log/";
    // The log must be started before the draws, because the messages are checked by reading its
    // file back.
    StartLog(log.c_str());
    auto withAlpha = Numbered(4, 4, true);
    withAlpha->DrawFast(300, 300, nullptr, nullptr);
    EXPECT_EQ(At(300, 300), Texel(0, 0));  // copied all the same
    EXPECT_EQ(At(303, 303), Texel(3, 3));
    std::ifstream in(GetLogPath().CStr());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("DrawFast to the screen must be done from a surface without alpha."), std::string::npos);
    // Outside the 2D bracket nothing is drawn, and the call is logged.
    display.env.in2d = false;
    Numbered(4, 4, false)->DrawFast(400, 400, nullptr, nullptr);
    Numbered(4, 4, false)->DrawSprite({400, 400}, 1.0f, 1.0f, 0.0f, 0);
    // One pixel serves for both calls: DrawFast would start at (400, 400), and the centred sprite
    // would cover 398 to 401.
    EXPECT_EQ(At(400, 400), kBackground);
    display.env.in2d = true;
    // The file is read anew, since the earlier text was taken before these two calls were made.
    std::ifstream again(GetLogPath().CStr());
    std::stringstream all;
    all << again.rdbuf();
    EXPECT_NE(all.str().find("Attempt to call TTexture::DrawFast outside of Begin2d/End2d"), std::string::npos);
    EXPECT_NE(all.str().find("Attempt to call TTexture::DrawSprite outside of Begin2d/End2d"), std::string::npos);
}

TEST_F(DrawingTest, FillRectUsesTheSurfaceFormat)
{
    h.FillRect(1, 2, 4, 5, {1.0f, 0.0f, 1.0f, 1.0f}, nullptr);
    // Read through Row() and not At(), so the top byte is checked too: it stays 0 here although
    // the fill's alpha is 1. The right and bottom edges are exclusive, so row 4 is filled and row
    // 5 is not.
    EXPECT_EQ(display.Back().Row(2)[1], 0x00FF00FFu);
    EXPECT_EQ(display.Back().Row(4)[3], 0x00FF00FFu);
    EXPECT_EQ(display.Back().Row(5)[3], 0u);
    auto target = TTexture::Create(4, 4, true);
    h.FillRect(0, 0, 4, 4, {0.0f, 1.0f, 0.0f, 0.5f}, target);
    // This surface has an alpha channel, so the fill's alpha is stored: 0.5 x 255 = 127.5,
    // truncated to 0x7F.
    EXPECT_EQ(static_cast<TDxTextureData*>(target->mData)->mSurface->Row(0)[0], 0x7F00FF00u);
}

TEST_F(DrawingTest, BlendModesCombineSpriteAndBackground)
{
    // Texel 0x80C02010 (alpha 128) over the background 0x404040.
    auto sprite = TTexture::Create(4, 4, true);
    sys::ColorFill(*static_cast<TDxTextureData*>(sprite->mData)->mSurface, nullptr, 0x80C02010u);
    struct Case { int mode; uint32_t expected; };
    // Traced for red, texel 192 and background 64: mode 0 gives (192 x 128 + 64 x 127) / 255 =
    // 128; mode 2 gives 256, held at 255; mode 3 gives 96 + 64 = 160; mode 4 gives 64 x 63 / 255,
    // about 16.
    const Case cases[] = {
        {0, 0x803028},  // source alpha over inverse source alpha
        {1, 0xC02010},  // opaque: the texel as it is
        {2, 0xFF6050},  // additive, saturated
        {3, 0xA05048},  // alpha-additive
        {4, 0x10383C},  // subtractive: the background times the inverse texel colour
    };
    for (const Case& c : cases) {
        // Erases the previous mode's sprite. The extra half step keeps a truncating conversion at
        // 64 (0x40) rather than 63. From the second round on, the fill runs with the previous
        // blend mode still set, so the check at (195, 195) also shows that the mode does not
        // affect fills.
        h.FillRect(190, 190, 210, 210, {64.5f / 255, 64.5f / 255, 64.5f / 255, 1.0f}, nullptr);
        h.SetBlendMode(c.mode);
        sprite->DrawSprite({200, 200}, 1.0f, 1.0f, 0.0f, 0);
        const uint32_t got = At(199, 199);
        // Channels are compared one by one, because a rounding difference of 1 or 2 in a high
        // channel would be huge in the whole number.
        for (int shift = 0; shift < 24; shift += 8) {
            const int have = static_cast<int>(got >> shift & 0xFF);
            const int want = static_cast<int>(c.expected >> shift & 0xFF);
            EXPECT_LE(std::abs(have - want), 2) << "mode " << c.mode << std::hex << " got " << got;
        }
        EXPECT_EQ(At(195, 195), 0x404040u) << "mode " << c.mode;  // outside the sprite
    }
    h.SetBlendMode(0);
}

TEST_F(DrawingTest, RenderTargetsNestInsideTheFrame)
{
    auto blank = TTexture::Create(16, 16, false);
    // An ordinary texture is refused as a target; only one made by CreateRenderTarget is accepted
    // below.
    EXPECT_FALSE(h.BeginRenderTarget(blank));
    auto target = TTexture::CreateRenderTarget(32, 32);
    ASSERT_TRUE(target);
    EXPECT_TRUE(h.IsDrawingToScreen());
    ASSERT_TRUE(h.BeginRenderTarget(target));
    EXPECT_FALSE(h.IsDrawingToScreen());
    Numbered(8, 8)->DrawSprite({16, 16}, 1.0f, 1.0f, 0.0f, 0);
    h.EndRenderTarget();
    EXPECT_TRUE(h.IsDrawingToScreen());
    EXPECT_EQ(Drawn().right, -1);  // nothing reached the screen
    const sys::TSurface& pixels = *static_cast<TDxTextureData*>(target->mData)->mSurface;
    EXPECT_EQ(pixels.GetPixel(12, 12) & 0xFFFFFFu, Texel(0, 0));
    EXPECT_EQ(pixels.GetPixel(19, 19) & 0xFFFFFFu, Texel(7, 7));
    // An unmatched end keeps the screen current, and the frame still presents.
    h.EndRenderTarget();
    EXPECT_TRUE(h.IsDrawingToScreen());
    // Copied to the origin so that target and screen coordinates agree, and pixel (12, 12) can be
    // looked up unchanged in the presented frame.
    target->DrawFast(0, 0, nullptr, nullptr);
    h.End2d();
    h.EndDraw(true);
    auto* presenter = static_cast<sys::TNullPresenter*>(h.mData->mDxContext->GetPresenter());
    // A count of one shows that beginning and ending the render target presented nothing; only
    // EndDraw did.
    EXPECT_EQ(presenter->FrameCount(), 1u);
    EXPECT_EQ(presenter->Frame()->GetPixel(12, 12) & 0xFFFFFFu, Texel(0, 0));
    // Opens a new frame so that the End2d and EndDraw in TearDown have something to close.
    ASSERT_TRUE(h.BeginDraw(false));
    h.Begin2d();
}

TEST(EmbeddedDrawing, ViewportsAndCopiesAreScaled)
{
    fixtures::TDisplayFixture display(true, 0.5f);
    TDxDisplayHandler& h = display.handler;
    EXPECT_EQ(display.Back().Width(), 400);
    const sys::TDeviceViewport vp = h.mData->mDevice->GetViewport();
    EXPECT_EQ(vp.width, 400u);
    EXPECT_EQ(vp.height, 300u);
    ASSERT_TRUE(h.BeginDraw(false));
    h.Begin2d();
    auto t = TTexture::Create(128, 128, false);
    sys::ColorFill(*static_cast<TDxTextureData*>(t->mData)->mSurface, nullptr, 0xFFFFFFFFu);
    // At half scale both position and size shrink: 200 becomes 100 and 128 becomes 64, so the copy
    // covers pixels 100 to 163. The checks take the first and last pixels inside and their
    // neighbours outside.
    t->DrawFast(200, 200, nullptr, nullptr);
    h.End2d();
    h.EndDraw(true);
    const sys::TSurface& back = display.Back();
    EXPECT_EQ(back.Row(100)[100] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(back.Row(163)[163] & 0xFFFFFFu, 0xFFFFFFu);
    EXPECT_EQ(back.Row(164)[164] & 0xFFFFFFu, 0u);
    EXPECT_EQ(back.Row(99)[99] & 0xFFFFFFu, 0u);
}

TEST(DisplayHandler, TwoDimensionalHandlerRefusesThreeDimensionalWork)
{
    fixtures::TDisplayFixture display;
    TMatrix m;
    display.handler.SetWorldTransform(m);
    EXPECT_TRUE(display.handler.Begin3d());
    EXPECT_FALSE(display.handler.IntersectTriangle({}, {}, {}, {}, {}, nullptr, nullptr));
    // Out of video memory switches to 16 bits once.
    display.handler.TagOutOfVideoMemory();
    EXPECT_TRUE(display.handler.mData->m16BitMode);
    EXPECT_FALSE(display.handler.IsReady());
}

} // namespace

namespace {

TEST(DisplayHandler, DeviceLossPaths)
{
    fixtures::TDisplayFixture display;
    TDxDisplayHandler& h = display.handler;
    auto target = TTexture::CreateRenderTarget(16, 16);
    ASSERT_TRUE(target);
    // A render target whose frame cannot begin undoes its switch: the screen stays current.
    h.mData->mDevice->InjectFailure(sys::kErrGeneric);
    EXPECT_FALSE(h.BeginRenderTarget(target));
    EXPECT_TRUE(h.IsDrawingToScreen());
    // The handler's view and the device's actual target are checked separately, since undoing only
    // one of them would leave later draws going to the wrong surface.
    EXPECT_EQ(h.mData->mDevice->GetRenderTarget(), h.mData->mDxContext->GetBackBuffer());
    h.mData->mDevice->InjectFailure(sys::kResultOk);
    // The request only marks the handler as not ready; Restore() does the work and makes it ready
    // again.
    h.RequestRestore();
    EXPECT_FALSE(h.IsReady());
    h.Restore();
    ASSERT_TRUE(h.IsReady());
    // A copy onto a lost surface asks for a restore instead of drawing.
    ASSERT_TRUE(h.BeginDraw(false));
    // Begin2d is not called here, so the flag is set by hand to get DrawFast past its bracket
    // check and on to the lost surface.
    display.env.in2d = true;
    auto source = TTexture::Create(4, 4, false);
    display.Back().MarkLost();
    source->DrawFast(0, 0, nullptr, nullptr);
    // Not being ready is how the restore request shows, just as after RequestRestore() above.
    EXPECT_FALSE(h.IsReady());
}

} // namespace

namespace {

TEST(DisplayHandler, PretransformedLinesDrawAsSpans)
{
    fixtures::TDisplayFixture display(true, 2.0f);  // embedded at twice the size: scaled
    TDxDisplayHandler& h = display.handler;
    ASSERT_TRUE(h.BeginDraw(false));
    h.Begin2d();
    h.SetTexture(nullptr);
    sys::TVertex2d line[2];
    line[0].x = 10.0f;
    line[1].x = 13.0f;
    // Doubled, the line runs from x = 20 to 26 at y = 10.5, which falls in row 10. The end is
    // exclusive, so pixels 20 to 25 are coloured while 19 and 26 stay black.
    line[0].y = line[1].y = 5.25f;
    line[0].diffuse = line[1].diffuse = 0xFF20A040u;
    h.DrawPrimitive(kPrimitiveLineList, {kPretransformedVertexFormat, line, 2});
    h.DrawPrimitive(kPrimitiveLineList, {0x142, line, 2});  // another format: not this handler's
    h.End2d();
    h.EndDraw(true);
    const sys::TSurface& back = display.Back();
    EXPECT_EQ(back.GetPixel(19, 10), 0xFF000000u);
    EXPECT_EQ(back.GetPixel(20, 10), 0xFF20A040u);
    EXPECT_EQ(back.GetPixel(25, 10), 0xFF20A040u);
    EXPECT_EQ(back.GetPixel(26, 10), 0xFF000000u);
}

} // namespace
