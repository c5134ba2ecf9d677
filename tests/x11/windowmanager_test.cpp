// The real game under a real window manager (openbox), each test on an X server of its own:
// where the window opens, full screen and back, another window taking the focus in full screen,
// and a second start. Without the window manager the suite is skipped (exit code 77). Another
// window manager can be tried with QF_WINDOW_MANAGER (a command line, e.g. "dbus-run-session xfwm4").
#include "x11fixture.h"

#include <X11/Xatom.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace x11test {

namespace {

constexpr int kGameWidth = 800; // the game's window in windowed mode
constexpr int kGameHeight = 600;
constexpr const char* kWindowManager = "openbox";

bool OnPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        if (access((folders.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

struct TBox {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const TBox&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TBox& box)
{
    return out << box.left << "," << box.top << " " << box.width << "x" << box.height;
}

class WindowManagerTest : public X11Test {
protected:
    template <typename Done> static bool Eventually(Done done)
    {
        uint32_t start = sys::TimeMs();
        while (sys::TimeMs() - start < kWaitMs) {
            if (done()) return true;
            sys::SleepMs(20);
        }
        return done();
    }
    std::vector<long> Cardinals(Window window, const char* name, long count)
    {
        Atom type;
        int format;
        unsigned long got, after;
        unsigned char* data = nullptr;
        std::vector<long> values;
        if (XGetWindowProperty(mDisplay, window, XInternAtom(mDisplay, name, False), 0, count, False, AnyPropertyType,
                               &type, &format, &got, &after, &data) == Success &&
            data && format == 32) {
            const long* longs = reinterpret_cast<const long*>(data);
            values.assign(longs, longs + got);
        }
        if (data) XFree(data);
        return values;
    }
    TBox ClientBox(Window window)
    {
        XWindowAttributes a{};
        if (!XGetWindowAttributes(mDisplay, window, &a)) return {};
        int x = 0, y = 0;
        Window child;
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child);
        return {x, y, a.width, a.height};
    }
    // The client with the window manager's frame around it.
    TBox FrameBox(Window window)
    {
        TBox box = ClientBox(window);
        std::vector<long> extents = Cardinals(window, "_NET_FRAME_EXTENTS", 4); // left, right, top, bottom
        if (extents.size() != 4) return box;
        return {box.left - static_cast<int>(extents[0]), box.top - static_cast<int>(extents[2]),
                box.width + static_cast<int>(extents[0] + extents[1]),
                box.height + static_cast<int>(extents[2] + extents[3])};
    }
    TBox WorkArea()
    {
        std::vector<long> area = Cardinals(DefaultRootWindow(mDisplay), "_NET_WORKAREA", 4);
        Screen* screen = DefaultScreenOfDisplay(mDisplay);
        if (area.size() != 4) return {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
        return {static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                static_cast<int>(area[3])};
    }
    TBox Screen_()
    {
        Screen* screen = DefaultScreenOfDisplay(mDisplay);
        return {0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    }
    bool Viewable(Window window)
    {
        XWindowAttributes a{};
        return XGetWindowAttributes(mDisplay, window, &a) && a.map_state == IsViewable;
    }
    Window Focus()
    {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        return focus;
    }
    // Starts the game and waits until the window manager shows its window; 0 when it does not.
    Window StartGame()
    {
        mGame = std::make_unique<TProbe>(std::vector<std::string>{}, mHome, -1, QF_GAME);
        Window window = FindProbeWindow(QF_GAME);
        if (window == 0) return 0;
        bool shown = Eventually([&] {
            return Viewable(window) && ClientBox(window).width == kGameWidth &&
                   Cardinals(window, "_NET_FRAME_EXTENTS", 4).size() == 4;
        });
        EXPECT_TRUE(shown) << "viewable " << Viewable(window) << ", at " << ClientBox(window) << ", frame "
                           << Cardinals(window, "_NET_FRAME_EXTENTS", 4).size() << "\n" << GameLog();
        return shown ? window : 0;
    }
    // Closes the window as its close button does: the game ends cleanly.
    void EndGame(Window window)
    {
        Close(window);
        EXPECT_EQ(mGame->Wait(), 0);
    }
    void AltEnter()
    {
        Key(XK_Alt_L, true);
        Key(XK_Return, true);
        Key(XK_Return, false);
        Key(XK_Alt_L, false);
    }
    // The colour of a screen pixel.
    unsigned long Pixel(int x, int y)
    {
        XImage* image = XGetImage(mDisplay, DefaultRootWindow(mDisplay), x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image) return 0;
        unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }
    std::string GameLog()
    {
        std::ifstream in(mHome + "/data/Quillfen/" QF_PRODUCT "/logfile.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<TProbe> mGame;
};

size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

} // namespace

TEST_F(WindowManagerTest, OpensWholeInsideTheWorkAreaAndFullScreenCoversTheScreenAndReturns)
{
    Window window = StartGame();
    ASSERT_NE(window, 0u);
    const TBox area = WorkArea();
    const TBox frame = FrameBox(window);
    EXPECT_GE(frame.left, area.left);
    EXPECT_GE(frame.top, area.top);
    EXPECT_LE(frame.left + frame.width, area.left + area.width) << frame;
    EXPECT_LE(frame.top + frame.height, area.top + area.height) << frame;
    const TBox before = ClientBox(window);
    EXPECT_EQ(before.width, kGameWidth);
    EXPECT_EQ(before.height, kGameHeight);

    const TBox screen = Screen_();
    for (int round = 0; round < 2; ++round) { // a second round trip must not creep by the frame
        ASSERT_TRUE(Eventually([&] { return Focus() == window; }));
        AltEnter();
        EXPECT_TRUE(Eventually([&] { return ClientBox(window) == screen; })) << ClientBox(window);
        // Covered: the letter-box bars are black and the picture fills the middle; no white is
        // left of a window still drawn at its windowed size.
        EXPECT_TRUE(Eventually([&] {
            return Pixel(screen.width - 1, screen.height - 1) == 0 && Pixel(screen.width - 1, screen.height / 2) != 0xFFFFFF;
        }));
        sys::SleepMs(500); // a fight with the window manager would show in this time
        EXPECT_EQ(ClientBox(window), screen);
        AltEnter();
        EXPECT_TRUE(Eventually([&] { return ClientBox(window) == before; })) << ClientBox(window);
    }
    const std::string log = GameLog();
    EXPECT_EQ(Count(log, "Forcing foreground"), 0u);
    EXPECT_EQ(Count(log, "SetWindowPos"), 0u);
    EXPECT_LT(Count(log, "WM_WINDOWPOSCHANGING"), 20u); // changes only, not every event
    EndGame(window);
}

TEST_F(WindowManagerTest, AnotherWindowKeepsTheFocusItTookWhileTheGameIsInFullScreen)
{
    Window window = StartGame();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(Eventually([&] { return Focus() == window; }));
    AltEnter();
    ASSERT_TRUE(Eventually([&] { return ClientBox(window) == Screen_(); }));

    Window other = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 100, 100, 300, 200, 0, 0, 0);
    XMapWindow(mDisplay, other);
    XSync(mDisplay, False);
    ASSERT_TRUE(Eventually([&] { return Viewable(other); }));
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = other;
    e.xclient.message_type = XInternAtom(mDisplay, "_NET_ACTIVE_WINDOW", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2; // as a pager asks, for the user
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, DefaultRootWindow(mDisplay), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    XSync(mDisplay, False);
    ASSERT_TRUE(Eventually([&] { return Focus() == other; }));
    sys::SleepMs(1000); // the game's idle turns run meanwhile
    EXPECT_EQ(Focus(), other);
    EXPECT_EQ(ClientBox(window), Screen_()); // and the game is still in full screen behind it
    EXPECT_EQ(Count(GameLog(), "Forcing foreground"), 0u);
    XDestroyWindow(mDisplay, other);
    EndGame(window);
}

TEST_F(WindowManagerTest, SecondStartBringsTheMinimisedFirstWindowBack)
{
    Window window = StartGame();
    ASSERT_NE(window, 0u);
    // Frames put the window more than two levels below the root; it is found all the same.
    XIconifyWindow(mDisplay, window, DefaultScreen(mDisplay));
    XSync(mDisplay, False);
    ASSERT_TRUE(Eventually([&] { return !Viewable(window); }));
    TProbe second({}, mHome, -1, QF_GAME);
    EXPECT_EQ(second.Wait(), 0);
    EXPECT_TRUE(Eventually([&] { return Viewable(window); }));
    EXPECT_TRUE(Eventually([&] { return Focus() == window; }));
    EndGame(window);
}

TEST_F(WindowManagerTest, TheDesktopSeesOneStableNameAndTheGamesOwner)
{
    Window window = StartGame();
    ASSERT_NE(window, 0u);
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(mDisplay, window, &hint));
    EXPECT_STREQ(hint.res_name, "quorvel");
    EXPECT_STREQ(hint.res_class, QF_PRODUCT);
    XFree(hint.res_name);
    XFree(hint.res_class);
    std::vector<long> pid = Cardinals(window, "_NET_WM_PID", 1);
    ASSERT_EQ(pid.size(), 1u);
    EXPECT_GT(pid[0], 0);
    std::vector<long> icon = Cardinals(window, "_NET_WM_ICON", 2);
    ASSERT_EQ(icon.size(), 2u);
    EXPECT_GT(icon[0], 0);
    XTextProperty machine{};
    EXPECT_TRUE(XGetWMClientMachine(mDisplay, window, &machine));
    if (machine.value) XFree(machine.value);
    EndGame(window);
}

} // namespace x11test

int main(int argc, char** argv)
{
    const char* chosen = std::getenv("QF_WINDOW_MANAGER");
    std::istringstream words(chosen && *chosen ? chosen : x11test::kWindowManager);
    for (std::string word; words >> word;)
        x11test::gWindowManager.push_back(word);
    if (!x11test::OnPath(x11test::gWindowManager.back())) {
        std::printf("%s is not installed: skipped\n", x11test::gWindowManager.back().c_str());
        return 77;
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
