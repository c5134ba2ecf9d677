// Surfaces of the software device: memory, fills and copies.
#include "sys/softdevice.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {

namespace {

// Cuts a copy of size w x h from (sx, sy) of src to (dx, dy) of dst to both surfaces.
bool ClipCopy(int& dx, int& dy, int& sx, int& sy, int& w, int& h, int dstW, int dstH, int srcW, int srcH)
{
    // A negative source start moves the target by the same amount and shortens the copy: sx = -3,
    // dx = 10, w = 20 becomes sx = 0, dx = 13, w = 17. The target pass below does the reverse, so
    // source and target stay aligned.
    if (sx < 0) { dx -= sx; w += sx; sx = 0; }
    if (sy < 0) { dy -= sy; h += sy; sy = 0; }
    if (dx < 0) { sx -= dx; w += dx; dx = 0; }
    if (dy < 0) { sy -= dy; h += dy; dy = 0; }
    // The far edges only shorten the copy. A rectangle wholly outside either surface leaves w or h
    // at zero or below, which the return value reports as nothing to copy.
    w = std::min({w, dstW - dx, srcW - sx});
    h = std::min({h, dstH - dy, srcH - sy});
    return w > 0 && h > 0;
}

// Fills count pixels with the value, four at a time (a frame's clear is the largest fill).
void FillPixels(uint32_t* dst, int count, uint32_t value)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128i four = _mm_set1_epi32(static_cast<int>(value));
    // The unaligned store lets dst start at any pixel. With count = 10 this loop writes 0-3 and
    // 4-7, and the loop below writes 8 and 9; without SSE2 that loop does all the work.
    for (; i + 3 < count; i += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), four);
#endif
    for (; i < count; ++i)
        dst[i] = value;
}

} // namespace

// The colour masks are the same for every format; only kArgb8888 also fills in the alpha fields,
// and other formats keep the defaults of the struct.
TPixelFormatDesc DescribeFormat(TPixelFormat format)
{
    TPixelFormatDesc desc;
    desc.bits = 32;
    desc.redMask = 0x00FF0000u;
    desc.greenMask = 0x0000FF00u;
    desc.blueMask = 0x000000FFu;
    if (format == TPixelFormat::kArgb8888) {
        desc.alphaMask = 0xFF000000u;
        desc.alphaPixels = true;
    }
    return desc;
}

// Pixels start as zero. Create checks the sides first, so the product here is taken from positive,
// bounded values.
TSurface::TSurface(int width, int height, TPixelFormat format, uint32_t caps)
    : mWidth(width), mHeight(height), mFormat(format), mCaps(caps),
      mPixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0u)
{
}

// Source of surface serials. The increment comes first, so numbering starts at 1, and being atomic
// it gives distinct serials to surfaces created on different threads.
std::atomic<uint64_t> gSerials{0};

std::shared_ptr<TSurface> TSurface::Create(int width, int height, TPixelFormat format, uint32_t caps)
{
    if (width < 1 || height < 1 || width > kMaxSurfaceSide || height > kMaxSurfaceSide)
        return nullptr;
    try {
        std::shared_ptr<TSurface> surface(new TSurface(width, height, format, caps));
        surface->mSerial = ++gSerials;
        return surface;
    } catch (const std::bad_alloc&) {
        return nullptr;  // out of memory: the caller fails as for any refused surface
    }
}

// Reads outside the surface give 0 instead of failing. Formats without alpha report full alpha,
// whatever the stored top byte holds.
uint32_t TSurface::GetPixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    const uint32_t value = Row(y)[x];
    return HasAlpha() ? value : (value | 0xFF000000u);
}

// Restoring does not bring the old picture back: a lost surface returns zero-filled and must be
// drawn again. A surface that is not lost keeps its pixels.
DisplayResult TSurface::Restore()
{
    if (!mLost)
        return kResultOk;
    WillWrite();
    std::fill(mPixels.begin(), mPixels.end(), 0u);
    mLost = false;
    return kResultOk;
}

