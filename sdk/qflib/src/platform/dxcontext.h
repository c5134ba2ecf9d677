// The display context: owns the software device, the back buffer and the presenter of one
// display. Known gap: this is the least working context (a windowless device with a null
// presenter, no cursor); the display-creation code replaces this file.
#pragma once
#include <cstdint>
#include <memory>

#include "displayhandler.h"
#include "sys/presenter.h"
#include "sys/softdevice.h"

class TDXContext {
public:
    TDXContext();
    virtual ~TDXContext();

    // Makes the device and a back buffer of width x height (x the display scale when flag 2,
    // a child window, is set). False when the size is unusable.
    bool Create(uint64_t window, bool fullscreen, int width, int height, int bitsPerPixel, uint32_t flags);
    // Drops the device and the buffers.
    void ReleaseDevice();

    sys::TSoftDevice* GetDevice() const { return mDevice.get(); }
    sys::TSurfacePtr GetBackBuffer() const { return mBackBuffer; }
    // The presenter frames go to (the null presenter unless one was installed).
    sys::TPresenter* GetPresenter() const { return mPresenter.get(); }
    // Installs the presenter frames go to from now on (owned).
    void SetPresenter(std::unique_ptr<sys::TPresenter> presenter) { mPresenter = std::move(presenter); }

    // Presents the whole back buffer.
    sys::DisplayResult Present();
    // Copies the back buffer's source rectangle to the destination rectangle of the output.
    sys::DisplayResult PresentRect(const TRect& destination, const TRect& source);
    // The last flip has completed (always, without a flipping front buffer).
    bool IsFlipDone() const { return true; }
    // Copies the front buffer into the back buffer (full screen only; nothing here).
    bool CopyFrontToBack() { return true; }

    // Set when a 16-bit render target was refused; later alpha render targets are made with 32 bits.
    bool m16BitRenderTargetsFail = false;

    // Software cursor: known gap, no cursor is drawn.
    void EraseMouseCursor() {}
    TIntPoint UpdateMouseCursor(int x, int y, bool fromPresent);
    void UpdateDisplayBounds() {}
    TIntPoint GetMousePosition() const { return {-1, -1}; }
    bool SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY);
    bool HasCursorImage() const { return false; }

private:
    std::unique_ptr<sys::TSoftDevice> mDevice;
    sys::TSurfacePtr mBackBuffer;
    std::unique_ptr<sys::TPresenter> mPresenter;
};
