// The software cursor: an image drawn over the picture with a save-under scheme of two buffers,
// moved on the shown picture by the cursor thread and drawn into every frame before it is shown.
#include <algorithm>
#include <chrono>

#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxcontext.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

constexpr auto kFollowLockWait = std::chrono::milliseconds(5);  // the cursor thread never waits behind a present
constexpr int kLogicalHeightOf800 = 600;                        // the picture is 800 x 600 logical pixels
constexpr int kLogicalWidth = 800;

// Rounds to the nearest pixel: 33 at scale 1.25 is 41.25 and gives 41. Save buffers, picture and
// cursor rectangles all use this, so their sizes agree to the pixel.
int ScaleSide(int side, float scale)
{
    return static_cast<int>(side * scale + 0.5f);
}

// Draws src's rectangle stretched onto dst's (point sampling). Pixels of the key colour and
// fully transparent ones are left out; translucent ones are blended.
void DrawCursorImage(sys::TSurface& dst, const sys::TIntRect& to, const sys::TSurface& src,
                     const sys::TIntRect& from, uint32_t key)
{
    // Empty rectangles must stop here, because the target's width and height are divisors below.
    if (to.IsEmpty() || from.IsEmpty())
        return;
    const sys::TIntRect clipped = sys::Intersect(to, {0, 0, dst.Width(), dst.Height()});
    const bool alpha = src.HasAlpha();
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        // Maps a target row back to a source row, counted from the uncut rectangle: with 32 rows
        // stretched to 48, target row 10 reads 10 * 32 / 48 = 6. The minimum keeps it on the
        // image.
        const int sy = std::min(from.top + (y - to.top) * from.Height() / to.Height(), src.Height() - 1);
        uint32_t* row = dst.Row(y);
        const uint32_t* srcRow = src.Row(sy);
        for (int x = clipped.left; x < clipped.right; ++x) {
            const int sx = std::min(from.left + (x - to.left) * from.Width() / to.Width(), src.Width() - 1);
            const uint32_t p = srcRow[sx];
            if ((p & 0x00FFFFFFu) == (key & 0x00FFFFFFu))
                continue;
            const uint32_t a = alpha ? p >> 24 : 255;
            if (a == 0)
                continue;
            if (a == 255) {
                row[x] = p | 0xFF000000u;
                continue;
            }
            const uint32_t d = row[x];
            uint32_t out = 0xFF000000u;
            for (int shift = 0; shift < 24; shift += 8) {
                const uint32_t s = (p >> shift) & 0xFF;
                const uint32_t b = (d >> shift) & 0xFF;
                // Weighted by alpha with integer division: source 200, alpha 128 and background
                // 100 give (25600 + 12700) / 255 = 150.
                out |= ((s * a + b * (255 - a)) / 255) << shift;
            }
            row[x] = out;
        }
    }
}

} // namespace

void TDXContext::SetPointer(TIntPoint p)
{
    mPointer = p;
    // y goes through uint32_t so that a negative value does not spread its sign bits over x: (5,
    // -1) packs as 5 in the high half and 0xFFFFFFFF in the low half. The single atomic store lets
    // SharedPointer read both without the lock.
    mSharedPointer = (static_cast<int64_t>(p.x) << 32) | static_cast<uint32_t>(p.y);
}

TIntPoint TDXContext::SharedPointer() const
{
    const int64_t packed = mSharedPointer;
    return {static_cast<int32_t>(packed >> 32), static_cast<int32_t>(packed & 0xFFFFFFFF)};
}

float TDXContext::DrawScale() const
{
    const TDisplayEnvironment& env = DisplayEnvironment();
    return env.IsEmbedded() ? env.GetDisplayScale() : 1.0f;
}

sys::TIntRect TDXContext::PictureRect() const
{
    const float scale = DrawScale();
    return {0, 0, ScaleSide(kLogicalWidth, scale), ScaleSide(kLogicalHeightOf800, scale)};
}

sys::TIntRect TDXContext::FrontRect() const
{
    // The back buffer has the front's size, and asking it does not bring the front up to date.
    const sys::TSurfacePtr& front = mDisplay.GetBackBuffer();
    return front ? sys::TIntRect{0, 0, front->Width(), front->Height()} : sys::TIntRect{};
}

