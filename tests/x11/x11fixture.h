// The fixture of the tests under a real X server: a private server (else DISPLAY), the probe
// program run in a home of its own, and an Xlib window system of the test's.
#pragma once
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

extern char** environ;

namespace x11test {

namespace fs = std::filesystem;

constexpr uint32_t kWaitMs = 20000; // generous: a loaded machine may start a sanitized game slowly

// A running program (the eventprobe unless told) whose output lines the test reads.
class TProbe {
public:
    TProbe(const std::vector<std::string>& args, const std::string& home, int hostFd = -1,
           const std::string& program = QF_EVENTPROBE)
    {
        int out[2];
        EXPECT_EQ(pipe(out), 0);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        if (hostFd >= 0) posix_spawn_file_actions_adddup2(&actions, hostFd, 3);
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string entry = *e;
            if (entry.rfind("XDG_", 0) == 0 || entry.rfind("QUORVEL_HOST_FD=", 0) == 0 ||
                entry.rfind("QUORVEL_BACKENDS=", 0) == 0 || entry.rfind("LSAN_OPTIONS=", 0) == 0) {
                continue;
            }
            env.push_back(entry);
        }
        env.push_back("XDG_DATA_HOME=" + home + "/data");
        env.push_back("XDG_RUNTIME_DIR=" + home + "/run");
        env.push_back("SDL_AUDIODRIVER=dummy");
        env.push_back(std::string("LSAN_OPTIONS=suppressions=") + QF_LSAN_SUPPRESSIONS);
        if (hostFd >= 0) env.push_back("QUORVEL_HOST_FD=3");
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<std::string> argStore = {program};
        argStore.insert(argStore.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        EXPECT_EQ(posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        mOut = out[0];
    }
    ~TProbe()
    {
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
            if (line.rfind("13 ", 0) != 0) return line;
        }
    }
    // Waits for a line equal to expected, skipping others; false on time-out.
    bool WaitFor(const std::string& expected)
    {
        for (;;) {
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
                mPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            sys::SleepMs(10);
        }
        return -1;
    }

private:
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
            if (spent >= kWaitMs) return "";
            pollfd p{mOut, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(kWaitMs - spent)) <= 0) return "";
            char chunk[256];
            ssize_t n = read(mOut, chunk, sizeof chunk);
            if (n <= 0) return "";
            mBuffer.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t mPid = -1;
    int mOut = -1;
    std::string mBuffer;
};

// The window manager that every test's server runs, a command line of words (the window
// manager suite sets it); none when empty.
inline std::vector<std::string> gWindowManager;

