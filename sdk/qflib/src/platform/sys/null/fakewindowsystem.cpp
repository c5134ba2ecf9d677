// The window system in memory.
#include "sys/fakewindow.h"

namespace sys {

namespace {
constexpr int kFakeScreenWidth = 1280; // the screen a fake window lives on
constexpr int kFakeScreenHeight = 1024;
} // namespace

TFakeWindowSystem::TFakeWindowSystem() = default;
TFakeWindowSystem::~TFakeWindowSystem() = default;

void TFakeWindowSystem::InjectKey(WindowHandle window, int vk, bool down, uint32_t mods, char32_t ch, bool extended)
{
    QueueKey(window, vk, extended, 0, down, false, mods, ch);
}

void TFakeWindowSystem::InjectMouse(WindowHandle window, uint32_t message, int x, int y)
{
    // The position is stored before the message is queued, so GetPointerPosition already agrees
    // when the message is handled. It is kept as given, without regard to the window.
    mPointerX = x;
    mPointerY = y;
    TMessage m;
    m.window = window;
    m.message = message;
    m.lParam = MakePointData(x, y);
    QueueMessage(m);
}

void TFakeWindowSystem::InjectLeave(WindowHandle window)
{
    PointerLeft(window);
}

void TFakeWindowSystem::InjectMessage(const TMessage& message)
{
    QueueMessage(message);
}

void TFakeWindowSystem::AddForeignWindow(WindowHandle window, const std::string& className)
{
    // The handle goes into both maps: mForeign lets FindWindowByClass find it first, and the
    // mFakeWindows entry makes the title, box and raise calls work on it.
    mForeign[window] = className;
    TFakeWindow& entry = mFakeWindows[window];
    entry.params.className = className;
    entry.shown = true;
}

// Takes the handle without a check, unlike SetForegroundWindow, which refuses a window that has no
// entry.
void TFakeWindowSystem::SetForeground(WindowHandle window)
{
    mForeground = window;
}
void TFakeWindowSystem::SetTopOfZOrder(WindowHandle window)
{
    mTop = window;
}

// The pointer leads into the map itself, so it must not be used after DestroyNativeWindow removes
// the window. An unknown handle gives null.
const TFakeWindowSystem::TFakeWindow* TFakeWindowSystem::Find(WindowHandle window) const
{
    auto it = mFakeWindows.find(window);
    return it == mFakeWindows.end() ? nullptr : &it->second;
}

void TFakeWindowSystem::SetTitle(WindowHandle window, const std::string& title)
{
    auto it = mFakeWindows.find(window);
    if (it != mFakeWindows.end()) it->second.params.title = title;
}

std::string TFakeWindowSystem::GetTitle(WindowHandle window)
{
    auto it = mFakeWindows.find(window);
    return it == mFakeWindows.end() ? std::string() : it->second.params.title;
}

TWindowBox TFakeWindowSystem::GetClientBox(WindowHandle window)
{
    auto it = mFakeWindows.find(window);
    if (it == mFakeWindows.end()) return {};
    const TWindowBox& b = it->second.box;
    // The client area starts at its own origin: a box of 100, 50, 740, 530 gives 0, 0, 640, 480.
    return TWindowBox{0, 0, b.right - b.left, b.bottom - b.top};
}

TWindowBox TFakeWindowSystem::GetScreenBox(WindowHandle window)
{
    auto it = mFakeWindows.find(window);
    return it == mFakeWindows.end() ? TWindowBox{} : it->second.box;
}

// Right and bottom are stored as edges, so x 10 with width 300 gives right 310. An unknown window
// is ignored.
void TFakeWindowSystem::MoveWindow(WindowHandle window, int x, int y, int width, int height)
{
    auto it = mFakeWindows.find(window);
    if (it != mFakeWindows.end()) it->second.box = TWindowBox{x, y, x + width, y + height};
}

bool TFakeWindowSystem::SetWindowPosTop(WindowHandle window, int x, int y, int width, int height)
{
    if (mFakeWindows.count(window) == 0) return false;
    MoveWindow(window, x, y, width, height);
    // Only the top of the stacking order changes; the foreground window and the topmost flag stay
    // as they were.
    mTop = window;
    return true;
}

void TFakeWindowSystem::ShowNormal(WindowHandle window)
{
    auto it = mFakeWindows.find(window);
    if (it != mFakeWindows.end()) it->second.shown = true;
}

bool TFakeWindowSystem::IsTopmost(WindowHandle window)
{
    auto it = mFakeWindows.find(window);
    return it != mFakeWindows.end() && it->second.topmost;
}

bool TFakeWindowSystem::IsTopOfZOrder(WindowHandle window)
{
    return mTop == window;
}

bool TFakeWindowSystem::SetForegroundWindow(WindowHandle window)
{
    if (mFakeWindows.count(window) == 0) return false;
    mForeground = window;
    return true;
}

WindowHandle TFakeWindowSystem::GetForegroundWindow()
{
    return mForeground;
}

void TFakeWindowSystem::SetActiveWindow(WindowHandle window)
{
    // Active and foreground window are one and the same here, and an unknown handle leaves the
    // current one in place.
    if (mFakeWindows.count(window) != 0) mForeground = window;
}

void TFakeWindowSystem::SetFullscreen(WindowHandle window, bool fullscreen)
{
    auto it = mFakeWindows.find(window);
    if (it == mFakeWindows.end()) return;
    it->second.fullscreen = fullscreen;
    // A fullscreen window is also topmost, and leaving fullscreen clears that flag. The box is not
    // resized.
    it->second.topmost = fullscreen;
}

TWindowBox TFakeWindowSystem::GetScreenSize()
{
    return TWindowBox{0, 0, kFakeScreenWidth, kFakeScreenHeight};
}

TWindowBox TFakeWindowSystem::GetWorkArea()
{
    return GetScreenSize();
}

// Moves a window under a parent, or makes it top-level again when parent is kNoWindow. Both
// handles are checked before anything changes, so a failure leaves the window as it was.
bool TFakeWindowSystem::SetParentWindow(WindowHandle window, WindowHandle parent)
{
    auto it = mFakeWindows.find(window);
    if (it == mFakeWindows.end()) return false;
    if (parent != kNoWindow && mFakeWindows.count(parent) == 0) return false;
    it->second.params.parent = parent;
    it->second.params.child = parent != kNoWindow;
    TWindowBox& box = it->second.box;
    // The window lands at the origin with its size kept: 200, 100, 520, 340 becomes 0, 0, 320,
    // 240.
    box = TWindowBox{0, 0, box.right - box.left, box.bottom - box.top};
    return true;
}

void TFakeWindowSystem::GetPointerPosition(WindowHandle window, int* x, int* y)
{
    (void)window;
    if (x) *x = mPointerX;
    if (y) *y = mPointerY;
}

void TFakeWindowSystem::SetPointerHidden(WindowHandle window, bool hidden)
{
    auto it = mFakeWindows.find(window);
    if (it != mFakeWindows.end()) it->second.pointerHidden = hidden;
}

bool TFakeWindowSystem::SetClipboardText(WindowHandle owner, const std::string& text)
{
    (void)owner;
    if (!mClipboardAvailable) return false;
    mClipboard = text;
    return true;
}

bool TFakeWindowSystem::GetClipboardText(std::string* text)
{
    // A failure leaves the caller's text untouched, just as SetClipboardText keeps the old content
    // while the clipboard is unavailable.
    if (!mClipboardAvailable || text == nullptr) return false;
    *text = mClipboard;
    return true;
}

// Foreign windows are searched first, so one wins over an own window of the same class. The second
// pass skips child windows.
WindowHandle TFakeWindowSystem::FindWindowByClass(const std::string& className)
{
    for (const auto& [handle, name] : mForeign) {
        if (name == className) return handle;
    }
    for (const auto& [handle, window] : mFakeWindows) {
        if (!window.params.child && window.params.className == className) return handle;
    }
    return kNoWindow;
}

void TFakeWindowSystem::RaiseForeignWindow(WindowHandle window)
{
    // The foreground moves even without an entry; the raise count goes up only for a known window.
    mForeground = window;
    auto it = mFakeWindows.find(window);
    if (it != mFakeWindows.end()) ++it->second.raised;
}

void TFakeWindowSystem::WaitForInput(uint32_t ms)
{
    mLastWaitMs = ms;
    TWindowSystem::WaitForInput(ms);
}

void TFakeWindowSystem::ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text)
{
    (void)owner;
    mLastMessageBox = title + ": " + text;
    // Nobody sees this box: the log keeps it for whoever runs the program without a display.
    Log("Message box: %s", mLastMessageBox.c_str());
}

WindowHandle TFakeWindowSystem::CreateNativeWindow(const TWindowParams& params)
{
    if (params.child && mFakeWindows.count(params.parent) == 0) return kNoWindow; // no such parent
    // Handles count upwards, so a destroyed window's number is not handed out again here. A new
    // window is shown at once but takes neither the foreground nor the top place.
    WindowHandle handle = mNextHandle++;
    TFakeWindow& window = mFakeWindows[handle];
    window.params = params;
    window.box = TWindowBox{params.x, params.y, params.x + params.width, params.y + params.height};
    window.shown = true;
    return handle;
}

void TFakeWindowSystem::DestroyNativeWindow(WindowHandle window)
{
    mFakeWindows.erase(window);
    // Clearing these keeps GetForegroundWindow and IsTopOfZOrder from reporting a window that is
    // gone.
    if (mForeground == window) mForeground = kNoWindow;
    if (mTop == window) mTop = kNoWindow;
}

void TFakeWindowSystem::NativeCapture(WindowHandle window, bool on)
{
    (void)window;
    (void)on;
}

void TFakeWindowSystem::NativeFocus(WindowHandle window)
{
    (void)window;
}

} // namespace sys
