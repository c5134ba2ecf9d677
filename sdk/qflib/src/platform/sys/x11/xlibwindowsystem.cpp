// The window system over Xlib. X11 window ids are the handles, so a window of another client
// (the control's) can be the parent of ours.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <atomic>

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

std::atomic<int> gLastXError{0};

int OnXError(Display*, XErrorEvent* event)
{
    gLastXError = event->error_code;
    return 0;
}

} // namespace

TXlibWindowSystem::TXlibWindowSystem(Display* display) : mDisplay(display)
{
    mRoot = DefaultRootWindow(display);
    XSetErrorHandler(OnXError);
    Bool supported = False;
    XkbSetDetectableAutoRepeat(display, True, &supported);
    mWmProtocols = Atom_("WM_PROTOCOLS");
    mWmDelete = Atom_("WM_DELETE_WINDOW");
    mNetWmState = Atom_("_NET_WM_STATE");
    mNetWmStateFullscreen = Atom_("_NET_WM_STATE_FULLSCREEN");
    mNetActiveWindow = Atom_("_NET_ACTIVE_WINDOW");
    mNetWmName = Atom_("_NET_WM_NAME");
    mNetSupportingCheck = Atom_("_NET_SUPPORTING_WM_CHECK");
    mClipboard = Atom_("CLIPBOARD");
    mUtf8 = Atom_("UTF8_STRING");
    mTargets = Atom_("TARGETS");
    mTransfer = Atom_("QF_SELECTION");
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    mHelper = XCreateWindow(display, mRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    char empty[1] = {0};
    XColor black{};
    Pixmap blank = XCreateBitmapFromData(display, mRoot, empty, 1, 1);
    mBlankCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
    XFlush(display);
}

TXlibWindowSystem::~TXlibWindowSystem()
{
    XFreeCursor(mDisplay, mBlankCursor);
    XDestroyWindow(mDisplay, mHelper);
    XCloseDisplay(mDisplay);
}

void TXlibWindowSystem::SetTitle(WindowHandle window, const std::string& title)
{
    if (!IsOwnWindow(window)) return;
    XStoreName(mDisplay, window, title.c_str());
    XChangeProperty(mDisplay, window, mNetWmName, mUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
    XFlush(mDisplay);
}

std::string TXlibWindowSystem::GetTitle(WindowHandle window)
{
    char* name = nullptr;
    std::string result;
    if (XFetchName(mDisplay, window, &name) && name) {
        result = name;
        XFree(name);
    }
    return result;
}

TWindowBox TXlibWindowSystem::GetClientBox(WindowHandle window)
{
    XWindowAttributes a{};
    if (!Attributes(window, &a)) return {};
    return TWindowBox{0, 0, a.width, a.height};
}

TWindowBox TXlibWindowSystem::GetScreenBox(WindowHandle window)
{
    XWindowAttributes a{};
    if (!Attributes(window, &a)) return {};
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(mDisplay, window, mRoot, 0, 0, &x, &y, &child);
    return TWindowBox{x, y, x + a.width, y + a.height};
}

void TXlibWindowSystem::MoveWindow(WindowHandle window, int x, int y, int width, int height)
{
    if (!IsOwnWindow(window) || width <= 0 || height <= 0) return;
    FixSize(window, width, height);
    XMoveResizeWindow(mDisplay, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(mDisplay);
}

bool TXlibWindowSystem::SetWindowPosTop(WindowHandle window, int x, int y, int width, int height)
{
    if (!IsOwnWindow(window)) return false;
    XRaiseWindow(mDisplay, window);
    MoveWindow(window, x, y, width, height);
    return true;
}

void TXlibWindowSystem::ShowNormal(WindowHandle window)
{
    XMapRaised(mDisplay, window);
    XFlush(mDisplay);
}

bool TXlibWindowSystem::IsTopOfZOrder(WindowHandle window)
{
    ::Window top = TopLevelOf(window);
    ::Window rootReturn, parent;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, mRoot, &rootReturn, &parent, &children, &count)) return false;
    bool result = false;
    for (unsigned i = count; i-- > 0;) {
        XWindowAttributes a{};
        if (!Attributes(children[i], &a) || a.map_state != IsViewable) continue;
        result = children[i] == top;
        break;
    }
    if (children) XFree(children);
    return result;
}

bool TXlibWindowSystem::SetForegroundWindow(WindowHandle window)
{
    SendActivate(window);
    XRaiseWindow(mDisplay, TopLevelOf(window));
    XWindowAttributes a{};
    if (Attributes(window, &a) && a.map_state == IsViewable)
        XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    return true;
}

WindowHandle TXlibWindowSystem::GetForegroundWindow()
{
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(mDisplay, &focus, &revert);
    if (focus == PointerRoot || focus == None) return kNoWindow;
    return focus;
}

void TXlibWindowSystem::SetActiveWindow(WindowHandle window)
{
    if (!IsOwnWindow(window)) return;
    SetForegroundWindow(window);
}

bool TXlibWindowSystem::SetParentWindow(WindowHandle window, WindowHandle parent)
{
    if (!IsOwnWindow(window)) return false;
    XWindowAttributes a{};
    if (parent != kNoWindow && !Attributes(parent, &a)) return false;
    bool child = parent != kNoWindow;
    {
        std::lock_guard lock(mStateMutex);
        mChild[window] = child;
    }
    XReparentWindow(mDisplay, window, child ? static_cast<::Window>(parent) : mRoot, 0, 0);
    if (!child) XSetWMProtocols(mDisplay, window, &mWmDelete, 1);
    XSync(mDisplay, False);
    return true;
}

void TXlibWindowSystem::GetPointerPosition(WindowHandle window, int* x, int* y)
{
    ::Window rootReturn, child;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(mDisplay, window, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask)) {
        winX = winY = 0;
    }
    if (x) *x = winX;
    if (y) *y = winY;
}

