// Under a real X server: the probe program's window, key and mouse input, leave and close, a
// window inside another client's window with the host channel, a second instance, the
// clipboard between two connections.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform.h"
#include "platform/platformdata.h"
#include "platform/sys/x11/xlibwindowsystem.h"
#include "sys/clock.h"
#include "sys/hostchannel.h"
#include "sys/keys.h"

// POSIX leaves it to the program to declare this. TProbe copies it with changes, and
// StartPrivateServer hands it to Xvfb as it is.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// In milliseconds, and counted anew by each wait, so a test in which several waits fail lasts a
// multiple of this.
constexpr uint32_t kWaitMs = 5000; // generous: the server may be busy with other tests

// A running eventprobe whose output lines the test reads.
class TProbe {
public:
    // Starts the probe with its standard output on a pipe. A hostFd of 0 or more becomes
    // descriptor 3 in the child, which learns of it from QUORVEL_HOST_FD. The caller's own copy
    // stays open and is the caller's to close. The folders data and run must already exist in
    // home.
    TProbe(const std::vector<std::string>& args, const std::string& home, int hostFd = -1)
    {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // This has to come before the dup2 below: the actions run in order, and if the pipe's read
        // end happened to be descriptor 3, a later close would shut the host channel just put
        // there.
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (hostFd >= 0) posix_spawn_file_actions_adddup2(&actions, hostFd, 3);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            // rfind with position 0 is a "starts with" test. These settings are dropped so that
            // the surroundings of the test run do not steer the probe, and so that the ones added
            // below do not stand in the list twice.
            if (entry.rfind("XDG_", 0) == 0 || entry.rfind("QUORVEL_HOST_FD=", 0) == 0 ||
                entry.rfind("QUORVEL_BACKENDS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0) {
                continue;
            }
            env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + home + "/data");
        env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
        // SDL's dummy driver needs no sound device.
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + QF_LSAN_SUPPRESSIONS);
        if (hostFd >= 0) env.push_back("QUORVEL_HOST_FD=3");
        // envp points into the strings of env, so env must not grow or change from here until the
        // spawn; argv depends on argStore in the same way. Both lists end with a null pointer, as
        // posix_spawn requires.
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = {QF_EVENTPROBE};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&mPid, QF_EVENTPROBE, &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // With the write end still open here, the pipe would never report its end after the probe
        // exits, and a read would wait for the full time-out instead.
        close(out[1]);
        mOut = out[0];
    }
    ~TProbe()
    {
        // Still positive only if Wait has not collected the child. SIGKILL cannot be caught, so
        // the waitpid after it does not hang on a stuck probe.
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
        if (mOut >= 0) close(mOut);
    }

    // The next line that is not a redraw (paint traffic depends on the server), or "" on time-out.
    std::string NextLine()
    {
        for (;;) {
            std::string line = RawLine();
            // The space belongs to the test: "13 0 0 0" is skipped, while a line starting with
            // "130" would not be. The "" of a time-out passes through to the caller. Each skipped
            // redraw gives the next read a full time-out again.
            if (line.rfind("13 ", 0) != 0) return line;
        }
    }
    // Waits for a line equal to expected, skipping others; false on time-out.
    bool WaitFor(const std::string& expected)
    {
        for (;;) {
            // Lines read on the way are gone for good, so calls must follow the order in which the
            // probe prints: after waiting for "5 0 0 0", an earlier "4 0 0 0" can no longer be
            // found.
            std::string line = RawLine();
            if (line.empty()) return false;
            if (line == expected) return true;
        }
    }
    // The exit code, or -1 when it did not end in time.
    int Wait()
    {
        uint32_t start = sys::TimeMs();
        while (sys::TimeMs() - start < kWaitMs) {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                // Once collected, the process id may be given to another process; -1 keeps the
                // destructor from killing that one. After a time-out mPid stays set, and the
                // destructor ends the probe.
                mPid = -1;
                // Death by a signal also gives -1, so a crash never looks like a clean exit.
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            sys::SleepMs(10);
        }
        return -1;
    }

