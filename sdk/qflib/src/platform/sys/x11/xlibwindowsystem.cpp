// The window system over Xlib. X11 window ids are the handles, so a window of another client
// (the control's) can be the parent of ours.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <string>


#include "platform/sys/x11/xlibsystem.h"
#include "sys/clock.h"
#include "sys/file.h"

namespace sys {

namespace {

std::atomic<int> gLastXError{0};

constexpr int kMaxSearchDepth = 16;             // frames nest a few levels; this bounds a loop
// The game thread takes in events every frame or sleeps until one comes; events older than this
// outside its sleep mean it is busy (loading), and the pointer is asked of the server, so the
// cursor thread still moves the cursor.
constexpr uint32_t kPumpLateMs = 50;

int OnXError(Display*, XErrorEvent* event)
{
    gLastXError = event->error_code;
    return 0;
}

std::atomic<TXlibWindowSystem*> gConnectionOwner{nullptr};  // the window system whose log hears of a lost connection

} // namespace

TXlibWindowSystem::TXlibWindowSystem(Display* display) : mDisplay(display)
{
    mRoot = DefaultRootWindow(display);
    XSetErrorHandler(OnXError);
    XSetIOErrorHandler(OnConnectionLost);
    gConnectionOwner = this;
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
    mIncr = Atom_("INCR");
    mNetWmPid = Atom_("_NET_WM_PID");
    mNetWmIcon = Atom_("_NET_WM_ICON");
    mInstance = Atom_("_QF_INSTANCE");
    mNetFrameExtents = Atom_("_NET_FRAME_EXTENTS");
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    mHelper = XCreateWindow(display, mRoot, -10, -10, 1, 1, 0, CopyFromParent, InputOnly, CopyFromParent,
                            CWEventMask, &attributes);
    char empty[1] = {0};
    XColor black{};
    Pixmap blank = XCreateBitmapFromData(display, mRoot, empty, 1, 1);
    mBlankCursor = XCreatePixmapCursor(display, blank, blank, &black, &black, 0, 0);
    XFreePixmap(display, blank);
    OpenInputMethod();
    XFlush(display);
}

TXlibWindowSystem::~TXlibWindowSystem()
{
    gConnectionOwner = nullptr;
    for (auto& [window, context] : mInputContexts)
        XDestroyIC(context);
    if (mInputMethod) XCloseIM(mInputMethod);
    XFreeCursor(mDisplay, mBlankCursor);
    XDestroyWindow(mDisplay, mHelper);
    XCloseDisplay(mDisplay);
}

// The connection to the X server broke (the server ended, the session closed); Xlib ends the
// process once this returns. Its own handler calls exit(), whose exit handlers close the
// display: that waits forever on a thread blocked inside Xlib for a reply that never comes, and
// the hung process keeps the single-instance lock, so the game would not start again. Nothing
// can be shown or torn down over a dead connection: say why and end at once.
int TXlibWindowSystem::OnConnectionLost(Display* display)
{
    const std::string message = std::string("lost the connection to the X display \"") + XDisplayString(display) + "\"";
    if (TXlibWindowSystem* owner = gConnectionOwner.load()) owner->Log("%s", message.c_str());
    WriteStdErr(std::string(program_invocation_short_name) + ": " + message + "\n");
    _exit(1);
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

// A window manager applies the place asked for a top-level window only when it gets to the
// request, and may not have before the window is first shown: until then the place asked for
// is the one the window is going to have.
bool TXlibWindowSystem::PendingPlace(WindowHandle window, TWindowBox* box)
{
    if (mShown.count(window) != 0 || IsChild(window)) return false;
    auto requested = mRequested.find(window);
    if (requested == mRequested.end()) return false;
    *box = requested->second;
    return true;
}

TWindowBox TXlibWindowSystem::GetClientBox(WindowHandle window)
{
    TWindowBox pending;
    if (PendingPlace(window, &pending)) return TWindowBox{0, 0, pending.right - pending.left, pending.bottom - pending.top};
    XWindowAttributes a{};
    if (!Attributes(window, &a)) return {};
    return TWindowBox{0, 0, a.width, a.height};
}

TWindowBox TXlibWindowSystem::GetScreenBox(WindowHandle window)
{
    TWindowBox pending;
    if (PendingPlace(window, &pending)) return pending;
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
    auto full = mFullscreen.find(window);
    if (full != mFullscreen.end()) {
        // A full-screen window's size is the screen's; this is the size it returns with, at the
        // place it left.
        (void)x, (void)y;
        full->second.right = full->second.left + width;
        full->second.bottom = full->second.top + height;
        return;
    }
    FixSize(window, width, height);
    mRequested[window] = TWindowBox{x, y, x + width, y + height};
    ForgetPlace(window);
    XMoveResizeWindow(mDisplay, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XFlush(mDisplay);
}

bool TXlibWindowSystem::SetWindowPosTop(WindowHandle window, int x, int y, int width, int height)
{
    if (!IsOwnWindow(window)) return false;
    XRaiseWindow(mDisplay, TopLevelOf(window));
    MoveWindow(window, x, y, width, height);
    return true;
}

void TXlibWindowSystem::ShowNormal(WindowHandle window)
{
    if (!IsOwnWindow(window)) return;
    bool first = mShown.insert(window).second;
    XWindowAttributes a{};
    bool managed = !IsChild(window) && HasWindowManager();
    // Shown already: a raise would be taken as a wish for the focus by some window managers.
    if (!first && managed && Attributes(window, &a) && a.map_state == IsViewable) return;
    XMapRaised(mDisplay, window);
    XSync(mDisplay, False);
    if (first && managed) KeepInsideWorkArea(window);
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
    XWindowAttributes a{};
    if (!Attributes(window, &a) || a.map_state != IsViewable) return true; // shown later, active then
    if (HasWindowManager() && !IsChild(window)) {
        // The window manager decides on focus and stacking. It is asked once, when the window
        // is first shown, and not even then when another program's window is active: the focus
        // is never taken from a window the user chose (a request made while full screen is set
        // up would arrive after the user's click elsewhere).
        if (!mActivated.insert(window).second) return false;
        ::Window active = ActiveWindow();
        if (active != None && active != window && TopLevelOf(active) != TopLevelOf(window)) return false;
        SendActivate(window, kSourceApplication);
        XFlush(mDisplay);
        return true;
    }
    XRaiseWindow(mDisplay, TopLevelOf(window));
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
    // Out of the host, the window is withdrawn and shown again (ShowNormal) as a top-level
    // window that a window manager takes over whole; into the host, it leaves the manager's frame.
    std::erase_if(mHostTops, [window](const auto& entry) { return entry.second == window; });
    XUnmapWindow(mDisplay, window);
    ForgetPlace(window);
    XReparentWindow(mDisplay, window, child ? static_cast<::Window>(parent) : mRoot, 0, 0);
    mShown.erase(window);
    if (!child) {
        XSetWMProtocols(mDisplay, window, &mWmDelete, 1);
        XWindowAttributes own{};
        if (Attributes(window, &own)) FixSize(window, own.width, own.height);
    } else {
        XMapWindow(mDisplay, window);
        WatchHostFocus(window, static_cast<::Window>(parent));
    }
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

TWindowBox TXlibWindowSystem::GetKnownScreenBox(WindowHandle window)
{
    // Asked before the state lock: the window table's lock is never taken inside it.
    if (!IsOwnWindow(window)) return GetScreenBox(window);
    uint64_t changes = 0;
    {
        std::lock_guard lock(mStateMutex);
        const TTracked& tracked = mTracked[window];
        if (tracked.placeKnown) return tracked.box;
        changes = tracked.placeChanges;
    }
    const TWindowBox box = GetScreenBox(window);
    std::lock_guard lock(mStateMutex);
    TTracked& tracked = mTracked[window];
    if (tracked.placeChanges == changes) {
        tracked.box = box;
        tracked.placeKnown = true;
    }
    return box;
}

void TXlibWindowSystem::GetKnownPointer(WindowHandle window, int* x, int* y)
{
    if (!IsOwnWindow(window)) {
        GetPointerPosition(window, x, y);
        return;
    }
    const bool pumpLate = !mWaiting && TimeMs() - mLastPump > kPumpLateMs;
    {
        std::lock_guard lock(mStateMutex);
        const TTracked& tracked = mTracked[window];
        if (tracked.pointerKnown && !pumpLate) {
            *x = tracked.pointerX;
            *y = tracked.pointerY;
            return;
        }
    }
    // Until the first pointer event, and while events wait untaken: the server's answer, kept
    // (later events replace it).
    GetPointerPosition(window, x, y);
    std::lock_guard lock(mStateMutex);
    TTracked& tracked = mTracked[window];
    if (!tracked.pointerKnown || pumpLate) {
        tracked.pointerX = *x;
        tracked.pointerY = *y;
        tracked.pointerKnown = true;
    }
}

void TXlibWindowSystem::WaitForInput(uint32_t ms)
{
    // The pump read the connection just before: flush what is going out, and wait at once unless
    // events already sit in the queue (asking the server again costs reads for nothing).
    XFlush(mDisplay);
    if (XEventsQueued(mDisplay, QueuedAlready) > 0) return;
    pollfd fds[2] = {{ConnectionNumber(mDisplay), POLLIN, 0}, {HostChannelDescriptor(), POLLIN, 0}};
    const int64_t ns = NsUntilTimeMsMovesOn(ms);
    const timespec timeout{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    mWaiting = true;
    ppoll(fds, fds[1].fd >= 0 ? 2 : 1, &timeout, nullptr);
    // Up to now the tracked pointer was as good as taken in: nothing came, or the pump takes it next.
    mLastPump = TimeMs();
    mWaiting = false;
}

void TXlibWindowSystem::TrackPointer(::Window window, int x, int y, int rootX, int rootY)
{
    std::lock_guard lock(mStateMutex);
    TTracked& tracked = mTracked[window];
    tracked.pointerX = x;
    tracked.pointerY = y;
    tracked.pointerKnown = true;
    if (!tracked.placeKnown) return;
    // The event gives the pointer on the screen and in the window: their difference is the
    // window's corner, which follows a host's move that sends this window no event of its own.
    const int width = tracked.box.right - tracked.box.left;
    const int height = tracked.box.bottom - tracked.box.top;
    tracked.box = TWindowBox{rootX - x, rootY - y, rootX - x + width, rootY - y + height};
}

void TXlibWindowSystem::ForgetPlace(::Window window)
{
    std::lock_guard lock(mStateMutex);
    TTracked& tracked = mTracked[window];
    tracked.placeKnown = false;
    ++tracked.placeChanges;
}

void TXlibWindowSystem::SetPointerHidden(WindowHandle window, bool hidden)
{
    std::lock_guard lock(mStateMutex);
    mClassPointerHidden[window] = hidden;
    ApplyPointer(window, hidden);
}

WindowHandle TXlibWindowSystem::FindWindowByClass(const std::string& className)
{
    return FindInstanceBelow(mRoot, className, kMaxSearchDepth);
}

void TXlibWindowSystem::RaiseForeignWindow(WindowHandle window)
{
    // The user asked for the window by starting the program again: ask as a pager would, which
    // window managers grant even to a program that has no focus of its own.
    SendActivate(window, kSourcePager);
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
    {
        std::lock_guard lock(mStateMutex);
        mChild[window] = params.child;
    }
    SetIdentity(window, params);
    if (!params.child) {
        XSetWMProtocols(mDisplay, window, &mWmDelete, 1);
        FixSize(window, width, height);
    }
    XStoreName(mDisplay, window, params.title.c_str());
    MakeInputContext(window);
    // A top-level window is shown (ShowNormal) once it has its real size and place, so a
    // window manager places it whole.
    if (params.child) {
        XMapWindow(mDisplay, window);
        WatchHostFocus(window, parent);
    }
    XSync(mDisplay, False);
    return window;
}

void TXlibWindowSystem::DestroyNativeWindow(WindowHandle window)
{
    mFullscreen.erase(window);
    mShown.erase(window);
    mReportedPlace.erase(window);
    mRequested.erase(window);
    mActivated.erase(window);
    std::erase_if(mHostTops, [window](const auto& entry) { return entry.second == window; });
    auto context = mInputContexts.find(window);
    if (context != mInputContexts.end()) {
        XDestroyIC(context->second);
        mInputContexts.erase(context);
    }
    {
        std::lock_guard lock(mStateMutex);
        mChild.erase(window);
        mClassPointerHidden.erase(window);
        mPointerHidden.erase(window);
        mTracked.erase(window);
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

bool TXlibWindowSystem::IsChild(::Window window)
{
    std::lock_guard lock(mStateMutex);
    auto it = mChild.find(window);
    return it != mChild.end() && it->second;
}

// The window cannot be resized by the user. Static gravity: a position asked for is the
// client's own corner, so a frame never shifts the window on a round trip.
void TXlibWindowSystem::FixSize(::Window window, int width, int height)
{
    if (IsChild(window)) return;
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PPosition | PSize | PMinSize | PMaxSize | PWinGravity;
    hints->width = hints->min_width = hints->max_width = width;
    hints->height = hints->min_height = hints->max_height = height;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(mDisplay, window, hints);
    XFree(hints);
}

void TXlibWindowSystem::FreeSize(::Window window)
{
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(mDisplay, window, hints);
    XFree(hints);
}

// Class, instance and owner of the window, for the desktop and for a second start.
void TXlibWindowSystem::SetIdentity(::Window window, const TWindowParams& params)
{
    std::string name = params.resourceName.empty() ? params.className : params.resourceName;
    std::string resClass = params.resourceClass.empty() ? name : params.resourceClass;
    XClassHint hint;
    hint.res_name = name.data();
    hint.res_class = resClass.data();
    XSetClassHint(mDisplay, window, &hint);
    XChangeProperty(mDisplay, window, mInstance, mUtf8, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(params.className.data()),
                    static_cast<int>(params.className.size()));
    long pid = static_cast<long>(getpid());
    XChangeProperty(mDisplay, window, mNetWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) == 0) {
        XTextProperty text{};
        char* list[] = {host};
        if (XStringListToTextProperty(list, 1, &text)) {
            XSetWMClientMachine(mDisplay, window, &text);
            XFree(text.value);
        }
    }
}

void TXlibWindowSystem::SetIcon(WindowHandle window, int width, int height, const std::vector<uint32_t>& argb)
{
    if (!IsOwnWindow(window) || width <= 0 || height <= 0) return;
    if (argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height)) return;
    // The property's 32-bit items are longs on the client side.
    std::vector<long> data;
    data.reserve(argb.size() + 2);
    data.push_back(width);
    data.push_back(height);
    for (uint32_t pixel : argb)
        data.push_back(static_cast<long>(pixel));
    XChangeProperty(mDisplay, window, mNetWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(data.size()));
    XFlush(mDisplay);
}

::Window TXlibWindowSystem::ActiveWindow()
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    ::Window active = None;
    if (XGetWindowProperty(mDisplay, mRoot, mNetActiveWindow, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data != nullptr && format == 32 && count == 1) {
        active = static_cast<::Window>(*reinterpret_cast<const long*>(data));
    }
    if (data) XFree(data);
    return active;
}

void TXlibWindowSystem::SendActivate(::Window window, long source)
{
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = mNetActiveWindow;
    e.xclient.format = 32;
    e.xclient.data.l[0] = source;
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(mDisplay, mRoot, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
}

::Window TXlibWindowSystem::TopLevelOf(::Window window)
{
    ::Window current = window;
    for (int depth = 0; depth < kMaxSearchDepth; ++depth) {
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

// Window managers put a client window one to three levels below the root, in frames of
// their own; the instance property is ours, so any depth is searched.
WindowHandle TXlibWindowSystem::FindInstanceBelow(::Window parent, const std::string& instance, int depth)
{
    ::Window rootReturn, parentReturn;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(mDisplay, parent, &rootReturn, &parentReturn, &children, &count)) return kNoWindow;
    WindowHandle found = kNoWindow;
    for (unsigned i = 0; i < count && found == kNoWindow; ++i) {
        std::string name;
        if (ReadText(children[i], mInstance, &name) && name == instance)
            found = children[i];
        if (found == kNoWindow && depth > 1) found = FindInstanceBelow(children[i], instance, depth - 1);
    }
    if (children) XFree(children);
    return found;
}

bool TXlibWindowSystem::ReadText(::Window window, Atom property, std::string* text)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    gLastXError = 0;
    int status = XGetWindowProperty(mDisplay, window, property, 0, LONG_MAX / 4, False, AnyPropertyType, &type,
                                    &format, &count, &after, &data);
    bool ok = status == Success && gLastXError == 0 && data != nullptr && format == 8;
    if (ok) text->assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return ok;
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
