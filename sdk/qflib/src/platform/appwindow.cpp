// The application window and its window procedure.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "debug.h"
#include "hostlink.h"
#include "platform.h"
#include "soundmanager.h"
#include "platform/display/imageload.h"
#include "platform/platformdata.h"
#include "qfbuildinfo.h"
#include "sys/hostchannel.h"
#include "sys/window.h"

namespace {

constexpr int kInitialWindowSize = 100; // the display mode sets the real size
constexpr const char* kWindowTitle = "Quillfen";

// The desktop's name of the program: the product's, the same for every install (task-bar
// grouping, window rules); the install itself is named by the class name, which a second start
// looks for.
std::string ResourceName()
{
    std::string name = QF_PRODUCT_NAME;
    // Only ASCII capitals are changed, so the result does not depend on the locale.
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return name;
}

// Hit-test codes that would let the mouse resize the window: the grow box (4), the maximise
// button and every sizing border (9 to 18).
bool IsSizingHit(int64_t code)
{
    return code == 4 || (code >= 9 && code <= 18);
}

constexpr const char* kIconImage = "ui/screens/mabowin.png"; // the waitress's portrait
constexpr int kIconSide = 64;                                   // a size panels and switchers scale well

// The picture fitted into a square icon (kept in shape, centred, transparent around it), each
// icon pixel the average of the picture pixels it covers.
std::vector<uint32_t> MakeIcon(const TDecodedImage& image, int side)
{
    // Zero pixels are fully transparent, which leaves the margins around the picture clear.
    std::vector<uint32_t> icon(static_cast<size_t>(side) * side, 0);
    const int longest = std::max(image.width, image.height);
    // The longer side fills the icon and the other shrinks in proportion, but to no less than one
    // pixel. A 200 by 100 picture in a 64 icon becomes 64 by 32, with top at 16.
    const int width = std::max(1, image.width * side / longest), height = std::max(1, image.height * side / longest);
    const int left = (side - width) / 2, top = (side - height) / 2;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // The half-open range of picture columns under this icon pixel. With 200 columns on
            // 64, x = 1 covers columns 3 to 5. When a small picture is enlarged the range could be
            // empty, so it is widened to one column and count below is never zero.
            const int x0 = x * image.width / width, x1 = std::max(x0 + 1, (x + 1) * image.width / width);
            const int y0 = y * image.height / height, y1 = std::max(y0 + 1, (y + 1) * image.height / height);
            // The four bytes of a pixel are summed and averaged separately, so that no channel
            // carries into the next.
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += (image.pixels[static_cast<size_t>(sy) * image.side + sx] >> (8 * c)) & 0xFF;
            const uint32_t count = static_cast<uint32_t>((x1 - x0) * (y1 - y0));
            uint32_t pixel = 0;
            for (int c = 0; c < 4; ++c)
                pixel |= (sum[c] / count) << (8 * c);
            icon[static_cast<size_t>(top + y) * side + left + x] = pixel;
        }
    }
    return icon;
}

// A missing or unreadable picture is only logged, and the window goes on without this icon. The
// file name is appended directly, so assetsFolder must end in a separator.
void SetWindowIcon(sys::WindowHandle window, const char* assetsFolder)
{
    TDecodedImage image;
    // The size check also protects MakeIcon, which divides by the longer side.
    if (!LoadPngFile(std::string(assetsFolder) + kIconImage, image) || image.width <= 0 || image.height <= 0) {
        DebugLog("CreateAppWindow: no icon (%s)", kIconImage);
        return;
    }
    sys::GetWindowSystem()->SetIcon(window, kIconSide, kIconSide, MakeIcon(image, kIconSide));
}

// CreateAppWindow stores this pointer after CreateWindow has returned, so the message handlers
// must cope with null until then.
TPlatform* PlatformOf(uint64_t window)
{
    return static_cast<TPlatform*>(sys::GetWindowSystem()->GetWindowData(window));
}

void SetSoundActive(TPlatformData* data, bool active)
{
    if (data->mSoundManager != nullptr) data->mSoundManager->SetAppActive(active);
}

} // namespace

