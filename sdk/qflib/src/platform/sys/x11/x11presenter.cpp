// The X11 presenter. It keeps its own connection to the server, so that presents from the cursor
// thread never share a connection with the event pump. A frame costs no round trip: the window's
// size, exposure and end come as events on this connection, a failed request is recorded by the
// connection's own error hook, and the shared image is written again only after the server has
// said it read it. A window that is gone or a request that fails makes presents report a lost
// surface, and the display handler's restore path runs.
#include "sys/x11presenter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

// Last: it defines min and max as macros.
#include <X11/Xlibint.h>
#undef min
#undef max

namespace sys {

namespace {

constexpr int kTrueColorDepth = 24;  // from this depth up our XRGB words go as they stand
constexpr int kHighColorDepth = 15;  // depths 15 and 16 take two bytes a pixel, packed on the way
constexpr int kMaxErrorCode = 255;   // error codes are one byte on the wire
// A server that has not read the shared image by then has stalled; writing on costs a torn
// picture at worst, never a hang.
constexpr auto kPutWait = std::chrono::milliseconds(100);

// Errors of a presenter's connection go to that presenter, not to the process-wide handler
// (which the window system owns): each connection is registered with its presenter's slot.
std::mutex gSlotsMutex;
std::map<Display*, std::atomic<int>*> gErrorSlots;

Bool RecordError(Display* display, XErrorEvent* event, xError*)
{
    std::lock_guard lock(gSlotsMutex);
    const auto slot = gErrorSlots.find(display);
    if (slot == gErrorSlots.end())
        return True;  // not a presenter's: the process-wide handler hears of it
    slot->second->store(event->error_code);
    return False;
}

TIntRect Clipped(const TIntRect& rect, int width, int height)
{
    return {std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width), std::min(rect.bottom, height)};
}

class TX11Presenter : public TPresenter {
public:
    TX11Presenter(Display* display, Window window, bool scale) : mDisplay(display), mWindow(window), mScale(scale)
    {
        std::lock_guard lock(gSlotsMutex);
        gErrorSlots[mDisplay] = &mError;
    }
    ~TX11Presenter() override
    {
        DropImage();
        if (mGc)
            XFreeGC(mDisplay, mGc);
        XCloseDisplay(mDisplay);
        std::lock_guard lock(gSlotsMutex);
        gErrorSlots.erase(mDisplay);
    }

    DisplayResult Open()
    {
        for (int code = 1; code <= kMaxErrorCode; ++code)
            XESetWireToError(mDisplay, code, RecordError);
        XWindowAttributes attributes{};
        // The window's size is followed through its configure events on this connection (asked
        // for first, so no change between the two goes unseen), and a present needs no round trip.
        bool ok = Synced([&] {
            XSelectInput(mDisplay, mWindow, StructureNotifyMask | ExposureMask);
            XGetWindowAttributes(mDisplay, mWindow, &attributes);
        });
        if (!ok || !attributes.visual || !TakesPixelsOf(attributes.depth, *attributes.visual))
            return kErrInvalidPixelFormat;
        mVisual = attributes.visual;
        mDepth = attributes.depth;
        mPacked = mDepth < kTrueColorDepth;
        if (mPacked) {
            const unsigned long masks[3] = {mVisual->red_mask, mVisual->green_mask, mVisual->blue_mask};
            for (int c = 0; c < 3; ++c) {
                mChannelShift[c] = __builtin_ctzl(masks[c]);
                mChannelBits[c] = __builtin_popcountl(masks[c]);
            }
        }
        ok = Synced([&] { mGc = XCreateGC(mDisplay, mWindow, 0, nullptr); });
        if (!ok)
            return kErrGeneric;
        mUseShm = XShmQueryExtension(mDisplay) == True;
        if (mUseShm)
            mCompletionType = XShmGetEventBase(mDisplay) + ShmCompletion;
        mWindowWidth = attributes.width;
        mWindowHeight = attributes.height;
        return kResultOk;
    }

    DisplayResult Present(const TSurface& back, const TIntRect& source, const TIntRect& destination) override
    {
        if (const DisplayResult state = TakeEvents(); Failed(state))
            return state;
        if (IsScaled(back))
            return PresentScaled(back, source);
        bool fresh = false;
        if (!EnsureImage(back.Width(), back.Height(), &fresh))
            return kErrSurfaceLost;
        const TIntRect rect = Clipped(source, back.Width(), back.Height());
        return PresentUnscaled(back, &rect, 1, destination.left - rect.left, destination.top - rect.top);
    }

    DisplayResult PresentChanged(const TSurface& picture, const TIntRect* rects, int count) override
    {
        if (const DisplayResult state = TakeEvents(); Failed(state))
            return state;
        const TIntRect all{0, 0, picture.Width(), picture.Height()};
        if (IsScaled(picture))
            return PresentScaled(picture, all);
        bool fresh = false;
        if (!EnsureImage(picture.Width(), picture.Height(), &fresh))
            return kErrSurfaceLost;
        // A new image and an exposed window hold nothing of the last picture.
        if (fresh || mExposed) {
            rects = &all;
            count = 1;
        }
        mExposed = false;
        return PresentUnscaled(picture, rects, count, 0, 0);
    }