// Turns the screen position into logical pixels relative to the shown window. A window 1200 pixels
// wide showing 800 has a scale of 1.5, so a pointer 300 pixels from its left edge becomes 200. The
// draw scale stands in when either width is 0.
void TDXContext::ReadPointer()
{
    int sx = 0;
    int sy = 0;
    DisplayOutput().GetPointer(&sx, &sy);
    const TRect& rect = mDisplay.GetWindowRect();
    const int shownWidth = rect.right - rect.left;
    // Screen pixels per logical pixel: the display scale embedded, the letter-box scale in full screen.
    const float viewScale = mLogicalWidth > 0 && shownWidth > 0 ? static_cast<float>(shownWidth) / mLogicalWidth
                                                                 : DrawScale();
    SetPointer({static_cast<int>((sx - rect.left) / viewScale), static_cast<int>((sy - rect.top) / viewScale)});
}

// Places the cursor in target pixels, then cuts it to the clip and takes the matching amount off
// the source. With saveVariant the source lies in a save buffer, already scaled; otherwise in the
// unscaled image. False means there is nothing to copy or draw.
bool TDXContext::CursorRects(TIntPoint p, const sys::TIntRect& clip, bool saveVariant, TCursorRects* out) const
{
    const float scale = DrawScale();
    const int width = ScaleSide(mCursorWidth, scale);
    const int height = ScaleSide(mCursorHeight, scale);
    sys::TIntRect dst;
    // mHotSpot is stored negated, so adding it moves the image up and left until the hot spot lies
    // on the pointer.
    dst.left = clip.left + static_cast<int>(p.x * scale + 0.5f) + mHotSpot.x;
    dst.top = clip.top + static_cast<int>(p.y * scale + 0.5f) + mHotSpot.y;
    dst.right = dst.left + width;
    dst.bottom = dst.top + height;
    sys::TIntRect src = saveVariant ? sys::TIntRect{0, 0, width, height}
                                    : sys::TIntRect{0, 0, mCursorWidth, mCursorHeight};
    if (!(clip.left < dst.right && clip.top < dst.bottom && clip.right >= dst.left && clip.bottom >= dst.top))
        return false;
    // A save buffer loses one pixel per target pixel cut. The image loses fewer when enlarged: at
    // scale 2, cutting 6 target pixels takes 3 off the source.
    const float factor = saveVariant || scale == 0.0f ? 1.0f : 1.0f / scale;
    auto cut = [factor](int amount) { return static_cast<int>(amount * factor); };
    if (dst.left < clip.left) {
        src.left += cut(clip.left - dst.left);
        dst.left = clip.left;
    }
    if (dst.top < clip.top) {
        src.top += cut(clip.top - dst.top);
        dst.top = clip.top;
    }
    if (dst.right > clip.right) {
        src.right -= cut(dst.right - clip.right);
        dst.right = clip.right;
    }
    if (dst.bottom > clip.bottom) {
        src.bottom -= cut(dst.bottom - clip.bottom);
        dst.bottom = clip.bottom;
    }
    out->destination = dst;
    out->source = src;
    return !dst.IsEmpty() && !src.IsEmpty();
}

sys::TIntRect TDXContext::CursorArea(TIntPoint p, bool drawn) const
{
    TCursorRects rects;
    if (!drawn || !mCursorSurface || mCursorWidth == 0 || !CursorRects(p, FrontRect(), true, &rects))
        return {};
    return rects.destination;
}

// Copies the save buffer in use back to where the cursor was last drawn, so it must run before
// mLastDrawn or mSaveIndex changes. False means a lost surface; other copy errors are logged and,
// like having nothing to restore, return true. On success mDrawn is left for the caller to settle.
bool TDXContext::RestoreBackground(sys::TSurface& target, const sys::TIntRect& clip)
{
    if (!mCursorSurface || mCursorWidth == 0 || !mDrawn)
        return true;
    TCursorRects rects;
    if (!CursorRects(mLastDrawn, clip, true, &rects))
        return true;
    const sys::TSurfacePtr& saved = mSaveUnder[mSaveIndex];
    if (!saved)
        return true;
    const sys::DisplayResult hr = sys::CopyRect(target, rects.destination.left, rects.destination.top, *saved,
                                                &rects.source);
    if (hr == sys::kErrSurfaceLost) {
        // Present sees this flag and rebuilds the cursor through RestoreMouseImage; until it is
        // cleared, UpdateMouseCursor draws nothing.
        mSurfaceLost = true;
        mDrawn = false;
        return false;
    }
    if (sys::Failed(hr))
        DX_LOG_ERROR(hr);
    return true;
}

