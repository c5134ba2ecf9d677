// The X11 presenter against a real window (skipped without an X server), and the letter-box
// rectangle of full screen.
#include "sys/x11presenter.h"

#include <gtest/gtest.h>

#include <cstdlib>

// After gtest: Xlib's macros would rename its identifiers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

TEST(FitPicture, KeepsTheShapeAndCentres)
{
    struct TCase {
        int windowWidth, windowHeight;
        sys::TIntRect expected;
    } const cases[] = {
        {800, 600, {0, 0, 800, 600}},
        {1920, 1080, {240, 0, 1680, 1080}},  // bars left and right
        {1000, 1000, {0, 125, 1000, 875}},   // bars above and below
        {0, 600, {0, 0, 0, 0}},
    };
    for (const TCase& c : cases) {
        const sys::TIntRect r = sys::FitPicture(800, 600, c.windowWidth, c.windowHeight);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

constexpr int kWindowWidth = 40;
constexpr int kWindowHeight = 30;
constexpr const char* kNoXrgb = "the server's default depth takes no XRGB pictures";

class X11PresenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY") || !(mDisplay = XOpenDisplay(nullptr)))
            GTEST_SKIP() << "no X server";
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;  // placed as asked, whatever window manager runs
        // Kept when another test's window covers it, so its pixels read back as drawn.
        attributes.backing_store = Always;
        // In the screen's bottom-right corner, one place per test, clear of the centred windows
        // other programs under test open on the same server.
        const int slot = TestIndex() % 8;
        const int x = DisplayWidth(mDisplay, DefaultScreen(mDisplay)) - kWindowWidth * (slot + 1);
        const int y = DisplayHeight(mDisplay, DefaultScreen(mDisplay)) - kWindowHeight;
        mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), x, y, kWindowWidth, kWindowHeight, 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect | CWBackingStore,
                                &attributes);
        XMapRaised(mDisplay, mWindow);
        XSync(mDisplay, False);
    }
    void TearDown() override
    {
        if (!mDisplay)
            return;
        if (mWindow)
            XDestroyWindow(mDisplay, mWindow);
        XCloseDisplay(mDisplay);
    }
    // This test's place in its suite, the same whichever tests run beside it.
    static int TestIndex()
    {
        const ::testing::UnitTest* unit = ::testing::UnitTest::GetInstance();
        const ::testing::TestSuite* suite = unit->current_test_suite();
        for (int i = 0; i < suite->total_test_count(); ++i) {
            if (suite->GetTestInfo(i) == unit->current_test_info())
                return i;
        }
        return 0;
    }
    // A presenter of the window (scaled: as in full screen); null when it takes no XRGB pictures.
    std::unique_ptr<sys::TPresenter> MakePresenter(bool scale)
    {
        sys::DisplayResult result = sys::kResultOk;
        return sys::CreateX11Presenter(mWindow, scale, &result);
    }
    // The window's pixel as the server shows it.
    uint32_t WindowPixel(int x, int y)
    {
        XImage* image = XGetImage(mDisplay, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
        XDestroyImage(image);
        return pixel;
    }

    Display* mDisplay = nullptr;
    Window mWindow = 0;
};