void TXlibWindowSystem::SetPointerHidden(WindowHandle window, bool hidden)
{
    std::lock_guard lock(mStateMutex);
    mClassPointerHidden[window] = hidden;
    ApplyPointer(window, hidden);
}

WindowHandle TXlibWindowSystem::FindWindowByClass(const std::string& className)
{
    return FindClassBelow(mRoot, className, 2);
}

void TXlibWindowSystem::RaiseForeignWindow(WindowHandle window)
{
    SendActivate(window);
    XMapRaised(mDisplay, window);
    XFlush(mDisplay);
}

WindowHandle TXlibWindowSystem::CreateNativeWindow(const TWindowParams& params)
{
    ::Window parent = mRoot;
    if (params.child) {
        XWindowAttributes a{};
        if (params.parent == kNoWindow || !Attributes(params.parent, &a)) return kNoWindow;
        parent = params.parent;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(mDisplay, DefaultScreen(mDisplay));
    attributes.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | ExposureMask |
                            StructureNotifyMask | FocusChangeMask;
    int width = std::max(1, params.width), height = std::max(1, params.height);
    ::Window window = XCreateWindow(mDisplay, parent, params.x, params.y, static_cast<unsigned>(width),
                                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                                    CWBackPixel | CWEventMask, &attributes);
    if (window == 0) return kNoWindow;
    XClassHint hint;
    std::string resName = params.className;
    hint.res_name = resName.data();
    hint.res_class = resName.data();
    XSetClassHint(mDisplay, window, &hint);
    if (!params.child) {
        XSetWMProtocols(mDisplay, window, &mWmDelete, 1);
        FixSize(window, width, height);
    }
    XStoreName(mDisplay, window, params.title.c_str());
    XMapWindow(mDisplay, window);
    XSync(mDisplay, False);
    std::lock_guard lock(mStateMutex);
    mChild[window] = params.child;
    return window;
}

void TXlibWindowSystem::DestroyNativeWindow(WindowHandle window)
{
    mFullscreen.erase(window);
    {
        std::lock_guard lock(mStateMutex);
        mChild.erase(window);
        mClassPointerHidden.erase(window);
        mPointerHidden.erase(window);
    }
    if (mGone.erase(window) == 0) XDestroyWindow(mDisplay, window);
    XFlush(mDisplay);
}

void TXlibWindowSystem::NativeCapture(WindowHandle window, bool on)
{
    if (on) {
        XGrabPointer(mDisplay, window, True, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                     GrabModeAsync, None, None, CurrentTime);
        XFlush(mDisplay);
        return;
    }
    XUngrabPointer(mDisplay, CurrentTime);
    XFlush(mDisplay);
    int x = 0, y = 0;
    GetPointerPosition(window, &x, &y);
    TWindowBox box = GetClientBox(window);
    if (x < 0 || y < 0 || x >= box.right || y >= box.bottom) PointerLeft(window);
}

void TXlibWindowSystem::NativeFocus(WindowHandle window)
{
    XWindowAttributes a{};
    if (!Attributes(window, &a) || a.map_state != IsViewable) return;
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XFlush(mDisplay);
}

bool TXlibWindowSystem::Attributes(::Window window, XWindowAttributes* out)
{
    if (window == kNoWindow) return false;
    gLastXError = 0;
    Status ok = XGetWindowAttributes(mDisplay, window, out);
    return ok != 0 && gLastXError == 0;
}

// The window cannot be resized by the user.
void TXlibWindowSystem::FixSize(::Window window, int width, int height)
{
    {
        std::lock_guard lock(mStateMutex);
        auto it = mChild.find(window);
        if (it != mChild.end() && it->second) return;
    }
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = width;
    hints->min_height = hints->max_height = height;
    XSetWMNormalHints(mDisplay, window, hints);
    XFree(hints);
}

void TXlibWindowSystem::SendActivate(::Window window)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = mNetActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 1;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, mRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

::Window TXlibWindowSystem::TopLevelOf(::Window window)
{
    ::Window current = window;
    for (int depth = 0; depth < 16; ++depth) {
        ::Window rootReturn, parent;
        ::Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(mDisplay, current, &rootReturn, &parent, &children, &count)) return current;
        if (children) XFree(children);
        if (parent == mRoot || parent == 0) return current;
        current = parent;
    }
    return current;
}

