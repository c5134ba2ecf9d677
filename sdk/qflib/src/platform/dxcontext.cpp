// The least working display context (see dxcontext.h).
#include "platform/dxcontext.h"

#include "debug.h"
#include "platform/displayenv.h"

// A presenter exists from the start, so Present needs only a successful Create.
TDXContext::TDXContext() : mPresenter(std::make_unique<sys::TNullPresenter>()) {}

TDXContext::~TDXContext() = default;

// The old device goes first, so a failed call leaves neither device nor back buffer, not the
// previous ones. The presenter is untouched and serves the new buffer too.
bool TDXContext::Create(uint64_t window, bool fullscreen, int width, int height, int bitsPerPixel, uint32_t flags)
{
    (void)window;
    DebugLog("TDXContext::Create %s:%dx%d, %dbpp", fullscreen ? "full" : "windowed", width, height, bitsPerPixel);
    ReleaseDevice();
    if ((flags & 2) != 0) {
        const float scale = DisplayEnvironment().GetDisplayScale();
        // Adding 0.5 rounds to the nearest pixel: 333 at scale 1.5 is 499.5 and becomes 500.
        width = static_cast<int>(width * scale + 0.5f);
        height = static_cast<int>(height * scale + 0.5f);
    }
    mBackBuffer = sys::TSurface::Create(width, height, sys::TPixelFormat::kXrgb8888,
                                        sys::kSurfaceRenderTarget | sys::kSurfaceOffscreen);
    if (!mBackBuffer)
        return false;
    mDevice = std::make_unique<sys::TSoftDevice>();
    // If the device refuses the buffer, both are dropped, so the getters do not expose a half-made
    // context.
    if (sys::Failed(mDevice->SetRenderTarget(mBackBuffer))) {
        ReleaseDevice();
        return false;
    }
    return true;
}

void TDXContext::ReleaseDevice()
{
    // The device is dropped before the buffer it was given as its render target. Holders of a
    // pointer from GetDevice must not use it afterwards.
    mDevice.reset();
    mBackBuffer.reset();
}

sys::DisplayResult TDXContext::Present()
{
    if (!mBackBuffer || !mPresenter)
        return sys::kErrInvalidPointer;
    // One rectangle serves as source and destination, so the frame is presented at its own size.
    const sys::TIntRect all{0, 0, mBackBuffer->Width(), mBackBuffer->Height()};
    return mPresenter->Present(*mBackBuffer, all, all);
}

sys::DisplayResult TDXContext::PresentRect(const TRect& destination, const TRect& source)
{
    if (!mBackBuffer || !mPresenter)
        return sys::kErrInvalidPointer;
    // The presenter takes the source first, the reverse of this method's parameters; swapping them
    // would still compile.
    return mPresenter->Present(*mBackBuffer, {source.left, source.top, source.right, source.bottom},
                               {destination.left, destination.top, destination.right, destination.bottom});
}

TIntPoint TDXContext::UpdateMouseCursor(int x, int y, bool fromPresent)
{
    (void)fromPresent;
    (void)x;
    (void)y;
    return {-1, -1};
}

bool TDXContext::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY)
{
    (void)image;
    (void)hotX;
    (void)hotY;
    return true;
}
