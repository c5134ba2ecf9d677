// Display creation: the full-screen attempts over the display devices with the mode choice,
// the windowed display, and presenting.
#include "platform/display/cdisplay.h"

#include <algorithm>

#include "debug.h"

namespace {

// Depth asked for instead of a larger one when the desktop reports less free video memory than
// kLowVideoMemory. A request of 16 bits or fewer stays as it is.
constexpr int kLowMemoryBits = 16;
constexpr int kMaxStillDrawingRetries = 100;  // a presenter busy longer than this is an error
constexpr size_t kMaxBehindRects = 32;        // more are merged into their bounds

sys::TIntRect WholeSurface(const sys::TSurface& surface)
{
    return {0, 0, surface.Width(), surface.Height()};
}

// Smallest rectangle that covers the whole list. The list must not be empty, because the first
// entry seeds the result. {0,0,10,10} and {20,5,30,8} give {0,0,30,10}, which also covers pixels
// that neither of them had.
sys::TIntRect Bounds(const std::vector<sys::TIntRect>& rects)
{
    sys::TIntRect all = rects.front();
    for (const sys::TIntRect& rect : rects)
        all = {std::min(all.left, rect.left), std::min(all.top, rect.top), std::max(all.right, rect.right),
               std::max(all.bottom, rect.bottom)};
    return all;
}

} // namespace

// The assignment comes before the check, so a failed creation also lets go of the surface held
// until then.
sys::DisplayResult CSurface::Create(int width, int height, sys::TPixelFormat format, uint32_t caps)
{
    mSurface = sys::TSurface::Create(width, height, format, caps);
    return mSurface ? sys::kResultOk : sys::kErrInvalidParams;
}

// Asked for 32 bits, the depths 24, 16, 32 give 32, while 24, 16 give 16 and a lone 24 gives 24.
// Zero in chosen means no match yet; it cannot be mistaken for a mode, since depths below
// kMinModeBits are skipped.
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
        // A 16-bit mode replaces the first match as the fallback, but the search goes on because
        // the exact depth may still follow.
        if (mode.bitsPerPixel == 16)
            chosen = 16;
    }
    return chosen != 0 ? chosen : bitsPerPixel;
}

// Inside a destructor the virtual call runs this class's version, so a derived class has to
// release its own objects in its own destructor.
CDisplay::~CDisplay()
{
    DestroyObjects();
}

// May be called repeatedly, also on a display that was never created. Clearing mOpen makes
// CreateSurface refuse until a device is opened again. mMadeOnce is kept on purpose of later
// attempts: it records that a display has existed.
void CDisplay::DestroyObjects()
{
    mPresenter.reset();
    mBack.reset();
    mFront.reset();
    mFrontBehind.clear();
    mOpen = false;
}

// Makes both buffers or neither, so no caller is left with half a pair.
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
    // The new back buffer has never been shown, so the first Present must cover all of it.
    // Rectangles noted for the old front buffer mean nothing for the new one.
    mChanged.AddAll();
    mFrontBehind.clear();
    return sys::kResultOk;
}