private:
    // Hands out the first whole line in mBuffer and reads from the pipe only when there is none.
    // If a read brings "10 65 0 0\n12 97", the caller gets "10 65 0 0", and "12 97" stays until
    // the rest of its line arrives.
    std::string RawLine()
    {
        uint32_t start = sys::TimeMs();
        for (;;) {
            size_t newline = mBuffer.find('\n');
            if (newline != std::string::npos) {
                std::string line = mBuffer.substr(0, newline);
                mBuffer.erase(0, newline + 1);
                return line;
            }
            uint32_t spent = sys::TimeMs() - start;
            // Tested before the subtraction below, which is unsigned and would wrap to a huge wait
            // if spent were larger than kWaitMs.
            if (spent >= kWaitMs) return "";
            pollfd p{mOut, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(kWaitMs - spent)) <= 0) return "";
            char chunk[256];
            ssize_t n = read(mOut, chunk, sizeof chunk);
            // 0 means the pipe has ended because the probe is gone; the caller then gets "" at
            // once, without waiting out the time.
            if (n <= 0) return "";
            mBuffer.append(chunk, static_cast<size_t>(n));
        }
    }

    // -1 when there is no child left to end or collect.
    pid_t mPid = -1;
    int mOut = -1;
    // Bytes read from the pipe but not yet handed out as lines.
    std::string mBuffer;
};

// The tests act through two separate ways into the server: mDisplay plays the user and other
// clients with plain Xlib, while mWindows is the window system under test. State changed through
// one is checked through the other or in the probe's output.
class X11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, because XOpenDisplay(nullptr) and the probes started later take the
        // server from DISPLAY, which this sets.
        StartPrivateServer();
        mDisplay = XOpenDisplay(nullptr);
        // A skip leaves SetUp at once, but TearDown still runs; that is why it copes with a null
        // mDisplay and an empty mHome.
        if (mDisplay == nullptr) GTEST_SKIP() << "no X server";
        int event, error, major, minor;
        if (!XTestQueryExtension(mDisplay, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
        // The process id keeps test programs running at the same time apart. Within one program
        // the tests follow each other, and TearDown removes the folder in between.
        mHome = "/tmp/qf-x11-" + std::to_string(getpid());
        fs::create_directories(mHome + "/data");
        fs::create_directories(mHome + "/run");
        // The XDG base directory rules want the runtime folder open to its owner alone.
        fs::permissions(mHome + "/run", fs::perms::owner_all);
        mWindows = sys::CreateXlibWindowSystem();
        ASSERT_NE(mWindows, nullptr);
    }
    void TearDown() override
    {
        // Both connections are closed before the server is stopped: Xlib's default handling of a
        // broken connection ends the whole process.
        mWindows.reset();
        if (mDisplay) XCloseDisplay(mDisplay);
        if (!mHome.empty()) fs::remove_all(mHome);
        // Not set when the server named in DISPLAY was used, so a server this fixture did not
        // start is left running.
        if (mServer > 0) {
            kill(mServer, SIGTERM);
            waitpid(mServer, nullptr, 0);
        }
    }

    // Each test gets an X server of its own when Xvfb is there, so windows, focus and the
    // pointer of other tests never meet these; else the one in DISPLAY serves.
    void StartPrivateServer()
    {
        // Tries up to 50 display numbers from a start that depends on the process id, so that
        // parallel runs seldom collide: process 1234 starts at 200 + 34 = 234 and goes no further
        // than 283. If none is free, DISPLAY stays as it was.
        for (int n = 200 + getpid() % 400, tries = 0; tries < 50; ++n, ++tries) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (fs::exists(socket) || fs::exists(lock)) continue;
            std::string name = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb", name, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (std::string& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
            int spawned = posix_spawnp(&mServer, "Xvfb", &actions, nullptr, argv.data(), environ);
            posix_spawn_file_actions_destroy(&actions);
            if (spawned != 0) {
                // The value is not defined after a failed spawn, and TearDown would take a
                // positive one for a server to kill. DISPLAY is left alone, so its server serves.
                mServer = -1;
                return;
            }
            // The socket appears when the server starts to listen; this waits up to 100 x 20 ms =
            // 2 seconds for it.
            for (int i = 0; i < 100 && !fs::exists(socket); ++i)
                sys::SleepMs(20);
            int status = 0;
            // The socket may belong to another server that took the number first, in which case
            // our Xvfb gives up and exits. The waitpid collects it, and the next number is tried.
            if (waitpid(mServer, &status, WNOHANG) == mServer) { // lost a race for the number
                mServer = -1;
                continue;
            }
            setenv("DISPLAY", name.c_str(), 1);
            return;
        }
    }

    pid_t mServer = -1;

    // The probe's top-level window, found by its class as a second instance would.
    Window FindProbeWindow()
    {
        std::string className = std::string(DeriveInstanceName(QF_EVENTPROBE).CStr()) + "_WNDCLASS";
        // The window appears some time after the probe is started, hence the repeated search; 0
        // means it did not come in time.
        uint32_t start = sys::TimeMs();
        while (sys::TimeMs() - start < kWaitMs) {
            if (sys::WindowHandle found = mWindows->FindWindowByClass(className)) return static_cast<Window>(found);
            sys::SleepMs(20);
        }
        return 0;
    }
    // x and y count from the window's corner, but XTest wants positions on the root window: for a
    // window at 100,50 the point 10,20 becomes 110,70. Points outside the window are allowed.
    void MovePointer(Window window, int x, int y)
    {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
        // XSync sends the request and waits until the server has handled it, so input keeps its
        // order with what other connections do next.
        XSync(mDisplay, False);
    }
    // XTest presses a physical key, not a character, so XK_a alone types a small a, and Shift or
    // Alt must be held with calls of their own. The server keeps a key down until it is released
    // here.
    void Key(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, keysym), down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }
    // One half of a click with button 1, wherever the pointer is; move it first.
    void Click(bool down)
    {
        XTestFakeButtonEvent(mDisplay, 1, down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }
    // Asks the window to close with the WM_DELETE_WINDOW message a window manager would send. With
    // NoEventMask the server delivers it to the client that created the window, so no window
    // manager is needed. The window goes only when that program acts on it.
    void Close(Window window)
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(mDisplay, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = static_cast<long>(XInternAtom(mDisplay, "WM_DELETE_WINDOW", False));
        XSendEvent(mDisplay, window, False, NoEventMask, &e);
        XSync(mDisplay, False);
    }

    Display* mDisplay = nullptr;
    // Stays empty until SetUp has passed its skips, which tells TearDown whether there is a folder
    // to remove.
    std::string mHome;
    std::unique_ptr<sys::TWindowSystem> mWindows;
};

