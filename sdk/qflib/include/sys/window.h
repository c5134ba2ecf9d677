// The window system: windows by handle, one message queue, posting, peeking and dispatching
// to a window procedure, with the message numbers and key data of the Windows interfaces the
// engine was written against. Back ends: Xlib (X11 window ids are the handles) and a fake.
#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sys {

using WindowHandle = uint64_t;
constexpr WindowHandle kNoWindow = 0;

// Message numbers.
constexpr uint32_t kWmNull = 0x0000;
constexpr uint32_t kWmDestroy = 0x0002;
constexpr uint32_t kWmSize = 0x0005;
constexpr uint32_t kWmActivate = 0x0006;
constexpr uint32_t kWmSetFocus = 0x0007;
constexpr uint32_t kWmKillFocus = 0x0008;
constexpr uint32_t kWmPaint = 0x000F;
constexpr uint32_t kWmClose = 0x0010;
constexpr uint32_t kWmQuit = 0x0012;
constexpr uint32_t kWmEraseBackground = 0x0014;
constexpr uint32_t kWmActivateApp = 0x001C;
constexpr uint32_t kWmSetCursor = 0x0020;
constexpr uint32_t kWmWindowPosChanging = 0x0046;
constexpr uint32_t kWmDisplayChange = 0x007E;
constexpr uint32_t kWmNcDestroy = 0x0082;
constexpr uint32_t kWmNcHitTest = 0x0084;
constexpr uint32_t kWmKeyDown = 0x0100;
constexpr uint32_t kWmKeyUp = 0x0101;
constexpr uint32_t kWmChar = 0x0102;
constexpr uint32_t kWmSysKeyDown = 0x0104;
constexpr uint32_t kWmSysKeyUp = 0x0105;
constexpr uint32_t kWmSysChar = 0x0106;
constexpr uint32_t kWmInitMenuPopup = 0x0117;
constexpr uint32_t kWmMouseMove = 0x0200;
constexpr uint32_t kWmLButtonDown = 0x0201;
constexpr uint32_t kWmLButtonUp = 0x0202;
constexpr uint32_t kWmCaptureChanged = 0x0215;
constexpr uint32_t kWmMouseLeave = 0x02A3;
constexpr uint32_t kWmUser = 0x0400;

// Kinds of kWmSize.
constexpr uint64_t kSizeRestored = 0;
constexpr uint64_t kSizeMinimized = 1;

// Hit-test codes of kWmNcHitTest and kWmSetCursor.
constexpr int64_t kHitNowhere = 0;
constexpr int64_t kHitClient = 1;

// Key message data: bits 16..23 scan code, 24 extended key, 29 Alt held, 30 was down, 31 up.
constexpr int64_t kKeyDataExtended = int64_t{1} << 24;
constexpr int64_t kKeyDataAltHeld = int64_t{1} << 29;
constexpr int64_t kKeyDataWasDown = int64_t{1} << 30;
constexpr int64_t kKeyDataReleased = int64_t{1} << 31;

// Mouse message data: client x in the low 16 bits, y in the next 16 (signed).
constexpr int64_t MakePointData(int x, int y)
{
    return static_cast<int64_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) | static_cast<uint32_t>(x & 0xFFFF));
}
constexpr int PointDataX(int64_t data)
{
    return static_cast<int16_t>(data & 0xFFFF);
}
constexpr int PointDataY(int64_t data)
{
    return static_cast<int16_t>((data >> 16) & 0xFFFF);
}

struct TMessage {
    WindowHandle window = kNoWindow;
    uint32_t message = kWmNull;
    uint64_t wParam = 0;
    int64_t lParam = 0;
    uint32_t keyMods = 0; // kKeyMod* bits as the message was made (key and mouse messages)
    char32_t ch = 0;      // the character a key-down types, for TranslateMessage
};

// The new place of a window (lParam of kWmWindowPosChanging points at one).
struct TWindowPos {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct TWindowBox {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

using WindowProc = int64_t (*)(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);

struct TWindowParams {
    std::string className;     // names this install's instance; found again by FindWindowByClass
    std::string resourceName;  // the desktop's stable name of the program (task bar, window rules)
    std::string resourceClass; // and its class
    std::string title;
    int x = 0;
    int y = 0;
    int width = 100;
    int height = 100;
    WindowHandle parent = kNoWindow; // a window of another program when child is set
    bool child = false;              // placed inside parent, no frame
    bool taskbar = true;             // a top-level window shown on the task bar
};

class THostChannel;

// One per process (GetWindowSystem). The queue, the procedures, capture, focus, key state and
// the host channel live here; a back end adds the real windows and their input.
class TWindowSystem {
public:
    TWindowSystem();
    virtual ~TWindowSystem();

