// The Xlib window system's class, shared by the files that implement it by concern: windows
// and pointer, events, clipboard, message box and full screen.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sys/window.h"

namespace sys {

// EWMH source indications of a request to the window manager.
constexpr long kSourceApplication = 1;
constexpr long kSourcePager = 2;

class TXlibWindowSystem : public TWindowSystem {
public:
    explicit TXlibWindowSystem(Display* display);
    ~TXlibWindowSystem() override;
    void* NativeDisplay() override { return mDisplay; }
    void SetTitle(WindowHandle window, const std::string& title) override;
    std::string GetTitle(WindowHandle window) override;
    TWindowBox GetClientBox(WindowHandle window) override;
    TWindowBox GetScreenBox(WindowHandle window) override;
    void MoveWindow(WindowHandle window, int x, int y, int width, int height) override;
    bool SetWindowPosTop(WindowHandle window, int x, int y, int width, int height) override;
    void ShowNormal(WindowHandle window) override;
    bool IsTopmost(WindowHandle window) override { return mFullscreen.count(window) != 0; }
    bool IsTopOfZOrder(WindowHandle window) override;
    bool SetForegroundWindow(WindowHandle window) override;
    WindowHandle GetForegroundWindow() override;
    void SetActiveWindow(WindowHandle window) override;
    void SetFullscreen(WindowHandle window, bool fullscreen) override;
    TWindowBox GetScreenSize() override;
    TWindowBox GetWorkArea() override;
    bool SetParentWindow(WindowHandle window, WindowHandle parent) override;
    void GetPointerPosition(WindowHandle window, int* x, int* y) override;
    TWindowBox GetKnownScreenBox(WindowHandle window) override;
    void GetKnownPointer(WindowHandle window, int* x, int* y) override;
    void WaitForInput(uint32_t ms) override;
    void SetPointerHidden(WindowHandle window, bool hidden) override;
    bool SetClipboardText(WindowHandle owner, const std::string& text) override;
    bool GetClipboardText(std::string* text) override;
    WindowHandle FindWindowByClass(const std::string& className) override;
    void RaiseForeignWindow(WindowHandle window) override;
    void ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text) override;
    bool DesktopKeepsFullscreenInFront() override { return HasWindowManager(); }
    void SetIcon(WindowHandle window, int width, int height, const std::vector<uint32_t>& argb) override;
protected:
    WindowHandle CreateNativeWindow(const TWindowParams& params) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void PumpInput() override;
    void NativeCapture(WindowHandle window, bool on) override;
    void NativeFocus(WindowHandle window) override;
private:
    // Xlib's handler of a broken connection: logs and ends the process.
    [[noreturn]] static int OnConnectionLost(Display* display);
    Atom Atom_(const char* name) { return XInternAtom(mDisplay, name, False); }
    bool Attributes(::Window window, XWindowAttributes* out);
    // The window cannot be resized by the user; its position is the client's (static gravity).
    void FixSize(::Window window, int width, int height);
    // Full screen: the window manager may size the window freely.
    void FreeSize(::Window window);
    bool HasWindowManager();
    bool IsChild(::Window window);
    bool HasWmFullscreenState(::Window window);
    // Waits (a little) until the window manager has handled the window: done() holds.
    template <typename Done> bool WaitUntil(Done done);
    // A managed top-level window's frame (its extents added), in screen pixels.
    TWindowBox FrameBox(::Window window);
    // The place last asked for a top-level window not shown yet; false when there is none.
    bool PendingPlace(WindowHandle window, TWindowBox* box);
    void KeepInsideWorkArea(::Window window);
    void SetFullscreenManaged(::Window window, bool fullscreen, const TWindowBox& restore);
    void SetFullscreenBare(::Window window, bool fullscreen, const TWindowBox& restore);
    void SetIdentity(::Window window, const TWindowParams& params);
    void SendActivate(::Window window, long source);
    // The window manager's active window; None when it names none.
    ::Window ActiveWindow();
    ::Window TopLevelOf(::Window window);
    WindowHandle FindInstanceBelow(::Window parent, const std::string& instance, int depth);
    // An 8-bit property of any window, left in place.
    bool ReadText(::Window window, Atom property, std::string* text);
    // Waits for the selection's answer and reads it whole (in pieces when the owner sends
    // them so); false when the owner refuses or does not answer in time.
    bool ConvertSelection(Atom target, Atom* type, std::string* data);
    bool ReadIncremental(Atom* type, std::string* data);
    bool ReadSelectionProperty(Atom* type, int* format, std::string* data);
    void DropStaleTransfer();
    void AnswerSelection(const XSelectionRequestEvent& request);
    void ApplyPointer(::Window window, bool hidden);
    static uint32_t ModsFromState(unsigned state);
    void HandleKey(XKeyEvent& event, bool down);
    // The text a key press types: through the input method when there is one.
    std::u32string TypedText(XKeyEvent& event, KeySym* keysym);
    void OpenInputMethod();
    void MakeInputContext(::Window window);
    void ReportPlace(::Window window, const XConfigureEvent& event);
    void QueueChar(::Window window, char32_t ch);
    void WatchHostFocus(::Window window, ::Window parent);
    bool HandleHostFocus(const XFocusChangeEvent& event);
    void QueuePointer(::Window window, uint32_t message, int x, int y, unsigned state);
    // A pointer event's place: the pointer in the window and the window's corner on the screen.
    void TrackPointer(::Window window, int x, int y, int rootX, int rootY);
    // The window's place changed: the next GetKnownScreenBox asks the server once.
    void ForgetPlace(::Window window);
    void HandleEvent(XEvent& e);

private:
    Display* mDisplay;
    ::Window mRoot = 0;
    ::Window mHelper = 0;
    Cursor mBlankCursor = 0;
    Atom mWmProtocols = 0, mWmDelete = 0, mNetWmState = 0, mNetWmStateFullscreen = 0, mNetActiveWindow = 0;
    Atom mNetWmName = 0, mNetSupportingCheck = 0, mClipboard = 0, mUtf8 = 0, mTargets = 0, mTransfer = 0;
    Atom mIncr = 0, mNetWmPid = 0, mNetWmIcon = 0, mInstance = 0, mNetFrameExtents = 0;
    XIM mInputMethod = nullptr;
    std::map<WindowHandle, XIC> mInputContexts;
    std::map<WindowHandle, TWindowPos> mReportedPlace; // the last place told to the procedure
    std::set<WindowHandle> mShown;                     // top-level windows mapped once
    std::map<WindowHandle, TWindowBox> mRequested;     // the last place asked for (MoveWindow)
    std::set<WindowHandle> mActivated;                 // asked the window manager for the focus once
    std::map<::Window, WindowHandle> mHostTops;        // a host's top-level window: our window inside
    std::string mClipboardText;
    std::map<WindowHandle, TWindowBox> mFullscreen; // with the place to return to
    std::set<WindowHandle> mGone;
    std::set<unsigned> mDown;
    std::mutex mStateMutex;
    std::map<WindowHandle, bool> mChild;
    std::map<WindowHandle, bool> mClassPointerHidden;
    std::map<WindowHandle, bool> mPointerHidden;
    // What events told of a window's place and the pointer (under mStateMutex: the cursor thread reads it).
    struct TTracked {
        bool placeKnown = false;
        uint64_t placeChanges = 0;  // counts forgotten places, so an answer older than an event is dropped
        TWindowBox box;
        bool pointerKnown = false;
        int pointerX = 0;
        int pointerY = 0;
    };
    std::map<WindowHandle, TTracked> mTracked;
    std::atomic<uint32_t> mLastPump{0};  // when the events were last taken in (sys::TimeMs)
    std::atomic<bool> mWaiting{false};   // the game thread sleeps in WaitForInput: any event wakes it
};

} // namespace sys