    bool KeepsShown(int width, int height) const override
    {
        return !mPacked && !mScale && mWindowWidth == width && mWindowHeight == height;
    }

    // Reading the image needs no wait: the server only reads it too. A packed image has lost
    // the low bits of each channel, so it gives nothing back.
    bool CopyShown(TSurface& into, const TIntRect* rects, int count) override
    {
        if (!mImage || mPacked || mImageWidth != into.Width() || mImageHeight != into.Height())
            return false;
        for (int i = 0; i < count; ++i) {
            const TIntRect rect = Clipped(rects[i], into.Width(), into.Height());
            if (rect.IsEmpty())
                continue;
            for (int y = rect.top; y < rect.bottom; ++y)
                std::memcpy(into.Row(y) + rect.left, Row(y) + rect.left, static_cast<size_t>(rect.Width()) * 4);
        }
        return true;
    }

    DisplayResult Finish() override
    {
        AwaitPut();
        XSync(mDisplay, False);
        return TakeEvents();
    }

private:
    // Requests of fn, then a wait for the server; false when any of them failed (set-up only).
    template <typename Fn>
    bool Synced(Fn&& fn)
    {
        mError = 0;
        fn();
        XSync(mDisplay, False);
        return mError.exchange(0) == 0;
    }

    // Takes in what the server reported since the last present, without waiting: a failure
    // is reported once, a gone window from then on.
    DisplayResult TakeEvents()
    {
        while (XPending(mDisplay) > 0) {
            XEvent e;
            XNextEvent(mDisplay, &e);
            HandleEvent(e);
        }
        if (mGone || mError.exchange(0) != 0)
            return kErrSurfaceLost;
        return kResultOk;
    }

    void HandleEvent(const XEvent& e)
    {
        if (mUseShm && e.type == mCompletionType) {
            mPutPending = false;
            return;
        }
        if (e.xany.window != mWindow)
            return;
        switch (e.type) {
        case ConfigureNotify:
            mWindowWidth = e.xconfigure.width;
            mWindowHeight = e.xconfigure.height;
            break;
        case Expose:
            mExposed = true;
            break;
        case DestroyNotify:
            mGone = true;
            break;
        default:
            break;
        }
    }

