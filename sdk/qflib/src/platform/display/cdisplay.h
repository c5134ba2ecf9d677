// The objects of one display: the opened device, the front buffer (the picture as shown), the
// back buffer drawn into, and the presenter that shows the front buffer in the window.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sys/changedarea.h"
#include "platform/display/displayoutput.h"
#include "rect.h"
#include "sys/presenter.h"
#include "sys/softdevice.h"

// One off-screen surface and its description.
class CSurface {
public:
    virtual ~CSurface() = default;
    // Makes the surface; the result of the failure otherwise.
    sys::DisplayResult Create(int width, int height, sys::TPixelFormat format, uint32_t caps);
    // Holds an existing surface.
    void Take(sys::TSurfacePtr surface) { mSurface = std::move(surface); }
    void Release() { mSurface.reset(); }
    const sys::TSurfacePtr& Get() const { return mSurface; }

private:
    sys::TSurfacePtr mSurface;
};

// Bit depth asked of the full-screen mode search when free video memory is short.
constexpr uint64_t kLowVideoMemory = 0x1000000;  // 16 MB
constexpr int kMinModeBits = 15;                // modes below this are never used

// The depth to set for width x height: the first matching mode unless a later one has the asked
// depth (taken at once) or is 16-bit; without a match, the asked depth.
int ChooseModeDepth(const std::vector<TDisplayModeDesc>& modes, int width, int height, int bitsPerPixel);

class CDisplay {
public:
    CDisplay() = default;
    virtual ~CDisplay();
    // Releases the buffers and the presenter and closes the device.
    virtual void DestroyObjects();

    // The full-screen display; the upper 16 bits of flags carry the attempt number.
    sys::DisplayResult CreateFullScreenDisplay(uint64_t window, int width, int height, int bitsPerPixel,
                                               uint32_t flags);
    // The windowed display (a child window keeps its size and place).
    sys::DisplayResult CreateWindowedDisplay(uint64_t window, uint64_t clipWindow, int width, int height,
                                             bool backInVideoMemory, bool child);
    // An off-screen surface; null out pointer: invalid-argument, no device: invalid-pointer.
    sys::DisplayResult CreateSurface(std::unique_ptr<CSurface>* out, int width, int height,
                                     sys::TPixelFormat format, uint32_t caps);

    // Copies the back buffer to the front buffer where it changed since the last present
    // (everywhere unless told) and shows that.
    sys::DisplayResult Present();
    // The back buffer changed in the rectangle (surface pixels), or everywhere.
    void AddChanged(const sys::TIntRect& rect) { mChanged.Add(rect); }
    void MarkAllChanged() { mChanged.AddAll(); }
    // Copies the back buffer's source rectangle to the destination on the front buffer and shows it.
    sys::DisplayResult PresentRect(const TRect& destination, const TRect& source);
    // Shows a rectangle of the front buffer again (after drawing on it directly; the
    // presenter shows only that rectangle anew).
    sys::DisplayResult ShowFront(const sys::TIntRect& rect);
    // Re-reads where the picture is on the screen.
    void UpdateBounds();
    // Gives the desktop its mode back (nothing is switched by this device).
    void RestoreDisplayMode() {}

    // The picture as shown (brought up to date first: see mFrontBehind).
    const sys::TSurfacePtr& GetFrontBuffer() const
    {
        SyncFront();
        return mFront;
    }
    const sys::TSurfacePtr& GetBackBuffer() const { return mBack; }
    sys::TPresenter* GetPresenter() const { return mPresenter.get(); }
    bool IsOpen() const { return mOpen; }
    bool IsWindowed() const { return mWindowed; }
    int GetBitsPerPixel() const { return mBitsPerPixel; }
    // Where the picture is on the screen.
    const TRect& GetWindowRect() const { return mWindowRect; }

private:
    sys::DisplayResult MakeBuffers(int width, int height);
    // Copies into the front buffer what was shown where it is behind.
    void SyncFront() const;
    // Copies the rectangles of the back buffer to the front buffer.
    void CopyFromBack(const std::vector<sys::TIntRect>& rects) const;

    bool mOpen = false;  // a device is opened
    sys::TSurfacePtr mFront;
    sys::TSurfacePtr mBack;
    std::unique_ptr<sys::TPresenter> mPresenter;
    uint64_t mWindow = 0;
    TRect mWindowRect;
    sys::TChangedArea mChanged;  // of the back buffer, since the last present
    // Where the front buffer is behind the shown picture: presents straight from the back
    // buffer leave the copy to the presenter, and the front catches up only when it is used
    // (the cursor draws on it between frames).
    mutable std::vector<sys::TIntRect> mFrontBehind;
    bool mWindowed = false;
    bool mMadeOnce = false;
    int mBitsPerPixel = 32;
};
