// The software cursor on the shown picture: hot spot, save-under repair, the states and the
// return values the cursor thread relies on.
#include <gtest/gtest.h>

#include "displayfakes.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlack = 0xFF000000u;

// Run with the display keeping its own copy of the shown picture, and reading it back from the
// presenter instead.
class CursorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        f.output.pictureRect = {100, 100, 900, 700};
        ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
        f.output.Presenter()->KeepShown(GetParam());
        image = TTexture::Create(8, 8, true);
        ASSERT_TRUE(image);
        sys::ColorFill(*static_cast<TDxTextureData*>(image->mData)->mSurface, nullptr, kRed);
        ASSERT_TRUE(f.handler->SetCursor(image, 4, 4));
    }

    // Puts the system pointer at logical (x, y).
    void PointAt(int x, int y)
    {
        f.output.pointerX = 100 + x;
        f.output.pointerY = 100 + y;
    }

    // Pointer-move notifications until the cursor is shown (the first one only reads the pointer).
    void Activate(int x, int y)
    {
        PointAt(x, y);
        f.handler->UpdateMouseCursor(x, y);
        f.handler->UpdateMouseCursor(x, y);
    }

    uint32_t Front(int x, int y) { return f.Context().GetFrontBuffer()->GetPixel(x, y); }

    // Counts pixels of the colour in the square [from, to) of the front buffer.
    int CountFront(uint32_t colour, int from, int to)
    {
        int n = 0;
        for (int y = from; y < to; ++y)
            for (int x = from; x < to; ++x)
                n += Front(x, y) == colour;
        return n;
    }

    TDisplayFixture<TDxDisplayHandler> f;
    std::shared_ptr<TTexture> image;
};

TEST_P(CursorTest, HotSpotPlacesTheImage)
{
    Activate(100, 100);
    EXPECT_EQ(Front(96, 96), kRed);
    EXPECT_EQ(Front(103, 103), kRed);
    EXPECT_EQ(Front(95, 96), kBlack);
    EXPECT_EQ(Front(104, 103), kBlack);
    EXPECT_TRUE(f.handler->HasCursorImage());
    EXPECT_TRUE(f.output.pointerHidden);
}

TEST_P(CursorTest, MovingLeavesNoTrace)
{
    Activate(100, 100);
    for (int step = 1; step <= 3; ++step) {
        PointAt(100 + step, 100 + step);
        TIntPoint p = f.handler->UpdateMouseCursor(-1, -1);
        EXPECT_EQ(p.x, 100 + step);
    }
    EXPECT_EQ(CountFront(kRed, 80, 120), 64);
    PointAt(300, 300);
    f.handler->UpdateMouseCursor(-1, -1);
    EXPECT_EQ(CountFront(kRed, 80, 120), 0);
    EXPECT_EQ(Front(296, 296), kRed);
}

TEST_P(CursorTest, LeavingTheClientAreaErasesTheCursor)
{
    Activate(100, 100);
    PointAt(-50, 200);
    TIntPoint p = f.handler->UpdateMouseCursor(-1, -1);
    EXPECT_EQ(p.x, -50);
    EXPECT_EQ(p.y, 200);
    EXPECT_EQ(CountFront(kRed, 80, 120), 0);
}

TEST_P(CursorTest, FollowWhileInactiveDrawsNothing)
{
    PointAt(100, 100);
    for (int i = 0; i < 3; ++i) {
        TIntPoint p = f.handler->UpdateMouseCursor(-1, -1);
        EXPECT_EQ(p.x, -1);
        EXPECT_EQ(p.y, -1);
    }
    EXPECT_EQ(CountFront(kRed, 80, 120), 0);
}

TEST_P(CursorTest, NoImageMeansFollowReturnsMinusOne)
{
    Activate(100, 100);
    ASSERT_TRUE(f.handler->SetCursor(nullptr, 0, 0));
    EXPECT_FALSE(f.handler->HasCursorImage());
    EXPECT_EQ(CountFront(kRed, 80, 120), 0);
    TIntPoint p = f.handler->UpdateMouseCursor(-1, -1);
    EXPECT_EQ(p.x, -1);
    EXPECT_EQ(p.y, -1);
}

TEST_P(CursorTest, FramesShowTheCursorWithoutKeepingItInTheBackBuffer)
{
    Activate(100, 100);
    ASSERT_TRUE(f.handler->BeginDraw(false));
    f.handler->EndDraw(true);
    const sys::TSurface* frame = f.output.Presenter()->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixel(96, 96), kRed);
    EXPECT_EQ(f.Context().GetBackBuffer()->GetPixel(96, 96), kBlack);
}

TEST_P(CursorTest, ChangingTheImageRedrawsAtThePointer)
{
    Activate(100, 100);
    std::shared_ptr<TTexture> green = TTexture::Create(4, 4, true);
    sys::ColorFill(*static_cast<TDxTextureData*>(green->mData)->mSurface, nullptr, 0xFF00FF00u);
    ASSERT_TRUE(f.handler->SetCursor(green, 0, 0));
    EXPECT_EQ(CountFront(kRed, 80, 120), 0);
    EXPECT_EQ(Front(100, 100), 0xFF00FF00u);
}