    // The server reads the shared image after the put was sent: it is written again only once
    // the server has said it is done (or a failure or the window's end came instead).
    void AwaitPut()
    {
        if (!mPutPending)
            return;
        XFlush(mDisplay);
        const auto deadline = std::chrono::steady_clock::now() + kPutWait;
        while (mPutPending && !mGone && mError == 0) {
            if (XPending(mDisplay) > 0) {
                XEvent e;
                XNextEvent(mDisplay, &e);
                HandleEvent(e);
                continue;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd connection{ConnectionNumber(mDisplay), POLLIN, 0};
            poll(&connection, 1, static_cast<int>(left.count()) + 1);
        }
        mPutPending = false;
    }

    // Our XRGB words as they stand (a true-colour visual of 8 bits a channel), or a high-colour
    // visual whose pixels are packed from them.
    static bool TakesPixelsOf(int depth, const Visual& visual)
    {
        if (depth >= kTrueColorDepth)
            return visual.red_mask == 0xFF0000 && visual.green_mask == 0xFF00 && visual.blue_mask == 0xFF;
        return depth >= kHighColorDepth && depth <= 16 && visual.c_class == TrueColor && IsChannelMask(visual.red_mask) &&
               IsChannelMask(visual.green_mask) && IsChannelMask(visual.blue_mask);
    }

    // One run of at most 8 set bits.
    static bool IsChannelMask(unsigned long mask)
    {
        if (mask == 0) return false;
        const unsigned long run = mask >> __builtin_ctzl(mask);
        return (run & (run + 1)) == 0 && __builtin_popcountl(run) <= 8;
    }

    // One XRGB word as the packed visual keeps it: each channel's top bits at its mask.
    uint16_t Pack(uint32_t pixel) const
    {
        uint32_t packed = 0;
        for (int c = 0; c < 3; ++c) {
            const uint32_t value = (pixel >> (16 - 8 * c)) & 0xFFu;
            packed |= (value >> (8 - mChannelBits[c])) << mChannelShift[c];
        }
        return static_cast<uint16_t>(packed);
    }

    // Writes count XRGB words into the image's row y from column x, as the visual takes them.
    void StoreRow(int y, int x, const uint32_t* from, int count)
    {
        char* row = mImage->data + static_cast<size_t>(y) * mImage->bytes_per_line;
        if (!mPacked) {
            std::memcpy(reinterpret_cast<uint32_t*>(row) + x, from, static_cast<size_t>(count) * 4);
            return;
        }
        uint16_t* to = reinterpret_cast<uint16_t*>(row) + x;
        for (int i = 0; i < count; ++i)
            to[i] = Pack(from[i]);
    }

    // A window of another size than the picture (full screen, or one a window manager chose)
    // shows it scaled and letter-boxed, so no part of the window is left unpainted.
    bool IsScaled(const TSurface& picture) const
    {
        return mScale || mWindowWidth != picture.Width() || mWindowHeight != picture.Height();
    }

    DisplayResult PresentScaled(const TSurface& back, const TIntRect& source)
    {
        const int width = std::max(1, mWindowWidth);
        const int height = std::max(1, mWindowHeight);
        bool fresh = false;
        if (!EnsureImage(width, height, &fresh))
            return kErrSurfaceLost;
        AwaitPut();
        ScaleInto(back, source, FitPicture(source.Width(), source.Height(), width, height));
        Put(0, 0, 0, 0, width, height, true);
        XFlush(mDisplay);
        return kResultOk;
    }

    // Copies the rectangles into the image and puts each, moved by (dx, dy) on the window.
    DisplayResult PresentUnscaled(const TSurface& back, const TIntRect* rects, int count, int dx, int dy)
    {
        AwaitPut();
        int last = -1;
        for (int i = 0; i < count; ++i) {
            const TIntRect rect = Clipped(rects[i], back.Width(), back.Height());
            if (rect.IsEmpty())
                continue;
            for (int y = rect.top; y < rect.bottom; ++y)
                StoreRow(y, rect.left, back.Row(y) + rect.left, rect.Width());
            last = i;
        }
        for (int i = 0; i <= last; ++i) {
            const TIntRect rect = Clipped(rects[i], back.Width(), back.Height());
            if (!rect.IsEmpty())
                Put(rect.left, rect.top, rect.left + dx, rect.top + dy, rect.Width(), rect.Height(), i == last);
        }
        XFlush(mDisplay);
        return kResultOk;
    }

    // Row y of the image as XRGB words: the image's own (unpacked), else a row to pack once written.
    uint32_t* Row(int y)
    {
        if (mPacked) {
            mPackRow.resize(static_cast<size_t>(mImageWidth));
            return mPackRow.data();
        }
        return reinterpret_cast<uint32_t*>(mImage->data + static_cast<size_t>(y) * mImage->bytes_per_line);
    }

    // Point-sampled scale of the source into the fitted rectangle; black elsewhere.
    void ScaleInto(const TSurface& back, const TIntRect& source, const TIntRect& fit)
    {
        for (int y = 0; y < mImageHeight; ++y) {
            uint32_t* row = Row(y);
            if (y < fit.top || y >= fit.bottom || fit.IsEmpty()) {
                std::fill(row, row + mImageWidth, 0u);
                if (mPacked) StoreRow(y, 0, row, mImageWidth);
                continue;
            }
            const int sy = std::min(source.top + (y - fit.top) * source.Height() / fit.Height(), back.Height() - 1);
            const uint32_t* from = back.Row(sy);
            std::fill(row, row + fit.left, 0u);
            for (int x = fit.left; x < fit.right; ++x)
                row[x] = from[std::min(source.left + (x - fit.left) * source.Width() / fit.Width(), back.Width() - 1)];
            std::fill(row + fit.right, row + mImageWidth, 0u);
            if (mPacked) StoreRow(y, 0, row, mImageWidth);
        }
    }

    // Sends the put; the last of a batch asks for the server's word that it read the image.
    void Put(int sx, int sy, int dx, int dy, int width, int height, bool last)
    {
        if (mShmAttached) {
            XShmPutImage(mDisplay, mWindow, mGc, mImage, sx, sy, dx, dy, width, height, last ? True : False);
            mPutPending = mPutPending || last;
        } else {
            XPutImage(mDisplay, mWindow, mGc, mImage, sx, sy, dx, dy, width, height);
        }
    }

    // fresh: the image was made anew (it holds nothing of the last picture).
    bool EnsureImage(int width, int height, bool* fresh)
    {
        if (mImage && mImageWidth == width && mImageHeight == height)
            return true;
        *fresh = true;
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
        if (!ImageHoldsOurPixels()) {
            DropImage();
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
                              Synced([&] { XShmAttach(mDisplay, &mShm); });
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
        if (!ImageHoldsOurPixels()) {
            DropImage();
            return false;
        }
        return true;
    }

    // The server lays out the image's pixels in the size the rows are written in.
    bool ImageHoldsOurPixels() const { return mImage->bits_per_pixel == (mPacked ? 16 : 32); }

    void DropImage()
    {
        if (!mImage)
            return;
        if (mShmAttached) {
            AwaitPut();
            Synced([&] { XShmDetach(mDisplay, &mShm); });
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
    bool mPacked = false;  // a high-colour visual: pixels are packed into two bytes
    int mChannelShift[3] = {};  // red, green, blue: where the channel's mask starts
    int mChannelBits[3] = {};   // and how many bits it has
    std::vector<uint32_t> mPackRow;  // a row of XRGB words on its way into a packed image
    GC mGc = nullptr;
    bool mUseShm = false;
    bool mShmAttached = false;
    int mCompletionType = -1;
    bool mPutPending = false;  // the server has not yet said it read the shared image
    bool mExposed = false;     // the window lost its pixels: the next present shows all
    bool mGone = false;
    std::atomic<int> mError{0};  // the last failed request's code, 0 when none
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
