// Presenting only what a frame changed: the changed area's rectangles, frames that tell their
// area (or do not), and the cursor's places.
#include <gtest/gtest.h>

#include "displayfakes.h"
#include "sys/changedarea.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

// Checks how a TChangedArea merges and clips rectangles, then draws frames through a display
// handler on fake output and looks at what reached the presenter. In the frame tests the back
// buffer holds what was drawn and the presenter's frame what was shown, so a pixel that is red in
// one and black in the other was held back by the told area. Back buffer pixels last from frame to
// frame, which lets a later full present reveal them.
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u;

bool Same(const sys::TIntRect& a, const sys::TIntRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ChangedArea, MergesWhatTouchesAndKeepsTheRestApart)
{
    // Rectangles are half-open: {0, 0, 10, 10} and {10, 0, 20, 10} share no pixel yet must merge,
    // and {5, 5, 5, 9} has no width and counts as empty.
    struct TCase {
        const char* what;
        std::vector<sys::TIntRect> added;
        std::vector<sys::TIntRect> expected;
    } const cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        {"edge to edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        // The merge of the last two grows over the first, which joins them.
        {"a merge that reaches a third", {{0, 0, 4, 4}, {10, 0, 14, 4}, {3, 20, 11, 24}, {3, 3, 11, 21}},
         {{0, 0, 14, 24}}},
        {"empty rectangles are nothing", {{5, 5, 5, 9}, {0, 0, 2, 2}}, {{0, 0, 2, 2}}},
        {"clipped to the picture", {{-5, -5, 3, 3}, {95, 40, 120, 50}}, {{0, 0, 3, 3}, {95, 40, 100, 50}}},
    };
    for (const TCase& c : cases) {
        sys::TChangedArea area;
        for (const sys::TIntRect& r : c.added)
            area.Add(r);
        // The picture's size comes in only here, so this call cuts {95, 40, 120, 50} to a right
        // edge of 100.
        const std::vector<sys::TIntRect> rects = area.Rects(100, 100);
        ASSERT_EQ(rects.size(), c.expected.size()) << c.what;
        for (const sys::TIntRect& e : c.expected) {
            // The order of the result is left open. Equal counts plus a match for each expected
            // rectangle are enough, since no case expects the same one twice.
            const bool found = std::any_of(rects.begin(), rects.end(), [&](const sys::TIntRect& r) { return Same(r, e); });
            EXPECT_TRUE(found) << c.what << ": " << e.left << "," << e.top << "," << e.right << "," << e.bottom;
        }
    }
}

TEST(ChangedArea, ManyRectanglesBecomeOneAndAllIsTheWholePicture)
{
    sys::TChangedArea area;
    // The <= adds one rectangle more than kMaxRects. They are 2 wide and start 4 apart, so none
    // touch and only their number can force them into one.
    for (size_t i = 0; i <= sys::TChangedArea::kMaxRects; ++i)
        area.Add({static_cast<int>(i) * 4, 0, static_cast<int>(i) * 4 + 2, 2});
    std::vector<sys::TIntRect> rects = area.Rects(200, 100);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(Same(rects[0], {0, 0, static_cast<int>(sys::TChangedArea::kMaxRects) * 4 + 2, 2}));

    area.AddAll();
    area.Add({1, 1, 2, 2});
    rects = area.Rects(200, 100);
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_TRUE(Same(rects[0], {0, 0, 200, 100}));
    area.Clear();
    EXPECT_TRUE(area.IsEmpty());
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Picture and display have the same size and origin, so pointer, logical and surface
        // coordinates are equal in these tests.
        f.output.pictureRect = {0, 0, 800, 600};
        ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
        Frame(nullptr, {});  // the first frame shows everything
    }

    // A frame that fills the rectangles red on the back buffer and tells the area (or not).
    void Frame(const std::vector<TRect>* told, const std::vector<sys::TIntRect>& filled, uint32_t colour = kRed)
    {
        ASSERT_TRUE(f.handler->BeginDraw(true));
        for (const sys::TIntRect& r : filled)
            sys::ColorFill(*f.Context().GetBackBuffer(), &r, colour);
        // Null and an empty list differ: with null the handler hears nothing and shows the whole
        // picture, while an empty list says that nothing changed.
        if (told)
            f.handler->SetChangedArea(*told);
        f.handler->EndDraw(true);
    }

    uint32_t Shown(int x, int y)
    {
        // Without a frame the result is 0, which equals none of the colours above because they all
        // have alpha 0xFF.
        const sys::TSurface* frame = f.output.Presenter()->Frame();
        return frame ? frame->GetPixel(x, y) : 0;
    }

    TDisplayFixture<TDxDisplayHandler> f;
};