class X11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        StartPrivateServer();
        mDisplay = XOpenDisplay(nullptr);
        if (mDisplay == nullptr) GTEST_SKIP() << "no X server";
        int event, error, major, minor;
        if (!XTestQueryExtension(mDisplay, &event, &error, &major, &minor)) GTEST_SKIP() << "no XTest";
        mHome = "/tmp/qf-x11-" + std::to_string(getpid());
        fs::create_directories(mHome + "/data");
        fs::create_directories(mHome + "/run");
        fs::permissions(mHome + "/run", fs::perms::owner_all);
        mWindows = sys::CreateXlibWindowSystem();
        ASSERT_NE(mWindows, nullptr);
        if (!gWindowManager.empty()) StartWindowManager();
    }
    void TearDown() override
    {
        if (mManager > 0) {
            kill(mManager, SIGKILL); // some window managers linger on a polite request
            waitpid(mManager, nullptr, 0);
        }
        mWindows.reset();
        if (mDisplay) XCloseDisplay(mDisplay);
        if (!mHome.empty()) fs::remove_all(mHome);
        if (mServer > 0) {
            kill(mServer, SIGTERM);
            waitpid(mServer, nullptr, 0);
        }
    }

    // Each test gets an X server of its own when Xvfb is there, so windows, focus and the
    // pointer of other tests never meet these; else the one in DISPLAY serves.
    void StartPrivateServer()
    {
        for (int n = 200 + getpid() % 400, tries = 0; tries < 50; ++n, ++tries) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            if (fs::exists(socket) || fs::exists(lock)) continue;
            std::string name = ":" + std::to_string(n);
            std::vector<std::string> args = {"Xvfb", name, "-screen", "0", mScreen, "-nolisten", "tcp"};
            if (SpawnQuiet(args, {}, &mServer) != 0) {
                mServer = -1;
                return;
            }
            for (int i = 0; i < 100 && !fs::exists(socket); ++i)
                sys::SleepMs(20);
            int status = 0;
            if (waitpid(mServer, &status, WNOHANG) == mServer) { // lost a race for the number
                mServer = -1;
                continue;
            }
            setenv("DISPLAY", name.c_str(), 1);
            return;
        }
    }

    pid_t mServer = -1;
    std::string mScreen = "1280x1024x24";  // the private server's screen: width x height x depth

    // Starts a program found on PATH with its output dropped; env empty: this process's.
    static int SpawnQuiet(std::vector<std::string> args, std::vector<std::string> env, pid_t* pid)
    {
        std::vector<char*> argv, envp;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), env.empty() ? environ : envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return spawned;
    }

    void StartWindowManager()
    {
        fs::create_directories(mHome + "/wm");
        const char* path = std::getenv("PATH");
        std::vector<std::string> env = {"DISPLAY=" + std::string(std::getenv("DISPLAY")), "HOME=" + mHome + "/wm",
                                        "PATH=" + std::string(path ? path : "")};
        ASSERT_EQ(SpawnQuiet(gWindowManager, env, &mManager), 0);
        Atom check = XInternAtom(mDisplay, "_NET_SUPPORTING_WM_CHECK", False);
        for (uint32_t start = sys::TimeMs(); sys::TimeMs() - start < kWaitMs; sys::SleepMs(20)) {
            Atom type;
            int format;
            unsigned long count, after;
            unsigned char* data = nullptr;
            bool found = XGetWindowProperty(mDisplay, DefaultRootWindow(mDisplay), check, 0, 1, False, AnyPropertyType,
                                            &type, &format, &count, &after, &data) == Success &&
                         count == 1;
            if (data) XFree(data);
            if (found) return AwaitManaging();
        }
        FAIL() << gWindowManager.back() << " did not start";
    }
    // The window manager announces itself before it runs: ready once it frames a window (mapped
    // again now and then, in case it came before the manager looked).
    void AwaitManaging()
    {
        Window probe = XCreateSimpleWindow(mDisplay, DefaultRootWindow(mDisplay), 0, 0, 10, 10, 0, 0, 0);
        bool framed = false;
        for (uint32_t start = sys::TimeMs(); !framed && sys::TimeMs() - start < kWaitMs;) {
            XUnmapWindow(mDisplay, probe);
            XMapWindow(mDisplay, probe);
            XSync(mDisplay, False);
            for (int i = 0; i < 10 && !framed; ++i) {
                sys::SleepMs(20);
                Window rootReturn, parent = 0, *children = nullptr;
                unsigned count = 0;
                XQueryTree(mDisplay, probe, &rootReturn, &parent, &children, &count);
                if (children) XFree(children);
                framed = parent != 0 && parent != DefaultRootWindow(mDisplay);
            }
        }
        XDestroyWindow(mDisplay, probe);
        XSync(mDisplay, False);
        if (!framed) FAIL() << gWindowManager.back() << " frames no window";
    }
    pid_t mManager = -1;

    // The program's window, found by its class as a second instance would.
    Window FindProbeWindow(const char* program = QF_EVENTPROBE)
    {
        std::string className = std::string(DeriveInstanceName(program).CStr()) + "_WNDCLASS";
        uint32_t start = sys::TimeMs();
        while (sys::TimeMs() - start < kWaitMs) {
            if (sys::WindowHandle found = mWindows->FindWindowByClass(className)) return static_cast<Window>(found);
            sys::SleepMs(20);
        }
        return 0;
    }
    void MovePointer(Window window, int x, int y)
    {
        Window child;
        int rootX = 0, rootY = 0;
        XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(mDisplay, DefaultScreen(mDisplay), rootX, rootY, CurrentTime);
        XSync(mDisplay, False);
    }
    void Key(KeySym keysym, bool down)
    {
        XTestFakeKeyEvent(mDisplay, XKeysymToKeycode(mDisplay, keysym), down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }
    void Click(bool down)
    {
        XTestFakeButtonEvent(mDisplay, 1, down ? True : False, CurrentTime);
        XSync(mDisplay, False);
    }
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
    std::string mHome;
    std::unique_ptr<sys::TWindowSystem> mWindows;
};

} // namespace x11test
