// Under a real X server: the Xlib window system's clipboard between two connections, its
// message box, and the place of a window whose request a window manager holds.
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

// A window below parent (at any depth) whose name is name; 0 when none.
Window FindNamed(Display* display, Window parent, const char* name)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        char* text = nullptr;
        if (XFetchName(display, children[i], &text) && text) {
            if (std::string(text) == name) found = children[i];
            XFree(text);
        }
        if (found == 0) found = FindNamed(display, children[i], name);
    }
    if (children) XFree(children);
    return found;
}

// The box is a dialog with an OK button: a click beside the button leaves it waiting, a click
// on the button answers it.
TEST_F(X11Test, MessageBoxWaitsForItsOkButton)
{
    std::atomic<bool> closed{false};
    std::thread box([&] {
        mWindows->ShowMessageBox(0, "Error", "Cannot run in a window: the display is too small. Switching.");
        closed = true;
    });
    Window dialog = 0, ok = 0;
    for (uint32_t start = sys::TimeMs(); (dialog == 0 || ok == 0) && sys::TimeMs() - start < kWaitMs; sys::SleepMs(20)) {
        dialog = FindNamed(mDisplay, DefaultRootWindow(mDisplay), "Error");
        ok = dialog ? FindNamed(mDisplay, dialog, "OK") : 0;
    }
    ASSERT_NE(ok, 0u);
    XWindowAttributes button{};
    XGetWindowAttributes(mDisplay, ok, &button);
    MovePointer(dialog, 10, 10);  // on the text
    Click(true);
    Click(false);
    sys::SleepMs(200);
    EXPECT_FALSE(closed);
    MovePointer(ok, button.width / 2, button.height / 2);
    for (uint32_t start = sys::TimeMs(); !closed && sys::TimeMs() - start < kWaitMs; sys::SleepMs(50)) {
        Click(true);
        Click(false);
    }
    box.join();
    EXPECT_TRUE(closed);
}

int64_t IgnoreMessages(uint64_t, uint32_t, uint64_t, int64_t)
{
    return 0;
}

// A window manager applies a new window's size in its own time. The game sizes its window,
// then centres it by the size it reads back: read before the manager got to the request, the
// old size would be centred and then asked for again, and the window would stay that small.
TEST_F(X11Test, AWindowNotShownYetHasThePlaceAskedForWhileAWindowManagerHoldsTheRequest)
{
    if (mServer <= 0) GTEST_SKIP() << "needs an X server of its own";
    // This connection takes the window manager's part and answers no request.
    XSelectInput(mDisplay, DefaultRootWindow(mDisplay), SubstructureRedirectMask);
    XSync(mDisplay, False);
    sys::TWindowParams params;
    params.className = "pending";
    params.width = 100;
    params.height = 100;
    sys::WindowHandle own = mWindows->CreateWindow(params, IgnoreMessages);
    ASSERT_NE(own, sys::kNoWindow);
    mWindows->MoveWindow(own, 30, 40, 800, 600);
    XEvent request{};
    bool held = false;
    for (uint32_t start = sys::TimeMs(); !held && sys::TimeMs() - start < kWaitMs; sys::SleepMs(10))
        held = XCheckTypedEvent(mDisplay, ConfigureRequest, &request) != 0;
    ASSERT_TRUE(held);
    XWindowAttributes a{};
    ASSERT_TRUE(XGetWindowAttributes(mDisplay, static_cast<Window>(own), &a));
    EXPECT_EQ(a.width, 100); // not applied

    const sys::TWindowBox screen = mWindows->GetScreenBox(own);
    const sys::TWindowBox client = mWindows->GetClientBox(own);
    EXPECT_EQ((std::vector<int>{screen.left, screen.top, screen.right, screen.bottom}),
              (std::vector<int>{30, 40, 830, 640}));
    EXPECT_EQ((std::vector<int>{client.left, client.top, client.right, client.bottom}),
              (std::vector<int>{0, 0, 800, 600}));
    mWindows->DestroyWindow(own);
}

} // namespace x11test
