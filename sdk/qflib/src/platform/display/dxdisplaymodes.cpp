// Display set-up with its fallbacks between windowed and full screen, recovery after device
// loss, and the frame bracket of the display handler.
#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/displayoutput.h"
#include "platform/display/dxdisplayhandler.h"

namespace {

constexpr uint32_t kHostRetryPaceMs = 1000;   // an embedded display retries a failed set-up at most once a second
constexpr int kRestorePasses = 5;             // waits for another program to give the display back
constexpr int kRestorePassWaitMs = 500;
constexpr int kInactiveFrameWaitMs = 200;     // an inactive application does not spin on frames
constexpr uint32_t kMinWorkingFrames = 3;     // fewer frames since set-up: the display never worked
constexpr int kMinTextureAspect = 64;         // below this ratio the device counts as square-only
constexpr uint32_t kRestoreRetryPaceMs = 250; // a failed set-up is tried again at most four times a second

const char* const kPaletteExitText =
    "You cannot run this application when your video mode is 8 bits or less. Change your display settings and "
    "run again.";
const char* const kMemoryExitText =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again.";
const char* const kFewColorsText =
    "DirectX requires that you have your screen set to 256 color mode or higher for any DirectX application to "
    "run. Please go to your control panel and select 256 color mode or install new video drivers to run this "
    "game. Exiting.";
const char* const kFallbackFailedText =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try changing the "
    "screen resolution and color depth. If that fails, then your video card does not support this game.";


} // namespace

