// The display context: display creation with the engine's minimum requirements, the memory of
// failed set-ups, the scene bracket, presenting and the fault injector.
#include "platform/display/dxcontext.h"

#include <algorithm>

#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "sys/soft3d.h"

namespace {

constexpr int kMinTextureSide = 1024;     // the engine's largest textures
constexpr int kPaletteColorLimit = 16;    // desktops with this many colours or fewer cannot run

size_t FaultSlot(TFrameStep step) { return static_cast<size_t>(step); }

} // namespace

// The context and the task point at each other, and either may be destroyed first. Whichever goes
// clears the other's pointer, so neither follows a dangling one.
TMouseRestoreTask::~TMouseRestoreTask()
{
    if (mContext)
        mContext->mRestoreTask = nullptr;
}

bool TMouseRestoreTask::Run()
{
    if (!mContext)
        return false;
    mContext->RestoreMouseImage();
    return true;
}

TDXContext::TDXContext()
{
    const TDesktopInfo desktop = DisplayOutput().GetDesktop();
    mDesktopColorCount = desktop.colorCount;
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
}

TDXContext::~TDXContext()
{
    // The task can outlive the context in the restore list; with mContext null its Run returns
    // false and the list drops it.
    if (mRestoreTask)
        mRestoreTask->mContext = nullptr;
    ReleaseDevice();
    mCursorImage.reset();
    mCursorSurface.reset();
    mSaveUnder = {};
}

