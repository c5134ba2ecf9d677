// Full screen as a borderless desktop-size window, placement inside the work area, and the
// screen and work area sizes. Under a window manager full screen is its state (EWMH): it sizes,
// stacks and focuses the window; on a bare server the window covers the screen itself.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>
#include <poll.h>

#include <algorithm>

#include "sys/clock.h"

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr uint32_t kWindowManagerWaitMs = 1000; // how long a window manager may take to act
constexpr int kWaitStepMs = 10;
constexpr long kNetWmStateRemove = 0, kNetWmStateAdd = 1;

} // namespace

void TXlibWindowSystem::SetFullscreen(WindowHandle window, bool fullscreen)
{
    if (!IsOwnWindow(window) || IsChild(window)) return;
    if (fullscreen == (mFullscreen.count(window) != 0)) return;
    TWindowBox restore = fullscreen ? GetScreenBox(window) : mFullscreen[window];
    // Put in full screen by the window manager already (its key): the window returns to the
    // place it was last given, not to the screen it covers now.
    auto requested = mRequested.find(window);
    if (fullscreen && requested != mRequested.end() && HasWindowManager() && HasWmFullscreenState(window))
        restore = requested->second;
    if (fullscreen) {
        mFullscreen[window] = restore;
    } else {
        mFullscreen.erase(window);
    }
    if (HasWindowManager()) {
        SetFullscreenManaged(window, fullscreen, restore);
    } else {
        SetFullscreenBare(window, fullscreen, restore);
    }
    XFlush(mDisplay);
}

template <typename Done> bool TXlibWindowSystem::WaitUntil(Done done)
{
    uint32_t start = TimeMs();
    for (;;) {
        XSync(mDisplay, False);
        if (done()) return true;
        if (TimeMs() - start >= kWindowManagerWaitMs) return false;
        SleepMs(kWaitStepMs);
    }
}