WindowHandle TXlibWindowSystem::FindClassBelow(::Window parent, const std::string& className, int depth)
{
    ::Window rootReturn, parentReturn;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, parent, &rootReturn, &parentReturn, &children, &count)) return kNoWindow;
    WindowHandle found = kNoWindow;
    for (unsigned i = 0; i < count && found == kNoWindow; ++i) {
        XClassHint hint{};
        if (XGetClassHint(mDisplay, children[i], &hint)) {
            if (hint.res_class && className == hint.res_class) found = children[i];
            if (hint.res_name) XFree(hint.res_name);
            if (hint.res_class) XFree(hint.res_class);
        }
        if (found == kNoWindow && depth > 1) found = FindClassBelow(children[i], className, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

void TXlibWindowSystem::ApplyPointer(::Window window, bool hidden)
{
    auto it = mPointerHidden.find(window);
    if (it != mPointerHidden.end() && it->second == hidden) return;
    mPointerHidden[window] = hidden;
    if (hidden) {
        XDefineCursor(mDisplay, window, mBlankCursor);
    } else {
        XUndefineCursor(mDisplay, window);
    }
    XFlush(mDisplay);
}

std::unique_ptr<TWindowSystem> CreateXlibWindowSystem()
{
    static const bool threads = XInitThreads() != 0;
    (void)threads;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    return std::make_unique<TXlibWindowSystem>(display);
}

} // namespace sys

#else

namespace sys {
std::unique_ptr<TWindowSystem> CreateXlibWindowSystem()
{
    return nullptr;
}
} // namespace sys

#endif