TEST_F(X11PresenterTest, PresentsPixelsAndReportsAGoneWindowAsLost)
{
    std::unique_ptr<sys::TPresenter> presenter = MakePresenter(false);
    if (!presenter)
        GTEST_SKIP() << kNoXrgb;
    sys::TSurfacePtr picture = sys::TSurface::Create(40, 30, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    sys::ColorFill(*picture, nullptr, 0x00123456u);
    const sys::TIntRect red{10, 5, 20, 15};
    sys::ColorFill(*picture, &red, 0x00FF0000u);
    const sys::TIntRect all{0, 0, 40, 30};
    ASSERT_EQ(presenter->Present(*picture, all, all), sys::kResultOk);
    ASSERT_EQ(presenter->Finish(), sys::kResultOk);
    EXPECT_EQ(WindowPixel(0, 0), 0x123456u);
    EXPECT_EQ(WindowPixel(10, 5), 0xFF0000u);
    EXPECT_EQ(WindowPixel(19, 14), 0xFF0000u);
    EXPECT_EQ(WindowPixel(20, 15), 0x123456u);

    // Presents do not wait for the server: the loss shows at the present that finds it
    // reported, at the latest once the failed one has finished.
    XDestroyWindow(mDisplay, mWindow);
    mWindow = 0;
    XSync(mDisplay, False);
    sys::DisplayResult lost = presenter->Present(*picture, all, all);
    if (lost == sys::kResultOk)
        lost = presenter->Finish();
    EXPECT_EQ(lost, sys::kErrSurfaceLost);
    EXPECT_EQ(presenter->Present(*picture, all, all), sys::kErrSurfaceLost);  // and from then on
}

TEST_F(X11PresenterTest, PresentsOnlyWhatChangedUntilTheWindowIsExposed)
{
    std::unique_ptr<sys::TPresenter> presenter = MakePresenter(false);
    if (!presenter)
        GTEST_SKIP() << kNoXrgb;
    sys::TSurfacePtr picture = sys::TSurface::Create(40, 30, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    sys::ColorFill(*picture, nullptr, 0x00000040u);
    const sys::TIntRect all{0, 0, 40, 30};
    ASSERT_EQ(presenter->PresentChanged(*picture, &all, 1), sys::kResultOk);

    // Outside the changed rectangles the window keeps the last picture, even where the new one differs.
    sys::ColorFill(*picture, nullptr, 0x00FF0000u);
    const sys::TIntRect changed[] = {{2, 3, 6, 7}, {30, 20, 45, 35}};  // the second leaves the picture
    ASSERT_EQ(presenter->PresentChanged(*picture, changed, 2), sys::kResultOk);
    ASSERT_EQ(presenter->Finish(), sys::kResultOk);
    EXPECT_EQ(WindowPixel(2, 3), 0xFF0000u);
    EXPECT_EQ(WindowPixel(5, 6), 0xFF0000u);
    EXPECT_EQ(WindowPixel(6, 7), 0x000040u);
    EXPECT_EQ(WindowPixel(39, 29), 0xFF0000u);
    EXPECT_EQ(WindowPixel(29, 29), 0x000040u);

    // An exposed window lost its pixels: the next present shows the whole picture.
    XClearArea(mDisplay, mWindow, 0, 0, 0, 0, True);
    XSync(mDisplay, False);
    const sys::TIntRect corner{0, 0, 1, 1};
    for (int i = 0; i < 2 && WindowPixel(20, 10) != 0xFF0000u; ++i) {  // the exposure may come a present later
        ASSERT_EQ(presenter->PresentChanged(*picture, &corner, 1), sys::kResultOk);
        ASSERT_EQ(presenter->Finish(), sys::kResultOk);
    }
    EXPECT_EQ(WindowPixel(20, 10), 0xFF0000u);
}

TEST_F(X11PresenterTest, FullScreenScalesAndLetterBoxes)
{
    // A 40 x 30 window shows a 10 x 15 picture twice as large, centred between black bars.
    std::unique_ptr<sys::TPresenter> presenter = MakePresenter(true);
    if (!presenter)
        GTEST_SKIP() << kNoXrgb;
    sys::TSurfacePtr picture = sys::TSurface::Create(10, 15, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    sys::ColorFill(*picture, nullptr, 0x0000FF00u);
    const sys::TIntRect corner{0, 0, 1, 1};
    sys::ColorFill(*picture, &corner, 0x00FF0000u);
    const sys::TIntRect all{0, 0, 10, 15};
    ASSERT_EQ(presenter->Present(*picture, all, all), sys::kResultOk);
    ASSERT_EQ(presenter->Finish(), sys::kResultOk);
    EXPECT_EQ(WindowPixel(9, 10), 0u);        // left bar
    EXPECT_EQ(WindowPixel(10, 0), 0xFF0000u);  // the corner pixel, doubled
    EXPECT_EQ(WindowPixel(11, 1), 0xFF0000u);
    EXPECT_EQ(WindowPixel(12, 2), 0x00FF00u);
    EXPECT_EQ(WindowPixel(29, 29), 0x00FF00u);
    EXPECT_EQ(WindowPixel(30, 29), 0u);  // right bar
}

} // namespace
