// The software device: render target, viewport, texture stage, scene bracket and primitives.
#include "sys/softdevice.h"

#include <algorithm>
#include <cmath>

namespace sys {

namespace {

// Signed doubled area; positive is clockwise on the screen (y grows downwards).
double Winding(const TVertex2d& a, const TVertex2d& b, const TVertex2d& c)
{
    // Corners (0,0), (2,0), (2,2) run clockwise on the screen and give 2 * 2 - 2 * 0 = 4.
    return (static_cast<double>(b.x) - a.x) * (static_cast<double>(c.y) - a.y) -
           (static_cast<double>(c.x) - a.x) * (static_cast<double>(b.y) - a.y);
}

bool Culled(TCullMode mode, const TVertex2d& a, const TVertex2d& b, const TVertex2d& c)
{
    // A triangle without area has winding 0 and is culled by neither mode.
    const double w = Winding(a, b, c);
    if (mode == TCullMode::kClockwise)
        return w > 0;
    if (mode == TCullMode::kCounterClockwise)
        return w < 0;
    return false;
}

// A fan of four whose opposite corners and texture coordinates balance is one parallelogram.
bool IsParallelogram(const TVertex2d* v)
{
    constexpr float kEps = 1e-3f;
    // In a parallelogram both diagonals share a midpoint, so v0 + v2 equals v1 + v3. For (0,0),
    // (4,0), (4,2), (0,2) both sums are (4,2). Texture coordinates get a finer tolerance because
    // one unit spans the whole texture.
    return std::fabs(v[0].x + v[2].x - v[1].x - v[3].x) < kEps && std::fabs(v[0].y + v[2].y - v[1].y - v[3].y) < kEps &&
           std::fabs(v[0].u + v[2].u - v[1].u - v[3].u) < 1e-6f && std::fabs(v[0].v + v[2].v - v[1].v - v[3].v) < 1e-6f;
}

constexpr double kFarOutside = 1e6;  // beyond every target: coordinates are limited to this

int CeilLimited(double v)
{
    // Limited before the cast, since converting a double outside the range of int is undefined. A
    // NaN would pass through the clamp, so callers sort out non-finite values first.
    return static_cast<int>(std::ceil(std::clamp(v, -kFarOutside, kFarOutside)));
}

// Horizontal lines cover the row whose centre lies in [y - 0.5, y + 0.5) and the columns whose
// centre lies in [x0, x1). Other lines step one pixel along the longer axis over the part that
// lies inside the clip, the last point left out.
bool Finite(const TVertex2d& a, const TVertex2d& b)
{
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(b.x) && std::isfinite(b.y);
}

bool Horizontal(const TVertex2d& a, const TVertex2d& b)
{
    return std::fabs(a.y - b.y) < 1e-6f;
}

void RasterLine(TSurface& target, const TIntRect& clip, const TDrawState& state, const TVertex2d& a,
                const TVertex2d& b)
{
    if (!Finite(a, b))
        return;
    // Horizontal lines leave here as spans. What remains has a height above zero, so length below
    // is never zero when it divides.
    if (TSpan span; SpanOfLine(a, b, span)) {
        RasterSpan(target, clip, state, span.y, span.x0, span.x1, span.colour);
        return;
    }
    const double ax = a.x, ay = a.y, dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
    // The parameter range inside the clip (one pixel of margin), so long lines cost only their visible part.
    double t0 = 0.0, t1 = 1.0;
    // Each call handles one clip side, keeping the t for which p * t <= q. A negative p raises the
    // start, a positive one lowers the end, and p = 0 means the line runs parallel to that side.
    // With ax = -10, dx = 100 and clip.left = 0, p is -100 and q is -9, so t0 becomes 0.09, where
    // x is -1.
    auto cut = [&](double p, double q) {
        if (p == 0.0)
            return q >= 0.0;
        const double t = q / p;
        if (p < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        return t0 <= t1;
    };
    if (!cut(-dx, ax - (clip.left - 1)) || !cut(dx, clip.right + 1 - ax) || !cut(-dy, ay - (clip.top - 1)) ||
        !cut(dy, clip.bottom + 1 - ay))
        return;
    // Counting along the longer axis moves at most one pixel on either axis per step, so the line
    // has no gaps.
    const double length = std::max(std::fabs(dx), std::fabs(dy));
    // Inside the clip t spans at most a few hundred steps, so these fit whatever the length.
    const int64_t first = static_cast<int64_t>(std::floor(t0 * length));
    const int64_t last = static_cast<int64_t>(std::ceil(t1 * length));
    // A line from (0,0) to (3,3) has length 3 and paints steps 0, 1 and 2, leaving (3,3) to the
    // line that continues it.
    for (int64_t i = first; i < last; ++i) {
        const double t = static_cast<double>(i) / length;
        const int x = static_cast<int>(std::lround(ax + dx * t));
        const int y = static_cast<int>(std::lround(ay + dy * t));
        RasterSpan(target, clip, state, y, x, x + 1, a.diffuse);
    }
}

// The pixels the vertices may touch: their box and a pixel more (lines round to the nearest).
TIntRect VertexBounds(const TVertex2d* vertices, int count, const TIntRect& clip)
{
    // The box starts inside out, so left still being greater than right after the loop means that
    // no vertex was finite.
    double left = kFarOutside, top = kFarOutside, right = -kFarOutside, bottom = -kFarOutside;
    for (int i = 0; i < count; ++i) {
        const TVertex2d& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y))
            continue;  // drawn as nothing
        left = std::min(left, static_cast<double>(v.x));
        right = std::max(right, static_cast<double>(v.x));
        top = std::min(top, static_cast<double>(v.y));
        bottom = std::max(bottom, static_cast<double>(v.y));
    }
    if (left > right)
        return {};
    // The margin covers the rounding in the rasterisers: x from 10.2 to 20.7 gives 11 - 2 = 9 and
    // 21 + 2 = 23.
    const TIntRect box{CeilLimited(left) - 2, CeilLimited(top) - 2, CeilLimited(right) + 2, CeilLimited(bottom) + 2};
    return Intersect(box, clip);
}

TIntRect SpanBounds(const TSpan* spans, int count, const TIntRect& clip)
{
    // Starts inside out at the opposite sides of the clip, so spans that reach into the clip pull
    // the sides apart. A span covers row y alone and excludes x1, hence y + 1 but plain x1.
    TIntRect box{clip.right, clip.bottom, clip.left, clip.top};
    for (int i = 0; i < count; ++i) {
        box.left = std::min(box.left, spans[i].x0);
        box.right = std::max(box.right, spans[i].x1);
        box.top = std::min(box.top, spans[i].y);
        box.bottom = std::max(box.bottom, spans[i].y + 1);
    }
    return Intersect(box, clip);
}

} // namespace

