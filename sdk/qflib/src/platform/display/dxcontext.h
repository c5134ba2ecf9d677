// The display context: the display (CDisplay) with its front and back buffers, the z-buffer and
// the software device of one display; the memory of which set-ups failed and why; presenting;
// and the software cursor (dxcursor.cpp).
#pragma once
#include <array>
#include <vector>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "displayhandler.h"
#include "platform/display/cdisplay.h"
#include "sys/presenter.h"
#include "sys/softdevice.h"
#include "task.h"

class TDXContext;

// Steps of a frame the fault injector can make fail.
enum class TFrameStep : uint8_t { kBegin, kEnd, kPresent };

// Rebuilds the cursor image at the first frame after assets were restored. Stays in the
// platform's restore list while its context lives.
class TMouseRestoreTask : public TTask {
public:
    explicit TMouseRestoreTask(TDXContext* context) : mContext(context) {}
    // Clears the context's pointer to the task.
    ~TMouseRestoreTask() override;
    // Restores the cursor image; false (the list deletes the task) once the context is gone.
    bool Run() override;

    TDXContext* mContext;
};

class TDXContext {
public:
    TDXContext();
    virtual ~TDXContext();

    // Makes a windowed or full-screen display with the device; flag 2: a child window of a host.
    bool Create(uint64_t window, bool fullscreen, int width, int height, int bitsPerPixel, uint32_t flags);
    // Drops the device and the display.
    void ReleaseDevice();

    bool HasDisplay() const { return mDisplay.IsOpen(); }
    bool HasDirect3D() const { return mDirect3D; }
    sys::TSoftDevice* GetDevice() const { return mDevice.get(); }
    sys::TSurfacePtr GetBackBuffer() const { return mDisplay.GetBackBuffer(); }
    sys::TSurfacePtr GetFrontBuffer() const { return mDisplay.GetFrontBuffer(); }
    // The presenter of the display, or null.
    sys::TPresenter* GetPresenter() const { return mDisplay.GetPresenter(); }
    const TDeviceCaps& GetDeviceCaps() const { return mCaps; }
    int GetDisplayBits() const { return mDisplayBits; }

    // The device's clear of the whole viewport (colour 0, z 1.0). The z-buffer is cleared when
    // a depth-tested drawing first needs it (SettleDepth): most frames draw nothing in 3D.
    sys::DisplayResult ClearTarget(bool target, bool zbuffer);
    // Does the z-buffer clear that ClearTarget left pending.
    void SettleDepth();
    // The frame being drawn changes only these rectangles of the back buffer (surface pixels);
    // a frame that tells nothing changes all of it.
    void SetChangedArea(const std::vector<sys::TIntRect>& rects);
    // The back buffer already holds the shown picture without the cursor (presents copy).
    bool CopyFrontToBack();
    // The scene bracket of the device (through the fault injector).
    sys::DisplayResult BeginScene();
    sys::DisplayResult EndScene();
    // Draws the cursor into the back buffer, shows the frame where it or the cursor changed,
    // takes the cursor out again.
    sys::DisplayResult Present();
    sys::DisplayResult PresentRect(const TRect& destination, const TRect& source);
    // Presents copy, so the last one has always finished.
    bool IsFlipDone() const { return true; }
    // Whether the display can be used (success unless it was never made).
    sys::DisplayResult TestCooperativeLevel();
    // Brings every lost surface of the display back.
    sys::DisplayResult RestoreAllSurfaces();

    // The next begin, end or present of a frame fails with the code (tests).
    void InjectFault(TFrameStep step, sys::DisplayResult code);

    // --- memory of failures, kept across set-ups ---
    bool mFewerThan256Colors = false;
    bool mWindowedOutOfMemory = false;
    bool mVideoMemoryBackBuffer = false;
    bool m16BitRenderTargetsFail = false;
    bool mSourceColorKey = true;
    int mDesktopColorCount = -1;  // -1: more than 256 colours
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    uint64_t mClipWindow = 0;     // the window a windowed display follows; 0: the application window

    // --- software cursor (dxcursor.cpp) ---
    // Sets the cursor image (empty: none) and hot spot; false when it cannot be shown.
    bool SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY);
    // The image, or empty when there is none or its size is 0.
    std::shared_ptr<TTexture> GetCursor();
    // Moves the cursor; (-1, -1) follows the system pointer.
    TIntPoint UpdateMouseCursor(int x, int y, bool fromPresent);
    // Takes the cursor off the screen.
    void EraseMouseCursor();
    // Forgets where the cursor was drawn; it waits for the next pointer move.
    void ResetCursor();
    // Re-reads where the window is.
    void UpdateDisplayBounds();
    // Reads and returns the pointer position in logical pixels.
    TIntPoint GetMousePosition();
    // Sets the cursor image again after its surface was lost or rebuilt.
    void RestoreMouseImage();
    // A cursor image of non-zero size is set (the system pointer is then hidden).
    bool HasCursorImage();

    TMouseRestoreTask* mRestoreTask = nullptr;

private:
    struct TCursorRects {
        sys::TIntRect destination;
        sys::TIntRect source;
    };
    // The cursor's rectangles at p within clip; false when it does not touch the clip.
    bool CursorRects(TIntPoint p, const sys::TIntRect& clip, bool saveVariant, TCursorRects* out) const;
    // Where the cursor drawn at p lies (empty when it is not drawn there).
    sys::TIntRect CursorArea(TIntPoint p, bool drawn) const;
    bool RestoreBackground(sys::TSurface& target, const sys::TIntRect& clip);
    // True when the back buffer holds again what it held before the cursor was drawn on it.
    bool EraseFromBack();
    void ReadPointer();
    // Sets the pointer position, also where a caller that cannot take the lock reads it.
    void SetPointer(TIntPoint p);
    TIntPoint SharedPointer() const;
    sys::TIntRect PictureRect() const;
    sys::TIntRect FrontRect() const;
    float DrawScale() const;
    sys::DisplayResult TakeFault(TFrameStep step);

    CDisplay mDisplay;
    bool mDirect3D = false;
    std::unique_ptr<sys::TSoftDevice> mDevice;
    sys::TSurfacePtr mZBuffer;
    TDeviceCaps mCaps;
    int mDisplayBits = 32;
    int mLogicalWidth = 0;
    std::array<sys::DisplayResult, 3> mFaults{};
    bool mAreaTold = false;          // the frame being drawn told what it changes
    std::vector<sys::TIntRect> mToldArea;
    sys::TSurfacePtr mDepthPending;  // a z-buffer whose clear waits for a depth test
    sys::TIntRect mDepthRect;

    std::recursive_timed_mutex mMouseMutex;
    std::shared_ptr<TTexture> mCursorImage;
    sys::TSurfacePtr mCursorSurface;
    std::array<sys::TSurfacePtr, 2> mSaveUnder;
    int mSaveIndex = 0;
    TIntPoint mPointer{-1, -1};
    TIntPoint mLastDrawn{-1, -1};
    TIntPoint mHotSpot;  // negated
    int mCursorWidth = 0;
    int mCursorHeight = 0;
    bool mDrawn = false;
    bool mActive = false;
    bool mSurfaceLost = false;
    bool mNoSaveUnderMemory = false;
    uint32_t mColorKey = 0;
    std::atomic<bool> mRestoringImage{false};
    std::atomic<int64_t> mSharedPointer{-1};  // mPointer packed, x high, y low
};
