// The display output in force. Until a window system output is installed, the default shows
// frames nowhere (the null presenter) on a desktop of a common size.
#include "platform/displayoutput.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "task.h"

namespace {

constexpr int kHeadlessDesktopWidth = 1920;
constexpr int kHeadlessDesktopHeight = 1080;
constexpr uint64_t kHeadlessVideoMemory = 256ull << 20;  // far above the low-memory rule

// Answers as a desktop with no real window or device, so display code can run unattended. Its only
// state is the last picture rectangle and the restore tasks.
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
    // The rectangle always starts at 0,0. CreatePresenter sets it as well, so GetPictureScreenRect
    // reports whichever call came last.
    void SetWindowMode(bool, bool, int width, int height) override { mRect = {0, 0, width, height}; }
    void ShowAppWindow(bool, bool) override {}
    TRect GetPictureScreenRect() override { return mRect; }
    // Writes both values without a check, so neither pointer may be null.
    void GetPointer(int* x, int* y) override
    {
        *x = -1;
        *y = -1;
    }
    void SetPointerHidden(bool) override {}
    int GetDeviceCount() override { return 0; }
    // Index 0 opens although GetDeviceCount gives 0, so code that goes straight to the first
    // device carries on.
    sys::DisplayResult OpenDevice(int index) override { return index == 0 ? sys::kResultOk : sys::kErrNotFound; }
    std::vector<TDisplayModeDesc> GetModes() override { return {}; }
    // The caller owns the presenter and gets a new one on each call.
    sys::DisplayResult CreatePresenter(bool, int width, int height, std::unique_ptr<sys::TPresenter>* out) override
    {
        mRect = {0, 0, width, height};
        *out = std::make_unique<sys::TNullPresenter>();
        return sys::kResultOk;
    }
    void MessageBox(const char*, const char*, int, bool) override {}
    // Really ends the process, even with no window, and does not return.
    void ExitProcess(int code) override { std::exit(code); }
    void PostQuit(int) override {}
    void AddRestoreTask(TTask* task) override { mRestoreTasks.Add(task); }
    void SetRepaint() override {}
    void Sleep(int milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

private:
    TRect mRect;
    TTaskList mRestoreTasks;
};

// Borrowed, not owned: an installed output must stay alive until it is replaced or removed.
TDisplayOutput* gOutput = nullptr;

} // namespace

// The choice is made on each call, so a reference kept across SetDisplayOutput may still name the
// earlier output. The default is built on first use.
TDisplayOutput& DisplayOutput()
{
    static THeadlessOutput headless;
    return gOutput ? *gOutput : headless;
}

// Passing null brings the headless default back, with the rectangle and tasks it had before.
void SetDisplayOutput(TDisplayOutput* output)
{
    gOutput = output;
}