bool SpanOfLine(const TVertex2d& a, const TVertex2d& b, TSpan& out)
{
    if (!Finite(a, b) || !Horizontal(a, b))
        return false;
    const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
    // Rounding up picks the first centre at or after the edge: y = 10.5 gives row 10, y = 10.6
    // gives row 11, and x from 2 to 5 covers columns 2, 3 and 4. The ends are sorted, so direction
    // does not matter, but the colour comes from a.
    out = TSpan{CeilLimited(a.y - 0.5), CeilLimited(x0), CeilLimited(x1), a.diffuse};
    return true;
}

// Colour comes from the texture unchanged, while its alpha is scaled by the diffuse alpha, so the
// diffuse colour can fade a sprite but not tint it. The reference of 1 drops fully transparent
// pixels. Filter, wrapping, shading and depth settings stay as the caller left them.
void UseSpriteStates(TDrawState& st)
{
    st.colourOp = TTextureOp::kSelectArg1;
    st.colourArg1 = TTextureArg::kTexture;
    st.alphaOp = TTextureOp::kModulate;
    st.alphaArg1 = TTextureArg::kTexture;
    st.alphaArg2 = TTextureArg::kDiffuse;
    st.blendEnable = true;
    st.srcBlend = TBlendFactor::kSrcAlpha;
    st.dstBlend = TBlendFactor::kInvSrcAlpha;
    st.alphaTestEnable = true;
    st.alphaRef = 1;
    st.cullMode = TCullMode::kNone;
}