    // Makes a window that sends its messages to proc; kNoWindow on failure.
    WindowHandle CreateWindow(const TWindowParams& params, WindowProc proc);
    // Sends kWmDestroy and kWmNcDestroy to the window's procedure, then removes the window.
    void DestroyWindow(WindowHandle window);
    // True for a window made by this window system that still exists.
    bool IsOwnWindow(WindowHandle window) const;
    // The window's one extra word (the engine keeps its platform there).
    void SetWindowData(WindowHandle window, void* data);
    void* GetWindowData(WindowHandle window) const;

    // Queues a message. To the host window it becomes a record of the host channel. False
    // when the window does not exist (or the record cannot be written).
    bool PostMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Queues the quit message.
    void PostQuitMessage(int code);
    // Calls the window's procedure at once; 0 for an unknown window.
    int64_t SendMessage(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Takes in pending input, then gives the oldest message (removing it when remove is set).
    // A paint message comes only when nothing else is queued. False when none is waiting.
    bool PeekMessage(TMessage* out, bool remove);
    // Posts the character message of a key-down that types one.
    void TranslateMessage(const TMessage& message);
    // Hands the message to its window's procedure (nothing for kWmQuit or an unknown window).
    int64_t DispatchMessage(const TMessage& message);
    // What a procedure does with a message it leaves alone.
    int64_t DefWindowProc(WindowHandle window, uint32_t message, uint64_t wParam, int64_t lParam);
    // Marks the window as painted (no further paint message until it is exposed again).
    void ValidateWindow(WindowHandle window);
    // Marks the window for a paint message.
    void InvalidateWindow(WindowHandle window);

    // Modifier state as of the last key or mouse message taken from the queue.
    bool IsKeyDown(int vk) const;

    // Mouse capture: the captured window gets the mouse wherever it is. A window losing the
    // capture is sent kWmCaptureChanged with the new owner in lParam.
    void SetCapture(WindowHandle window);
    void ReleaseCapture();
    WindowHandle GetCapture() const;
    // Asks for one kWmMouseLeave when the pointer leaves the window.
    void TrackMouseLeave(WindowHandle window);

    // Keyboard focus.
    void SetFocus(WindowHandle window);
    WindowHandle GetFocus() const;

    // Routes the host channel: posts to hostWindow are written as records; records that arrive
    // are posted to ownWindow; the end of the channel posts quit.
    void AttachHostChannel(std::unique_ptr<THostChannel> channel, WindowHandle hostWindow, WindowHandle ownWindow);
    bool HasHostChannel() const;

    // Where the window system reports odd input (malformed records, ...). Null: dropped.
    using LogSink = void (*)(const char* line);
    void SetLogSink(LogSink sink);

    // --- back-end services ---
    // The back end's connection (the X11 Display of the Xlib back end), for the presenter.
    virtual void* NativeDisplay() { return nullptr; }
    virtual void SetTitle(WindowHandle window, const std::string& title) = 0;
    virtual std::string GetTitle(WindowHandle window) = 0;
    // Client size and the screen rectangle of the window.
    virtual TWindowBox GetClientBox(WindowHandle window) = 0;
    virtual TWindowBox GetScreenBox(WindowHandle window) = 0;
    // Places and sizes the window (client area, screen coordinates of the client's corner); a
    // child is placed inside its parent. In full screen the size is kept for the return.
    virtual void MoveWindow(WindowHandle window, int x, int y, int width, int height) = 0;
    // Raises the window to the top of the stack and places it.
    virtual bool SetWindowPosTop(WindowHandle window, int x, int y, int width, int height) = 0;
    // Shows the window; a window manager's frame is kept inside the work area.
    virtual void ShowNormal(WindowHandle window) = 0;
    virtual bool IsTopmost(WindowHandle window) = 0;
    virtual bool IsTopOfZOrder(WindowHandle window) = 0;
    virtual bool SetForegroundWindow(WindowHandle window) = 0;
    virtual WindowHandle GetForegroundWindow() = 0;
    virtual void SetActiveWindow(WindowHandle window) = 0;
    // Full screen: a borderless window covering the screen (the window manager's state when there
    // is one); leaving it returns the window to its place and size.
    virtual void SetFullscreen(WindowHandle window, bool fullscreen) = 0;
    virtual TWindowBox GetScreenSize() = 0;
    // The part of the screen that windows may cover (without panels); the screen when unknown.
    virtual TWindowBox GetWorkArea() = 0;
    // Moves the window into another window (of any program) at (0, 0), shown, or back to the
    // desktop for kNoWindow, hidden until ShowNormal; false when the new parent does not exist.
    virtual bool SetParentWindow(WindowHandle window, WindowHandle parent) = 0;
    // Pointer position in the window's client coordinates.
    virtual void GetPointerPosition(WindowHandle window, int* x, int* y) = 0;
    // The screen rectangle and the pointer (client coordinates) as the window's own events last
    // told them, for every frame: once known they cost no round trip to a display server.
    virtual TWindowBox GetKnownScreenBox(WindowHandle window) { return GetScreenBox(window); }
    virtual void GetKnownPointer(WindowHandle window, int* x, int* y) { GetPointerPosition(window, x, y); }
    // Waits until input may have come (a display server's events, a host record), about ms at
    // most (the X11 wait ends once TimeMs has moved on by ms).
    virtual void WaitForInput(uint32_t ms);
    // Shows the system arrow over the window, or no pointer (a software cursor replaces it).
    virtual void SetPointerHidden(WindowHandle window, bool hidden) = 0;
    virtual bool SetClipboardText(WindowHandle owner, const std::string& text) = 0;
    virtual bool GetClipboardText(std::string* text) = 0;
    // A window of any program made with this class name (at any depth below the desktop);
    // kNoWindow when none.
    virtual WindowHandle FindWindowByClass(const std::string& className) = 0;
    // Brings a window of any program to the front and shows it.
    virtual void RaiseForeignWindow(WindowHandle window) = 0;
    // Shows the text with the title in a modal dialog with an OK button and waits until the
    // user answers it (OK, Return, Escape or space, or the window's close button).
    virtual void ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text) = 0;
    // True when the desktop (a window manager) stacks and focuses a full-screen window itself;
    // the engine must then not force it to the front.
    virtual bool DesktopKeepsFullscreenInFront() { return false; }
    // The window's icon: width x height pixels, ARGB, rows top down.
    virtual void SetIcon(WindowHandle window, int width, int height, const std::vector<uint32_t>& argb)
    {
        (void)window, (void)width, (void)height, (void)argb;
    }

protected:
    // The back end makes and removes the real window.
    virtual WindowHandle CreateNativeWindow(const TWindowParams& params) = 0;
    virtual void DestroyNativeWindow(WindowHandle window) = 0;
    // The back end turns waiting input into messages (QueueMessage); called by PeekMessage.
    virtual void PumpInput() = 0;
    virtual void NativeCapture(WindowHandle window, bool on) = 0;
    virtual void NativeFocus(WindowHandle window) = 0;