// Creates the window inside the host's window when embedded, otherwise as a top-level one, and
// then ties it to this platform object. If creation fails, mOwnWindow is left unset.
void TPlatform::CreateAppWindow()
{
    sys::TWindowSystem* windows = sys::GetWindowSystem();
    sys::TWindowParams params;
    params.className = WindowClassName().CStr();
    params.resourceName = ResourceName();
    params.resourceClass = QF_PRODUCT_NAME;
    params.title = kWindowTitle;
    params.width = kInitialWindowSize;
    params.height = kInitialWindowSize;
    params.child = mData->mEmbedded;
    params.parent = mData->mEmbedded ? mData->mParentWindow : sys::kNoWindow;
    params.taskbar = !mData->mEmbedded;
    sys::WindowHandle window = windows->CreateWindow(params, WndProc);
    // Only an embedded window gets a second attempt, this time without a parent.
    if (window == sys::kNoWindow && mData->mEmbedded) {
        DebugLog("CreateAppWindow: host window %llx does not exist; running in a window of its own",
                 static_cast<unsigned long long>(mData->mParentWindow));
        // The stored state changes along with params, because the icon and host channel steps
        // below read it and must treat the window as standalone. The log call above still needs
        // the old parent handle, so it comes first.
        mData->mEmbedded = false;
        mData->mParentWindow = 0;
        params.child = false;
        params.parent = sys::kNoWindow;
        params.taskbar = true;
        window = windows->CreateWindow(params, WndProc);
    }
    if (window == sys::kNoWindow) {
        DebugLog("CreateAppWindow: the window could not be created");
        return;
    }
    mData->mOwnWindow = window;
    // Done before SetActiveWindow, so that any message the activation causes can find the
    // platform.
    windows->SetWindowData(window, this);
    // An embedded window has no task-bar entry of its own and gets no icon.
    if (!mData->mEmbedded) SetWindowIcon(window, mData->mAssetsFolder);
    // Without a channel in the environment this step is skipped. Otherwise the window system takes
    // over ownership, so the descriptor is logged before the move.
    if (std::unique_ptr<sys::THostChannel> channel = sys::THostChannel::FromEnvironment()) {
        DebugLog("CreateAppWindow: host channel on descriptor %d", channel->Descriptor());
        windows->AttachHostChannel(std::move(channel), mData->mParentWindow, window);
    }
    windows->SetActiveWindow(window);
}

// Records a change of the window's active state in flags instead of acting on it. The sound
// follows at once, even where the function then returns early.
void HandleActivation(uint64_t window, bool active, bool force)
{
    TPlatform* platform = PlatformOf(window);
    if (platform == nullptr) return;
    TPlatformData* data = platform->GetData();
    DebugLog("HandleActivation: %d", active ? 1 : 0);
    SetSoundActive(data, active);
    // In fullscreen a change is ignored unless forced; minimising and restoring in WndProc pass
    // force.
    if (data->mDisplayHandler != nullptr && data->mDisplayHandler->IsFullscreen() && !force) return;
    if (active == data->mActive) return;
    DebugLog("HandleActivation[%x]: Switching to %s", static_cast<unsigned>(window), active ? "ACTIVE" : "INACTIVE");
    // A change still pending here is undone by its opposite. If an active window is minimised, the
    // flag is set; if it is restored before the flag is consumed, the flag is cleared again and
    // mActive is back to true, so no change is reported.
    if (data->mActivationChanged) {
        DebugLog("HandleActivation: Cancelling last ACTIVATE message prior to handling");
        data->mActivationChanged = false;
    } else {
        data->mActivationChanged = true;
    }
    data->mActive = active;
}

// Tracks the application's state separately from the window's. Repeated messages with the same
// state stop before the sound call, and the changed flag is never cancelled here.
void HandleApplicationActivation(uint64_t window, bool active)
{
    TPlatform* platform = PlatformOf(window);
    if (platform == nullptr) return;
    TPlatformData* data = platform->GetData();
    if (active == data->mApplicationActive) return;
    data->mApplicationActive = active;
    data->mApplicationActivationChanged = true;
    SetSoundActive(data, active);
}