TSoftDevice::~TSoftDevice()
{
    // Order matters: DrawHeldBack links the sources of the finished frame to this device again.
    // Unlinking afterwards keeps surfaces that outlive the device from calling into a destroyed
    // object.
    DrawHeldBack();
    UnwatchSources();
}

DisplayResult TSoftDevice::SetRenderTarget(TSurfacePtr target)
{
    // While mInjected holds an error, the call reports it and changes nothing. EndScene differs:
    // it finishes its work first.
    if (mInjected != kResultOk)
        return mInjected;
    if (!target)
        return kErrInvalidParams;
    if (target->IsLost())
        return kErrSurfaceLost;
    // Held calls belong to the old target and must be drawn before the switch. Setting the same
    // target again keeps them held.
    if (target != mTarget)
        DrawHeldBack();
    mTarget = std::move(target);
    // A new target resets the viewport to its full size, so SetViewport has to come after
    // SetRenderTarget.
    mViewport = {0, 0, static_cast<uint32_t>(mTarget->Width()), static_cast<uint32_t>(mTarget->Height()), 0.0f, 1.0f};
    return kResultOk;
}

DisplayResult TSoftDevice::SetViewport(const TDeviceViewport& viewport)
{
    if (mInjected != kResultOk)
        return mInjected;
    if (!mTarget)
        return kErrInvalidObject;
    // Added in 64 bits because a 32-bit sum could wrap: x = 0xFFFFFFFF with width 2 would come out
    // as 1 and pass the check.
    const uint64_t right = static_cast<uint64_t>(viewport.x) + viewport.width;
    const uint64_t bottom = static_cast<uint64_t>(viewport.y) + viewport.height;
    if (right > static_cast<uint64_t>(mTarget->Width()) || bottom > static_cast<uint64_t>(mTarget->Height()))
        return kErrInvalidParams;
    mViewport = viewport;
    return kResultOk;
}

DisplayResult TSoftDevice::SetTexture(TSurfacePtr texture)
{
    if (mInjected != kResultOk)
        return mInjected;
    mTexture = std::move(texture);
    return kResultOk;
}

DisplayResult TSoftDevice::BeginScene()
{
    if (mInjected != kResultOk)
        return mInjected;
    if (!mTarget)
        return kErrInvalidObject;
    if (mTarget->IsLost())
        return kErrSurfaceLost;
    if (mInScene)
        return kErrInvalidParams;
    mInScene = true;
    // DrawHeldBack fills this record during the scene and GetFrameChanges reads it afterwards, so
    // it starts empty for each scene.
    mSceneDrawn = TSceneDrawn::kNothing;
    mSceneChanges.clear();
    return kResultOk;
}

DisplayResult TSoftDevice::EndScene()
{
    if (!mInScene)
        return kErrInvalidParams;
    // Held calls reach the surface before the scene closes. An injected error is returned only
    // after that, so it cannot leave the scene open.
    DrawHeldBack();
    mInScene = false;
    return mInjected;
}

DisplayResult TSoftDevice::CheckDraw() const
{
    if (mInjected != kResultOk)
        return mInjected;
    if (!mTarget || !mInScene)
        return kErrInvalidParams;
    if (mTarget->IsLost() || (mTexture && mTexture->IsLost()))
        return kErrSurfaceLost;
    return kResultOk;
}