// Tears down the old display first, then tests the desktop, makes the display, checks the device's
// abilities, and builds the z-buffer and device on the new back buffer. A false return therefore
// means the old display is gone too, whichever check failed.
bool TDXContext::Create(uint64_t window, bool fullscreen, int width, int height, int bitsPerPixel, uint32_t flags)
{
    // The lock keeps the cursor thread off the surfaces while they are replaced. It has to be
    // recursive, as ReleaseDevice and ResetCursor take it again on the same thread.
    std::lock_guard lock(mMouseMutex);
    DebugLog("TDXContext::Create %s:%dx%d, %dbpp", fullscreen ? "full" : "windowed", width, height, bitsPerPixel);
    TDisplayOutput& output = DisplayOutput();
    const bool embedded = output.GetHostWindow() != 0;
    if (embedded) {
        // An embedded game always gets a windowed display.
        fullscreen = false;
        mWindowedOutOfMemory = false;
    }
    ReleaseDevice();

    const TDesktopInfo desktop = output.GetDesktop();
    mDesktopColorCount = desktop.colorCount;
    mDesktopWidth = desktop.width;
    mDesktopHeight = desktop.height;
    // A window must be smaller than the desktop in both directions: 800x600 on an 800x600 desktop
    // is refused, while full screen or an embedded game skips this test.
    if (!embedded && !fullscreen && !(width < mDesktopWidth && height < mDesktopHeight))
        return false;
    // -1 stands for more than 256 colours and passes. With 16 colours or fewer nothing can run and
    // the reason is remembered; with 256, full screen goes on and a window is refused.
    if (mDesktopColorCount != -1) {
        if (mDesktopColorCount <= kPaletteColorLimit) {
            mFewerThan256Colors = true;
            return false;
        }
        if (!fullscreen)
            return false;
    }
    // After one windowed attempt ran out of video memory, further ones fail at once without
    // trying.
    if (!fullscreen && mWindowedOutOfMemory)
        return false;

    int surfaceWidth = width;
    int surfaceHeight = height;
    sys::DisplayResult hr;
    if (fullscreen) {
        hr = mDisplay.CreateFullScreenDisplay(window, width, height, bitsPerPixel, flags & 0xFFFF);
        if (sys::Failed(hr)) {
            DX_LOG_ERROR(hr);
            return false;
        }
    } else {
        if (DisplayEnvironment().IsEmbedded()) {
            const float scale = DisplayEnvironment().GetDisplayScale();
            // Adding 0.5 rounds to the nearest pixel: at scale 1.25 a width of 801 gives 1001.25
            // and becomes 1001. mLogicalWidth keeps the unscaled width, which ReadPointer needs.
            surfaceWidth = static_cast<int>(width * scale + 0.5f);
            surfaceHeight = static_cast<int>(height * scale + 0.5f);
        }
        hr = mDisplay.CreateWindowedDisplay(window, mClipWindow, surfaceWidth, surfaceHeight,
                                            mVideoMemoryBackBuffer, (flags & 2) != 0);
        if (hr == sys::kErrOutOfVideoMemory)
            mWindowedOutOfMemory = true;
        if (sys::Failed(hr)) {
            DX_LOG_ERROR(hr);
            return false;
        }
    }
    mDisplayBits = mDisplay.GetBitsPerPixel();
    mLogicalWidth = width;
    mDirect3D = true;

    mCaps = output.GetDeviceCaps();
    if (!mCaps.colorGouraud || (!mCaps.hardwareRasterization && !embedded)) {
        DebugLog("TDXContext::Create failed! Could not find a hardware renderer.");
        return false;
    }

    mZBuffer = sys::TSurface::Create(surfaceWidth, surfaceHeight, sys::TPixelFormat::kXrgb8888,
                                     sys::kSurfaceZBuffer);
    if (!mZBuffer) {
        DX_LOG_ERROR(sys::kErrOutOfMemory);
        return false;
    }
    const sys::TSurfacePtr back = mDisplay.GetBackBuffer();
    const sys::TPixelFormatDesc format = back->FormatDesc();
    DebugLog("Backbuffer info DDSURFACE: (%dx%d) Bits: %d", back->Width(), back->Height(), mDisplayBits);
    // Opaque magenta in the display's format.
    mColorKey = format.redMask | format.blueMask | format.alphaMask;
    // ClearTarget finds the z-buffer through this attachment, so it must be in place before frames
    // are cleared.
    back->Attach(mZBuffer);

    mDevice = std::make_unique<sys::TSoftDevice>();
    hr = mDevice->SetRenderTarget(back);
    if (sys::Failed(hr)) {
        DX_LOG_ERROR(hr);
        mDevice.reset();
        return false;
    }
    mDevice->SetFrameSurface(back);
    ResetCursor();
    if (mCaps.maxTextureWidth < kMinTextureSide || mCaps.maxTextureHeight < kMinTextureSide) {
        DebugLog("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
        ReleaseDevice();
        return false;
    }
    mSourceColorKey = true;
    DebugLog("Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n", "softdevice",
             "software rasteriser");
    return true;
}

void TDXContext::ReleaseDevice()
{
    std::lock_guard lock(mMouseMutex);
    // The device goes before the z-buffer and the display it draws on, and a pending depth clear
    // is dropped with them so that it cannot reach a surface of the old display.
    mDevice.reset();
    mDirect3D = false;
    mDepthPending.reset();
    mZBuffer.reset();
    mDisplay.RestoreDisplayMode();
    mDisplay.DestroyObjects();
    mActive = false;
}

// Clears colour at once but only notes the depth clear in mDepthPending and mDepthRect. Code that
// tests depth must call SettleDepth first, or it compares against old values.
sys::DisplayResult TDXContext::ClearTarget(bool target, bool zbuffer)
{
    if (!mDevice)
        return sys::kErrInvalidPointer;
    const sys::DisplayResult hr = mDevice->Clear(target, 0, zbuffer);
    const sys::TSurfacePtr surface = mDevice->GetRenderTarget();
    if (sys::Failed(hr) || !zbuffer || !surface || !surface->Attached())
        return hr;
    // The device keeps no depth of its own: the 3D triangles test against the attached z-buffer.
    const sys::TDeviceViewport vp = mDevice->GetViewport();
    sys::TIntRect rect{static_cast<int>(vp.x), static_cast<int>(vp.y), static_cast<int>(vp.x + vp.width),
                       static_cast<int>(vp.y + vp.height)};
    // There is room for one pending surface, so a clear owed to another z-buffer is carried out
    // before this one is noted.
    if (mDepthPending && mDepthPending != surface->Attached())
        SettleDepth();
    // Two waiting clears of the same z-buffer merge into one bounding box: (0,0)-(100,100) and
    // (50,50)-(200,200) become (0,0)-(200,200).
    if (mDepthPending)
        rect = {std::min(rect.left, mDepthRect.left), std::min(rect.top, mDepthRect.top),
                std::max(rect.right, mDepthRect.right), std::max(rect.bottom, mDepthRect.bottom)};
    mDepthPending = surface->Attached();
    mDepthRect = rect;
    return hr;
}

void TDXContext::SettleDepth()
{
    if (!mDepthPending)
        return;
    sys::ClearDepth(*mDepthPending, mDepthRect, sys::kZBufferFar);
    mDepthPending.reset();
}

void TDXContext::SetChangedArea(const std::vector<sys::TIntRect>& rects)
{
    // Rectangles add up over several calls in a frame. Even an empty list sets mAreaTold, which
    // tells EndScene that nothing changed. BeginScene clears both, so call this between the two.
    mToldArea.insert(mToldArea.end(), rects.begin(), rects.end());
    mAreaTold = true;
}

bool TDXContext::CopyFrontToBack()
{
    return true;
}

sys::DisplayResult TDXContext::TakeFault(TFrameStep step)
{
    const sys::DisplayResult fault = mFaults[FaultSlot(step)];
    // A fault fires once: reading it puts the slot back to success.
    mFaults[FaultSlot(step)] = sys::kResultOk;
    return fault;
}

void TDXContext::InjectFault(TFrameStep step, sys::DisplayResult code)
{
    mFaults[FaultSlot(step)] = code;
}

sys::DisplayResult TDXContext::BeginScene()
{
    if (!mDevice)
        return sys::kErrInvalidPointer;
    if (const sys::DisplayResult fault = TakeFault(TFrameStep::kBegin); sys::Failed(fault))
        return fault;
    mAreaTold = false;
    mToldArea.clear();
    return mDevice->BeginScene();
}

sys::DisplayResult TDXContext::EndScene()
{
    if (!mDevice)
        return sys::kErrInvalidPointer;
    // The scene is closed even when the end is made to fail, as a failing device leaves it.
    const sys::DisplayResult hr = mDevice->EndScene();
    // The device knows best where a frame differs from the last one; else a frame on the back
    // buffer changed what it told, or may have changed anything.
    std::vector<sys::TIntRect> changes;
    // The device's own list replaces the told rectangles. Without either, a frame on the back
    // buffer marks everything changed, while one on another target marks nothing.
    if (mDevice->GetFrameChanges(&changes))
        mToldArea.swap(changes);
    else if (!mAreaTold && mDevice->GetRenderTarget() == mDisplay.GetBackBuffer())
        mDisplay.MarkAllChanged();
    for (const sys::TIntRect& rect : mToldArea)
        mDisplay.AddChanged(rect);
    mToldArea.clear();
    if (const sys::DisplayResult fault = TakeFault(TFrameStep::kEnd); sys::Failed(fault))
        return fault;
    return hr;
}

sys::DisplayResult TDXContext::Present()
{
    // Held for the whole present, so the cursor thread cannot move the cursor between drawing it
    // in, copying the frame and taking it out.
    std::lock_guard lock(mMouseMutex);
    mDisplay.UpdateBounds();
    if (mSurfaceLost) {
        RestoreMouseImage();
        mSurfaceLost = false;
    }
    // The shown picture holds the cursor where it was last drawn; the new one holds it where
    // it is drawn now: both places change.
    mDisplay.AddChanged(CursorArea(mLastDrawn, mDrawn));
    // Taken before the cursor goes into the back buffer, so that KeepFrame is given the version of
    // the picture without it.
    const uint64_t frameVersion = mDevice ? mDevice->FrameVersion() : 0;
    UpdateMouseCursor(-1, -1, true);
    mDisplay.AddChanged(CursorArea(mLastDrawn, mDrawn));
    // An injected fault skips the present itself, but the cursor is still taken out of the back
    // buffer below.
    sys::DisplayResult hr = TakeFault(TFrameStep::kPresent);
    if (sys::Succeeded(hr))
        hr = mDisplay.Present();
    // Taken out again, the cursor leaves the frame as drawn: the next one may draw only changes
    // (a lost back buffer was cleared).
    const bool erased = EraseFromBack();
    if (erased && sys::Succeeded(hr) && mDevice)
        mDevice->KeepFrame(frameVersion);
    return hr;
}

sys::DisplayResult TDXContext::PresentRect(const TRect& destination, const TRect& source)
{
    return mDisplay.PresentRect(destination, source);
}

sys::DisplayResult TDXContext::TestCooperativeLevel()
{
    return mDisplay.IsOpen() ? sys::kResultOk : sys::kErrNoExclusiveMode;
}

sys::DisplayResult TDXContext::RestoreAllSurfaces()
{
    std::lock_guard lock(mMouseMutex);
    // Restored surfaces may have lost their pixels, so the next present must show everything. Null
    // surfaces are passed over below, and the first failed restore ends the loop.
    mDisplay.MarkAllChanged();
    for (const sys::TSurfacePtr& surface : {mDisplay.GetFrontBuffer(), mDisplay.GetBackBuffer(), mZBuffer}) {
        if (surface && surface->IsLost()) {
            const sys::DisplayResult hr = surface->Restore();
            if (sys::Failed(hr))
                return hr;
        }
    }
    return sys::kResultOk;
}