TEST_F(X11Test, ProbeWindowOpensAtTheDisplaySizeAndCloseEndsIt)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    // NextLine rather than WaitFor: this has to be the first line apart from redraws.
    EXPECT_EQ(probe.NextLine(), "15 0 0 0"); // the display mode was set
    XWindowAttributes a{};
    // The size may reach the server after the line was printed, so it is asked for up to 100
    // times, 10 ms apart. The zeroed struct makes sure of at least one request.
    for (int i = 0; i < 100 && (a.width != 800 || a.height != 600); ++i) {
        XGetWindowAttributes(mDisplay, window, &a);
        sys::SleepMs(10);
    }
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    Close(window);
    EXPECT_TRUE(probe.WaitFor("4 0 0 0"));
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, KeysAndTheMouseArriveAsEvents)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    // Key events go to the window with the focus, and the fixture starts no window manager that
    // would give it.
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    MovePointer(window, 10, 20);
    // Also uses up everything printed before the motion, so the NextLine checks below start from a
    // known point.
    ASSERT_TRUE(probe.WaitFor("8 0 10 20"));

    Key(XK_a, true);
    Key(XK_a, false);
    // One press gives three lines in this order: key down with 65, the code of capital A, then the
    // character 97, small a, then key up with 65 again.
    EXPECT_EQ(probe.NextLine(), "10 65 0 0");
    EXPECT_EQ(probe.NextLine(), "12 97 0 0");
    EXPECT_EQ(probe.NextLine(), "11 65 0 0");

    Key(XK_Alt_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Alt_L, false);
    // Only the first two lines are checked exactly; what the releases print is skipped by the next
    // WaitFor.
    EXPECT_EQ(probe.NextLine(), "10 18 4 0"); // Alt itself
    EXPECT_EQ(probe.NextLine(), "10 65 4 0");

    Key(XK_Shift_L, true);
    Key(XK_Insert, true);
    Key(XK_Insert, false);
    Key(XK_Shift_L, false);
    EXPECT_TRUE(probe.WaitFor("10 45 9 0")); // Shift, and Insert is an extended key
    EXPECT_TRUE(probe.WaitFor("11 16 0 0")); // Shift released

    MovePointer(window, 30, 40);
    EXPECT_EQ(probe.NextLine(), "8 0 30 40");
    Click(true);
    Click(false);
    EXPECT_EQ(probe.NextLine(), "6 0 30 40");
    EXPECT_EQ(probe.NextLine(), "7 0 30 40");

    MovePointer(window, 900, 700); // outside the 800 x 600 window
    EXPECT_TRUE(probe.WaitFor("9 0 900 700"));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
}

