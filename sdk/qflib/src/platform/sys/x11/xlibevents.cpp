// Xlib events turned into the window system's messages: keys, pointer, paint, focus, size.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xutil.h>

#include "sys/clock.h"
#include "sys/keys.h"

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr uint32_t kUnicodeKeysymBase = 0x01000000;
constexpr int kTypedBytes = 64; // one key press types a few characters at most (an input method's commit)

// The characters of UTF-8 text; a broken sequence ends it.
std::u32string DecodeUtf8(const char* text, int length)
{
    std::u32string out;
    for (int i = 0; i < length;) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= length) break;
        char32_t value = extra == 0 ? c : (c & (0x3F >> extra));
        for (int k = 1; k <= extra; ++k)
            value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(value);
        i += extra + 1;
    }
    return out;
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

} // namespace

void TXlibWindowSystem::PumpInput()
{
    mLastPump = TimeMs();
    while (XPending(mDisplay) > 0) {
        XEvent e;
        XNextEvent(mDisplay, &e);
        // The input method takes the keys it composes with (a dead key waits for the next).
        if (XFilterEvent(&e, None)) continue;
        HandleEvent(e);
    }
}

// Composed characters and keysyms of every script come through the input method (the
// locale's compose rules); without one, from the keysym alone.
void TXlibWindowSystem::OpenInputMethod()
{
    XSetLocaleModifiers("");
    mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
    if (mInputMethod == nullptr) {
        XSetLocaleModifiers("@im=none");
        mInputMethod = XOpenIM(mDisplay, nullptr, nullptr, nullptr);
    }
}

void TXlibWindowSystem::MakeInputContext(::Window window)
{
    if (mInputMethod == nullptr) return;
    XIC context = XCreateIC(mInputMethod, XNInputStyle, XIMPreeditNothing | XIMStatusNothing, XNClientWindow, window,
                            XNFocusWindow, window, nullptr);
    if (context == nullptr) return;
    mInputContexts[window] = context;
    long wanted = 0;
    if (XGetICValues(context, XNFilterEvents, &wanted, nullptr) == nullptr && wanted != 0) {
        XWindowAttributes a{};
        if (Attributes(window, &a)) XSelectInput(mDisplay, window, a.your_event_mask | wanted);
    }
}

std::u32string TXlibWindowSystem::TypedText(XKeyEvent& event, KeySym* keysym)
{
    char buffer[kTypedBytes];
    *keysym = NoSymbol;
    auto context = mInputContexts.find(event.window);
    if (context != mInputContexts.end()) {
        Status status = 0;
        int length = Xutf8LookupString(context->second, &event, buffer, sizeof buffer, keysym, &status);
        if (status == XBufferOverflow) return {};
        if (status != XLookupChars && status != XLookupBoth) length = 0;
        if (status != XLookupKeySym && status != XLookupBoth) *keysym = NoSymbol;
        return DecodeUtf8(buffer, length);
    }
    XLookupString(&event, buffer, sizeof buffer, keysym, nullptr);
    char32_t ch = CharFromKeysym(*keysym);
    return ch ? std::u32string(1, ch) : std::u32string();
}

uint32_t TXlibWindowSystem::ModsFromState(unsigned state)
{
    uint32_t mods = 0;
    if (state & ShiftMask) mods |= kKeyModShift;
    if (state & ControlMask) mods |= kKeyModControl;
    if (state & Mod1Mask) mods |= kKeyModAlt;
    return mods;
}

void TXlibWindowSystem::HandleKey(XKeyEvent& event, bool down)
{
    KeySym typed = NoSymbol;
    std::u32string text;
    if (down) {
        text = TypedText(event, &typed);
    } else {
        char buffer[kTypedBytes];
        XLookupString(&event, buffer, sizeof buffer, &typed, nullptr);
    }
    KeySym base = XLookupKeysym(&event, 0);
    // Control characters come from the key code's own rules (Return, Backspace, Tab, ...).
    if (!text.empty() && text[0] < 0x20) text.clear();
    if (text.empty() && down) {
        char32_t ch = CharFromKeysym(typed);
        if (ch) text.push_back(ch);
    }
    char32_t ch = text.empty() ? 0 : text[0];
    if (event.keycode == 0) { // committed by the input method without a key
        for (char32_t c : text)
            QueueChar(event.window, c);
        return;
    }
    TKeyCode key = KeyFromKeysym(static_cast<uint32_t>(typed >= 0xFFB0 && typed <= 0xFFB9 ? typed : base));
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
    for (size_t i = 1; i < text.size(); ++i)
        QueueChar(event.window, text[i]);
}

void TXlibWindowSystem::QueueChar(::Window window, char32_t ch)
{
    TMessage m;
    m.window = window;
    m.message = kWmChar;
    m.wParam = ch;
    QueueMessage(m);
}

// An embedded window is active while the focus is anywhere in its host's top-level window, as
// a page's plug-in is while its browser window is: a click moving the focus into the game
// inside it changes nothing, and the game draws again when the host is restored.
void TXlibWindowSystem::WatchHostFocus(::Window window, ::Window parent)
{
    ::Window top = TopLevelOf(parent);
    if (top == mRoot || top == 0) return;
    mHostTops[top] = window;
    XWindowAttributes a{};
    if (Attributes(top, &a)) XSelectInput(mDisplay, top, a.your_event_mask | FocusChangeMask | StructureNotifyMask);
}

