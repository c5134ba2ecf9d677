// The event pump: one engine event per call of TPlatform::GetEvent.
#include <algorithm>
#include <cerrno>

#include "debug.h"
#include "hostlink.h"
#include "modalwindow.h"
#include "platform.h"
#include "soundmanager.h"
#include "platform/platformdata.h"
#include "sys/clock.h"
#include "sys/keys.h"
#include "sys/window.h"
#include "windowmanager.h"

namespace {

constexpr uint32_t kPumpWaitMs = 1;
// The longest idle wait: tasks that run on every pass (a script polling for messages) and work
// that announces no time of its own still get a pass each frame at 60 Hz.
constexpr int32_t kFrameWaitMs = 16;
// A picture that nothing changed (no present, no message) for kStillAfterMs is still: then
// such work gets a pass every kStillWaitMs only. Tasks due sooner still wake the pump on time.
constexpr uint32_t kStillAfterMs = 100;
constexpr int32_t kStillWaitMs = 100;

void SetEvent(TEvent* out, int type, int param = 0, int x = 0, int y = 0)
{
    out->type = type;
    out->param = param;
    out->x = x;
    out->y = y;
}

// Mouse position in display coordinates, each coordinate as a signed 16-bit value.
void MousePosition(TPlatformData* data, int* x, int* y)
{
    int px = 0, py = 0;
    if (data->mDisplayHandler != nullptr) {
        TIntPoint point = data->mDisplayHandler->GetMousePosition();
        px = point.x;
        py = point.y;
    } else if (data->mOwnWindow != 0) {
        sys::GetWindowSystem()->GetPointerPosition(data->mOwnWindow, &px, &py);
    }
    *x = static_cast<int16_t>(px);
    *y = static_cast<int16_t>(py);
}

void SetMouseEvent(TPlatformData* data, TEvent* out, int type)
{
    int x, y;
    MousePosition(data, &x, &y);
    SetEvent(out, type, 0, x, y);
}

void TranslateAndDispatch(sys::TWindowSystem* windows, const sys::TMessage& message)
{
    windows->TranslateMessage(message);
    windows->DispatchMessage(message);
}

// In full screen the window stays the foreground window and first in the z-order. A window
// manager does that for a full-screen window itself, and a window the user chose keeps the
// focus; only on a bare X server does the engine hold the window in front.
void KeepInFront(TPlatformData* data)
{
    sys::TWindowSystem* windows = sys::GetWindowSystem();
    sys::WindowHandle own = data->mOwnWindow;
    if (own == 0 || windows->DesktopKeepsFullscreenInFront()) return;
    if (!windows->IsTopmost(own)) DebugLog("Window does NOT have topmost style");
    sys::WindowHandle foreground = windows->GetForegroundWindow();
    if (foreground != own) {
        DebugLog("Forcing foreground. Previous foreground window: %x", static_cast<unsigned>(foreground));
        if (!windows->SetForegroundWindow(own))
            DebugLog("Error using BringWindowToTop: %x", static_cast<unsigned>(errno));
    }
    windows->SetActiveWindow(own);
    sys::TWindowBox box = windows->GetScreenBox(own);
    if (box.left != 0 || box.top != 0) windows->ShowNormal(own);
    if (!windows->IsTopOfZOrder(own)) {
        // Full screen is a desktop-size window showing the scaled picture, not the viewport's size.
        sys::TWindowBox screen = windows->GetScreenSize();
        DebugLog("SetWindowPos %d, %d", screen.right - screen.left, screen.bottom - screen.top);
        if (!windows->SetWindowPosTop(own, 0, 0, screen.right - screen.left, screen.bottom - screen.top)) {
            DebugLog("Error using BringWindowToTop: %x", static_cast<unsigned>(errno));
        }
    }
}

// Pending state changes, first match wins; false when none is pending.
bool TakePendingEvent(TPlatformData* data, TEvent* out)
{
    if (data->mDisplayResetPending) {
        data->mDisplayResetPending = false;
        SetEvent(out, kEventDisplayReset);
        return true;
    }
    if (data->mActivationChanged) {
        data->mActivationChanged = false;
        DebugLog("Handling Active State Change to %s", data->mActive ? "ACTIVE" : "INACTIVE");
        SetEvent(out, kEventActivate, data->mActive ? 1 : 0);
        return true;
    }
    if (data->mForceRedraw) {
        data->mForceRedraw = false;
        DebugLog("FORCING REDRAW");
        SetEvent(out, kEventRedraw);
        return true;
    }
    if (data->mApplicationActivationChanged) {
        data->mApplicationActivationChanged = false;
        SetEvent(out, kEventActivate, data->mApplicationActive ? 1 : 0);
        return true;
    }
    if (data->mCloseRequested) {
        data->mCloseRequested = false;
        SetEvent(out, kEventClose);
        return true;
    }
    if (data->mMouseLeft) {
        data->mMouseLeft = false;
        SetMouseEvent(data, out, kEventMouseLeave);
        return true;
    }
    return false;
}

void IdleWork(TPlatformData* data)
{
    TDisplayHandler* display = data->mDisplayHandler;
    if (display != nullptr && display->IsFullscreen() && data->mActive && !data->mActivationChanged) KeepInFront(data);
    if (data->mSoundManager != nullptr) data->mSoundManager->ReleaseParked();
    data->mFrameTasks.RunTasks(0);
}

// How long an idle turn may wait for input: until the soonest task of the platform or the top
// modal window falls due, a frame at most (longer on a still picture). Pending messages and
// redraws keep the old millisecond wait, so a screen that cannot draw never spins.
uint32_t IdleWaitMs(TPlatformData* data)
{
    const bool still = sys::TimeMs() - data->mLastActivity >= kStillAfterMs;
    int32_t wait = std::min(still ? kStillWaitMs : kFrameWaitMs, data->mFrameTasks.GetTimeUntilDue());
    if (TWindowManager* manager = data->mWindowManager) {
        if (TModalWindow* top = manager->GetTopModal()) wait = std::min(wait, top->GetTimeUntilDue());
        if (manager->HasUpdateWaiting()) wait = std::min(wait, static_cast<int32_t>(kPumpWaitMs));
    }
    return static_cast<uint32_t>(std::max(wait, 0));
}

} // namespace