// Records the request, settles whether a window is possible, releases the assets, rebuilds the
// context and, on success, fills in the device, the target stack and the states. When Create fails
// it may call itself with the other mode; mFallbackTried stops this from going round for ever. A
// false result can mean a refusal, a delay or a final failure, and mWidth, mHeight and often
// mRestorePending carry the request on to Restore.
bool TDxDisplayHandler::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow)
{
    DebugLog("SetDisplay: %dx%d, %d", width, height, fullscreen ? 1 : 0);
    TDxDisplayHandlerData& d = *mData;
    TDisplayEnvironment& env = DisplayEnvironment();
    TDisplayOutput& output = DisplayOutput();
    TDXContext& context = *d.mDxContext;
    const uint64_t host = output.GetHostWindow();

    // The request is kept at once: Restore sets up what was asked even when this call stops early.
    const bool sameMode = d.mDevice && width == d.mWidth && height == d.mHeight;
    // sameMode and this copy must be taken before the fields are overwritten, or the comparison
    // further down would compare the request with itself.
    const bool previousFullscreen = d.mFullscreen;
    d.mWidth = width;
    d.mHeight = height;

    // Inside a host window the output is attached first, and a windowed display becomes a child
    // window whatever the caller passed. With no host the clip window is cleared.
    if (env.IsEmbedded()) {
        if (host == 0) {
            context.mClipWindow = 0;
        } else {
            output.AttachToHost(!fullscreen);
            if (!fullscreen)
                childWindow = true;
            output.SetWindowMode(fullscreen, !fullscreen, width, height);
            context.mClipWindow = output.GetAppWindow();
        }
    }
    // Set when the display can never work, and not cleared anywhere in this function. The size
    // asked for has been recorded all the same.
    if (d.mBroken)
        return false;
    // Applies to forced calls too. The unsigned difference stays right when the clock wraps: stamp
    // 0xFFFFFF00 and time 0x100 give 512 ms, so the call is still refused.
    if (host != 0 && d.mFailureStamped && d.mRestorePending &&
        static_cast<uint32_t>(env.GetTime()) - d.mFailureStamp < kHostRetryPaceMs)
        return false;
    if (!env.IsApplicationActive() && !force)
        return false;
    // Counting starts again, because Restore takes a low count as a sign that this set-up has not
    // proved itself.
    d.mWorkingCount = 0;

    // Any colour count other than -1 is treated as a palettised desktop, where no window can be
    // used. A hosted display cannot switch to full screen instead, so it tells the user and ends
    // the process.
    if (!fullscreen && context.mDesktopColorCount != -1) {
        if (host != 0) {
            output.MessageBox(kPaletteExitText, "Error", kMessageIconExclamation, false);
            output.ExitProcess(-1);
            return false;
        }
        DebugLog("SetDisplay Forcing Fullscreen (PALLETTED)");
        fullscreen = true;
    }
    // Compared after the palette rule, so a windowed request that was just turned into full screen
    // also ends here if full screen is already running. force skips this test, which is how
    // Restore rebuilds an unchanged mode.
    if (sameMode && fullscreen == previousFullscreen && !force) {
        d.mFullscreen = fullscreen;
        return true;
    }
    if (!fullscreen && context.mWindowedOutOfMemory) {
        if (host != 0) {
            output.MessageBox(kMemoryExitText, "Error", kMessageIconExclamation, false);
            output.ExitProcess(-1);
            return false;
        }
        DebugLog("SetDisplay Forcing Fullscreen (MEMORY)");
        fullscreen = true;
    }

    DebugLog("SetDisplay:ReleaseAssets");
    // The assets belong to the old device and must go before Create replaces it. Only a successful
    // set-up reaches RestoreAssets at the end.
    env.ReleaseAssets();
    env.SetDisplayResetPending();

    d.mFullscreen = fullscreen;
    d.mViewport = {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    d.mFullViewport = d.mViewport;
    d.mViewportStack.clear();
    // Cleared before Create, so that after a failure the drawing methods find null instead of a
    // device from the earlier display.
    d.mDevice = nullptr;
    d.mRestorePending = false;

    // 16 bits once TagOutOfVideoMemory has been called.
    const int bits = d.m16BitMode ? 16 : 32;
    const uint32_t flags = 1u | (childWindow ? 2u : 0u);
    if (!context.Create(output.GetAppWindow(), fullscreen, width, height, bits, flags)) {
        // Starts the pause that Restore observes. It is kept apart from mFailureStamp, which
        // RequestRestore renews for other reasons as well.
        d.mRetryPending = true;
        d.mRetryStamp = static_cast<uint32_t>(env.GetTime());
        if (context.mFewerThan256Colors) {
            if (!quiet)
                output.MessageBox(kFewColorsText, "Error", kMessageIconNone, false);
            d.mBroken = true;
            output.ExitProcess(-1);
            return false;
        }
        // A hosted display never changes between window and full screen by itself; it asks for
        // another try later.
        if (host != 0) {
            RequestRestore();
            return false;
        }
        // A failure while another program is in front is taken as temporary: the mode is kept and
        // a restore requested, rather than using up the fallback.
        const bool active = env.IsApplicationActive();
        const bool foreground = output.IsForeground();
        if (!active || !foreground) {
            DebugLog("SetDisplay marking DirectX Broken: %s, %s", active ? "ACTIVE" : "INACTIVE",
                     foreground ? "FOREGROUND" : "BACKGROUND");
            RequestRestore();
            return false;
        }
        // Create may itself have found the memory too small, so the flag is tested again here.
        // mFallbackTried must be set before the nested call, so that its failure ends in the
        // branch below.
        const bool palettised = context.mDesktopColorCount != -1;
        if (!fullscreen && (palettised || context.mWindowedOutOfMemory)) {
            if (!quiet)
                output.MessageBox(palettised ? "Cannot run in 256 color mode or lower in a window. Switching to "
                                               "full screen."
                                             : "Cannot run in a window: Insufficient video memory. Switching to "
                                               "full screen.",
                                  "Error", kMessageIconNone, false);
            d.mFallbackTried = true;
            return SetDisplay(width, height, true, force, false, false);
        }
        // The last stop of the recursion. For example, full screen fails, the window then runs out
        // of memory, full screen is tried again and fails, and that third call ends here. The
        // message appears even when quiet is set.
        if (d.mFallbackTried) {
            DebugLog("ERROR FALLBACK FAILED");
            output.MessageBox(kFallbackFailedText, "Error", kMessageIconStop, true);
            output.PostQuit(0);
            d.mBroken = true;
            return false;
        }
        d.mFallbackTried = true;
        if (fullscreen) {
            // The nested call runs before the message, so the box appears after the attempt in a
            // window and whatever its result.
            const bool result = SetDisplay(width, height, false, force, false, false);
            if (!quiet)
                output.MessageBox("Failed to initialize full screen mode. Your video card is not supported. "
                                  "Trying to run in a window.",
                                  "Error", kMessageIconNone, false);
            return result;
        }
        if (!quiet)
            output.MessageBox("Failed to initialize windowed mode. Trying full screen.", "Error", kMessageIconNone,
                              false);
        return SetDisplay(width, height, true, false, false, false);
    }

    DebugLog("mDxContext->Create succeeded.");
    // Success gives the next failure its full set of fallbacks again.
    d.mFallbackTried = false;
    d.mRetryPending = false;
    if (!childWindow)
        output.ShowAppWindow(!fullscreen, fullscreen);

    // The context remains the owner; this pointer is good only until the display is next rebuilt.
    d.mDevice = context.GetDevice();
    const TDeviceCaps& caps = context.GetDeviceCaps();
    d.mSeparateTextureMemories = caps.separateTextureMemories;
    d.mNoSpecularGouraud = !caps.specularGouraud;
    // A device limited to a ratio of 8 counts as square-only, one that allows 64 or more does not,
    // unless it says so itself.
    d.mSquareTexturesOnly = caps.squareOnly || caps.maxTextureAspectRatio < kMinTextureAspect;
    DebugLog("Device desc: \n  dwDevCaps \n  max texture %dx%d\n", caps.maxTextureWidth, caps.maxTextureHeight);

    // Records of render targets from the old device are dropped, and the screen becomes the first
    // entry. IsDrawingToScreen and EndRenderTarget both rely on that entry being there.
    d.mRenderTargetData.clear();
    auto screen = std::make_shared<SRenderTarget>();
    screen->surface = d.mDevice->GetRenderTarget();
    screen->width = d.mFullViewport.width;
    screen->height = d.mFullViewport.height;
    d.mRenderTargetData.push_back(screen);
    // From here the order matters: the states need the device stored above, and the assets come
    // back last, when the target, states and viewport are in place.
    SetInitialStates();
    ApplyViewport(d.mViewport, true);
    env.RestoreAssets();
    return true;
}

// Reports what was last asked for, which need not be a working display. Null pointers are skipped.
void TDxDisplayHandler::GetDisplay(int* width, int* height, bool* fullscreen)
{
    if (width)
        *width = mData->mWidth;
    if (height)
        *height = mData->mHeight;
    if (fullscreen)
        *fullscreen = mData->mFullscreen;
}

// False means that a window is ruled out by the palette or by memory. True means only that
// SetDisplay was called; its own result is dropped.
bool TDxDisplayHandler::SetFullscreen(bool fullscreen)
{
    const TDXContext& context = *mData->mDxContext;
    if (!fullscreen && (context.mDesktopColorCount != -1 || context.mWindowedOutOfMemory))
        return false;
    DebugLog("SetFullscreen");
    SetDisplay(mData->mWidth, mData->mHeight, fullscreen, false, false, false);
    return true;
}

bool TDxDisplayHandler::IsFullscreen()
{
    return mData->mFullscreen;
}

// A missing display or device turns the question into a restore request. While one is pending the
// function returns early, so repeated polling does not renew the failure time and hold back the
// retry of a hosted display.
bool TDxDisplayHandler::IsReady()
{
    if (mData->mRestorePending)
        return false;
    if (mData->mDxContext->HasDisplay() && mData->mDxContext->HasDirect3D() && mData->mDevice)
        return true;
    RequestRestore();
    return false;
}

// Each call renews the time from which a hosted display counts its pause. The separate flag is
// needed because 0 is also a valid time.
void TDxDisplayHandler::RequestRestore()
{
    mData->mRestorePending = true;
    mData->mFailureStamp = static_cast<uint32_t>(DisplayEnvironment().GetTime());
    mData->mFailureStamped = true;
}

// Only the first call has an effect. The lower depth is used at the next SetDisplay, which the
// request brings about.
void TDxDisplayHandler::TagOutOfVideoMemory()
{
    if (mData->m16BitMode)
        return;
    mData->m16BitMode = true;
    RequestRestore();
}

// Chooses the cheapest way back: a display that has drawn enough frames only has its surfaces
// restored, while any other is set up again. It may return with the restore still pending, to be
// called again later.
void TDxDisplayHandler::Restore()
{
    TDxDisplayHandlerData& d = *mData;
    TDisplayEnvironment& env = DisplayEnvironment();
    TDisplayOutput& output = DisplayOutput();
    // The event pump calls this on every turn while the display is not ready: a set-up that just
    // failed is not tried again at once.
    if (d.mRetryPending && static_cast<uint32_t>(env.GetTime()) - d.mRetryStamp < kRestoreRetryPaceMs)
        return;
    // The paths that go on to SetDisplay release the assets a second time, so releasing must bear
    // repetition.
    env.ReleaseAssets();
    if (!d.mDxContext->HasDisplay()) {
        DebugLog("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        SetDisplay(d.mWidth, d.mHeight, d.mFullscreen, true, true, false);
        if (!d.mDxContext->HasDisplay())
            return;
    }

    sys::DisplayResult hr = d.mDxContext->TestCooperativeLevel();
    if (sys::Failed(hr)) {
        if (!env.IsApplicationActive())
            return;
        // Blocks the caller for at most 5 waits of 500 ms, 2.5 seconds in all. Exclusive mode held
        // elsewhere gives up after the first wait; a mere lack of it counts as recovered if the
        // display still exists.
        for (int pass = 0; pass < kRestorePasses && sys::Failed(hr); ++pass) {
            output.Sleep(kRestorePassWaitMs);
            if (hr == sys::kErrExclusiveModeAlreadySet)
                return;
            if (hr == sys::kErrNoExclusiveMode)
                hr = d.mDxContext->HasDisplay() ? sys::kResultOk : hr;
        }
        if (sys::Failed(hr))
            return;
        DebugLog("TRACE:TDxDisplayHandler::Restore %s, %d", __FILE__, __LINE__);
        if (hr != sys::kResultOk)
            DX_LOG_ERROR(hr);
        DebugLog("Restore: Test Cooperative level failed. Calling SetDisplay");
    } else if (d.mWorkingCount >= kMinWorkingFrames) {
        // The count must be earned again: a loss before three more frames leads to a full set-up
        // instead of another restore of the surfaces.
        d.mWorkingCount = 0;
        d.mRestorePending = false;
        hr = d.mDxContext->RestoreAllSurfaces();
        if (sys::Succeeded(hr)) {
            env.RestoreAssets();
            // The surfaces came back empty: every window must draw itself again.
            env.SetDisplayResetPending();
            return;
        }
        // Both branches only log, and control then falls to the SetDisplay at the end.
        if (hr == sys::kErrWrongMode) {
            DebugLog("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
        } else {
            DebugLog("RestoreAllSurfaces failed!\n");
            DX_LOG_ERROR(hr);
        }
    } else {
        // Tested here because the forced call below would skip SetDisplay's own test for an
        // inactive application.
        if (!env.IsApplicationActive()) {
            RequestRestore();
            return;
        }
        DebugLog("TPlatformData::Restore: Working count too small (%u). Calling SetDisplay()", d.mWorkingCount);
    }
    // Forced, because the mode has not changed and SetDisplay would otherwise return at once.
    SetDisplay(d.mWidth, d.mHeight, d.mFullscreen, true, false, false);
}

// Opens a frame, or one more level inside it. A true result must be matched by one EndDraw; after
// false nothing is open and EndDraw must not be called.
bool TDxDisplayHandler::BeginDraw(bool copyFront)
{
    TDxDisplayHandlerData& d = *mData;
    if (!d.mDevice || d.mRestorePending)
        return false;
    if (!DisplayEnvironment().IsApplicationActive()) {
        DisplayOutput().Sleep(kInactiveFrameWaitMs);
        return false;
    }
    if (d.mDrawDepth > 0) {
        // A render target begun inside a frame: the scene is already open.
        ++d.mDrawDepth;
        // An inner level neither clears nor counts as a frame; it only applies the current
        // viewport, which the switch of target has just replaced.
        ApplyViewport(d.mViewport, true);
        return true;
    }
    if (copyFront)
        d.mDxContext->CopyFrontToBack();

    // Raised before the scene opens, so each failure path below has to put it back to 0, or the
    // next frame would be taken for a nested one.
    d.mDrawDepth = 1;
    sys::DisplayResult hr = d.mDxContext->BeginScene();
    if (hr == sys::kErrSurfaceLost) {
        DebugLog("TPlatform::BeginDraw: DDERR_SURFACELOST on BeginScene");
        d.mDrawDepth = 0;
        // Restore may have replaced the device, put off the work or failed, so the state is tested
        // again before the single second attempt.
        Restore();
        if (d.mRestorePending || !d.mDevice)
            return false;
        d.mDrawDepth = 1;
        hr = d.mDxContext->BeginScene();
        if (sys::Failed(hr)) {
            DX_LOG_ERROR(hr);
            RequestRestore();
            d.mDrawDepth = 0;
            return false;
        }
    } else if (sys::Failed(hr)) {
        DX_LOG_ERROR(hr);
        d.mDrawDepth = 0;
        return false;
    }
    // Counted only for scenes really opened; at three, Restore regards the display as one that has
    // worked.
    ++d.mWorkingCount;
    // The full area is set for the clear, so that a smaller viewport does not limit it, and the
    // caller's viewport is put back afterwards.
    ApplyViewport(d.mFullViewport, true);
    d.mDxContext->ClearTarget(false, true);
    ApplyViewport(d.mViewport, true);
    return true;
}

// Closes one level, and only the outermost one ends the scene and may present it: a render target
// inside a frame takes the depth from 2 to 1 and returns here early.
void TDxDisplayHandler::EndDraw(bool present)
{
    TDxDisplayHandlerData& d = *mData;
    if (!d.mDevice)
        return;
    ASSERT(d.mDrawDepth > 0 && "mData->mInDraw");
    if (d.mDrawDepth <= 0)
        return;
    if (--d.mDrawDepth > 0)
        return;

    sys::DisplayResult hr = d.mDxContext->EndScene();
    // This failure is only marked for later, and the frame is not presented; the other failures
    // below restore at once.
    if (hr == sys::kErrSceneEndFailed) {
        RequestRestore();
        return;
    }
    // A scene that failed to end is not presented. Otherwise hr takes the result of Present, so
    // the tests below cover both calls.
    if (sys::Failed(hr))
        DX_LOG_ERROR(hr);
    else if (present)
        hr = d.mDxContext->Present();
    if (hr == sys::kErrSurfaceLost) {
        DebugLog("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene");
        Restore();
    } else if (sys::Failed(hr)) {
        DX_LOG_ERROR(hr);
        DebugLog("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
        Restore();
    }
}