bool TXlibWindowSystem::HandleHostFocus(const XFocusChangeEvent& event)
{
    auto it = mHostTops.find(event.window);
    if (it == mHostTops.end()) return false;
    if (event.mode == NotifyGrab || event.mode == NotifyUngrab || event.detail == NotifyInferior ||
        event.detail >= NotifyPointer) {
        return true;
    }
    SendMessage(it->second, kWmActivateApp, event.type == FocusIn ? 1 : 0, 0);
    return true;
}

// Window managers send the same place many times (and fight over it in full screen); the
// procedure hears of a change only.
void TXlibWindowSystem::ReportPlace(::Window window, const XConfigureEvent& event)
{
    TWindowPos pos{event.x, event.y, event.width, event.height};
    auto it = mReportedPlace.find(window);
    if (it != mReportedPlace.end() && it->second.x == pos.x && it->second.y == pos.y &&
        it->second.width == pos.width && it->second.height == pos.height) {
        return;
    }
    mReportedPlace[window] = pos;
    SendMessage(window, kWmWindowPosChanging, 0, reinterpret_cast<int64_t>(&pos));
}

void TXlibWindowSystem::QueuePointer(::Window window, uint32_t message, int x, int y, unsigned state)
{
    TMessage m;
    m.window = window;
    m.message = message;
    m.lParam = MakePointData(x, y);
    m.keyMods = ModsFromState(state);
    QueueMessage(m);
}

void TXlibWindowSystem::HandleEvent(XEvent& e)
{
    if (e.type == SelectionRequest) {
        AnswerSelection(e.xselectionrequest);
        return;
    }
    if (e.type == SelectionClear) return;
    if (e.type == MappingNotify) { // another keyboard layout: keys are read with the new one
        XRefreshKeyboardMapping(&e.xmapping);
        return;
    }
    ::Window window = e.xany.window;
    if ((e.type == FocusIn || e.type == FocusOut) && HandleHostFocus(e.xfocus)) return;
    if (e.type == ConfigureNotify) {
        // A host's window moved: the game's window inside it moved on the screen too.
        auto host = mHostTops.find(window);
        if (host != mHostTops.end()) ForgetPlace(host->second);
    }
    if (!IsOwnWindow(window)) return;
    switch (e.type) {
        case KeyPress: HandleKey(e.xkey, true); break;
        case KeyRelease: HandleKey(e.xkey, false); break;
        case ButtonPress:
            TrackPointer(window, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root);
            if (e.xbutton.button == Button1)
                QueuePointer(window, kWmLButtonDown, e.xbutton.x, e.xbutton.y, e.xbutton.state);
            break;
        case ButtonRelease:
            TrackPointer(window, e.xbutton.x, e.xbutton.y, e.xbutton.x_root, e.xbutton.y_root);
            if (e.xbutton.button == Button1)
                QueuePointer(window, kWmLButtonUp, e.xbutton.x, e.xbutton.y, e.xbutton.state);
            break;
        case MotionNotify: {
            TrackPointer(window, e.xmotion.x, e.xmotion.y, e.xmotion.x_root, e.xmotion.y_root);
            int64_t handled = SendMessage(window, kWmSetCursor, window, kHitClient | (int64_t{kWmMouseMove} << 16));
            {
                std::lock_guard lock(mStateMutex);
                ApplyPointer(window, handled != 0 || mClassPointerHidden[window]);
            }
            QueuePointer(window, kWmMouseMove, e.xmotion.x, e.xmotion.y, e.xmotion.state);
            break;
        }
        case EnterNotify: TrackPointer(window, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root, e.xcrossing.y_root); break;
        case LeaveNotify:
            TrackPointer(window, e.xcrossing.x, e.xcrossing.y, e.xcrossing.x_root, e.xcrossing.y_root);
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
            auto context = mInputContexts.find(window);
            if (context != mInputContexts.end()) {
                if (in) {
                    XSetICFocus(context->second);
                } else {
                    XUnsetICFocus(context->second);
                }
            }
            SendMessage(window, in ? kWmSetFocus : kWmKillFocus, 0, 0);
            if (!IsChild(window)) SendMessage(window, kWmActivateApp, in ? 1 : 0, 0);
            break;
        }
        case MapNotify:
        case UnmapNotify: {
            ForgetPlace(window);
            SendMessage(window, kWmSize, e.type == MapNotify ? kSizeRestored : kSizeMinimized, 0);
            break;
        }
        case ReparentNotify: ForgetPlace(window); break;
        case ConfigureNotify:
            // Its coordinates are the parent's (a frame's, under a window manager): asked anew once.
            ForgetPlace(window);
            ReportPlace(window, e.xconfigure);
            break;
        case DestroyNotify:
            if (e.xdestroywindow.window == window) {
                mGone.insert(window); // gone with its parent: tell the procedure, as a destroy would
                DestroyWindow(window);
            }
            break;
        default: break;
    }
}

} // namespace sys

#endif