// Most cases only log or set flags in TPlatformData. A case that returns has fully answered the
// message, while one that breaks also passes it to DefWindowProc.
int64_t WndProc(uint64_t window, uint32_t message, uint64_t wParam, int64_t lParam)
{
    sys::TWindowSystem* windows = sys::GetWindowSystem();
    TPlatform* platform = PlatformOf(window);
    TPlatformData* data = platform ? platform->GetData() : nullptr;
    switch (message) {
        case sys::kWmDestroy: windows->PostQuitMessage(0); return 0;
        case sys::kWmSize:
            if (wParam == sys::kSizeMinimized) {
                DebugLog("WM_SIZE: SIZE_MINIMIZED");
                HandleActivation(window, false, true);
            } else if (wParam == sys::kSizeRestored) {
                DebugLog("WM_SIZE: SIZE_RESTORED");
                HandleActivation(window, true, true);
            }
            break;
        case sys::kWmKillFocus:
            DebugLog("WndProc: WM_KILLFOCUS, %d, %d", static_cast<int>(wParam), static_cast<int>(lParam));
            break;
        case sys::kWmPaint:
            DebugLog("WM_PAINT %x %x %x", static_cast<unsigned>(window), static_cast<unsigned>(wParam),
                     static_cast<unsigned>(lParam));
            if (data) {
                // Nothing is drawn here; the flags ask for a full redraw later.
                data->mRepaintRequested = true;
                data->mForceRedraw = true;
            }
            break;
        case sys::kWmClose:
            // Closing is only requested. Returning here keeps the message from the default
            // handler, so the window stays until the request is acted on.
            if (data) data->mCloseRequested = true;
            return 0;
        // A nonzero answer reports the background as already erased.
        case sys::kWmEraseBackground: return 1;
        case sys::kWmActivateApp: HandleApplicationActivation(window, wParam == 1); break;
        case sys::kWmSetCursor:
            // The low 16 bits of lParam hold the hit-test code, so the pointer is replaced only
            // over the client area; on the frame the default handling applies.
            if ((lParam & 0xFFFF) == sys::kHitClient && data && data->mDisplayHandler &&
                data->mDisplayHandler->HasCursorImage()) {
                return 1; // the software cursor replaces the system pointer
            }
            break;
        case sys::kWmWindowPosChanging:
            if (lParam != 0) {
                const auto* pos = reinterpret_cast<const sys::TWindowPos*>(lParam);
                DebugLog("WM_WINDOWPOSCHANGING: %d,%d,%d,%d", pos->x, pos->y, pos->width, pos->height);
            }
            break;
        case sys::kWmDisplayChange:
            DebugLog("WndProc: WM_DISPLAYCHANGE, %d, %dx%d", static_cast<int>(wParam),
                     static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
            break;
        case sys::kWmNcDestroy:
            DebugLog("WndProc: WM_NCDESTROY, %d, %d", static_cast<int>(wParam), static_cast<int>(lParam));
            break;
        case sys::kWmNcHitTest: {
            // The default handler finds the code first, and sizing codes are then reported as
            // nowhere, so the edges cannot be dragged.
            int64_t code = windows->DefWindowProc(window, message, wParam, lParam);
            return IsSizingHit(code) ? sys::kHitNowhere : code;
        }
        case sys::kWmInitMenuPopup: return 0;
        case sys::kWmMouseMove: {
            TPlatform* current = GetPlatform();
            TPlatformData* d = current ? current->GetData() : nullptr;
            if (d == nullptr) break;
            if (d->mDisplayHandler != nullptr) {
                // The bounds are refreshed only on the first move after the mouse enters, and
                // before the cursor is placed with them.
                if (!d->mMouseTracking) d->mDisplayHandler->UpdateDisplayBounds();
                d->mDisplayHandler->UpdateMouseCursor(sys::PointDataX(lParam), sys::PointDataY(lParam));
            }
            // Leave tracking is requested once per entry; kWmMouseLeave clears the flag, so the
            // next move asks for it again.
            if (!d->mMouseTracking) {
                windows->TrackMouseLeave(window);
                d->mMouseTracking = true;
            }
            break;
        }
        case sys::kWmMouseLeave: {
            TPlatform* current = GetPlatform();
            TPlatformData* d = current ? current->GetData() : nullptr;
            if (d == nullptr) return 0;
            if (d->mDisplayHandler != nullptr) d->mDisplayHandler->EraseMouseCursor();
            // Left for other code to pick up, whereas the drawn cursor is erased right away.
            d->mMouseLeft = true;
            d->mMouseTracking = false;
            return 0;
        }
        // Carries a host command, with its number in wParam and its argument in lParam.
        case sys::kWmUser: HostOnCommand(static_cast<uint32_t>(wParam), static_cast<uint64_t>(lParam)); return 1;
        default: break;
    }
    return windows->DefWindowProc(window, message, wParam, lParam);
}