bool TSurface::CheckOpaque()
{
    // Starting from the alpha bits alone makes the AND ignore colour. One pixel with alpha 0xFE
    // clears a bit for good, so the final comparison holds only if every top byte is 0xFF.
    uint32_t all = 0xFF000000u;
    for (const uint32_t pixel : mPixels)
        all &= pixel;
    mOpaque = !mLost && all == 0xFF000000u;
    return mOpaque;
}

// Deep copy: pixels, flags and each mip level are duplicated, so later drawing on either surface
// leaves the other alone. The copy gets its own serial from Create. If one level cannot be
// allocated the whole snapshot is dropped, never returned with a shorter chain.
std::shared_ptr<TSurface> TSurface::Snapshot() const
{
    std::shared_ptr<TSurface> copy = Create(mWidth, mHeight, mFormat, mCaps);
    if (!copy)
        return nullptr;
    copy->mPixels = mPixels;
    copy->mOpaque = mOpaque;
    copy->mLost = mLost;
    for (const std::shared_ptr<TSurface>& mip : mMips) {
        copy->mMips.push_back(mip->Snapshot());
        if (!copy->mMips.back())
            return nullptr;
    }
    return copy;
}

// Compares stored pixels and state, down through the mip levels; serial and caps play no part. The
// level counts are compared before the loop, which indexes both lists with one counter.
bool TSurface::SameContent(const TSurface& other) const
{
    if (mWidth != other.mWidth || mHeight != other.mHeight || mFormat != other.mFormat || mLost != other.mLost ||
        mOpaque != other.mOpaque || mPixels != other.mPixels || mMips.size() != other.mMips.size())
        return false;
    for (size_t i = 0; i < mMips.size(); ++i)
        if (!mMips[i]->SameContent(*other.mMips[i]))
            return false;
    return true;
}

// Each level is averaged from the one before it, halving both sides down to 1 x 1: 5 x 3 gives 2 x
// 1, then 1 x 1. If a level cannot be allocated, the levels built so far stay as a shorter chain.
void TSurface::BuildMipChain()
{
    WillWrite();  // what minified drawing samples changes
    mMips.clear();
    const TSurface* source = this;
    while (source->Width() > 1 || source->Height() > 1) {
        const int w = std::max(1, source->Width() / 2), h = std::max(1, source->Height() / 2);
        std::shared_ptr<TSurface> level = Create(w, h, mFormat, mCaps);
        if (!level)
            return;
        for (int y = 0; y < h; ++y) {
            // The clamp matters once a side has reached 1: row 2 * 0 + 1 does not exist in a
            // source one pixel high, so row 0 is used twice. The columns below are clamped for the
            // same reason.
            const uint32_t* r0 = source->Row(std::min(2 * y, source->Height() - 1));
            const uint32_t* r1 = source->Row(std::min(2 * y + 1, source->Height() - 1));
            uint32_t* out = level->Row(y);
            for (int x = 0; x < w; ++x) {
                const int x0 = std::min(2 * x, source->Width() - 1), x1 = std::min(2 * x + 1, source->Width() - 1);
                uint32_t value = 0;
                // The four bytes are averaged separately, alpha included, so no channel carries
                // into the next. Adding 2 rounds to nearest: a sum of 7 gives 2, and the largest
                // sum, 1020, still gives 255.
                for (int shift = 0; shift <= 24; shift += 8) {
                    const uint32_t sum = ((r0[x0] >> shift) & 0xFFu) + ((r0[x1] >> shift) & 0xFFu) +
                                         ((r1[x0] >> shift) & 0xFFu) + ((r1[x1] >> shift) & 0xFFu);
                    value |= ((sum + 2) / 4) << shift;
                }
                out[x] = value;
            }
        }
        mMips.push_back(level);
        // The raw pointer stays valid because mMips now owns the level.
        source = mMips.back().get();
    }
}

