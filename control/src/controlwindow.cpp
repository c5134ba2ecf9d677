// The only file of the control that speaks Xlib.
#include "controlwindow.h"

#include <X11/Xlib.h>

namespace quorvelctl {
namespace {

// Set while the window is being created: a parent that is no window must not end the host.
bool gCreateFailed = false;
// Xlib's default handler ends the process on an error; this one just notes it. Xlib ignores the
// returned value.
int NoteCreateError(Display*, XErrorEvent*)
{
    gCreateFailed = true;
    return 0;
}

} // namespace

// A non-null mDisplay marks the whole state as valid; mFont may still be null then.
struct TControlWindow::TXState {
    Display* mDisplay = nullptr;
    Window mWindow = 0;
    GC mGc = nullptr;
    XFontStruct* mFont = nullptr;
    int mWidth = 0;
    int mHeight = 0;
};

TControlWindow::TControlWindow() : mX(std::make_unique<TXState>()) {}

TControlWindow::~TControlWindow()
{
    Destroy();
}

bool TControlWindow::Create(com::WindowHandle parent, const com::TRect& rect)
{
    if (Exists() || parent == 0)
        return false;
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    // X refuses a window of zero width or height, so an empty or reversed rect gives 1 pixel.
    const int width = rect.mRight - rect.mLeft > 0 ? rect.mRight - rect.mLeft : 1;
    const int height = rect.mBottom - rect.mTop > 0 ? rect.mBottom - rect.mTop : 1;
    const int screen = DefaultScreen(display);
    // The flag and the error handler are shared by the whole process, so the flag is cleared just
    // before use.
    gCreateFailed = false;
    const auto previousHandler = XSetErrorHandler(NoteCreateError);
    const Window window = XCreateSimpleWindow(display, static_cast<Window>(parent), rect.mLeft, rect.mTop,
                                              static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    // Errors arrive later than the call that caused them, and the window id is returned even when
    // creation fails. Waiting for the server here brings the error in before the old handler is
    // back.
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    if (gCreateFailed) {
        XCloseDisplay(display);
        return false;
    }
    // Events are selected before mapping, so the first exposure is not missed and leads to the
    // first paint.
    XSelectInput(display, window, ExposureMask | StructureNotifyMask);
    mX->mDisplay = display;
    mX->mWindow = window;
    mX->mGc = XCreateGC(display, window, 0, nullptr);
    XSetForeground(display, mX->mGc, BlackPixel(display, screen));
    // Without this font the graphics context keeps its default one.
    mX->mFont = XLoadQueryFont(display, "fixed");
    if (mX->mFont)
        XSetFont(display, mX->mGc, mX->mFont->fid);
    mX->mWidth = width;
    mX->mHeight = height;
    XMapWindow(display, window);
    XFlush(display);
    return true;
}

// Frees what belongs to the connection before closing it, then resets the state, so a second call
// does nothing and Create can run again. The status text is kept.
void TControlWindow::Destroy()
{
    if (!mX->mDisplay)
        return;
    if (mX->mFont)
        XFreeFont(mX->mDisplay, mX->mFont);
    XFreeGC(mX->mDisplay, mX->mGc);
    XDestroyWindow(mX->mDisplay, mX->mWindow);
    XCloseDisplay(mX->mDisplay);
    *mX = TXState{};
}

bool TControlWindow::Exists() const
{
    return mX->mDisplay != nullptr;
}

com::WindowHandle TControlWindow::Handle() const
{
    return mX->mWindow;
}

int TControlWindow::ConnectionFd() const
{
    return mX->mDisplay ? ConnectionNumber(mX->mDisplay) : -1;
}

// The text is stored even without a window, and a window created later shows it on its first
// exposure.
void TControlWindow::SetStatusText(const std::string& text)
{
    mText = text;
    Paint();
}

void TControlWindow::DispatchEvents()
{
    if (!mX->mDisplay)
        return;
    bool exposed = false;
    // The queue must be emptied: events Xlib has already read no longer make the descriptor
    // readable, so a wait on it could sleep over them.
    while (XPending(mX->mDisplay) > 0) {
        XEvent event;
        XNextEvent(mX->mDisplay, &event);
        // A count of 0 marks the last exposure of a series; one repaint after the loop then covers
        // them all, at the newest size.
        if (event.type == Expose && event.xexpose.count == 0)
            exposed = true;
        if (event.type == ConfigureNotify) {
            mX->mWidth = event.xconfigure.width;
            mX->mHeight = event.xconfigure.height;
        }
    }
    if (exposed)
        Paint();
}

// A frame around the area and the status text centred on its baseline in the middle.
void TControlWindow::Paint()
{
    if (!mX->mDisplay)
        return;
    Display* display = mX->mDisplay;
    XClearWindow(display, mX->mWindow);
    // X draws the far edges at x plus width and y plus height, so a width of 800 needs 799 to stay
    // inside.
    XDrawRectangle(display, mX->mWindow, mX->mGc, 0, 0, static_cast<unsigned>(mX->mWidth - 1),
                   static_cast<unsigned>(mX->mHeight - 1));
    const int length = static_cast<int>(mText.size());
    // Without font measures the width counts as 0 and the text starts at the middle. With 800 and
    // a text width of 120 it starts at 340.
    const int textWidth = mX->mFont ? XTextWidth(mX->mFont, mText.data(), length) : 0;
    XDrawString(display, mX->mWindow, mX->mGc, mX->mWidth / 2 - textWidth / 2, mX->mHeight / 2, mText.data(),
                length);
    XFlush(display);
}

} // namespace quorvelctl
