// Display set-up, the frame bracket and device loss of the display handler. Known gap: these
// are the least working bodies (a windowless device, no mode fallback, no message boxes); the
// display-modes code replaces this file.
#include "platform/dxdisplayhandler.h"

#include "debug.h"
#include "platform/displayenv.h"

// Rebuilds the device in a fixed order: assets are released, the device pointer is cleared, the
// context is created anew, the states are set, and only then are assets restored. A failed Create
// leaves mDevice null with a restore pending, so IsReady reports false and the event pump can call
// Restore later.
bool TDxDisplayHandler::SetDisplay(int width, int height, bool fullscreen, bool force, bool quiet, bool childWindow)
{
    (void)quiet;
    DebugLog("SetDisplay: %dx%d, %d", width, height, fullscreen ? 1 : 0);
    TDxDisplayHandlerData& d = *mData;
    if (d.mBroken)
        return false;
    // Without a device this shortcut is not taken, so a call with the same size still creates one.
    if (d.mDevice && fullscreen == d.mFullscreen && width == d.mWidth && height == d.mHeight && !force)
        return true;
    d.mWidth = width;
    d.mHeight = height;
    d.mWorkingCount = 0;
    DebugLog("SetDisplay:ReleaseAssets");
    DisplayEnvironment().ReleaseAssets();
    DisplayEnvironment().SetDisplayResetPending();
    d.mFullscreen = fullscreen;
    d.mViewport = {0, 0, static_cast<uint32_t>(width), static_cast<uint32_t>(height), 0.0f, 1.0f};
    d.mFullViewport = d.mViewport;
    d.mViewportStack.clear();
    // Cleared before Create, so a failure cannot leave BeginDraw or IsReady working with the old
    // device.
    d.mDevice = nullptr;
    d.mRestorePending = false;
    const int bits = d.m16BitMode ? 16 : 32;
    const uint32_t flags = 1u | (childWindow ? 2u : 0u);
    if (!d.mDxContext->Create(0, fullscreen, width, height, bits, flags)) {
        RequestRestore();
        return false;
    }
    DebugLog("mDxContext->Create succeeded.");
    d.mFallbackTried = false;
    d.mDevice = d.mDxContext->GetDevice();
    // The list starts afresh with the screen as its first entry, on the back buffer of the new
    // device.
    d.mRenderTargetData.clear();
    auto screen = std::make_shared<SRenderTarget>();
    screen->surface = d.mDxContext->GetBackBuffer();
    screen->width = d.mFullViewport.width;
    screen->height = d.mFullViewport.height;
    d.mRenderTargetData.push_back(screen);
    SetInitialStates();
    ApplyViewport(d.mViewport, true);
    DisplayEnvironment().RestoreAssets();
    return true;
}

void TDxDisplayHandler::GetDisplay(int* width, int* height, bool* fullscreen)
{
    if (width)
        *width = mData->mWidth;
    if (height)
        *height = mData->mHeight;
    if (fullscreen)
        *fullscreen = mData->mFullscreen;
}

// Keeps the size and does not force, so asking for the current mode while a device exists returns
// early in SetDisplay and changes nothing.
bool TDxDisplayHandler::SetFullscreen(bool fullscreen)
{
    DebugLog("SetFullscreen");
    SetDisplay(mData->mWidth, mData->mHeight, fullscreen, false, false, false);
    return true;
}

bool TDxDisplayHandler::IsFullscreen()
{
    return mData->mFullscreen;
}

// A query with a side effect: when the device is missing and no restore is pending, it requests
// one.
bool TDxDisplayHandler::IsReady()
{
    if (mData->mRestorePending)
        return false;
    if (mData->mDevice)
        return true;
    RequestRestore();
    return false;
}

// Only marks and time-stamps the request; the device is rebuilt when Restore runs.
void TDxDisplayHandler::RequestRestore()
{
    mData->mRestorePending = true;
    mData->mFailureStamp = static_cast<uint32_t>(DisplayEnvironment().GetTime());
}

// A one-way step from 32 to 16 bits, which the next SetDisplay reads. Repeated calls return early,
// so they cannot keep asking for restores.
void TDxDisplayHandler::TagOutOfVideoMemory()
{
    if (mData->m16BitMode)
        return;
    mData->m16BitMode = true;
    RequestRestore();
}

// Passes force, because size and mode are unchanged and SetDisplay would otherwise return early
// while a device exists, leaving the restore pending.
void TDxDisplayHandler::Restore()
{
    DisplayEnvironment().ReleaseAssets();
    SetDisplay(mData->mWidth, mData->mHeight, mData->mFullscreen, true, true, DisplayEnvironment().IsEmbedded());
}

// Nests through mDrawDepth: a frame makes it 1 and a render target inside makes it 2. False leaves
// the depth as it was, so only a true result is paired with EndDraw.
bool TDxDisplayHandler::BeginDraw(bool copyFront)
{
    TDxDisplayHandlerData& d = *mData;
    if (!d.mDevice || d.mRestorePending)
        return false;
    if (d.mDrawDepth > 0) {
        // A render target begun inside a frame: the scene is already open.
        ++d.mDrawDepth;
        ApplyViewport(d.mViewport, true);
        return true;
    }
    if (copyFront)
        d.mDxContext->CopyFrontToBack();
    const sys::DisplayResult hr = d.mDevice->BeginScene();
    if (sys::Failed(hr)) {
        LogError(hr, __FILE__, __LINE__);
        if (hr == sys::kErrSurfaceLost)
            RequestRestore();
        return false;
    }
    d.mDrawDepth = 1;
    ++d.mWorkingCount;
    // The clear runs under the full viewport; the current one is put back for drawing.
    ApplyViewport(d.mFullViewport, true);
    d.mDevice->Clear(false, 0, true);
    ApplyViewport(d.mViewport, true);
    return true;
}

void TDxDisplayHandler::EndDraw(bool present)
{
    TDxDisplayHandlerData& d = *mData;
    if (!d.mDevice)
        return;
    ASSERT(d.mDrawDepth > 0 && "mData->mInDraw");
    if (d.mDrawDepth <= 0)
        return;
    // Only the outermost call goes on: from depth 2 to 1 the scene stays open and nothing is
    // presented.
    if (--d.mDrawDepth > 0)
        return;
    sys::DisplayResult hr = d.mDevice->EndScene();
    if (hr == sys::kErrSceneEndFailed) {
        RequestRestore();
        return;
    }
    if (!sys::Failed(hr) && present)
        hr = d.mDxContext->Present();
    if (sys::Failed(hr)) {
        LogError(hr, __FILE__, __LINE__);
        RequestRestore();
    }
}
