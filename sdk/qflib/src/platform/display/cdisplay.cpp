// Display creation: the full-screen attempts over the display devices with the mode choice,
// the windowed display, and presenting.
#include "platform/display/cdisplay.h"

#include "debug.h"

namespace {

constexpr int kLowMemoryBits = 16;
constexpr int kMaxStillDrawingRetries = 100;  // a presenter busy longer than this is an error

sys::TIntRect WholeSurface(const sys::TSurface& surface)
{
    return {0, 0, surface.Width(), surface.Height()};
}

} // namespace

sys::DisplayResult CSurface::Create(int width, int height, sys::TPixelFormat format, uint32_t caps)
{
    mSurface = sys::TSurface::Create(width, height, format, caps);
    return mSurface ? sys::kResultOk : sys::kErrInvalidParams;
}

int ChooseModeDepth(const std::vector<TDisplayModeDesc>& modes, int width, int height, int bitsPerPixel)
{
    int chosen = 0;
    for (const TDisplayModeDesc& mode : modes) {
        if (mode.bitsPerPixel < kMinModeBits || mode.width != width || mode.height != height)
            continue;
        DebugLog("Found Mode: DDSURFACE: (%dx%d) Bits: %d", mode.width, mode.height, mode.bitsPerPixel);
        if (chosen == 0) {
            chosen = mode.bitsPerPixel;
            if (chosen == bitsPerPixel) {
                DebugLog("Exact on the first try!");
                return chosen;
            }
            continue;
        }
        if (mode.bitsPerPixel == bitsPerPixel) {
            DebugLog("Found EXACT");
            return bitsPerPixel;
        }
        if (mode.bitsPerPixel == 16)
            chosen = 16;
    }
    return chosen != 0 ? chosen : bitsPerPixel;
}

CDisplay::~CDisplay()
{
    DestroyObjects();
}

void CDisplay::DestroyObjects()
{
    mPresenter.reset();
    mBack.reset();
    mFront.reset();
    mOpen = false;
}