TEST_F(X11Test, AltEnterSwitchesToTheWholeScreenAndBack)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    auto altEnter = [&] {
        Key(XK_Alt_L, true);
        Key(XK_Return, true);
        Key(XK_Return, false);
        Key(XK_Alt_L, false);
    };
    // The probe's line and the window's new size on the server need not come together, so the size
    // is polled for up to 200 x 10 ms = 2 seconds.
    auto sizeBecomes = [&](int width, int height) {
        XWindowAttributes a{};
        for (int i = 0; i < 200; ++i) {
            XGetWindowAttributes(mDisplay, window, &a);
            if (a.width == width && a.height == height) return true;
            sys::SleepMs(10);
        }
        return false;
    };
    altEnter();
    EXPECT_TRUE(probe.WaitFor("17 1 0 0"));
    Screen* screen = DefaultScreenOfDisplay(mDisplay);
    EXPECT_TRUE(sizeBecomes(WidthOfScreen(screen), HeightOfScreen(screen)));
    altEnter();
    EXPECT_TRUE(probe.WaitFor("17 0 0 0"));
    EXPECT_TRUE(sizeBecomes(800, 600));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
}

TEST_F(X11Test, SecondStandAloneInstanceEndsWithExitCodeZero)
{
    TProbe first({}, mHome);
    // The first window must exist before the second start, or the second probe would have nothing
    // to find and could open a window itself.
    ASSERT_NE(FindProbeWindow(), 0u);
    TProbe second({}, mHome);
    EXPECT_EQ(second.Wait(), 0);
    Close(FindProbeWindow());
    EXPECT_TRUE(first.WaitFor("5 0 0 0"));
}

TEST_F(X11Test, EmbeddedWindowLivesInsideTheHostAndTalksOverTheChannel)
{
    Window host = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 400, 300, 0, 0, 0);
    XMapWindow(mDisplay, host);
    // The host must exist on the server before its id is given to the probe, which asks over
    // another connection.
    XSync(mDisplay, False);
    int fds[2];
    // SOCK_SEQPACKET keeps message boundaries, so one recv gives exactly one record.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    char option[32];
    // The window id in hexadecimal; even 16 digits with the prefix and the end mark take 22 of the
    // 32 characters.
    std::snprintf(option, sizeof option, "-wnd=%lx", static_cast<unsigned long>(host));
    TProbe probe({option, "-orvex"}, mHome, fds[1]);
    // The probe has its own copy by now; holding this one would hide the closing of its end from
    // fds[0].
    close(fds[1]);

    // SessionReady arrives framed 8 bytes a record.
    std::string text;
    uint32_t start = sys::TimeMs();
    while (text.find('\0') == std::string::npos && sys::TimeMs() - start < kWaitMs) {
        pollfd p{fds[0], POLLIN, 0};
        // Short polls let the loop check its overall time limit while nothing arrives.
        if (poll(&p, 1, 100) <= 0) continue;
        uint8_t bytes[hostwire::kRecordSize];
        ASSERT_EQ(recv(fds[0], bytes, sizeof bytes, 0), hostwire::kRecordSize);
        sys::THostRecord record = hostwire::DecodeRecord(bytes);
        EXPECT_EQ(record.message, sys::kWmUser);
        // Each parameter carries four characters, lowest byte first: 0x73736553 gives "Sess". The
        // 29 characters of the expected text and their closing zero take 30 bytes, hence four
        // records.
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>(record.param1 >> (8 * i));
        for (int i = 0; i < 4; ++i)
            text += static_cast<char>(record.param2 >> (8 * i));
    }
    EXPECT_EQ(text.substr(0, text.find('\0')), "SessionReady(\"<data></data>\")");

    Window rootReturn, parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(mDisplay, host, &rootReturn, &parent, &children, &count);
    // The probe's window must be the host's direct and only child.
    ASSERT_EQ(count, 1u);
    Window child = children[0];
    XFree(children);
    XWindowAttributes a{};
    XGetWindowAttributes(mDisplay, child, &a);
    EXPECT_EQ(a.width, 400); // 800 logical pixels at the host's scale of 0.5
    EXPECT_EQ(a.height, 300);

    // Sends one record as the host would. Inside, ::send is the socket call. A failed ASSERT
    // leaves only this lambda, not the test.
    auto send = [&](uint32_t message, uint32_t code) {
        uint8_t bytes[hostwire::kRecordSize];
        hostwire::EncodeRecord({message, code, 0}, bytes);
        ASSERT_EQ(::send(fds[0], bytes, sizeof bytes, 0), hostwire::kRecordSize);
    };
    send(sys::kWmUser, 9); // session start: the pause ends
    EXPECT_TRUE(probe.WaitFor("15 0 0 0"));
    send(sys::kWmQuit, 0);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
    close(fds[0]);
    // Only after the probe has ended, so that its end is due to the quit message and not to the
    // loss of its host.
    XDestroyWindow(mDisplay, host);
    XSync(mDisplay, False);
}