void TPlatform::GetEvent(TEvent* out)
{
    if (out == nullptr) return;
    TPlatformData* data = mData;
    sys::TWindowSystem* windows = sys::GetWindowSystem();
    SetEvent(out, kEventNone);
    HostSendSessionReady();

    // A page pause holds the whole game: only window messages run, and only quit gets out.
    while (HostIsPaused()) {
        sys::SleepMs(kPumpWaitMs);
        sys::TMessage message;
        if (!windows->PeekMessage(&message, true)) continue;
        if (message.message == sys::kWmQuit) {
            SetEvent(out, kEventQuit);
            return;
        }
        TranslateAndDispatch(windows, message);
    }

    // While the display is not ready messages still run, so close and quit get through.
    if (data->mDisplayHandler != nullptr && !data->mDisplayHandler->IsReady()) {
        if (data->mActive && !data->mActivationChanged) data->mDisplayHandler->Restore();
        sys::TMessage message;
        if (windows->PeekMessage(&message, true)) {
            if (message.message == sys::kWmQuit) {
                TRACE();
                SetEvent(out, kEventQuit);
            }
            TranslateAndDispatch(windows, message);
        } else {
            windows->WaitForInput(kPumpWaitMs);
        }
        if (out->type == kEventNone && data->mCloseRequested) {
            data->mCloseRequested = false;
            SetEvent(out, kEventClose);
        }
        return;
    }

    if (TakePendingEvent(data, out)) return;

    sys::TMessage message;
    if (!windows->PeekMessage(&message, true)) {
        IdleWork(data);
        SetEvent(out, kEventIdle);
        // The only wait of the game's loop; input ends it early.
        windows->WaitForInput(IdleWaitMs(data));
        return;
    }
    data->mLastActivity = sys::TimeMs();

    switch (message.message) {
        case sys::kWmPaint:
            windows->ValidateWindow(message.window);
            SetEvent(out, kEventRedraw);
            break;
        case sys::kWmQuit:
            TRACE();
            SetEvent(out, kEventQuit);
            break;
        case sys::kWmKeyDown:
        case sys::kWmSysKeyDown: {
            int vk = static_cast<int>(message.wParam);
            bool extended = (message.lParam & sys::kKeyDataExtended) != 0;
            bool altHeld = message.message == sys::kWmSysKeyDown && (message.lParam & sys::kKeyDataAltHeld) != 0;
            int mods = (windows->IsKeyDown(sys::kVkControl) ? kModCtrl : 0) |
                       (windows->IsKeyDown(sys::kVkShift) ? kModShift : 0) | (extended ? kModExtended : 0);
            if (!altHeld) {
                // Insert alone and with Control are clipboard keys of other programs; only Shift+Insert counts.
                if (vk == sys::kVkInsert && (mods & ~kModExtended) != kModShift) break;
                SetEvent(out, kEventKeyDown, vk, mods);
                break;
            }
            if (vk == sys::kVkReturn) {
                if (data->mEmbedded || data->mDisplayHandler == nullptr) break;
                data->mDisplayHandler->SetFullscreen(!data->mDisplayHandler->IsFullscreen());
                SetEvent(out, kEventFullscreenToggled, data->mDisplayHandler->IsFullscreen() ? 1 : 0);
                break;
            }
            SetEvent(out, kEventKeyDown, vk, kModAlt | mods);
            break;
        }
        case sys::kWmKeyUp: SetEvent(out, kEventKeyUp, static_cast<int>(message.wParam)); break;
        case sys::kWmChar: SetEvent(out, kEventChar, static_cast<int>(message.wParam)); break;
        case sys::kWmMouseMove: SetMouseEvent(data, out, kEventMouseMove); break;
        case sys::kWmLButtonDown:
            if (data->mEmbedded) windows->SetFocus(data->mOwnWindow);
            windows->SetCapture(data->mOwnWindow);
            SetMouseEvent(data, out, kEventMouseDown);
            break;
        case sys::kWmLButtonUp:
            windows->ReleaseCapture();
            SetMouseEvent(data, out, kEventMouseUp);
            break;
        case sys::kWmCaptureChanged:
            if (static_cast<uint64_t>(message.lParam) != data->mOwnWindow) SetEvent(out, kEventMouseLeave);
            break;
        default: break;
    }
    TranslateAndDispatch(windows, message);
}