DisplayResult TSoftDevice::CheckDrawOf(const void* items, int count) const
{
    const DisplayResult check = CheckDraw();
    if (Failed(check))
        return check;
    // A null pointer is refused even with a count of 0; a valid pointer with count 0 passes.
    if (!items || count < 0 || count > kMaxPrimitiveVertices)
        return kErrInvalidParams;
    return kResultOk;
}

TIntRect TSoftDevice::ViewportRect() const
{
    return TIntRect{static_cast<int>(mViewport.x), static_cast<int>(mViewport.y),
                    static_cast<int>(mViewport.x + mViewport.width), static_cast<int>(mViewport.y + mViewport.height)};
}

DisplayResult TSoftDevice::DrawPrimitive(TPrimitive kind, const TVertex2d* vertices, int count)
{
    if (const DisplayResult check = CheckDrawOf(vertices, count); Failed(check))
        return check;
    const TIntRect clip = ViewportRect();
    // HoldsBack is more than a question: it may start holding the frame, or draw what is held when
    // the texture is also the target. Call it right before recording or drawing, not earlier.
    if (!HoldsBack(mTexture)) {
        Rasterise(kind, vertices, count, clip, mTexture.get(), mState);
        return kResultOk;
    }
    THeldDraw& held = Hold(THeldDraw::TKind::kPrimitive, mTexture);
    held.primitive = kind;
    // Replay skips a call whose bounds miss the changed area, so bounds may be too large but never
    // too small.
    held.bounds = VertexBounds(vertices, count, clip);
    KeepItems(held, mHeld.vertices, vertices, count);
    return kResultOk;
}

template <class T>
void TSoftDevice::KeepItems(THeldDraw& held, std::vector<T>& pool, const T* items, int count)
{
    // The state is copied because the caller may change it before the call is replayed.
    held.state = mState;
    // An index is kept instead of a pointer, since the pool may move in memory as it grows.
    held.first = pool.size();
    held.count = static_cast<size_t>(count);
    pool.insert(pool.end(), items, items + count);
}

// Serves both immediate drawing and Replay. Texture and state are parameters because a replayed
// call must use the recorded ones, not the device's present ones; the target is always mTarget.
void TSoftDevice::Rasterise(TPrimitive kind, const TVertex2d* vertices, int count, const TIntRect& clip,
                            const TSurface* texture, const TDrawState& state)
{
    TSurface& target = *mTarget;
    auto triangle = [&](const TVertex2d& a, const TVertex2d& b, const TVertex2d& c) {
        if (Culled(state.cullMode, a, b, c))
            return;
        const TVertex2d tri[3] = {a, b, c};
        RasterPolygon(target, clip, texture, state, tri, 3);
    };
    switch (kind) {
    case TPrimitive::kLineList: {
        // Runs of horizontal lines (text) go as spans, so each colour's blending is derived once.
        constexpr int kBatch = 128;
        TSpan spans[kBatch];
        int waiting = 0;
        for (int i = 0; i + 1 < count; i += 2) {
            // SpanOfLine writes into the next free slot, which counts only on success. A full
            // batch or a line that is no span falls through: the waiting spans are drawn first to
            // keep the order, then a sloped line on its own. The horizontal line that filled the
            // batch is already among the spans, so it is not drawn again.
            if (SpanOfLine(vertices[i], vertices[i + 1], spans[waiting]) && ++waiting < kBatch)
                continue;
            RasterSpans(target, clip, state, spans, waiting);
            waiting = 0;
            if (!Horizontal(vertices[i], vertices[i + 1]))
                RasterLine(target, clip, state, vertices[i], vertices[i + 1]);
        }
        RasterSpans(target, clip, state, spans, waiting);
        break;
    }
    case TPrimitive::kTriangleList:
        for (int i = 0; i + 2 < count; i += 3)
            triangle(vertices[i], vertices[i + 1], vertices[i + 2]);
        break;
    case TPrimitive::kTriangleFan:
        // Drawing the shape as one polygon avoids a seam along the diagonal. The first three
        // corners decide culling for the whole; a culled shape goes to the loop below, which tests
        // each triangle itself.
        if (count == 4 && IsParallelogram(vertices) && !Culled(state.cullMode, vertices[0], vertices[1], vertices[2])) {
            RasterPolygon(target, clip, texture, state, vertices, 4);
            break;
        }
        // Every triangle shares corner 0: five vertices give (0,1,2), (0,2,3) and (0,3,4). Fewer
        // than three draw nothing.
        for (int i = 1; i + 1 < count; ++i)
            triangle(vertices[0], vertices[i], vertices[i + 1]);
        break;
    }
}

