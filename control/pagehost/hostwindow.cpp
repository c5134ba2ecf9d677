// The only file of pagehost that speaks Xlib.
#include "hostwindow.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace pagehost {

// Keeps the X11 connection, window and close atom out of the header by holding them behind a
// pointer. Open stores the display and window once they exist, and the other methods take a null
// display to mean that no window is open.
struct THostWindow::TXState {
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    Atom mDeleteWindow = 0;
};

THostWindow::THostWindow() : mX(std::make_unique<TXState>()) {}

// The window goes first, since destroying it needs the connection.
THostWindow::~THostWindow()
{
    if (!mX->mDisplay)
        return;
    XDestroyWindow(mX->mDisplay, mX->mWindow);
    XCloseDisplay(mX->mDisplay);
}

bool THostWindow::Open()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, kPageWidth, kPageHeight,
                                              0, BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "pagehost");
    mX->mDeleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    // Without this protocol a window manager may cut the connection on close instead of sending a
    // message.
    XSetWMProtocols(display, window, &mX->mDeleteWindow, 1);
    XSelectInput(display, window, StructureNotifyMask);
    XMapWindow(display, window);
    // Waits until the server has handled the requests, so the window exists before its handle is
    // given out.
    XSync(display, False);
    mX->mDisplay = display;
    mX->mWindow = window;
    return true;
}

com::WindowHandle THostWindow::Handle() const
{
    return mX->mWindow;
}

int THostWindow::ConnectionFd() const
{
    return mX->mDisplay ? ConnectionNumber(mX->mDisplay) : -1;
}

// Returns false once closing is requested, leaving later events queued. XPending keeps XNextEvent
// from blocking.
bool THostWindow::DispatchEvents()
{
    if (!mX->mDisplay)
        return true;
    while (XPending(mX->mDisplay) > 0) {
        XEvent event;
        XNextEvent(mX->mDisplay, &event);
        if (event.type == ClientMessage && static_cast<Atom>(event.xclient.data.l[0]) == mX->mDeleteWindow)
            return false;
    }
    return true;
}

} // namespace pagehost
