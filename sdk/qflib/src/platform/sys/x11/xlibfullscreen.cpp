// Full screen as a borderless desktop-size window, and the screen and work area sizes.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xatom.h>

#include <algorithm>

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

void TXlibWindowSystem::SetFullscreen(WindowHandle window, bool fullscreen)
{
    if (!IsOwnWindow(window)) return;
    if (fullscreen == (mFullscreen.count(window) != 0)) return;
    if (fullscreen) mFullscreen[window] = GetScreenBox(window);
    TWindowBox restore = mFullscreen[window];
    if (!fullscreen) mFullscreen.erase(window);
    if (HasWindowManager()) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = mNetWmState;
        e.xclient.format = 32;
        e.xclient.data.l[0] = fullscreen ? 1 : 0;
        e.xclient.data.l[1] = static_cast<long>(mNetWmStateFullscreen);
        e.xclient.data.l[3] = 1;
        XSendEvent(mDisplay, mRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    // The fixed-size hints follow, or a window manager would refuse the new size.
    if (fullscreen) {
        TWindowBox screen = GetScreenSize();
        FixSize(window, screen.right, screen.bottom);
        XMoveResizeWindow(mDisplay, window, 0, 0, static_cast<unsigned>(screen.right),
                          static_cast<unsigned>(screen.bottom));
        XRaiseWindow(mDisplay, window);
    } else {
        int width = std::max(1, restore.right - restore.left);
        int height = std::max(1, restore.bottom - restore.top);
        FixSize(window, width, height);
        XMoveResizeWindow(mDisplay, window, restore.left, restore.top, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
    }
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
