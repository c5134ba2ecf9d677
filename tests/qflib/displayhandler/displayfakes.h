// Fakes of the display environment and output: a scripted desktop and window, recorded
// messages, asset passes and restore tasks, and frames kept by null presenters.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "asset.h"
#include "platform/display/displayenv.h"
#include "platform/display/displayoutput.h"
#include "platform/display/dxdisplayhandler.h"
#include "sys/presenter.h"
#include "task.h"

// Stands in for the desktop, window and asset side of a display handler, so that a test can script
// what the handler reads and look at what it did. Queries answer from public fields at each call,
// so a test may change them after the handler is built; actions are recorded or ignored, except
// that asset passes also run on the registry. TDisplayFixture installs both fakes globally, builds
// the handler on them and takes it all down again, so only one fixture should exist at a time.
class TFakeDisplayEnvironment : public TDisplayEnvironment {
public:
    bool IsEmbedded() const override { return embedded; }
    float GetDisplayScale() const override { return scale; }
    bool IsIn2d() const override { return in2d; }
    int32_t GetTime() const override { return time; }
    bool IsApplicationActive() const override { return active; }
    TString FindFile(const char* name) const override { return TString(name); }
    void ReleaseAssets() override
    {
        // Logged before the registry runs, so the log shows the order in which the passes began.
        events.push_back("release");
        GetAssetRegistry()->ReleaseAll();
    }
    void RestoreAssets() override
    {
        events.push_back("restore");
        GetAssetRegistry()->RestoreAll();
    }
    void SetDisplayResetPending() override { events.push_back("reset"); }
    TDisplayHandler* GetDisplayHandler() const override { return handler; }

    int Count(const std::string& event) const
    {
        int n = 0;
        for (const std::string& e : events)
            n += e == event;
        return n;
    }

    bool embedded = false;
    float scale = 1.0f;
    bool in2d = false;
    // Moves only when a test sets it: the output's Sleep adds to slept and leaves this alone.
    int32_t time = 0;
    bool active = true;
    TDisplayHandler* handler = nullptr;
    std::vector<std::string> events;
};

struct TShownMessage {
    std::string text;
    int icon = 0;
    bool owned = false;
};

class TFakeDisplayOutput : public TDisplayOutput {
public:
    TDesktopInfo GetDesktop() override { return desktop; }
    uint64_t GetAppWindow() override { return 0x42; }
    uint64_t GetHostWindow() override { return host; }
    bool IsForeground() override { return foreground; }
    void AttachToHost(bool) override {}
    void SetWindowMode(bool fullscreen, bool, int, int) override { windowFullscreen = fullscreen; }
    void ShowAppWindow(bool, bool) override {}
    TRect GetPictureScreenRect() override { return pictureRect; }
    void GetPointer(int* x, int* y) override
    {
        *x = pointerX;
        *y = pointerY;
    }
    void SetPointerHidden(bool hidden) override { pointerHidden = hidden; }
    // One less than the number of scripted results, while OpenDevice answers for each of them: the
    // default single entry gives a count of 0, yet index 0 opens.
    int GetDeviceCount() override { return static_cast<int>(deviceResults.size()) - 1; }
    sys::DisplayResult OpenDevice(int index) override
    {
        // Recorded before the lookup, so failed attempts are listed too and a test can check the
        // order of tries.
        opened.push_back(index);
        return index < static_cast<int>(deviceResults.size()) ? deviceResults[index] : sys::kErrNotFound;
    }
    TDeviceCaps GetDeviceCaps() override { return caps; }
    std::vector<TDisplayModeDesc> GetModes() override { return modes; }
    sys::DisplayResult CreatePresenter(bool fullscreen, int, int, std::unique_ptr<sys::TPresenter>* out) override
    {
        // A scripted failure returns early, with out untouched and Presenter() still giving the
        // previous pointer.
        const sys::DisplayResult fail = fullscreen ? fullscreenFailure : windowedFailure;
        if (sys::Failed(fail))
            return fail;
        auto presenter = std::make_unique<sys::TNullPresenter>();
        // Taken before the move, which empties the unique_ptr. Ownership passes to the caller
        // through out, so this pointer is good only while the caller keeps the presenter.
        presenter_ = presenter.get();
        *out = std::move(presenter);
        return sys::kResultOk;
    }
    void MessageBox(const char* text, const char*, int icon, bool owned) override
    {
        messages.push_back({text, icon, owned});
    }
    // Returns, unlike a real process exit, so the code after the call still runs in a test.
    void ExitProcess(int code) override { exitCodes.push_back(code); }
    void PostQuit(int code) override { quitCodes.push_back(code); }
    void AddRestoreTask(TTask* task) override { restoreTasks.Add(task); }
    void SetRepaint() override { ++repaints; }
    void Sleep(int milliseconds) override { slept += milliseconds; }

    // The presenter of the display made last (null before).
    sys::TNullPresenter* Presenter() const { return presenter_; }

    TDesktopInfo desktop{1920, 1080, -1, 256ull << 20};
    uint64_t host = 0;
    bool foreground = true;
    TRect pictureRect{0, 0, 800, 600};
    int pointerX = -1;
    int pointerY = -1;
    bool pointerHidden = false;
    bool windowFullscreen = false;  // as the last SetWindowMode left the window
    std::vector<sys::DisplayResult> deviceResults{sys::kResultOk};
    std::vector<int> opened;
    TDeviceCaps caps;
    std::vector<TDisplayModeDesc> modes;
    sys::DisplayResult windowedFailure = sys::kResultOk;
    sys::DisplayResult fullscreenFailure = sys::kResultOk;
    std::vector<TShownMessage> messages;
    std::vector<int> exitCodes;
    std::vector<int> quitCodes;
    TTaskList restoreTasks;
    int repaints = 0;
    int slept = 0;

private:
    sys::TNullPresenter* presenter_ = nullptr;
};

// Installs the fakes and a display handler of class H for one test.
template <class H>
class TDisplayFixture {
public:
    TDisplayFixture()
    {
        // Both fakes go in before the handler is built, so its constructor can already reach them;
        // env.handler stays null until that constructor is done.
        SetDisplayEnvironment(&env);
        SetDisplayOutput(&output);
        handler = std::make_unique<H>();
        env.handler = handler.get();
    }
    ~TDisplayFixture()
    {
        // The handler goes first, while the fakes it may call on its way out are still installed.
        handler.reset();
        SetDisplayOutput(nullptr);
        SetDisplayEnvironment(nullptr);
    }
    // As a template member this is compiled only where it is called, so H needs mData->mDxContext
    // only in tests that use it.
    TDXContext& Context() { return *handler->mData->mDxContext; }

    TFakeDisplayEnvironment env;
    TFakeDisplayOutput output;
    std::unique_ptr<H> handler;
};
