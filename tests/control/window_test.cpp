// The control's window on a real X display: frame, centred status text, repaint at game end.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <fstream>
#include <thread>

using namespace quorvelctl;
using namespace ctltest;

namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;

// The columns holding dark pixels in the text's band, read from the server.
struct TInk {
    bool mFrame = false; // the top-left corner is drawn
    int mLeft = -1;
    int mRight = -1;
};

// Reading a window that the server has not made viewable yet fails with BadMatch: that read
// gives nothing and the caller tries again.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

TInk ReadInk(Display* display, Window window)
{
    TInk ink;
    XImage* image = XGetImage(display, window, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
    if (!image)
        return ink;
    auto dark = [&](int x, int y) { return (XGetPixel(image, x, y) & 0xFFFFFF) == 0; };
    ink.mFrame = dark(0, 0) && dark(kWidth - 1, kHeight - 1);
    for (int y = kHeight / 2 - 12; y <= kHeight / 2 + 3; ++y) {
        for (int x = 2; x < kWidth - 2; ++x) {
            if (!dark(x, y))
                continue;
            ink.mLeft = ink.mLeft < 0 ? x : std::min(ink.mLeft, x);
            ink.mRight = std::max(ink.mRight, x);
        }
    }
    XDestroyImage(image);
    return ink;
}

TEST(ControlWindow, ShowsItsStatusCentredAndRepaintsWhenTheGameEnds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        GTEST_SKIP() << "no X display";
    XErrorHandler previousHandler = XSetErrorHandler(IgnoreXError);
    const int screen = DefaultScreen(display);
    const Window parent = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kWidth, kHeight, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XMapWindow(display, parent);
    XSync(display, False);

    TGameFolder folder;
    folder.UseScript("while [ ! -e stop ]; do sleep 0.02; done");
    TControlPtr control = MakeControl(folder);
    const com::WindowHandle window = control->CreateControlWindow(parent, {0, 0, kWidth, kHeight});
    ASSERT_NE(window, 0u);
    com::WindowHandle asked = 0;
    EXPECT_EQ(control->GetWindow(&asked), com::S_OK);
    EXPECT_EQ(asked, window);

    // What another connection reads follows the control's drawing once the server has done it.
    auto waitForInk = [&](int minWidth, int maxWidth) {
        TInk ink;
        PumpUntil(*control.Get(), [&] {
            ink = ReadInk(display, static_cast<Window>(window));
            const int width = ink.mRight - ink.mLeft;
            return ink.mFrame && width >= minWidth && width <= maxWidth;
        });
        return ink;
    };
    // "Loading Quorvel..." has 18 characters, the sorry text 27: about 2 : 3 in any fixed font.
    const TInk loading = waitForInk(20, 200);
    EXPECT_TRUE(loading.mFrame);
    std::ofstream(folder.GameFolder() / "stop") << "";
    ASSERT_TRUE(PumpUntil(*control.Get(), [&] { return control->HasGameEnded(); }));
    const int loadingWidth = loading.mRight - loading.mLeft;
    const TInk sorry = waitForInk(loadingWidth * 5 / 4, kWidth);

    for (const TInk& ink : {loading, sorry})
        EXPECT_NEAR(ink.mLeft + ink.mRight, kWidth, 4) << "centred on the middle";
    EXPECT_GT(sorry.mRight - sorry.mLeft, loadingWidth * 5 / 4);

    control->Close();
    XDestroyWindow(display, parent);
    XCloseDisplay(display);
    XSetErrorHandler(previousHandler);
}

} // namespace
