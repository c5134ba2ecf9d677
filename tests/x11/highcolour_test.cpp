// Under a real X server of 16 bits a pixel: the presenter packs the game's pictures into the
// visual, unscaled and scaled, and keeps no copy to read back.
#include "sys/softdevice.h"
#include "sys/x11presenter.h"

#include "x11fixture.h"

namespace x11test {

class HighColourTest : public X11Test {
protected:
    void SetUp() override
    {
        mScreen = "320x240x16";
        X11Test::SetUp();
        if (IsSkipped()) return;
        if (DefaultDepth(mDisplay, DefaultScreen(mDisplay)) != 16) GTEST_SKIP() << "no private server of depth 16";
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.backing_store = Always;
        mWindow = XCreateWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 40, 30, 0, CopyFromParent, InputOutput,
                                CopyFromParent, CWOverrideRedirect | CWBackingStore, &attributes);
        XMapRaised(mDisplay, mWindow);
        XSync(mDisplay, False);
    }
    // The window's pixel as the server keeps it (packed).
    unsigned long WindowPixel(int x, int y)
    {
        XImage* image = XGetImage(mDisplay, mWindow, x, y, 1, 1, AllPlanes, ZPixmap);
        const unsigned long pixel = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return pixel;
    }

    Window mWindow = 0;
};

TEST_F(HighColourTest, PresentsPicturesPackedIntoTheVisual)
{
    sys::TSurfacePtr picture = sys::TSurface::Create(40, 30, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    sys::ColorFill(*picture, nullptr, 0x00123456u);
    const sys::TIntRect red{10, 5, 20, 15};
    sys::ColorFill(*picture, &red, 0x00FF0000u);
    const sys::TIntRect all{0, 0, 40, 30};
    // 0x123456 in five, six and five bits: 2, 13, 10.
    constexpr unsigned long kPackedBlue = (2u << 11) | (13u << 5) | 10u;
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled ? "scaled" : "unscaled");
        sys::DisplayResult result = sys::kResultOk;
        std::unique_ptr<sys::TPresenter> presenter = sys::CreateX11Presenter(mWindow, scaled, &result);
        ASSERT_NE(presenter, nullptr) << result;
        EXPECT_FALSE(presenter->KeepsShown(40, 30));
        ASSERT_EQ(presenter->Present(*picture, all, all), sys::kResultOk);
        ASSERT_EQ(presenter->Finish(), sys::kResultOk);
        EXPECT_EQ(WindowPixel(0, 0), kPackedBlue);
        EXPECT_EQ(WindowPixel(10, 5), 0xF800u);
        EXPECT_EQ(WindowPixel(19, 14), 0xF800u);
        EXPECT_EQ(WindowPixel(20, 15), kPackedBlue);
    }
}

} // namespace x11test