sys::DisplayResult CDisplay::CreateFullScreenDisplay(uint64_t window, int width, int height, int bitsPerPixel,
                                                     uint32_t flags)
{
    TDisplayOutput& output = DisplayOutput();
    // The upper half of flags picks the first device to try: 0x00020001 starts at attempt 2 with
    // lower flags 1. Attempt 0 opens device 0, and later attempts open the device of their own
    // number. With a device count of 2 the loop gives up at attempt 3.
    for (uint32_t attempt = flags >> 16;; ++attempt) {
        const uint32_t lower = flags & 0xFFFF;
        DebugLog("CDisplay::CreateFullScreenDisplay: %dx%d, %d bpp, flags %x", width, height, bitsPerPixel,
                 (attempt << 16) | lower);
        // Each attempt starts with nothing left over from the one before, including buffers made
        // before its presenter failed.
        DestroyObjects();
        DebugLog("CDisplay::CreateFullScreenDisplay: %dx%d, %d bpp, flags %x", width, height, bitsPerPixel, lower);

        sys::DisplayResult hr;
        if (attempt == 0) {
            DebugLog("CDisplay::CreateFullScreenDisplay: calling DirectDrawCreateEx");
            hr = output.OpenDevice(0);
        } else if (static_cast<int>(attempt) > output.GetDeviceCount()) {
            DebugLog("Failed to create a DirectDraw device after trying all GUIDs");
            // The user sees the message only if this object never had a display; a later failure
            // to recreate one is just returned.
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
            // Continuing raises the attempt number, so the next round tries the next device.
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
        // The presenter is created only when the buffers exist; either failure lands in the same
        // branch below and moves on to the next device.
        if (sys::Succeeded(hr))
            hr = output.CreatePresenter(true, width, height, &mPresenter);
        if (sys::Failed(hr)) {
            DebugLog("CDisplay::CreateFullScreenDisplay: front buffer failed (%08x)", static_cast<uint32_t>(hr));
            continue;
        }
        // Only a record of the chosen depth: MakeBuffers uses 32-bit XRGB surfaces whatever the
        // mode search returned.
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

// Tries device 0 once, with no search over other devices and no message box; the caller gets the
// failure code.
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
    // The surface is built locally first, so the caller's pointer keeps its old value when
    // creation fails.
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
    // The list is taken and emptied before presenting. Nothing is lost by this if the present
    // fails, because the whole picture is then marked as changed.
    const std::vector<sys::TIntRect> rects = mChanged.Rects(mFront->Width(), mFront->Height());
    mChanged.Clear();
    // A presenter that keeps what it showed reads the back buffer itself: one copy fewer.
    const bool direct = mPresenter->KeepsShown(mBack->Width(), mBack->Height());
    // SyncFront must run before the copy. It may write the previously shown pixels into the front
    // buffer, and in the other order these would cover the new ones.
    if (!direct) {
        SyncFront();
        CopyFromBack(rects);
    }
    const sys::TSurface& picture = direct ? *mBack : *mFront;
    // Starting with the busy code makes the loop run at least once. Any other result ends it, and
    // after 100 busy answers the busy code itself is returned.
    sys::DisplayResult hr = sys::kErrWasStillDrawing;
    for (int i = 0; i < kMaxStillDrawingRetries && hr == sys::kErrWasStillDrawing; ++i)
        hr = mPresenter->PresentChanged(picture, rects.data(), static_cast<int>(rects.size()));
    // The front buffer was bypassed, so the shown rectangles are noted for SyncFront. When the
    // list reaches 33 entries it shrinks to one bounding rectangle, trading some extra copying for
    // a bounded list.
    if (direct && sys::Succeeded(hr)) {
        mFrontBehind.insert(mFrontBehind.end(), rects.begin(), rects.end());
        if (mFrontBehind.size() > kMaxBehindRects)
            mFrontBehind = {Bounds(mFrontBehind)};
    }
    else if (direct)
        CopyFromBack(rects);
    if (hr == sys::kErrSurfaceLost) {
        mFront->Restore();
        mBack->Restore();
        mFrontBehind.clear();
    }
    // What a failed present did not show is shown by the next one.
    if (sys::Failed(hr))
        mChanged.AddAll();
    return hr;
}

// Uses the same coordinates in both buffers, which works because MakeBuffers gives them the same
// size.
void CDisplay::CopyFromBack(const std::vector<sys::TIntRect>& rects) const
{
    for (const sys::TIntRect& rect : rects)
        sys::CopyRect(*mFront, rect.left, rect.top, *mBack, &rect);
}

// Const so that GetFrontBuffer can call it; it changes the pixels behind mFront and the mutable
// list. Emptying the list at the end makes further calls free until the next direct present.
void CDisplay::SyncFront() const
{
    if (mFrontBehind.empty() || !mFront)
        return;
    // A presenter that lost its copy (the window changed size) leaves the back buffer as the
    // best guess; the next present shows the truth.
    if (!mPresenter || !mPresenter->CopyShown(*mFront, mFrontBehind.data(), static_cast<int>(mFrontBehind.size())))
        CopyFromBack(mFrontBehind);
    mFrontBehind.clear();
}

// Only the left and top of destination count; the size comes from source, so nothing is scaled.
// The list of changed areas is left alone, and the whole front buffer is shown afterwards.
sys::DisplayResult CDisplay::PresentRect(const TRect& destination, const TRect& source)
{
    if (!mFront || !mBack || !mPresenter)
        return sys::kErrInvalidPointer;
    SyncFront();
    const sys::TIntRect from{source.left, source.top, source.right, source.bottom};
    sys::CopyRect(*mFront, destination.left, destination.top, *mBack, &from);
    const sys::TIntRect all = WholeSurface(*mFront);
    return mPresenter->Present(*mFront, all, all);
}

// Code that drew through GetFrontBuffer has already brought the buffer up to date, so the sync
// here finds work only if a direct present came in between.
sys::DisplayResult CDisplay::ShowFront(const sys::TIntRect& rect)
{
    if (!mFront || !mPresenter)
        return sys::kErrInvalidPointer;
    SyncFront();
    return mPresenter->PresentChanged(*mFront, &rect, 1);
}

// GetWindowRect returns this stored copy, so it must be read again after the picture moves on the
// screen.
void CDisplay::UpdateBounds()
{
    mWindowRect = DisplayOutput().GetPictureScreenRect();
}
