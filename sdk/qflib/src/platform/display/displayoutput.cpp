// The display output in force: with a platform, its window in the window system and an X11
// presenter; without one (tools, tests) a desktop of a common size whose frames go nowhere.
#include "platform/display/displayoutput.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "debug.h"
#include "enginehub.h"
#include "sys/window.h"
#include "sys/x11presenter.h"
#include "task.h"

namespace {

constexpr int kHeadlessDesktopWidth = 1920;
constexpr int kHeadlessDesktopHeight = 1080;
constexpr uint64_t kHeadlessVideoMemory = 256ull << 20;  // far above the low-memory rule

class THeadlessOutput : public TDisplayOutput {
public:
    TDesktopInfo GetDesktop() override
    {
        return {kHeadlessDesktopWidth, kHeadlessDesktopHeight, -1, kHeadlessVideoMemory};
    }
    uint64_t GetAppWindow() override { return 0; }
    uint64_t GetHostWindow() override { return 0; }
    bool IsForeground() override { return true; }
    void AttachToHost(bool) override {}
    void SetWindowMode(bool, bool, int width, int height) override { mRect = {0, 0, width, height}; }
    void ShowAppWindow(bool, bool) override {}
    TRect GetPictureScreenRect() override { return mRect; }
    void GetPointer(int* x, int* y) override
    {
        *x = -1;
        *y = -1;
    }
    void SetPointerHidden(bool) override {}
    int GetDeviceCount() override { return 0; }
    sys::DisplayResult OpenDevice(int index) override { return index == 0 ? sys::kResultOk : sys::kErrNotFound; }
    std::vector<TDisplayModeDesc> GetModes() override { return {}; }
    sys::DisplayResult CreatePresenter(bool, int width, int height, std::unique_ptr<sys::TPresenter>* out) override
    {
        mRect = {0, 0, width, height};
        *out = std::make_unique<sys::TNullPresenter>();
        return sys::kResultOk;
    }
    void MessageBox(const char*, const char*, int, bool) override {}
    void ExitProcess(int code) override { std::exit(code); }
    void PostQuit(int) override {}
    void AddRestoreTask(TTask* task) override { mRestoreTasks.Add(task); }
    void SetRepaint() override {}
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

private:
    TRect mRect;
    TTaskList mRestoreTasks;
};

// The largest surface memory the software device hands out; far above the low-memory rule.
constexpr uint64_t kSoftwareVideoMemory = 1ull << 30;
// Sizes the full-screen mode search can match (the picture is scaled, so any size works).
constexpr TDisplayModeDesc kModeSizes[] = {{640, 480, 0}, {800, 600, 0}, {1024, 768, 0}};

class TPlatformOutput : public TDisplayOutput {
public:
    TDesktopInfo GetDesktop() override
    {
        const sys::TWindowBox screen = sys::GetWindowSystem()->GetScreenSize();
        return {screen.right - screen.left, screen.bottom - screen.top, -1, kSoftwareVideoMemory};
    }
    uint64_t GetAppWindow() override { return GetHub()->GetWindow(); }
    uint64_t GetHostWindow() override { return GetHub()->GetParentWindow(); }
    // Until it is first shown, the window of the program just started counts as in front (a
    // program the user starts takes the foreground): a window never shown is nobody's
    // foreground, and a first display that fails would wait for it for good, unseen.
    bool IsForeground() override
    {
        return !mShownOnce || sys::GetWindowSystem()->GetForegroundWindow() == GetAppWindow();
    }
    void AttachToHost(bool attach) override
    {
        // Full screen leaves the host for the desktop; attached again, the window fills the host.
        sys::TWindowSystem* ws = sys::GetWindowSystem();
        const uint64_t window = GetAppWindow();
        if (!attach) {
            if (!mDetached && ws->SetParentWindow(window, sys::kNoWindow))
                mDetached = true;
            return;
        }
        if (mDetached) {
            ws->SetFullscreen(window, false);
            if (!ws->SetParentWindow(window, GetHostWindow()))
                return;
            mDetached = false;
        }
        const sys::TWindowBox host = ws->GetClientBox(GetHostWindow());
        ws->MoveWindow(window, 0, 0, host.right - host.left, host.bottom - host.top);
    }
    void SetWindowMode(bool fullscreen, bool child, int width, int height) override
    {
        sys::TWindowSystem* ws = sys::GetWindowSystem();
        const uint64_t window = GetAppWindow();
        mFullscreen = fullscreen && !child;
        if (child)
            return;
        ws->SetFullscreen(window, fullscreen);
        if (fullscreen) {
            ws->ShowNormal(window);
            mShownOnce = true;
            return;
        }
        // Kept where it is, but never left of or above the screen.
        const sys::TWindowBox box = ws->GetScreenBox(window);
        ws->MoveWindow(window, std::max(0, box.left), std::max(0, box.top), width, height);
    }
    void ShowAppWindow(bool centre, bool activate) override
    {
        sys::TWindowSystem* ws = sys::GetWindowSystem();
        const uint64_t window = GetAppWindow();
        const sys::TWindowBox box = ws->GetScreenBox(window);
        if (centre && box.left == 0 && box.top == 0) {
            // Centred in the part of the screen that panels leave, never above or left of it.
            const sys::TWindowBox area = ws->GetWorkArea();
            const int width = box.right - box.left;
            const int height = box.bottom - box.top;
            const int left = std::max(area.left, area.left + (area.right - area.left - width) / 2);
            const int top = std::max(area.top, area.top + (area.bottom - area.top - height) / 2);
            ws->MoveWindow(window, left, top, width, height);
        }
        ws->ShowNormal(window);
        mShownOnce = true;
        if (activate)
            ws->SetActiveWindow(window);
    }
    TRect GetPictureScreenRect() override
    {
        // Read every frame: the place the window's events told, with no round trip.
        const sys::TWindowBox box = sys::GetWindowSystem()->GetKnownScreenBox(GetAppWindow());
        // The picture fills a window of its own size; in any other (full screen, or a size the
        // window manager chose) it is scaled and letter-boxed as the presenter shows it.
        const bool ownSize = box.right - box.left == mPictureWidth && box.bottom - box.top == mPictureHeight;
        if (ownSize || mPictureWidth <= 0 || mPictureHeight <= 0)
            return {box.left, box.top, box.right, box.bottom};
        const sys::TIntRect fit =
            sys::FitPicture(mPictureWidth, mPictureHeight, box.right - box.left, box.bottom - box.top);
        return {box.left + fit.left, box.top + fit.top, box.left + fit.right, box.top + fit.bottom};
    }
    void GetPointer(int* x, int* y) override
    {
        sys::TWindowSystem* ws = sys::GetWindowSystem();
        const uint64_t window = GetAppWindow();
        ws->GetKnownPointer(window, x, y);
        const sys::TWindowBox box = ws->GetKnownScreenBox(window);
        *x += box.left;
        *y += box.top;
    }
    void SetPointerHidden(bool hidden) override { sys::GetWindowSystem()->SetPointerHidden(GetAppWindow(), hidden); }
    int GetDeviceCount() override { return 0; }
    sys::DisplayResult OpenDevice(int index) override { return index == 0 ? sys::kResultOk : sys::kErrNotFound; }
    std::vector<TDisplayModeDesc> GetModes() override
    {
        std::vector<TDisplayModeDesc> modes;
        for (const TDisplayModeDesc& size : kModeSizes)
            for (int bits : {32, 16})
                modes.push_back({size.width, size.height, bits});
        return modes;
    }
    sys::DisplayResult CreatePresenter(bool fullscreen, int width, int height,
                                       std::unique_ptr<sys::TPresenter>* out) override
    {
        mFullscreen = fullscreen;
        mPictureWidth = width;
        mPictureHeight = height;
        if (!sys::GetWindowSystem()->NativeDisplay()) {
            // No X server (the in-memory window system): frames are kept in memory.
            *out = std::make_unique<sys::TNullPresenter>();
            return sys::kResultOk;
        }
        sys::DisplayResult result = sys::kResultOk;
        *out = sys::CreateX11Presenter(GetAppWindow(), fullscreen, &result);
        return result;
    }
    void MessageBox(const char* text, const char* title, int, bool) override
    {
        DebugLog("MessageBox %s: %s", title, text);
        sys::GetWindowSystem()->ShowMessageBox(GetAppWindow(), title ? title : "", text ? text : "");
    }
    void ExitProcess(int code) override { std::exit(code); }
    void PostQuit(int code) override { sys::GetWindowSystem()->PostQuitMessage(code); }
    void AddRestoreTask(TTask* task) override { GetHub()->AddRestoreTask(task); }
    void SetRepaint() override { GetHub()->RequestRepaint(); }
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

private:
    bool mFullscreen = false;
    bool mDetached = false;  // embedded, but out on the desktop for full screen
    bool mShownOnce = false;  // the window has been shown (a stand-alone one is in front until then)
    int mPictureWidth = 0;
    int mPictureHeight = 0;
};

TDisplayOutput* gOutput = nullptr;

} // namespace

TDisplayOutput& DisplayOutput()
{
    static THeadlessOutput headless;
    static TPlatformOutput platform;
    if (gOutput)
        return *gOutput;
    return GetHub() ? static_cast<TDisplayOutput&>(platform) : headless;
}

void SetDisplayOutput(TDisplayOutput* output)
{
    gOutput = output;
}
