// Xlib events turned into the window system's messages: keys, pointer, paint, focus, size.
#include "platform/sys/x11/xlibwindowsystem.h"

#if __has_include(<X11/Xlib.h>)

#include <X11/Xutil.h>

#include "sys/keys.h"

#include "platform/sys/x11/xlibsystem.h"

namespace sys {

namespace {

constexpr uint32_t kUnicodeKeysymBase = 0x01000000;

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
    while (XPending(mDisplay) > 0) {
        XEvent e;
        XNextEvent(mDisplay, &e);
        HandleEvent(e);
    }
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

} // namespace sys

#endif