bool TDXContext::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY)
{
    std::lock_guard lock(mMouseMutex);
    // The old cursor must come off first, while its surface, size and save buffers are still the
    // ones it was drawn with.
    EraseMouseCursor();
    const bool hadImage = mCursorImage != nullptr;
    mCursorImage = image;
    if (!CopyFrontToBack())
        return false;
    // A width of 0 means no cursor to the other methods. It stays 0 through the early returns
    // below, so a failed call shows no cursor.
    mCursorWidth = 0;
    mCursorHeight = 0;
    if (!image)
        return true;
    if (!mRestoreTask) {
        DebugLog("TRACE:TDXContext::SetCursor %s, %d", __FILE__, __LINE__);
        mRestoreTask = new TMouseRestoreTask(this);
        DisplayOutput().AddRestoreTask(mRestoreTask);
    }
    auto* data = dynamic_cast<TDxTextureData*>(image->mData);
    if (!data || !data->mSurface) {
        DebugLog("Cursor surface missing!");
        return false;
    }
    if (data->mSurface != mCursorSurface)
        mCursorSurface = data->mSurface;

    mSaveUnder = {};
    if (!mNoSaveUnderMemory) {
        const float scale = DrawScale();
        for (sys::TSurfacePtr& buffer : mSaveUnder) {
            buffer = sys::TSurface::Create(ScaleSide(mCursorSurface->Width(), scale),
                                           ScaleSide(mCursorSurface->Height(), scale),
                                           sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
            if (!buffer) {
                // Only memory refuses a surface here: the cursor is then drawn into frames only.
                DX_LOG_ERROR(sys::kErrOutOfVideoMemory);
                mNoSaveUnderMemory = true;
                // The pair is kept whole or not at all, since drawing alternates between the two.
                mSaveUnder = {};
                break;
            }
        }
    }
    mHotSpot = {-hotX, -hotY};
    mCursorWidth = mCursorSurface->Width();
    mCursorHeight = mCursorSurface->Height();
    mDisplay.UpdateBounds();
    // A replaced image is redrawn at once, while a first one waits for a pointer move. ResetCursor
    // sets the position to (-1, -1) and the cursor inactive, so the pointer is read again and
    // passed explicitly, as following alone would not activate it.
    if (hadImage) {
        ResetCursor();
        ReadPointer();
        UpdateMouseCursor(mPointer.x, mPointer.y, false);
    }
    return true;
}

std::shared_ptr<TTexture> TDXContext::GetCursor()
{
    std::lock_guard lock(mMouseMutex);
    if (!mCursorImage || mCursorWidth == 0)
        return nullptr;
    return mCursorImage;
}

bool TDXContext::HasCursorImage()
{
    if (!GetCursor())
        return false;
    DisplayOutput().SetPointerHidden(true);
    return true;
}

// Present draws into the back buffer; other calls draw on the front buffer and show the change
// themselves. The steps are: save the background at the new place into the spare buffer, restore
// the old place from the buffer in use, draw the image, correct the new save where both places
// overlap, then swap the buffers.
TIntPoint TDXContext::UpdateMouseCursor(int x, int y, bool fromPresent)
{
    const bool follow = x == -1 && y == -1;
    // Everything below reads state the main thread changes, so the lock comes first; the
    // cursor thread waits for it only briefly, never behind a long present.
    std::unique_lock lock(mMouseMutex, std::defer_lock);
    if (follow && !fromPresent) {
        // After 5 ms without the lock the caller gets the last position from the atomic copy, as
        // mPointer may not be read unlocked.
        if (!lock.try_lock_for(kFollowLockWait))
            return SharedPointer();
    } else {
        lock.lock();
    }
    if (mSurfaceLost || !DisplayEnvironment().IsApplicationActive())
        return mPointer;
    if (!fromPresent) {
        const int px = follow ? mPointer.x : x;
        const int py = follow ? mPointer.y : y;
        const TRect& window = mDisplay.GetWindowRect();
        // Drawing directly is refused without save buffers or when the cursor would cross the
        // desktop's edge: with the window at 1900, pointer 10 and a cursor 32 wide, 1942 exceeds a
        // desktop of 1920. A repaint is requested instead, so that a present can draw the cursor.
        if (mNoSaveUnderMemory || window.left + px < 0 || window.left + px + mCursorWidth > mDesktopWidth ||
            window.top + py < 0 || window.top + py + mCursorHeight > mDesktopHeight) {
            if (!follow) {
                ReadPointer();
                mActive = true;
            }
            DisplayOutput().SetRepaint();
            return mPointer;
        }
    }
    if (follow)
        ReadPointer();
    if (!mCursorSurface || mCursorWidth == 0)
        return {x, y};

    // An unmoved cursor leaves the front buffer alone (fetching it brings it up to date).
    if (!fromPresent && mActive && mDrawn && mPointer.x == mLastDrawn.x && mPointer.y == mLastDrawn.y)
        return mPointer;
    sys::TSurfacePtr target;
    if (fromPresent) {
        target = mDisplay.GetBackBuffer();
        mDrawn = false;  // the fresh frame holds no cursor
    } else {
        target = mDisplay.GetFrontBuffer();
    }
    if (!target)
        return mPointer;

    const float scale = DrawScale();
    const sys::TIntRect front = FrontRect();
    if (mDisplay.IsWindowed()) {
        const int sx = static_cast<int>(mPointer.x * scale + 0.5f);
        const int sy = static_cast<int>(mPointer.y * scale + 0.5f);
        // Positions equal to the right or bottom edge are already outside. EraseMouseCursor may
        // reset the pointer to (-1, -1), so it is read again before being returned.
        if (sx < front.left || sy < front.top || sx >= front.right || sy >= front.bottom) {
            EraseMouseCursor();
            ReadPointer();
            return mPointer;
        }
    }
    const sys::TIntRect clip = fromPresent ? PictureRect() : front;

    // Save what lies under the new place into the buffer not in use.
    const int next = 1 - mSaveIndex;
    TCursorRects fresh;
    const bool visible = CursorRects(mPointer, clip, true, &fresh);
    if (visible && mSaveUnder[next]) {
        const sys::TIntRect from = fresh.destination;
        // Cut at the left or top, the cursor starts inside the save buffer rather than at its
        // corner; RestoreBackground reads from the same offset.
        const sys::DisplayResult hr = sys::CopyRect(*mSaveUnder[next], fresh.source.left, fresh.source.top, *target,
                                                    &from);
        if (hr == sys::kErrSurfaceLost) {
            mSurfaceLost = true;
            mDrawn = false;
            return mPointer;
        }
    }
    const bool wasDrawn = mDrawn;
    TCursorRects old;
    const bool oldVisible = wasDrawn && CursorRects(mLastDrawn, clip, true, &old);
    if (!RestoreBackground(*target, clip))
        return mPointer;

    // The old cursor is already off the target here. A following call does not activate the
    // cursor; explicit coordinates do.
    if (!mActive) {
        if (follow) {
            // Off the screen until the pointer is seen over the window; the cursor thread slows down.
            mDrawn = false;
            return {-1, -1};
        }
        ReadPointer();
        mActive = true;
    }

    TCursorRects image;
    if (CursorRects(mPointer, clip, false, &image))
        DrawCursorImage(*target, image.destination, *mCursorSurface, image.source, mColorKey);

    // The new save holds the old cursor where the two places overlap: take the true background
    // there from the buffer in use.
    if (oldVisible && visible && mSaveUnder[mSaveIndex] && mSaveUnder[next]) {
        const sys::TIntRect overlap = sys::Intersect(old.destination, fresh.destination);
        if (!overlap.IsEmpty()) {
            // Shifts the overlap into the old buffer's coordinates. With an uncut old cursor at x
            // 0 to 32 and the new one at 10 to 42, the overlap is 10 to 32: it is read from column
            // 10 of the old buffer and written to column 0 of the new.
            const sys::TIntRect from{overlap.left - old.destination.left + old.source.left,
                                     overlap.top - old.destination.top + old.source.top,
                                     overlap.right - old.destination.left + old.source.left,
                                     overlap.bottom - old.destination.top + old.source.top};
            sys::CopyRect(*mSaveUnder[next], overlap.left - fresh.destination.left + fresh.source.left,
                          overlap.top - fresh.destination.top + fresh.source.top, *mSaveUnder[mSaveIndex], &from);
        }
    }
    // These three change together and last: RestoreBackground takes the place from mLastDrawn and
    // its pixels from mSaveUnder[mSaveIndex], so both must belong to the same drawing.
    mLastDrawn = mPointer;
    mDrawn = true;
    mSaveIndex = next;
    if (!fromPresent) {
        // Only the cursor's old and new places changed on the shown picture.
        sys::TIntRect shown = visible ? fresh.destination : sys::TIntRect{};
        if (oldVisible)
            shown = shown.IsEmpty() ? old.destination
                                    : sys::TIntRect{std::min(shown.left, old.destination.left),
                                                    std::min(shown.top, old.destination.top),
                                                    std::max(shown.right, old.destination.right),
                                                    std::max(shown.bottom, old.destination.bottom)};
        mDisplay.ShowFront(shown);
    }
    return mPointer;
}

void TDXContext::EraseMouseCursor()
{
    std::lock_guard lock(mMouseMutex);
    const sys::TSurfacePtr& front = mDisplay.GetFrontBuffer();
    if (mCursorSurface && front) {
        // The area is worked out before mDrawn is cleared, since CursorArea is empty for a cursor
        // that is not drawn.
        const sys::TIntRect shown = CursorArea(mLastDrawn, mDrawn);
        RestoreBackground(*front, FrontRect());
        if (!shown.IsEmpty())
            mDisplay.ShowFront(shown);
        mDrawn = false;
    }
    if (mActive)
        ResetCursor();
}

// Runs after the back buffer was presented. mDrawn stays set, because the shown picture still
// holds the cursor and the next move on the front buffer restores its background from the same
// save.
bool TDXContext::EraseFromBack()
{
    std::lock_guard lock(mMouseMutex);
    const sys::TSurfacePtr& back = mDisplay.GetBackBuffer();
    if (mCursorWidth == 0 || !back)
        return true;
    const sys::TIntRect clip = PictureRect();
    TCursorRects rects;
    if (!CursorRects(mPointer, clip, true, &rects))
        return true;
    // Drawn without a copy of what lay under it, the cursor stays until the next full frame.
    const bool saved = !mDrawn || mSaveUnder[mSaveIndex] != nullptr;
    // Without a save buffer RestoreBackground returns true though the cursor is still there, so
    // the missing buffer is tested separately; Present then does not call KeepFrame.
    return RestoreBackground(*back, clip) && saved;
}

// Changes state and repaints nothing. To take the cursor off the picture, call EraseMouseCursor,
// which restores the background before it comes here.
void TDXContext::ResetCursor()
{
    std::lock_guard lock(mMouseMutex);
    if (!mCursorSurface)
        return;
    mDisplay.UpdateBounds();
    mActive = false;
    mDrawn = false;
    mSaveIndex = 0;
    SetPointer({-1, -1});
    mLastDrawn = {-1, -1};
}

void TDXContext::UpdateDisplayBounds()
{
    std::lock_guard lock(mMouseMutex);
    const TRect before = mDisplay.GetWindowRect();
    mDisplay.UpdateBounds();
    const TRect& after = mDisplay.GetWindowRect();
    if (before.left != after.left || before.top != after.top || before.right != after.right ||
        before.bottom != after.bottom) {
        // Counting the cursor as not drawn keeps the next update from putting the saved pixels
        // back at the old place.
        mDrawn = false;
        ReadPointer();
    }
}

TIntPoint TDXContext::GetMousePosition()
{
    std::lock_guard lock(mMouseMutex);
    ReadPointer();
    return mPointer;
}

void TDXContext::RestoreMouseImage()
{
    // A second caller returns at once instead of waiting. The recursive mutex alone would let the
    // same thread in again, so the flag is needed as well.
    if (mRestoringImage.exchange(true)) {
        DebugLog("Second concurrent call to RestoreMouseImage");
        return;
    }
    std::lock_guard lock(mMouseMutex);
    if (mCursorSurface) {
        DebugLog("TRACE:TDXContext::RestoreMouseImage %s, %d", __FILE__, __LINE__);
        // The stored hot spot is turned back to its original sign, as SetCursor negates it: (4, 6)
        // is held as (-4, -6).
        if (mCursorImage && SetCursor(mCursorImage, -mHotSpot.x, -mHotSpot.y))
            mSurfaceLost = false;
        if (GetCursor())
            DisplayOutput().SetPointerHidden(true);
    }
    mRestoringImage = false;
}