void TXlibWindowSystem::SetFullscreenManaged(::Window window, bool fullscreen, const TWindowBox& restore)
{
    const TWindowBox screen = GetScreenSize();
    if (fullscreen) FreeSize(window); // a fixed-size window would be refused the screen's size
    if (mShown.count(window) == 0) {
        // Not mapped yet: the state is read by the window manager when the window is mapped.
        Atom state = mNetWmStateFullscreen;
        if (fullscreen) {
            XChangeProperty(mDisplay, window, mNetWmState, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&state), 1);
        } else {
            XDeleteProperty(mDisplay, window, mNetWmState);
        }
    } else {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = mNetWmState;
        e.xclient.format = 32;
        e.xclient.data.l[0] = fullscreen ? kNetWmStateAdd : kNetWmStateRemove;
        e.xclient.data.l[1] = static_cast<long>(mNetWmStateFullscreen);
        e.xclient.data.l[3] = kSourceApplication;
        XSendEvent(mDisplay, mRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    if (fullscreen || mShown.count(window) == 0) {
        if (!fullscreen) FixSize(window, restore.right - restore.left, restore.bottom - restore.top);
        return;
    }
    // The window manager puts the window back first; only then are its size fixed again and its
    // place (the client's corner, as read when it went full screen) asserted.
    WaitUntil([&] {
        XWindowAttributes a{};
        return !HasWmFullscreenState(window) && Attributes(window, &a) &&
               (a.width != screen.right || a.height != screen.bottom);
    });
    int width = std::max(1, restore.right - restore.left);
    int height = std::max(1, restore.bottom - restore.top);
    FixSize(window, width, height);
    XMoveResizeWindow(mDisplay, window, restore.left, restore.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
}

void TXlibWindowSystem::SetFullscreenBare(::Window window, bool fullscreen, const TWindowBox& restore)
{
    if (fullscreen) {
        TWindowBox screen = GetScreenSize();
        FixSize(window, screen.right, screen.bottom);
        XMoveResizeWindow(mDisplay, window, 0, 0, static_cast<unsigned>(screen.right),
                          static_cast<unsigned>(screen.bottom));
        XRaiseWindow(mDisplay, window);
        return;
    }
    int width = std::max(1, restore.right - restore.left);
    int height = std::max(1, restore.bottom - restore.top);
    FixSize(window, width, height);
    XMoveResizeWindow(mDisplay, window, restore.left, restore.top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
}

bool TXlibWindowSystem::HasWmFullscreenState(::Window window)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(mDisplay, window, mNetWmState, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, mNetWmStateFullscreen) != atoms + count;
    }
    if (data) XFree(data);
    return found;
}

TWindowBox TXlibWindowSystem::FrameBox(::Window window)
{
    TWindowBox box = GetScreenBox(window);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(mDisplay, window, mNetFrameExtents, 0, 4, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr && format == 32 && count == 4) {
        const long* extents = reinterpret_cast<const long*>(data); // left, right, top, bottom
        box = TWindowBox{box.left - static_cast<int>(extents[0]), box.top - static_cast<int>(extents[2]),
                         box.right + static_cast<int>(extents[1]), box.bottom + static_cast<int>(extents[3])};
    }
    if (data) XFree(data);
    return box;
}

// After the first map: a window manager that took the window with the size it had before it
// was placed and sized (requests before the map may reach it late) is asked again; when it
// placed the frame partly outside the work area, the window is moved inside (the top-left
// corner wins when the frame is larger than the area).
void TXlibWindowSystem::KeepInsideWorkArea(::Window window)
{
    WaitUntil([&] {
        XWindowAttributes a{};
        return Attributes(window, &a) && a.map_state == IsViewable && TopLevelOf(window) != window;
    });
    auto requested = mRequested.find(window);
    XWindowAttributes a{};
    if (requested != mRequested.end() && Attributes(window, &a)) {
        const TWindowBox& box = requested->second;
        const int width = box.right - box.left, height = box.bottom - box.top;
        if (a.width != width || a.height != height) {
            XMoveResizeWindow(mDisplay, window, box.left, box.top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height));
            WaitUntil([&] {
                XWindowAttributes now{};
                return Attributes(window, &now) && now.width == width && now.height == height;
            });
        }
    }
    const TWindowBox area = GetWorkArea();
    const TWindowBox frame = FrameBox(window);
    const TWindowBox client = GetScreenBox(window);
    int dx = 0, dy = 0;
    if (frame.right > area.right) dx = area.right - frame.right;
    if (frame.left + dx < area.left) dx = area.left - frame.left;
    if (frame.bottom > area.bottom) dy = area.bottom - frame.bottom;
    if (frame.top + dy < area.top) dy = area.top - frame.top;
    if (dx == 0 && dy == 0) return;
    XMoveWindow(mDisplay, window, client.left + dx, client.top + dy);
    XFlush(mDisplay);
}

TWindowBox TXlibWindowSystem::GetScreenSize()
{
    Screen* screen = DefaultScreenOfDisplay(mDisplay);
    return TWindowBox{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
}

TWindowBox TXlibWindowSystem::GetWorkArea()
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    TWindowBox area = GetScreenSize();
    if (XGetWindowProperty(mDisplay, mRoot, Atom_("_NET_WORKAREA"), 0, 4, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 32 && count >= 4) {
        const long* values = reinterpret_cast<const long*>(data);
        area = TWindowBox{static_cast<int>(values[0]), static_cast<int>(values[1]),
                          static_cast<int>(values[0] + values[2]), static_cast<int>(values[1] + values[3])};
    }
    if (data) XFree(data);
    return area;
}

bool TXlibWindowSystem::HasWindowManager()
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    bool found = XGetWindowProperty(mDisplay, mRoot, mNetSupportingCheck, 0, 1, False, XA_WINDOW, &type, &format,
                                    &count, &after, &data) == Success &&
                 count == 1;
    if (data) XFree(data);
    return found;
}

} // namespace sys

#endif
