// Under a real X server: the Xlib window system's clipboard between two connections and its
// message box.
#include "x11fixture.h"

namespace x11test {

TEST_F(X11Test, ClipboardTextCrossesBetweenTwoConnections)
{
    std::unique_ptr<sys::TWindowSystem> owner = sys::CreateXlibWindowSystem();
    ASSERT_NE(owner, nullptr);
    ASSERT_TRUE(owner->SetClipboardText(0, "gr\xc3\xbc\xc3\x9f"
                                           " from one"));
    std::atomic<bool> done{false};
    std::thread pump([&] {
        sys::TMessage m;
        while (!done) {
            owner->PeekMessage(&m, true);
            sys::SleepMs(1);
        }
    });
    std::string text;
    EXPECT_TRUE(mWindows->GetClipboardText(&text));
    done = true;
    pump.join();
    EXPECT_EQ(text, "gr\xc3\xbc\xc3\x9f from one");
    EXPECT_TRUE(owner->GetClipboardText(&text)); // the owner answers itself
}

TEST_F(X11Test, MessageBoxWaitsForTheUser)
{
    std::atomic<bool> closed{false};
    std::thread box([&] {
        mWindows->ShowMessageBox(0, "Error", "Cannot run in a window: the display is too small. Switching.");
        closed = true;
    });
    sys::SleepMs(200);
    EXPECT_FALSE(closed);
    Screen* screen = DefaultScreenOfDisplay(mDisplay);
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), WidthOfScreen(screen) / 2, HeightOfScreen(screen) / 2,
                         CurrentTime);
    uint32_t start = sys::TimeMs();
    while (!closed && sys::TimeMs() - start < kWaitMs) {
        Click(true);
        Click(false);
        sys::SleepMs(50);
    }
    box.join();
    EXPECT_TRUE(closed);
}

} // namespace x11test
