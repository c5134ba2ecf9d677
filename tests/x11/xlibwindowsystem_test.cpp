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

} // namespace x11test
