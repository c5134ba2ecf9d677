// Under a real X server: the game's window inside another client's window, with the host channel.
#include "x11fixture.h"

namespace x11test {

// Starts the probe program with a host window's handle in -wnd and checks where its window lands,
// what it reports and how it ends. One test also holds a socket pair to the probe, over which the
// probe announces itself and the test sends start and quit as fixed-size records. The last test
// needs no probe: it moves a window of the test's own process between parents, with QuietProc as a
// window procedure that answers 0 to whatever it gets.
int64_t QuietProc(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
}

TEST_F(X11Test, EmbeddedWindowLivesInsideTheHostAndTalksOverTheChannel)
{
    Window host = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(mDisplay, host);
    XSync(mDisplay, False);
    // SOCK_SEQPACKET keeps record boundaries, so one recv yields one whole record and never parts
    // of two.
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    char option[32];
    std::snprintf(option, sizeof option, "-wnd=%lx", static_cast<unsigned long>(host));
    TProbe probe({option, "-orvex"}, mHome, fds[1]);
    // The test keeps just its own end, and closes the other after the probe has been started with
    // it.
    close(fds[1]);

    // SessionReady arrives framed 8 bytes a record.
    std::string text;
    uint32_t start = sys::TimeMs();
    // The text ends at its NUL. Its 29 characters and the NUL fill four records, with two bytes to
    // spare, which the comparison below cuts off.
    while (text.find('\0') == std::string::npos && sys::TimeMs() - start < kWaitMs) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        uint8_t bytes[hostwire::kRecordSize];
        ASSERT_EQ(recv(fds[0], bytes, sizeof bytes, 0), hostwire::kRecordSize);
        sys::THostRecord record = hostwire::DecodeRecord(bytes);
        EXPECT_EQ(record.message, sys::kWmUser);
        // Characters are packed low byte first: "Sess" travels as 0x73736553 in param1, and the
        // next four follow in param2.
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>(record.param1 >> (8 * i));
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>(record.param2 >> (8 * i));
    }
    EXPECT_EQ(text.substr(0, text.find('\0')), "SessionReady(\"<data></data>\")");

    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(mDisplay, host, &rootReturn, &parent, &children, &count);
    ASSERT_EQ(count, 1u);
    Window child = children[0];
    XFree(children);
    XWindowAttributes a{};
    XGetWindowAttributes(mDisplay, child, &a);
    EXPECT_EQ(a.width, 400); // 800 logical pixels at the host's scale of 0.5
    EXPECT_EQ(a.height, 300);

    // A failed ASSERT in here leaves the lambda alone; the test itself goes on.
    auto send = [&](uint32_t message, uint32_t code) {
        uint8_t bytes[hostwire::kRecordSize];
        hostwire::EncodeRecord({message, code, 0}, bytes);
        ASSERT_EQ(::send(fds[0], bytes, sizeof bytes, 0), hostwire::kRecordSize);
    };
    send(sys::kWmUser, 9); // session start: the pause ends
    EXPECT_TRUE(probe.WaitFor("15 0 0 0"));
    send(sys::kWmQuit, 0);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    // The host window still stands at this point, so the exit comes from the quit record and not
    // from a lost parent.
    EXPECT_EQ(probe.Wait(), 0);
    close(fds[0]);
    XDestroyWindow(mDisplay, host);
    XSync(mDisplay, False);
}

// There is no channel here. The server destroys subwindows along with their parent, so the probe
// loses its window without being asked to close. Waiting for the mode line first makes sure that
// the game is already running by then.
TEST_F(X11Test, DestroyingTheHostWindowEndsTheEmbeddedGame)
{
    Window host = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(mDisplay, host);
    XSync(mDisplay, False);
    char option[32];
    std::snprintf(option, sizeof option, "-wnd=%lx", static_cast<unsigned long>(host));
    TProbe probe({option}, mHome);
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    XDestroyWindow(mDisplay, host);
    XSync(mDisplay, False);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, MissingHostWindowGivesAWindowOfItsOwn)
{
    TProbe probe({"-wnd=7ffffff0"}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(probe.WaitFor("15 0 0 0"));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, WindowMovesIntoAnotherClientsWindowAndBack)
{
    Window host = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 300, 200, 0, 0, 0);
    XMapWindow(mDisplay, host);
    XSync(mDisplay, False);
    sys::TWindowParams params;
    params.className = "reparent";
    sys::WindowHandle own = mWindows->CreateWindow(params, QuietProc);
    ASSERT_NE(own, 0u);
    auto parentOf = [&](Window window) {
        // The parent starts at 0, so a failed query matches neither the host nor the root window.
        Window rootReturn, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(mDisplay, window, &rootReturn, &parent, &children, &count);
        if (children) XFree(children);
        return parent;
    };
    EXPECT_TRUE(mWindows->SetParentWindow(own, host));
    EXPECT_EQ(parentOf(static_cast<Window>(own)), host);
    EXPECT_TRUE(mWindows->SetParentWindow(own, sys::kNoWindow));
    EXPECT_EQ(parentOf(static_cast<Window>(own)), DefaultRootWindow(mDisplay));
    EXPECT_FALSE(mWindows->SetParentWindow(own, 0x7ffffff0)); // no such window
    mWindows->DestroyWindow(own);
    XDestroyWindow(mDisplay, host);
}

} // namespace x11test