    // For back ends: queue a message made from input (mouse moves are coalesced).
    void QueueMessage(const TMessage& message);
    // For back ends: a key went down or up; makes the key message the Windows way (system keys
    // while Alt is held), with the character it types.
    void QueueKey(WindowHandle window, int vk, bool extended, int scan, bool down, bool repeat, uint32_t mods,
                  char32_t layoutChar);
    // For back ends: the pointer left the window (sends kWmMouseLeave when tracked).
    void PointerLeft(WindowHandle window);
    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // For back ends: the socket of the host channel, -1 without one (to wait on it).
    int HostChannelDescriptor() const;

private:
    struct TWindowEntry {
        WindowProc proc = nullptr;
        void* data = nullptr;
        bool paintPending = false;
        bool trackLeave = false;
    };
    void PollHostChannel();

    mutable std::recursive_mutex mMutex;
    std::map<WindowHandle, TWindowEntry> mWindows;
    std::deque<TMessage> mQueue;
    uint32_t mKeyMods = 0;
    WindowHandle mCapture = kNoWindow;
    WindowHandle mFocus = kNoWindow;
    std::unique_ptr<THostChannel> mHostChannel;
    WindowHandle mHostWindow = kNoWindow;
    WindowHandle mHostOwnWindow = kNoWindow;
    std::atomic<LogSink> mLogSink{nullptr};  // read without the lock: Log may run from a fatal callback
};

// Opens the process's window system unless one is open or installed: the fake one when the
// in-memory back ends are chosen, else an Xlib one. False, with *error naming the display, when
// no display can be opened.
bool OpenWindowSystem(std::string* error);
// The process's window system: the one installed, else the one OpenWindowSystem opens. Without
// one, writes why to standard error and ends the process with status 1.
TWindowSystem* GetWindowSystem();
// Installs a window system (tests); null returns to the default choice. The caller owns it.
void SetWindowSystem(TWindowSystem* system);

} // namespace sys