// A null rect means the whole surface. The value is stored as given, with no conversion to the
// surface's format, and a rectangle that clips to nothing counts as success.
DisplayResult ColorFill(TSurface& surface, const TIntRect* rect, uint32_t value)
{
    if (surface.IsLost())
        return kErrSurfaceLost;
    TIntRect r = rect ? *rect : TIntRect{0, 0, surface.Width(), surface.Height()};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, surface.Width());
    r.bottom = std::min(r.bottom, surface.Height());
    if (r.IsEmpty())
        return kResultOk;
    for (int y = r.top; y < r.bottom; ++y)
        FillPixels(surface.Row(y) + r.left, r.Width(), value);
    return kResultOk;
}

DisplayResult CopyRect(TSurface& dst, int x, int y, const TSurface& src, const TIntRect* srcRect)
{
    if (dst.IsLost() || src.IsLost())
        return kErrSurfaceLost;
    const TIntRect s = srcRect ? *srcRect : TIntRect{0, 0, src.Width(), src.Height()};
    int sx = s.left, sy = s.top, w = s.Width(), h = s.Height();
    if (!ClipCopy(x, y, sx, sy, w, h, dst.Width(), dst.Height(), src.Width(), src.Height()))
        return kResultOk;
    const size_t bytes = static_cast<size_t>(w) * 4;
    // Overlapping copies within one surface go bottom-up when moving down.
    const bool upward = &dst == &src && y > sy;
    for (int i = 0; i < h; ++i) {
        const int row = upward ? h - 1 - i : i;
        // Row order protects whole rows; memmove covers the remaining case, a sideways shift where
        // source and target overlap within one row.
        std::memmove(dst.Row(y + row) + x, src.Row(sy + row) + sx, bytes);
    }
    return kResultOk;
}

// Nearest-pixel scaling. The source rectangle must lie inside src or the call is refused, while
// the target rectangle may hang over the edges and is clipped. With a colour key, matching texels
// leave the target pixel as it was.
DisplayResult StretchCopy(TSurface& dst, const TIntRect& dstRect, const TSurface& src, const TIntRect& srcRect,
                    const uint32_t* colourKey)
{
    if (dst.IsLost() || src.IsLost())
        return kErrSurfaceLost;
    if (dstRect.IsEmpty() || srcRect.IsEmpty())
        return kResultOk;
    if (srcRect.left < 0 || srcRect.top < 0 || srcRect.right > src.Width() || srcRect.bottom > src.Height())
        return kErrInvalidParams;
    const int x0 = std::max(dstRect.left, 0), x1 = std::min(dstRect.right, dst.Width());
    const int y0 = std::max(dstRect.top, 0), y1 = std::min(dstRect.bottom, dst.Height());
    // 16.16 steps through the source; each destination pixel samples at its centre.
    const int64_t stepX = (static_cast<int64_t>(srcRect.Width()) << 16) / dstRect.Width();
    const int64_t stepY = (static_cast<int64_t>(srcRect.Height()) << 16) / dstRect.Height();
    // Key and texel are compared without their top byte, so alpha never prevents a match.
    const uint32_t key = colourKey ? (*colourKey & 0x00FFFFFFu) : 0;
    for (int y = y0; y < y1; ++y) {
        const int64_t fy = (y - dstRect.top) * stepY + stepY / 2;
        const uint32_t* srow = src.Row(srcRect.top + static_cast<int>(std::min<int64_t>(fy >> 16, srcRect.Height() - 1)));
        uint32_t* drow = dst.Row(y);
        for (int x = x0; x < x1; ++x) {
            // The offset counts from the unclipped left edge, so clipping hides pixels without
            // shifting the picture. Stretching 2 texels to 4 pixels gives a step of 32768 and
            // positions 16384, 49152, 81920 and 114688, which pick texels 0, 0, 1 and 1.
            const int64_t fx = (x - dstRect.left) * stepX + stepX / 2;
            const uint32_t texel = srow[srcRect.left + static_cast<int>(std::min<int64_t>(fx >> 16, srcRect.Width() - 1))];
            if (colourKey && (texel & 0x00FFFFFFu) == key)
                continue;
            drow[x] = texel;
        }
    }
    return kResultOk;
}

} // namespace sys
