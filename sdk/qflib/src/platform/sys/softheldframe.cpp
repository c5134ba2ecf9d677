// The software device's held frames: a scene's drawing on the frame surface is kept back and
// drawn at the scene's end only where it differs from the last frame's.
#include "sys/softdevice.h"

#include <atomic>
#include <cstring>

#include "sys/changedarea.h"

namespace sys {

namespace {

std::atomic<bool> gFrameDifferences{true};

} // namespace

void EnableFrameDifferences(bool on)
{
    // Read when holding would start, so a frame already being held is not affected by a change.
    gFrameDifferences.store(on, std::memory_order_relaxed);
}

void TSurface::TellHolder()
{
    // The link is cleared before the call because the holder may draw on this very surface, which
    // must not lead back here. mHeldBy must not be null on entry.
    TSoftDevice* holder = mHeldBy;
    mHeldBy = nullptr;
    holder->SurfaceWillChange(*this);
}

void TSoftDevice::UnwatchSources()
{
    for (const THeldFrame* frame : {&mHeld, &mLast})
        for (const THeldDraw& draw : frame->draws)
            if (draw.source && draw.source->mHeldBy == this)
                draw.source->mHeldBy = nullptr;
}

void TSoftDevice::SurfaceWillChange(TSurface& surface)
{
    // Someone else is about to touch the frame surface, so the held calls go first to keep the
    // order of drawing.
    if (&surface == mFrameSurface.get()) {
        DrawHeldBack();
        return;
    }
    // Held calls must still see the source as it was when they were made. One snapshot, taken at
    // the first match, serves the calls of both frames; their recorded serial and version stay
    // those of the original surface.
    TSurfacePtr copy;
    for (THeldFrame* frame : {&mHeld, &mLast}) {
        for (THeldDraw& draw : frame->draws) {
            if (draw.source.get() != &surface)
                continue;
            if (!copy)
                copy = surface.Snapshot();
            if (!copy) {
                // Without memory for a copy, this frame is drawn now and the next drawn whole.
                mLastValid = false;
                DrawHeldBack();
                return;
            }
            draw.source = copy;
        }
    }
}

// Vertices and spans are left to THeldFrame::Same; here only their count is compared. The source's
// right and bottom are not compared because recording leaves them at zero. Pixel content is looked
// at last, when the rest matches but the versions differ.
bool TSoftDevice::THeldDraw::operator==(const THeldDraw& other) const
{
    if (kind != other.kind || primitive != other.primitive || clip != other.clip ||
        bounds != other.bounds || !(state == other.state) || sourceSerial != other.sourceSerial ||
        colour != other.colour || sourceRect.left != other.sourceRect.left || sourceRect.top != other.sourceRect.top ||
        count != other.count)
        return false;
    // A surface written again (an animation's frame copied in) may hold the same pixels.
    return sourceVersion == other.sourceVersion || source->SameContent(*other.source);
}

void TSoftDevice::THeldFrame::Clear()
{
    draws.clear();
    vertices.clear();
    spans.clear();
}

bool TSoftDevice::THeldFrame::Same(size_t i, const THeldFrame& other, size_t j) const
{
    const THeldDraw& a = draws[i];
    const THeldDraw& b = other.draws[j];
    if (!(a == b))
        return false;
    if (a.count == 0)
        return true;
    // The two frames may keep equal items at different offsets, so the ranges are compared, not
    // the indices. The comparison is by bits: 0.0 against -0.0 counts as a change and merely
    // causes some redrawing.
    if (a.kind == THeldDraw::TKind::kPrimitive)
        return std::memcmp(vertices.data() + a.first, other.vertices.data() + b.first, a.count * sizeof(TVertex2d)) == 0;
    if (a.kind == THeldDraw::TKind::kSpans)
        return std::memcmp(spans.data() + a.first, other.spans.data() + b.first, a.count * sizeof(TSpan)) == 0;
    return true;
}

void TSoftDevice::SetFrameSurface(TSurfacePtr surface)
{
    // Held calls are drawn on the old surface before it is replaced. The remembered frame
    // describes pixels of that surface, so it is dropped and the next frame is drawn whole.
    DrawHeldBack();
    UnwatchSources();
    mFrameSurface = std::move(surface);
    mLastValid = false;
    mLast.Clear();
}

bool TSoftDevice::HoldsBack(const TSurfacePtr& source)
{
    // Drawing from the target reads what the drawing before it wrote: that is drawn first.
    if (source && source == mTarget) {
        DrawHeldBack();
        return false;
    }
    // Changing the target, the frame surface or the scene ends the holding, so those conditions
    // need no second check here.
    if (mHolding)
        return true;
    if (!mInScene || !mFrameSurface || mTarget != mFrameSurface || !gFrameDifferences.load(std::memory_order_relaxed))
        return false;
    mHolding = true;
    mHeld.Clear();
    // From now on a change from outside reaches SurfaceWillChange, which draws the held calls
    // first.
    mFrameSurface->mHeldBy = this;
    return true;
}

TSoftDevice::THeldDraw& TSoftDevice::Hold(THeldDraw::TKind kind, const TSurfacePtr& source)
{
    // The returned reference lasts only until the next call is added, as the vector may then move.
    // Callers fill in the rest at once.
    THeldDraw& held = mHeld.draws.emplace_back();
    held.kind = kind;
    held.clip = ViewportRect();
    if (source) {
        held.source = source;
        held.sourceSerial = source->Serial();
        held.sourceVersion = source->Version();
        source->mHeldBy = this;
    }
    return held;
}

// Items are read from mHeld, so only calls of the frame being held can be replayed, not those in
// mLast.
void TSoftDevice::Replay(const THeldDraw& draw, const TIntRect& area)
{
    const TIntRect clip = Intersect(draw.clip, area);
    if (clip.IsEmpty() || Intersect(draw.bounds, area).IsEmpty())
        return;
    switch (draw.kind) {
    case THeldDraw::TKind::kPrimitive:
        Rasterise(draw.primitive, mHeld.vertices.data() + draw.first, static_cast<int>(draw.count), clip, draw.source.get(),
                  draw.state);
        break;
    case THeldDraw::TKind::kSpans:
        RasterSpans(*mTarget, clip, draw.state, mHeld.spans.data() + draw.first, static_cast<int>(draw.count));
        break;
    case THeldDraw::TKind::kFill:
        ColorFill(*mTarget, &clip, draw.colour);
        break;
    case THeldDraw::TKind::kCopy: {
        // The source moves by as much as the area cuts off the recorded clip: with the clip
        // starting at column 12, the source at 0 and the area at 20, copying starts at source
        // column 8.
        const TIntRect from{draw.sourceRect.left + clip.left - draw.clip.left, draw.sourceRect.top + clip.top - draw.clip.top,
                            draw.sourceRect.left + clip.right - draw.clip.left,
                            draw.sourceRect.top + clip.bottom - draw.clip.top};
        CopyRect(*mTarget, clip.left, clip.top, *draw.source, &from);
        break;
    }
    }
}

void TSoftDevice::Differences(size_t from, std::vector<TIntRect>* out) const
{
    const size_t n = mHeld.draws.size() - from, m = mLast.draws.size();
    size_t prefix = 0, suffix = 0;
    // Equal calls are matched from both ends, and the suffix may not run into the prefix. Going
    // from A B C to A X B C leaves a prefix of 1 and a suffix of 2, so only X counts as changed.
    while (prefix < n && prefix < m && mHeld.Same(from + prefix, mLast, prefix))
        ++prefix;
    while (suffix < n - prefix && suffix < m - prefix && mHeld.Same(from + n - 1 - suffix, mLast, m - 1 - suffix))
        ++suffix;
    TChangedArea area;
    // Between the equal ends, calls of equal count are paired; otherwise all of them changed.
    const bool paired = n == m;
    for (size_t k = prefix; k < n - suffix; ++k)
        if (!paired || !mHeld.Same(from + k, mLast, k))
            area.Add(mHeld.draws[from + k].bounds);
    // The old places count too: where a call moved or vanished, the pixels it left behind must be
    // painted over.
    for (size_t k = prefix; k < m - suffix; ++k)
        if (!paired || !mHeld.Same(from + k, mLast, k))
            area.Add(mLast.draws[k].bounds);
    *out = area.Rects(mFrameSurface->Width(), mFrameSurface->Height());
}

void TSoftDevice::DrawHeldBack()
{
    if (!mHolding)
        return;
    // Holding ends and the link is cleared before any drawing, so that writes to the surface below
    // cannot start this method again.
    mHolding = false;
    TSurface& surface = *mFrameSurface;
    surface.mHeldBy = nullptr;
    // The last call that covers the whole surface hides every one before it.
    const TIntRect all{0, 0, surface.Width(), surface.Height()};
    size_t from = mHeld.draws.size();
    while (from > 0) {
        const THeldDraw& draw = mHeld.draws[from - 1];
        // Primitives and spans never count as covering, even with full bounds, because they may
        // blend or leave pixels untouched.
        const bool covers = (draw.kind == THeldDraw::TKind::kFill || draw.kind == THeldDraw::TKind::kCopy) &&
                            draw.bounds == all;
        if (covers)
            break;
        --from;
    }
    const bool covers = from > 0;
    // The loop stops one past the covering call: if that is call 2 of 0 to 4, from is 3 and
    // becomes 2. Without a covering call replay starts at 0, on top of what the surface already
    // shows.
    from = covers ? from - 1 : 0;
    // The frame's own drawing targets the surface again while it is drawn.
    const TSurfacePtr target = mTarget;
    mTarget = mFrameSurface;
    // Redrawing only differences requires that the surface still shows exactly the last frame. A
    // changed version means something else wrote to it, and the whole surface is drawn.
    const bool differs = covers && mLastValid && surface.Version() == mLastVersion;
    std::vector<TIntRect> areas{all};
    if (differs) {
        Differences(from, &areas);
        mSceneChanges.insert(mSceneChanges.end(), areas.begin(), areas.end());
    }
    // Held calls may be drawn more than once in a scene. One whole drawing marks the scene as kAll
    // for good; otherwise the changed areas add up.
    if (!differs || mSceneDrawn == TSceneDrawn::kAll)
        mSceneDrawn = TSceneDrawn::kAll;
    else
        mSceneDrawn = TSceneDrawn::kChanges;
    // Each area is rebuilt from the covering call upwards in the original order, so blending
    // starts from the same pixels as in a full redraw.
    for (const TIntRect& area : areas)
        for (size_t i = from; i < mHeld.draws.size(); ++i)
            Replay(mHeld.draws[i], area);
    mTarget = target;
    mLastValid = covers;
    // The frame becomes the last one; only its sources are still watched for changes.
    UnwatchSources();
    mLast.Clear();
    if (covers) {
        // Hidden calls are removed, but the vertex and span pools stay whole because the remaining
        // calls index into them.
        mHeld.draws.erase(mHeld.draws.begin(), mHeld.draws.begin() + static_cast<std::ptrdiff_t>(from));
        std::swap(mLast, mHeld);
    }
    mHeld.Clear();
    for (const THeldDraw& draw : mLast.draws)
        if (draw.source)
            draw.source->mHeldBy = this;
    // Read after the drawing, which itself changes the version; the next frame is compared with
    // this value.
    mLastVersion = surface.Version();
}

bool TSoftDevice::GetFrameChanges(std::vector<TIntRect>* out) const
{
    // Refused when the scene was drawn whole or the surface was written since; out is then left
    // alone and the caller must treat the whole frame as changed.
    if (mSceneDrawn != TSceneDrawn::kChanges || !mFrameSurface || mFrameSurface->Version() != mLastVersion)
        return false;
    *out = mSceneChanges;
    return true;
}

uint64_t TSoftDevice::FrameVersion() const
{
    return mFrameSurface ? mFrameSurface->Version() : 0;
}

// Lets a caller write to the frame surface without forcing the next frame to be drawn whole: it
// takes FrameVersion before writing and passes it here afterwards. The surface must then show what
// the last frame's calls produce, since later frames repaint only the differences from those
// calls.
bool TSoftDevice::KeepFrame(uint64_t versionBefore)
{
    if (!mFrameSurface || mHolding || versionBefore != mLastVersion)
        return false;
    mLastVersion = mFrameSurface->Version();
    return mLastValid;
}

} // namespace sys
