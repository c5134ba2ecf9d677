// The X11 presenter. It keeps its own connection to the server, so that presents from the cursor
// thread never share a connection with the event pump. A window that is gone or a connection that
// fails makes presents report a lost surface, and the display handler's restore path runs.
#include "sys/x11presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace sys {

namespace {

constexpr int kTrueColorDepth = 24;  // the only depth whose pixels are our XRGB words as they stand

// X reports errors through one process-wide handler: it is swapped in around each request
// batch, under this lock, so the window system's own handler is left in place otherwise.
std::mutex gTrapMutex;
int gTrappedError = 0;

int TrapError(Display*, XErrorEvent* event)
{
    gTrappedError = event->error_code;
    return 0;
}

// Runs the requests of fn and waits for the server; false when any of them failed.
template <typename Fn>
bool Trapped(Display* display, Fn&& fn)
{
    std::lock_guard lock(gTrapMutex);
    gTrappedError = 0;
    XErrorHandler previous = XSetErrorHandler(TrapError);
    fn();
    XSync(display, False);
    XSetErrorHandler(previous);
    return gTrappedError == 0;
}

class TX11Presenter : public TPresenter {
public:
    TX11Presenter(Display* display, Window window, bool scale) : mDisplay(display), mWindow(window), mScale(scale) {}
    ~TX11Presenter() override
    {
        DropImage();
        if (mGc)
            XFreeGC(mDisplay, mGc);
        XCloseDisplay(mDisplay);
    }

    DisplayResult Open()
    {
        XWindowAttributes attributes{};
        // The window's size is followed through its configure events on this connection (asked
        // for first, so no change between the two goes unseen), and a present needs no round trip.
        bool ok = Trapped(mDisplay, [&] {
            XSelectInput(mDisplay, mWindow, StructureNotifyMask);
            XGetWindowAttributes(mDisplay, mWindow, &attributes);
        });
        if (!ok || attributes.depth < kTrueColorDepth || !attributes.visual || attributes.visual->red_mask != 0xFF0000)
            return kErrInvalidPixelFormat;
        mVisual = attributes.visual;
        mDepth = attributes.depth;
        ok = Trapped(mDisplay, [&] { mGc = XCreateGC(mDisplay, mWindow, 0, nullptr); });
        if (!ok)
            return kErrGeneric;
        mUseShm = XShmQueryExtension(mDisplay) == True;
        mWindowWidth = attributes.width;
        mWindowHeight = attributes.height;
        return kResultOk;
    }

    DisplayResult Present(const TSurface& back, const TIntRect& source, const TIntRect& destination) override
    {
        XEvent e;
        while (XCheckWindowEvent(mDisplay, mWindow, StructureNotifyMask, &e)) {
            if (e.type == ConfigureNotify) {
                mWindowWidth = e.xconfigure.width;
                mWindowHeight = e.xconfigure.height;
            }
        }
        // A window of another size than the picture (full screen, or one a window manager chose)
        // shows it scaled and letter-boxed, so no part of the window is left unpainted.
        if (!mScale && mWindowWidth == back.Width() && mWindowHeight == back.Height())
            return PresentUnscaled(back, source, destination);
        const int width = std::max(1, mWindowWidth);
        const int height = std::max(1, mWindowHeight);
        if (!EnsureImage(width, height))
            return kErrSurfaceLost;
        ScaleInto(back, source, FitPicture(source.Width(), source.Height(), width, height));
        return Put(0, 0, 0, 0, width, height);
    }

private:
    DisplayResult PresentUnscaled(const TSurface& back, const TIntRect& source, const TIntRect& destination)
    {
        if (!EnsureImage(back.Width(), back.Height()))
            return kErrSurfaceLost;
        const TIntRect rect{std::max(source.left, 0), std::max(source.top, 0), std::min(source.right, back.Width()),
                            std::min(source.bottom, back.Height())};
        if (rect.IsEmpty())
            return kResultOk;
        for (int y = rect.top; y < rect.bottom; ++y)
            std::memcpy(Row(y) + rect.left, back.Row(y) + rect.left, static_cast<size_t>(rect.Width()) * 4);
        return Put(rect.left, rect.top, destination.left, destination.top, rect.Width(), rect.Height());
    }

    uint32_t* Row(int y)
    {
        return reinterpret_cast<uint32_t*>(mImage->data + static_cast<size_t>(y) * mImage->bytes_per_line);
    }