DisplayResult TSoftDevice::DrawSpans(const TSpan* spans, int count)
{
    if (const DisplayResult check = CheckDrawOf(spans, count); Failed(check))
        return check;
    const TIntRect clip = ViewportRect();
    if (!HoldsBack()) {
        RasterSpans(*mTarget, clip, mState, spans, count);
        return kResultOk;
    }
    THeldDraw& held = Hold(THeldDraw::TKind::kSpans, nullptr);
    held.bounds = SpanBounds(spans, count, clip);
    KeepItems(held, mHeld.spans, spans, count);
    return kResultOk;
}

DisplayResult TSoftDevice::Clear(bool target, uint32_t colour, bool zbuffer)
{
    (void)zbuffer;
    if (mInjected != kResultOk)
        return mInjected;
    if (!mTarget)
        return kErrInvalidObject;
    if (!target)
        return kResultOk;
    const TIntRect rect = ViewportRect();
    if (!HoldsBack())
        return ColorFill(*mTarget, &rect, colour);
    THeldDraw& held = Hold(THeldDraw::TKind::kFill, nullptr);
    // When the viewport spans the target these bounds equal the whole surface, which lets
    // DrawHeldBack drop the calls before this one.
    held.bounds = Intersect(rect, TIntRect{0, 0, mTarget->Width(), mTarget->Height()});
    held.colour = colour;
    return kResultOk;
}

DisplayResult TSoftDevice::CopyToTarget(const TSurfacePtr& source, int x, int y, const TIntRect* sourceRect)
{
    if (mInjected != kResultOk)
        return mInjected;
    if (!mTarget || !source)
        return kErrInvalidParams;
    if (!HoldsBack(source))
        return CopyRect(*mTarget, x, y, *source, sourceRect);
    // The copy itself runs later, so a lost surface has to be reported now, while the caller can
    // still receive the result.
    if (mTarget->IsLost() || source->IsLost())
        return kErrSurfaceLost;
    const TIntRect from = sourceRect != nullptr ? *sourceRect : TIntRect{0, 0, source->Width(), source->Height()};
    // The destination of the part of the rectangle inside the source, inside the target.
    const TIntRect inSource = Intersect(from, TIntRect{0, 0, source->Width(), source->Height()});
    // Cutting the source rectangle moves the destination by the same amount. With an 8 by 8
    // source, from = (-2,0,6,4) and x = 10, the part inside starts at 0 and lands on columns 12 to
    // 17.
    const TIntRect to{inSource.left - from.left + x, inSource.top - from.top + y, inSource.right - from.left + x,
                      inSource.bottom - from.top + y};
    THeldDraw& held = Hold(THeldDraw::TKind::kCopy, source);
    held.bounds = Intersect(to, TIntRect{0, 0, mTarget->Width(), mTarget->Height()});
    // Replaces the viewport clip set by Hold, since copies are not limited by the viewport.
    held.clip = held.bounds;
    // Only the source corner that matches the top left of bounds is kept; Replay works out the
    // size from its clip. In the example above, 12 - 10 - 2 gives 0.
    held.sourceRect = {held.bounds.left - x + from.left, held.bounds.top - y + from.top, 0, 0};
    return kResultOk;
}

} // namespace sys