// Between frames the cursor is drawn on the picture last shown, whichever keeps its copy.
TEST_P(CursorTest, CursorMovedBetweenFramesSitsOnTheLastFrame)
{
    constexpr uint32_t kBlue = 0xFF0000FFu;
    Activate(100, 100);
    ASSERT_TRUE(f.handler->BeginDraw(false));
    sys::ColorFill(*f.Context().GetBackBuffer(), nullptr, kBlue);
    f.handler->EndDraw(true);
    PointAt(200, 200);
    f.handler->UpdateMouseCursor(-1, -1);
    EXPECT_EQ(Front(196, 196), kRed);
    EXPECT_EQ(Front(195, 196), kBlue);
    EXPECT_EQ(Front(100, 100), kBlue);  // the old place shows the frame again
    EXPECT_EQ(Front(600, 500), kBlue);
}

// Frames that draw only where they differ from the last one: the cursor drawn in at each
// present and taken out again leaves no trace in them.
TEST_P(CursorTest, FramesDrawnWhereTheyDifferShowTheCursorWhereItIs)
{
    constexpr uint32_t kBlue = 0xFF0000FFu;
    const sys::TSurfacePtr look = sys::TSurface::Create(800, 600, sys::TPixelFormat::kXrgb8888, 0);
    sys::ColorFill(*look, nullptr, kBlue);
    sys::TSoftDevice& device = *f.handler->mData->mDevice;
    Activate(100, 100);
    std::vector<sys::TIntRect> changes;
    for (int frame = 0; frame < 3; ++frame) {
        if (frame == 2)
            PointAt(300, 300);
        ASSERT_TRUE(f.handler->BeginDraw(false));
        device.CopyToTarget(look, 0, 0, nullptr);
        f.handler->EndDraw(true);
        EXPECT_EQ(device.GetFrameChanges(&changes), frame > 0) << frame;
        EXPECT_TRUE(changes.empty()) << frame;
    }
    const sys::TSurface* shown = f.output.Presenter()->Frame();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetPixel(296, 296), kRed);
    EXPECT_EQ(shown->GetPixel(96, 96), kBlue);
    EXPECT_EQ(f.Context().GetBackBuffer()->GetPixel(296, 296), kBlue);
}

INSTANTIATE_TEST_SUITE_P(FrontCopy, CursorTest, ::testing::Values(false, true));

// An embedded 800 x 600 display at the scale, and a red cursor image of side `side`.
std::shared_ptr<TTexture> EmbeddedWithRedImage(TDisplayFixture<TDxDisplayHandler>& f, float scale, int side)
{
    f.env.embedded = true;
    f.env.scale = scale;
    f.output.host = 0x99;
    f.output.pictureRect = {0, 0, static_cast<int>(800 * scale), static_cast<int>(600 * scale)};
    EXPECT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, true));
    std::shared_ptr<TTexture> image = TTexture::Create(side, side, true);
    if (image)
        sys::ColorFill(*static_cast<TDxTextureData*>(image->mData)->mSurface, nullptr, kRed);
    return image;
}

TEST(CursorScale, EmbeddedCursorIsScaled)
{
    TDisplayFixture<TDxDisplayHandler> f;
    std::shared_ptr<TTexture> image = EmbeddedWithRedImage(f, 0.5f, 8);
    ASSERT_TRUE(image);
    ASSERT_EQ(f.Context().GetFrontBuffer()->Width(), 400);
    ASSERT_TRUE(f.handler->SetCursor(image, 0, 0));
    f.output.pointerX = 100;  // logical (200, 200)
    f.output.pointerY = 100;
    f.handler->UpdateMouseCursor(200, 200);
    f.handler->UpdateMouseCursor(200, 200);
    TIntPoint p = f.handler->GetMousePosition();
    EXPECT_EQ(p.x, 200);
    const sys::TSurfacePtr front = f.Context().GetFrontBuffer();
    EXPECT_EQ(front->GetPixel(100, 100), kRed);
    EXPECT_EQ(front->GetPixel(103, 103), kRed);
    EXPECT_EQ(front->GetPixel(104, 104), kBlack);
}

TEST(CursorScale, SaveUnderThatDoesNotFitLeavesTheCursorToTheFrames)
{
    TDisplayFixture<TDxDisplayHandler> f;
    std::shared_ptr<TTexture> image = EmbeddedWithRedImage(f, 1.0f, 64);
    ASSERT_TRUE(image);
    f.env.scale = 100.0f;  // save-under buffers far beyond any surface the device makes
    EXPECT_TRUE(f.handler->SetCursor(image, 0, 0));
    EXPECT_TRUE(f.handler->HasCursorImage());
    f.output.pointerX = 10;
    f.output.pointerY = 10;
    f.handler->UpdateMouseCursor(10, 10);
    f.handler->UpdateMouseCursor(10, 10);
    EXPECT_NE(f.Context().GetFrontBuffer()->GetPixel(10, 10), kRed);  // never drawn on the screen directly
}

} // namespace

namespace {

TEST(PointerMapping, FullScreenPointerIsMappedBackThroughTheLetterBox)
{
    TDisplayFixture<TDxDisplayHandler> f;
    f.output.pictureRect = {0, 32, 1280, 992};  // 800 x 600 shown 1.6 times as large on 1280 x 1024
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, true, false, false, false));
    const struct {
        int screenX, screenY, x, y;
    } cases[] = {{640, 512, 400, 300}, {0, 32, 0, 0}, {1279, 991, 799, 599}, {16, 48, 10, 10}};
    for (const auto& c : cases) {
        f.output.pointerX = c.screenX;
        f.output.pointerY = c.screenY;
        const TIntPoint p = f.handler->GetMousePosition();
        EXPECT_EQ(p.x, c.x) << c.screenX;
        EXPECT_EQ(p.y, c.y) << c.screenY;
    }
}

} // namespace