    // Point-sampled scale of the source into the fitted rectangle; black elsewhere.
    void ScaleInto(const TSurface& back, const TIntRect& source, const TIntRect& fit)
    {
        for (int y = 0; y < mImageHeight; ++y) {
            uint32_t* row = Row(y);
            if (y < fit.top || y >= fit.bottom || fit.IsEmpty()) {
                std::fill(row, row + mImageWidth, 0u);
                continue;
            }
            const int sy = std::min(source.top + (y - fit.top) * source.Height() / fit.Height(), back.Height() - 1);
            const uint32_t* from = back.Row(sy);
            std::fill(row, row + fit.left, 0u);
            for (int x = fit.left; x < fit.right; ++x)
                row[x] = from[std::min(source.left + (x - fit.left) * source.Width() / fit.Width(), back.Width() - 1)];
            std::fill(row + fit.right, row + mImageWidth, 0u);
        }
    }

    DisplayResult Put(int sx, int sy, int dx, int dy, int width, int height)
    {
        const bool ok = Trapped(mDisplay, [&] {
            if (mShmAttached)
                XShmPutImage(mDisplay, mWindow, mGc, mImage, sx, sy, dx, dy, width, height, False);
            else
                XPutImage(mDisplay, mWindow, mGc, mImage, sx, sy, dx, dy, width, height);
        });
        return ok ? kResultOk : kErrSurfaceLost;
    }

    bool EnsureImage(int width, int height)
    {
        if (mImage && mImageWidth == width && mImageHeight == height)
            return true;
        DropImage();
        if (mUseShm && MakeShmImage(width, height))
            return true;
        mUseShm = false;  // refused once: keep to plain images
        char* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
        if (!pixels)
            return false;
        mImage = XCreateImage(mDisplay, mVisual, mDepth, ZPixmap, 0, pixels, width, height, 32, 0);
        if (!mImage) {
            std::free(pixels);
            return false;
        }
        mImageWidth = width;
        mImageHeight = height;
        return true;
    }

    bool MakeShmImage(int width, int height)
    {
        mImage = XShmCreateImage(mDisplay, mVisual, mDepth, ZPixmap, nullptr, &mShm, width, height);
        if (!mImage)
            return false;
        mShm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(mImage->bytes_per_line) * height, IPC_CREAT | 0600);
        if (mShm.shmid < 0) {
            XDestroyImage(mImage);
            mImage = nullptr;
            return false;
        }
        mShm.shmaddr = mImage->data = static_cast<char*>(shmat(mShm.shmid, nullptr, 0));
        mShm.readOnly = False;
        const bool attached = mShm.shmaddr != reinterpret_cast<char*>(-1) &&
                              Trapped(mDisplay, [&] { XShmAttach(mDisplay, &mShm); });
        // Marked for removal at once: it goes away with the last detach, even after a crash.
        shmctl(mShm.shmid, IPC_RMID, nullptr);
        if (!attached) {
            if (mShm.shmaddr != reinterpret_cast<char*>(-1))
                shmdt(mShm.shmaddr);
            mImage->data = nullptr;
            XDestroyImage(mImage);
            mImage = nullptr;
            return false;
        }
        mShmAttached = true;
        mImageWidth = width;
        mImageHeight = height;
        return true;
    }

    void DropImage()
    {
        if (!mImage)
            return;
        if (mShmAttached) {
            Trapped(mDisplay, [&] { XShmDetach(mDisplay, &mShm); });
            shmdt(mShm.shmaddr);
            mImage->data = nullptr;
            mShmAttached = false;
        }
        XDestroyImage(mImage);  // frees the plain image's pixels too
        mImage = nullptr;
    }

    Display* mDisplay;
    Window mWindow;
    bool mScale;
    Visual* mVisual = nullptr;
    int mDepth = 0;
    GC mGc = nullptr;
    bool mUseShm = false;
    bool mShmAttached = false;
    XShmSegmentInfo mShm{};
    XImage* mImage = nullptr;
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mWindowWidth = 0;
    int mWindowHeight = 0;
};

} // namespace

TIntRect FitPicture(int pictureWidth, int pictureHeight, int windowWidth, int windowHeight)
{
    if (pictureWidth <= 0 || pictureHeight <= 0 || windowWidth <= 0 || windowHeight <= 0)
        return {};
    // The larger scale that still fits both ways, in integers to stay exact.
    int width = windowWidth;
    int height = static_cast<int>(static_cast<int64_t>(pictureHeight) * windowWidth / pictureWidth);
    if (height > windowHeight) {
        height = windowHeight;
        width = static_cast<int>(static_cast<int64_t>(pictureWidth) * windowHeight / pictureHeight);
    }
    const int left = (windowWidth - width) / 2;
    const int top = (windowHeight - height) / 2;
    return {left, top, left + width, top + height};
}

std::unique_ptr<TPresenter> CreateX11Presenter(uint64_t window, bool scaleToWindow, DisplayResult* result)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        *result = kErrNotFound;
        return nullptr;
    }
    auto presenter = std::make_unique<TX11Presenter>(display, static_cast<Window>(window), scaleToWindow);
    *result = presenter->Open();
    if (Failed(*result))
        return nullptr;
    return presenter;
}

} // namespace sys