sys::DisplayResult CDisplay::MakeBuffers(int width, int height)
{
    // The front buffer holds the picture as shown, so the cursor can be drawn on it directly.
    mFront = sys::TSurface::Create(width, height, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    mBack = sys::TSurface::Create(width, height, sys::TPixelFormat::kXrgb8888,
                                  sys::kSurfaceRenderTarget | sys::kSurfaceOffscreen);
    if (!mFront || !mBack) {
        mFront.reset();
        mBack.reset();
        return sys::kErrInvalidParams;
    }
    mChanged.AddAll();
    return sys::kResultOk;
}

sys::DisplayResult CDisplay::CreateFullScreenDisplay(uint64_t window, int width, int height, int bitsPerPixel,
                                                     uint32_t flags)
{
    TDisplayOutput& output = DisplayOutput();
    for (uint32_t attempt = flags >> 16;; ++attempt) {
        const uint32_t lower = flags & 0xFFFF;
        DebugLog("CDisplay::CreateFullScreenDisplay: %dx%d, %d bpp, flags %x", width, height, bitsPerPixel,
                 (attempt << 16) | lower);
        DestroyObjects();
        DebugLog("CDisplay::CreateFullScreenDisplay: %dx%d, %d bpp, flags %x", width, height, bitsPerPixel, lower);

        sys::DisplayResult hr;
        if (attempt == 0) {
            DebugLog("CDisplay::CreateFullScreenDisplay: calling DirectDrawCreateEx");
            hr = output.OpenDevice(0);
        } else if (static_cast<int>(attempt) > output.GetDeviceCount()) {
            DebugLog("Failed to create a DirectDraw device after trying all GUIDs");
            if (!mMadeOnce)
                output.MessageBox("Sorry, but this product isn't compatible with your display. Try using a "
                                  "different display, if you have the option.",
                                  "Error", kMessageIconStop, false);
            return sys::kErrGeneric;
        } else {
            hr = output.OpenDevice(static_cast<int>(attempt));
        }
        if (sys::Failed(hr)) {
            DebugLog("CDisplay::CreateFullScreenDisplay: device %u failed (%08x)", attempt,
                     static_cast<uint32_t>(hr));
            continue;
        }
        mOpen = true;
        DebugLog("CDisplay::CreateFullScreenDisplay: calling SetCooperativeLevel");
        // Exclusive full screen here: a borderless window over the whole desktop.
        output.SetWindowMode(true, false, width, height);

        int bits = bitsPerPixel;
        const TDesktopInfo desktop = output.GetDesktop();
        if (desktop.freeVideoMemory < kLowVideoMemory && bits > kLowMemoryBits)
            bits = kLowMemoryBits;
        DebugLog("Driver Caps: \nDDCAPS:\n dwVidMemFree: %llu\n",
                 static_cast<unsigned long long>(desktop.freeVideoMemory));
        const int chosen = ChooseModeDepth(output.GetModes(), width, height, bits);
        DebugLog("CDisplay::CreateFullScreenDisplay: calling SetDisplayMode with %dBPP", chosen);
        DebugLog("Created screen at %d bpp.", bits);

        hr = MakeBuffers(width, height);
        if (sys::Succeeded(hr))
            hr = output.CreatePresenter(true, width, height, &mPresenter);
        if (sys::Failed(hr)) {
            DebugLog("CDisplay::CreateFullScreenDisplay: front buffer failed (%08x)", static_cast<uint32_t>(hr));
            continue;
        }
        mBitsPerPixel = chosen;
        mWindow = window;
        mWindowed = false;
        UpdateBounds();
        sys::ColorFill(*mFront, nullptr, 0);
        sys::ColorFill(*mBack, nullptr, 0);
        mMadeOnce = true;
        return sys::kResultOk;
    }
}

sys::DisplayResult CDisplay::CreateWindowedDisplay(uint64_t window, uint64_t clipWindow, int width, int height,
                                                   bool backInVideoMemory, bool child)
{
    (void)clipWindow;
    (void)backInVideoMemory;  // every surface of this device lives in memory
    TDisplayOutput& output = DisplayOutput();
    DestroyObjects();
    sys::DisplayResult hr = output.OpenDevice(0);
    if (sys::Failed(hr))
        return hr;
    mOpen = true;
    if (!child)
        output.SetWindowMode(false, false, width, height);
    hr = MakeBuffers(width, height);
    if (sys::Succeeded(hr))
        hr = output.CreatePresenter(false, width, height, &mPresenter);
    if (sys::Failed(hr)) {
        DebugLog("CDisplay::CreateWindowedDisplay failed (%08x)", static_cast<uint32_t>(hr));
        mFront.reset();
        mBack.reset();
        return hr;
    }
    mBitsPerPixel = 32;
    mWindow = window;
    mWindowed = true;
    UpdateBounds();
    sys::ColorFill(*mBack, nullptr, 0);
    mMadeOnce = true;
    return sys::kResultOk;
}

sys::DisplayResult CDisplay::CreateSurface(std::unique_ptr<CSurface>* out, int width, int height,
                                           sys::TPixelFormat format, uint32_t caps)
{
    if (!mOpen)
        return sys::kErrInvalidPointer;
    if (!out)
        return sys::kErrInvalidParams;
    auto surface = std::make_unique<CSurface>();
    const sys::DisplayResult hr = surface->Create(width, height, format, caps);
    if (sys::Failed(hr))
        return hr;
    *out = std::move(surface);
    return sys::kResultOk;
}

sys::DisplayResult CDisplay::Present()
{
    if (!mFront || !mBack || !mPresenter)
        return sys::kErrInvalidPointer;
    const std::vector<sys::TIntRect> rects = mChanged.Rects(mFront->Width(), mFront->Height());
    for (const sys::TIntRect& rect : rects)
        sys::CopyRect(*mFront, rect.left, rect.top, *mBack, &rect);
    mChanged.Clear();
    sys::DisplayResult hr = sys::kErrWasStillDrawing;
    for (int i = 0; i < kMaxStillDrawingRetries && hr == sys::kErrWasStillDrawing; ++i)
        hr = mPresenter->PresentChanged(*mFront, rects.data(), static_cast<int>(rects.size()));
    if (hr == sys::kErrSurfaceLost) {
        mFront->Restore();
        mBack->Restore();
    }
    // What a failed present did not show is shown by the next one.
    if (sys::Failed(hr))
        mChanged.AddAll();
    return hr;
}

sys::DisplayResult CDisplay::PresentRect(const TRect& destination, const TRect& source)
{
    if (!mFront || !mBack || !mPresenter)
        return sys::kErrInvalidPointer;
    const sys::TIntRect from{source.left, source.top, source.right, source.bottom};
    sys::CopyRect(*mFront, destination.left, destination.top, *mBack, &from);
    const sys::TIntRect all = WholeSurface(*mFront);
    return mPresenter->Present(*mFront, all, all);
}

sys::DisplayResult CDisplay::ShowFront(const sys::TIntRect& rect)
{
    if (!mFront || !mPresenter)
        return sys::kErrInvalidPointer;
    return mPresenter->PresentChanged(*mFront, &rect, 1);
}

void CDisplay::UpdateBounds()
{
    mWindowRect = DisplayOutput().GetPictureScreenRect();
}