TEST_F(PresentTest, AFrameShowsTheAreaItTellsAndOneThatTellsNothingShowsAll)
{
    const std::vector<TRect> told = {{10, 10, 20, 20}};
    Frame(&told, {{10, 10, 20, 20}, {300, 300, 310, 310}});
    EXPECT_EQ(Shown(10, 10), kRed);
    EXPECT_EQ(Shown(19, 19), kRed);
    EXPECT_EQ(Shown(300, 300), kBlack);  // drawn outside what the frame told: not shown yet

    Frame(nullptr, {});
    EXPECT_EQ(Shown(300, 300), kRed);
}

TEST_F(PresentTest, ARestoreShowsEverythingAgain)
{
    const std::vector<TRect> nothing;
    Frame(&nothing, {{300, 300, 310, 310}});
    EXPECT_EQ(Shown(300, 300), kBlack);
    // Both frames tell an empty area, so only the restore can make the red appear.
    ASSERT_EQ(f.Context().RestoreAllSurfaces(), sys::kResultOk);
    Frame(&nothing, {});
    EXPECT_EQ(Shown(300, 300), kRed);
}

TEST_F(PresentTest, TheCursorsOldAndNewPlacesAreShownWhateverTheFrameTells)
{
    auto image = TTexture::Create(8, 8, true);
    ASSERT_TRUE(image);
    sys::ColorFill(*static_cast<TDxTextureData*>(image->mData)->mSurface, nullptr, kBlue);
    ASSERT_TRUE(f.handler->SetCursor(image, 0, 0));
    f.output.pointerX = 100;
    f.output.pointerY = 100;
    f.handler->UpdateMouseCursor(100, 100);
    // The first notification only reads the pointer; it takes the second to show the cursor.
    f.handler->UpdateMouseCursor(100, 100);

    const std::vector<TRect> nothing;
    Frame(&nothing, {});
    EXPECT_EQ(Shown(103, 103), kBlue);
    f.output.pointerX = 400;
    f.output.pointerY = 300;
    // No UpdateMouseCursor follows the move, so the frame itself has to read the pointer. The 8 x
    // 8 image with hot spot 0, 0 then covers 400 to 407 by 300 to 307.
    Frame(&nothing, {});
    EXPECT_EQ(Shown(103, 103), kBlack);
    EXPECT_EQ(Shown(403, 303), kBlue);
}

TEST(PresentScale, EmbeddedTheToldAreaIsScaledToTheSurface)
{
    // At scale 1.5 the logical rectangle (10, 10)-(20, 20) covers surface pixels 15 to 29.
    TDisplayFixture<TDxDisplayHandler> f;
    f.env.embedded = true;
    f.env.scale = 1.5f;
    f.output.host = 0x99;
    f.output.pictureRect = {0, 0, 1200, 900};
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, true));
    // The first frame is shown whole, so one is spent here before the area is tested.
    ASSERT_TRUE(f.handler->BeginDraw(false));
    f.handler->EndDraw(true);

    ASSERT_TRUE(f.handler->BeginDraw(true));
    // All of the back buffer turns red, so black at (60, 60) means the copy stopped at the area.
    // Without scaling it would end at pixel 19 and leave (29, 29) black.
    sys::ColorFill(*f.Context().GetBackBuffer(), nullptr, kRed);
    f.handler->SetChangedArea({{10, 10, 20, 20}});
    f.handler->EndDraw(true);
    const sys::TSurface* frame = f.output.Presenter()->Frame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetPixel(15, 15), kRed);
    EXPECT_EQ(frame->GetPixel(29, 29), kRed);
    EXPECT_EQ(frame->GetPixel(60, 60), kBlack);
}

} // namespace
