// The window system over Xlib. X11 window ids are the handles, so a window of another client
// (the control's) can be the parent of ours.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <atomic>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "sys/clock.h"
#include "sys/keys.h"

namespace sys {

namespace {

constexpr uint32_t kClipboardTimeoutMs = 500; // how long a paste waits for the owner
constexpr long kMaxPropertyLongs = 1 << 20;   // largest clipboard text read (4 MiB)
constexpr uint32_t kUnicodeKeysymBase = 0x01000000;
constexpr int kMessageBoxColumns = 60; // characters per line of a message box
constexpr int kMessageBoxMargin = 16;  // pixels around its text

// The text cut at blanks into lines of at most columns characters (longer words are cut).
std::vector<std::string> WrapText(const std::string& text, size_t columns)
{
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of(" \n", at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        while (word.size() > columns) {
            if (!line.empty()) lines.push_back(line);
            lines.push_back(word.substr(0, columns));
            line.clear();
            word.erase(0, columns);
        }
        if (!line.empty() && line.size() + 1 + word.size() > columns) {
            lines.push_back(line);
            line.clear();
        }
        if (!word.empty()) line += (line.empty() ? "" : " ") + word;
        if (end < text.size() && text[end] == '\n') {
            lines.push_back(line);
            line.clear();
        }
        at = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::atomic<int> gLastXError{0};

int OnXError(Display*, XErrorEvent* event)
{
    gLastXError = event->error_code;
    return 0;
}

char32_t CharFromKeysym(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) return static_cast<char32_t>(keysym);
    if ((keysym & 0xFF000000) == kUnicodeKeysymBase) return static_cast<char32_t>(keysym & 0x00FFFFFF);
    if (keysym == 0xFF8D) return 13; // keypad Enter
    if (keysym >= 0xFFAA && keysym <= 0xFFB9) {
        static const char kKeypad[] = "*+,-./0123456789";
        return static_cast<char32_t>(kKeypad[keysym - 0xFFAA]);
    }
    return 0;
}

class TXlibWindowSystem : public TWindowSystem {
public:
    explicit TXlibWindowSystem(Display* display) : mDisplay(display)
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

    ~TXlibWindowSystem() override
    {
        XFreeCursor(mDisplay, mBlankCursor);
        XDestroyWindow(mDisplay, mHelper);
        XCloseDisplay(mDisplay);
    }

    void* NativeDisplay() override { return mDisplay; }

    void SetTitle(WindowHandle window, const std::string& title) override
    {
        if (!IsOwnWindow(window)) return;
        XStoreName(mDisplay, window, title.c_str());
        XChangeProperty(mDisplay, window, mNetWmName, mUtf8, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(title.data()), static_cast<int>(title.size()));
        XFlush(mDisplay);
    }

    std::string GetTitle(WindowHandle window) override
    {
        char* name = nullptr;
        std::string result;
        if (XFetchName(mDisplay, window, &name) && name) {
            result = name;
            XFree(name);
        }
        return result;
    }

    TWindowBox GetClientBox(WindowHandle window) override
    {
        XWindowAttributes a{};
        if (!Attributes(window, &a)) return {};
        return TWindowBox{0, 0, a.width, a.height};
    }

    TWindowBox GetScreenBox(WindowHandle window) override
    {
        XWindowAttributes a{};
        if (!Attributes(window, &a)) return {};
        int x = 0, y = 0;
        ::Window child;
        XTranslateCoordinates(mDisplay, window, mRoot, 0, 0, &x, &y, &child);
        return TWindowBox{x, y, x + a.width, y + a.height};
    }

    void MoveWindow(WindowHandle window, int x, int y, int width, int height) override
    {
        if (!IsOwnWindow(window) || width <= 0 || height <= 0) return;
        FixSize(window, width, height);
        XMoveResizeWindow(mDisplay, window, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
        XFlush(mDisplay);
    }

    bool SetWindowPosTop(WindowHandle window, int x, int y, int width, int height) override
    {
        if (!IsOwnWindow(window)) return false;
        XRaiseWindow(mDisplay, window);
        MoveWindow(window, x, y, width, height);
        return true;
    }

    void ShowNormal(WindowHandle window) override
    {
        XMapRaised(mDisplay, window);
        XFlush(mDisplay);
    }

    bool IsTopmost(WindowHandle window) override { return mFullscreen.count(window) != 0; }

    bool IsTopOfZOrder(WindowHandle window) override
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

    bool SetForegroundWindow(WindowHandle window) override
    {
        SendActivate(window);
        XRaiseWindow(mDisplay, TopLevelOf(window));
        XWindowAttributes a{};
        if (Attributes(window, &a) && a.map_state == IsViewable)
            XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
        XSync(mDisplay, False);
        return true;
    }

    WindowHandle GetForegroundWindow() override
    {
        ::Window focus = 0;
        int revert = 0;
        XGetInputFocus(mDisplay, &focus, &revert);
        if (focus == PointerRoot || focus == None) return kNoWindow;
        return focus;
    }

    void SetActiveWindow(WindowHandle window) override
    {
        if (!IsOwnWindow(window)) return;
        SetForegroundWindow(window);
    }

    void SetFullscreen(WindowHandle window, bool fullscreen) override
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

    TWindowBox GetScreenSize() override
    {
        Screen* screen = DefaultScreenOfDisplay(mDisplay);
        return TWindowBox{0, 0, WidthOfScreen(screen), HeightOfScreen(screen)};
    }

    TWindowBox GetWorkArea() override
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

    bool SetParentWindow(WindowHandle window, WindowHandle parent) override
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

    void GetPointerPosition(WindowHandle window, int* x, int* y) override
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

    void SetPointerHidden(WindowHandle window, bool hidden) override
    {
        std::lock_guard lock(mStateMutex);
        mClassPointerHidden[window] = hidden;
        ApplyPointer(window, hidden);
    }

    bool SetClipboardText(WindowHandle owner, const std::string& text) override
    {
        (void)owner;
        mClipboardText = text;
        XSetSelectionOwner(mDisplay, mClipboard, mHelper, CurrentTime);
        bool owned = XGetSelectionOwner(mDisplay, mClipboard) == mHelper;
        XFlush(mDisplay);
        return owned;
    }

    bool GetClipboardText(std::string* text) override
    {
        if (text == nullptr) return false;
        ::Window owner = XGetSelectionOwner(mDisplay, mClipboard);
        if (owner == None) return false;
        if (owner == mHelper) {
            *text = mClipboardText;
            return true;
        }
        XDeleteProperty(mDisplay, mHelper, mTransfer);
        XConvertSelection(mDisplay, mClipboard, mUtf8, mTransfer, mHelper, CurrentTime);
        XFlush(mDisplay);
        uint32_t start = TimeMs();
        XEvent e;
        while (TimeMs() - start < kClipboardTimeoutMs) {
            if (XCheckTypedWindowEvent(mDisplay, mHelper, SelectionNotify, &e)) {
                if (e.xselection.property == None) return false;
                return ReadProperty(mHelper, mTransfer, text);
            }
            pollfd p{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&p, 1, 10);
        }
        return false;
    }

    WindowHandle FindWindowByClass(const std::string& className) override
    {
        return FindClassBelow(mRoot, className, 2);
    }

    void RaiseForeignWindow(WindowHandle window) override
    {
        SendActivate(window);
        XMapRaised(mDisplay, window);
        XFlush(mDisplay);
    }

    void ShowMessageBox(WindowHandle owner, const std::string& title, const std::string& text) override
    {
        std::vector<std::string> lines = WrapText(text, kMessageBoxColumns);
        XFontStruct* font = XLoadQueryFont(mDisplay, "fixed");
        int lineHeight = font ? font->ascent + font->descent + 2 : 14;
        int charWidth = font ? font->max_bounds.width : 7;
        int width = kMessageBoxMargin * 2 + charWidth * kMessageBoxColumns;
        int height = kMessageBoxMargin * 2 + lineHeight * static_cast<int>(lines.size() + 2);
        TWindowBox screen = GetScreenSize();
        int screenNumber = DefaultScreen(mDisplay);
        ::Window box = XCreateSimpleWindow(mDisplay, mRoot, (screen.right - width) / 2, (screen.bottom - height) / 2,
                                           static_cast<unsigned>(width), static_cast<unsigned>(height), 1,
                                           BlackPixel(mDisplay, screenNumber), WhitePixel(mDisplay, screenNumber));
        XStoreName(mDisplay, box, title.c_str());
        XSetWMProtocols(mDisplay, box, &mWmDelete, 1);
        if (owner != kNoWindow) XSetTransientForHint(mDisplay, box, static_cast<::Window>(owner));
        XSelectInput(mDisplay, box, ExposureMask | ButtonPressMask | KeyPressMask | StructureNotifyMask);
        XMapRaised(mDisplay, box);
        GC gc = XCreateGC(mDisplay, box, 0, nullptr);
        if (font) XSetFont(mDisplay, gc, font->fid);
        XSetForeground(mDisplay, gc, BlackPixel(mDisplay, screenNumber));
        for (bool open = true; open;) {
            XEvent e;
            XIfEvent(
                mDisplay, &e,
                [](Display*, XEvent* event, XPointer arg) -> Bool {
                    return event->xany.window == *reinterpret_cast<::Window*>(arg) ? True : False;
                },
                reinterpret_cast<XPointer>(&box));
            if (e.type == Expose && e.xexpose.count == 0) {
                int y = kMessageBoxMargin + lineHeight;
                for (const std::string& line : lines) {
                    XDrawString(mDisplay, box, gc, kMessageBoxMargin, y, line.data(), static_cast<int>(line.size()));
                    y += lineHeight;
                }
                static const char kHint[] = "(click or press a key)";
                XDrawString(mDisplay, box, gc, kMessageBoxMargin, y + lineHeight, kHint, sizeof kHint - 1);
            }
            if (e.type == ButtonPress || e.type == KeyPress || e.type == DestroyNotify || e.type == ClientMessage) {
                open = false;
            }
        }
        XFreeGC(mDisplay, gc);
        if (font) XFreeFont(mDisplay, font);
        XDestroyWindow(mDisplay, box);
        XFlush(mDisplay);
    }

protected:
    WindowHandle CreateNativeWindow(const TWindowParams& params) override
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

    void DestroyNativeWindow(WindowHandle window) override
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

    void PumpInput() override
    {
        while (XPending(mDisplay) > 0) {
            XEvent e;
            XNextEvent(mDisplay, &e);
            HandleEvent(e);
        }
    }

    void NativeCapture(WindowHandle window, bool on) override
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

    void NativeFocus(WindowHandle window) override
    {
        XWindowAttributes a{};
        if (!Attributes(window, &a) || a.map_state != IsViewable) return;
        XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
        XFlush(mDisplay);
    }

private:
    Atom Atom_(const char* name) { return XInternAtom(mDisplay, name, False); }

    bool Attributes(::Window window, XWindowAttributes* out)
    {
        if (window == kNoWindow) return false;
        gLastXError = 0;
        Status ok = XGetWindowAttributes(mDisplay, window, out);
        return ok != 0 && gLastXError == 0;
    }

    // The window cannot be resized by the user.
    void FixSize(::Window window, int width, int height)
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

    bool HasWindowManager()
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

    void SendActivate(::Window window)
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

    ::Window TopLevelOf(::Window window)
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

    WindowHandle FindClassBelow(::Window parent, const std::string& className, int depth)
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

    bool ReadProperty(::Window window, Atom property, std::string* text)
    {
        Atom type;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(mDisplay, window, property, 0, kMaxPropertyLongs, True, AnyPropertyType, &type, &format,
                               &count, &after, &data) != Success) {
            return false;
        }
        bool ok = data != nullptr && format == 8;
        if (ok) text->assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return ok;
    }

    void AnswerSelection(const XSelectionRequestEvent& request)
    {
        XSelectionEvent reply{};
        reply.type = SelectionNotify;
        reply.requestor = request.requestor;
        reply.selection = request.selection;
        reply.target = request.target;
        reply.time = request.time;
        reply.property = request.property != None ? request.property : request.target;
        if (request.target == mTargets) {
            Atom targets[] = {mTargets, mUtf8, XA_STRING};
            XChangeProperty(mDisplay, request.requestor, reply.property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(targets), 3);
        } else if (request.target == mUtf8 || request.target == XA_STRING) {
            XChangeProperty(mDisplay, request.requestor, reply.property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(mClipboardText.data()),
                            static_cast<int>(mClipboardText.size()));
        } else {
            reply.property = None;
        }
        XSendEvent(mDisplay, request.requestor, False, 0, reinterpret_cast<XEvent*>(&reply));
        XFlush(mDisplay);
    }

    void ApplyPointer(::Window window, bool hidden)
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

    static uint32_t ModsFromState(unsigned state)
    {
        uint32_t mods = 0;
        if (state & ShiftMask) mods |= kKeyModShift;
        if (state & ControlMask) mods |= kKeyModControl;
        if (state & Mod1Mask) mods |= kKeyModAlt;
        return mods;
    }

    void HandleKey(XKeyEvent& event, bool down)
    {
        KeySym typed = 0;
        char buffer[16];
        XLookupString(&event, buffer, sizeof buffer, &typed, nullptr);
        KeySym base = XLookupKeysym(&event, 0);
        TKeyCode key = KeyFromKeysym(static_cast<uint32_t>(typed >= 0xFFB0 && typed <= 0xFFB9 ? typed : base));
        char32_t ch = CharFromKeysym(typed);
        if (key.vk == 0 && ch >= 0x20) key.vk = kVkOem8;
        if (key.vk == 0) return;
        uint32_t mods = ModsFromState(event.state);
        uint32_t own = key.vk == kVkShift     ? kKeyModShift
                       : key.vk == kVkControl ? kKeyModControl
                       : key.vk == kVkMenu    ? kKeyModAlt
                                              : 0;
        mods = down ? (mods | own) : (mods & ~own);
        bool repeat = down && mDown.count(event.keycode) != 0;
        if (down) {
            mDown.insert(event.keycode);
        } else {
            mDown.erase(event.keycode);
        }
        QueueKey(event.window, key.vk, key.extended, static_cast<int>(event.keycode) - 8, down, repeat, mods, ch);
    }

    void QueuePointer(::Window window, uint32_t message, int x, int y, unsigned state)
    {
        TMessage m;
        m.window = window;
        m.message = message;
        m.lParam = MakePointData(x, y);
        m.keyMods = ModsFromState(state);
        QueueMessage(m);
    }

    void HandleEvent(XEvent& e)
    {
        if (e.type == SelectionRequest) {
            AnswerSelection(e.xselectionrequest);
            return;
        }
        if (e.type == SelectionClear) return;
        ::Window window = e.xany.window;
        if (!IsOwnWindow(window)) return;
        switch (e.type) {
            case KeyPress: HandleKey(e.xkey, true); break;
            case KeyRelease: HandleKey(e.xkey, false); break;
            case ButtonPress:
                if (e.xbutton.button == Button1)
                    QueuePointer(window, kWmLButtonDown, e.xbutton.x, e.xbutton.y, e.xbutton.state);
                break;
            case ButtonRelease:
                if (e.xbutton.button == Button1)
                    QueuePointer(window, kWmLButtonUp, e.xbutton.x, e.xbutton.y, e.xbutton.state);
                break;
            case MotionNotify: {
                int64_t handled = SendMessage(window, kWmSetCursor, window, kHitClient | (int64_t{kWmMouseMove} << 16));
                {
                    std::lock_guard lock(mStateMutex);
                    ApplyPointer(window, handled != 0 || mClassPointerHidden[window]);
                }
                QueuePointer(window, kWmMouseMove, e.xmotion.x, e.xmotion.y, e.xmotion.state);
                break;
            }
            case LeaveNotify:
                if (e.xcrossing.mode == NotifyNormal && e.xcrossing.detail != NotifyInferior) PointerLeft(window);
                break;
            case Expose:
                if (e.xexpose.count == 0) InvalidateWindow(window);
                break;
            case ClientMessage:
                if (e.xclient.message_type == mWmProtocols && static_cast<Atom>(e.xclient.data.l[0]) == mWmDelete) {
                    SendMessage(window, kWmClose, 0, 0);
                }
                break;
            case FocusIn:
            case FocusOut: {
                if (e.xfocus.mode == NotifyGrab || e.xfocus.mode == NotifyUngrab || e.xfocus.detail == NotifyPointer)
                    break;
                // Like the system this stands in for, activation and size changes go straight to the
                // procedure; only input is queued.
                bool in = e.type == FocusIn;
                SendMessage(window, in ? kWmSetFocus : kWmKillFocus, 0, 0);
                SendMessage(window, kWmActivateApp, in ? 1 : 0, 0);
                break;
            }
            case MapNotify:
            case UnmapNotify: {
                SendMessage(window, kWmSize, e.type == MapNotify ? kSizeRestored : kSizeMinimized, 0);
                break;
            }
            case ConfigureNotify: {
                TWindowPos pos{e.xconfigure.x, e.xconfigure.y, e.xconfigure.width, e.xconfigure.height};
                SendMessage(window, kWmWindowPosChanging, 0, reinterpret_cast<int64_t>(&pos));
                break;
            }
            case DestroyNotify:
                if (e.xdestroywindow.window == window) {
                    mGone.insert(window); // gone with its parent: tell the procedure, as a destroy would
                    DestroyWindow(window);
                }
                break;
            default: break;
        }
    }

    Display* mDisplay;
    ::Window mRoot = 0;
    ::Window mHelper = 0;
    Cursor mBlankCursor = 0;
    Atom mWmProtocols = 0, mWmDelete = 0, mNetWmState = 0, mNetWmStateFullscreen = 0, mNetActiveWindow = 0;
    Atom mNetWmName = 0, mNetSupportingCheck = 0, mClipboard = 0, mUtf8 = 0, mTargets = 0, mTransfer = 0;
    std::string mClipboardText;
    std::map<WindowHandle, TWindowBox> mFullscreen; // with the place to return to
    std::set<WindowHandle> mGone;
    std::set<unsigned> mDown;
    std::mutex mStateMutex;
    std::map<WindowHandle, bool> mChild;
    std::map<WindowHandle, bool> mClassPointerHidden;
    std::map<WindowHandle, bool> mPointerHidden;
};

} // namespace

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