TEST_F(X11Test, DestroyingTheHostWindowEndsTheEmbeddedGame)
{
    Window host = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 800, 600, 0, 0, 0);
    XMapWindow(mDisplay, host);
    XSync(mDisplay, False);
    char option[32];
    std::snprintf(option, sizeof option, "-wnd=%lx", static_cast<unsigned long>(host));
    TProbe probe({option}, mHome);
    // The probe must be up inside the host before the host goes. The server destroys a window's
    // children along with it, so the probe loses its own window too.
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    XDestroyWindow(mDisplay, host);
    XSync(mDisplay, False);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, MissingHostWindowGivesAWindowOfItsOwn)
{
    // An id that no client has created; the probe's window must then turn up as a top-level one,
    // which FindProbeWindow can see.
    TProbe probe({"-wnd=7ffffff0"}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    EXPECT_TRUE(probe.WaitFor("15 0 0 0"));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, ClipboardTextCrossesBetweenTwoConnections)
{
    // Under X the clipboard text stays with its owner, who hands it over on request. The owner
    // therefore has to handle events while the other side waits, which the pump thread does; the
    // main thread is blocked in GetClipboardText.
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
    // The thread must be finished before the owner is used from this one again below.
    pump.join();
    EXPECT_EQ(text, "gr\xc3\xbc\xc3\x9f from one");
    EXPECT_TRUE(owner->GetClipboardText(&text)); // the owner answers itself
}

TEST_F(X11Test, MessageBoxWaitsForTheUser)
{
    std::atomic<bool> closed{false};
    // The call blocks until the box is answered, so it runs in a thread of its own. Meanwhile this
    // thread keeps to mDisplay and leaves mWindows alone.
    std::thread box([&] {
        mWindows->ShowMessageBox(0, "Error", "Cannot run in a window: the display is too small. Switching.");
        closed = true;
    });
    sys::SleepMs(200);
    EXPECT_FALSE(closed);
    Screen* screen = DefaultScreenOfDisplay(mDisplay);
    XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), WidthOfScreen(screen) / 2, HeightOfScreen(screen) / 2,
                         CurrentTime);
    // Clicks are repeated at the middle of the screen because a single one could come before the
    // box is ready for it.
    uint32_t start = sys::TimeMs();
    while (!closed && sys::TimeMs() - start < kWaitMs) {
        Click(true);
        Click(false);
        sys::SleepMs(50);
    }
    box.join();
    EXPECT_TRUE(closed);
}

// A window procedure for a window whose messages do not matter to the test.
int64_t QuietProc(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    (void)window;
    (void)message;
    (void)wParam;
    (void)lParam;
    return 0;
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
    // Asks the server over the test's own connection, so the answer is the real parent and not
    // what mWindows believes. The list of children belongs to the caller and is null when there
    // are none.
    auto parentOf = [&](Window window) {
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
    // The bad id has to come back as false: under Xlib's default error handler, an X error would
    // end the test program.
    EXPECT_FALSE(mWindows->SetParentWindow(own, 0x7ffffff0)); // no such window
    mWindows->DestroyWindow(own);
    XDestroyWindow(mDisplay, host);
}

} // namespace
