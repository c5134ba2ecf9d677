// What display creation asks of the machine and the window: the desktop, the application and
// host windows, the pointer, presenters, message boxes and ending the process. Behind one seam
// so that the mode fallbacks, device loss and the cursor run in tests without a screen.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "rect.h"
#include "sys/presenter.h"
#include "sys/softdevice.h"

class TTask;

// The desktop as the display code sees it.
struct TDesktopInfo {
    int width = 0;
    int height = 0;
    int colorCount = -1;               // -1: more than 256 colours
    uint64_t freeVideoMemory = 0;      // bytes the display device can give surfaces
};

// One display mode the device can set.
struct TDisplayModeDesc {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

// What the software device offers, read by the display set-up.
struct TDeviceCaps {
    bool hardwareRasterization = true;
    bool hardwareTransformAndLight = true;
    bool colorGouraud = true;
    bool specularGouraud = true;
    bool separateTextureMemories = false;
    bool squareOnly = false;
    int maxTextureAspectRatio = sys::kMaxSurfaceSide;
    int maxTextureWidth = sys::kMaxSurfaceSide;
    int maxTextureHeight = sys::kMaxSurfaceSide;
};

// Icons of MessageBox.
constexpr int kMessageIconNone = 0;
constexpr int kMessageIconExclamation = 1;
constexpr int kMessageIconStop = 2;

class TDisplayOutput {
public:
    virtual ~TDisplayOutput() = default;

    // --- desktop and windows ---
    virtual TDesktopInfo GetDesktop() = 0;
    // The application window and the host window (0 stand-alone).
    virtual uint64_t GetAppWindow() = 0;
    virtual uint64_t GetHostWindow() = 0;
    // The application window is the foreground window.
    virtual bool IsForeground() = 0;
    // Embedded: places the window inside the host (sized to its client area), or takes it out.
    virtual void AttachToHost(bool attach) = 0;
    // Full screen: a borderless window over the desktop; else a framed (or child) window whose
    // client area is width x height.
    virtual void SetWindowMode(bool fullscreen, bool child, int width, int height) = 0;
    // Shows the window; when asked and it still stands at the screen's origin, centres it on its
    // monitor first; activates it when asked.
    virtual void ShowAppWindow(bool centre, bool activate) = 0;
    // Where the picture is shown, in screen pixels (the letter-boxed area in full screen).
    virtual TRect GetPictureScreenRect() = 0;
    // The system pointer in screen pixels.
    virtual void GetPointer(int* x, int* y) = 0;
    // Hides the system pointer over the window (a software cursor replaces it) or shows it.
    virtual void SetPointerHidden(bool hidden) = 0;

    // --- devices ---
    // Display devices besides the default one (tried one after the other in full screen).
    virtual int GetDeviceCount() = 0;
    // Opens display device index (0: the default).
    virtual sys::DisplayResult OpenDevice(int index) = 0;
    // What the drawing device of the opened display offers.
    virtual TDeviceCaps GetDeviceCaps() { return {}; }
    // The modes the opened device offers.
    virtual std::vector<TDisplayModeDesc> GetModes() = 0;
    // Makes the presenter that shows a width x height picture in the window.
    virtual sys::DisplayResult CreatePresenter(bool fullscreen, int width, int height,
                                               std::unique_ptr<sys::TPresenter>* out) = 0;

    // --- the platform ---
    // A modal message; owned boxes belong to the application window.
    virtual void MessageBox(const char* text, const char* title, int icon, bool owned) = 0;
    // Ends the process at once with the code.
    virtual void ExitProcess(int code) = 0;
    virtual void PostQuit(int code) = 0;
    // Hands a task to the platform's restore list (which owns it).
    virtual void AddRestoreTask(TTask* task) = 0;
    // The next frame redraws everything.
    virtual void SetRepaint() = 0;
    // Waits (the recovery passes wait for the display to come back).
    virtual void Sleep(int milliseconds) = 0;
};

// The output in force: the one set by SetDisplayOutput, else the platform's.
TDisplayOutput& DisplayOutput();
// Replaces the output (tests); null restores the default. The caller keeps ownership.
void SetDisplayOutput(TDisplayOutput* output);
