// Texture drawing: sprites (scaled, rotated, flipped, sheared about an anchor), clipped quads
// and pixel copies. Positions are logical pixels; embedded, quads are multiplied by the
// display scale at the very end.
#include <algorithm>
#include <cmath>

#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxdisplayhandler.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

// Draws a texture's surface on the current target, either as a textured quad or as a straight
// pixel copy. DrawSprite and Draw work out a rectangle, BuildQuad turns it into four vertices, and
// DrawQuad sets the device state and submits them. DrawSprite limits the texture coordinates to
// the image, while Draw lays out the whole surface and lets a temporary viewport cut it. DrawFast
// copies pixels directly, except on an embedded display without a target texture, where it goes
// through Draw. In both quad methods the sign of alpha is a switch: a negative value ignores the
// image's own alpha and uses the magnitude for the whole quad.
constexpr float kQuadZ = 0.1f;
// All four corners share this value, so the texture is mapped without perspective.
constexpr float kQuadRhw = 0.5f;
constexpr uint32_t kQuadSpecular = 0xFF000000u;

// The corners run round the outline because DrawQuad submits them as a triangle fan: 0-1-2 and
// 0-2-3. Another order would fold the quad.
struct TQuad {
    sys::TVertex2d v[4];  // top-left, top-right, bottom-right, bottom-left
};

uint32_t DiffuseAlpha(float alpha)
{
    // The fraction is cut, not rounded: 0.5 gives 127, so 0x7F000000. Values beyond 0 to 1 are
    // clamped, and the colour bits stay zero.
    const int a = std::clamp(static_cast<int>(alpha * 255.0f), 0, 255);
    return static_cast<uint32_t>(a) << 24;
}

// The quad of a rectangle, scaled from its top-left, shifted half a pixel so that texel centres
// land on pixel centres, and sheared by the transform about its top-left corner.
TQuad BuildQuad(const TRect& r, float alpha, float scale, float u0, float v0, float u1, float v1, const TMatrix2* transform)
{
    TQuad q;
    // A rectangle from 10 to 20 at scale 2 runs from 9.5 to 29.5: the half pixel is taken off
    // after scaling, so it does not grow with the scale.
    const float left = static_cast<float>(r.left) - 0.5f, top = static_cast<float>(r.top) - 0.5f;
    const float w = scale * static_cast<float>(r.right - r.left), h = scale * static_cast<float>(r.bottom - r.top);
    const float xs[4] = {left, left + w, left + w, left}, ys[4] = {top, top, top + h, top + h};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        sys::TVertex2d& v = q.v[i];
        v.x = xs[i];
        v.y = ys[i];
        v.z = kQuadZ;
        v.rhw = kQuadRhw;
        v.diffuse = DiffuseAlpha(alpha);
        v.specular = kQuadSpecular;
        v.u = us[i];
        v.v = vs[i];
    }
    if (transform) {
        const float (&m)[2][2] = transform->m;
        // Corner 0 is the pivot and cannot move, so the loop starts at 1. Offsets are multiplied
        // as row vectors: with m[1][0] = 0.5 and an identity otherwise, a corner 10 pixels down
        // moves 5 to the right.
        for (int i = 1; i < 4; ++i) {
            const float dx = q.v[i].x - left, dy = q.v[i].y - top;
            q.v[i].x = left + dx * m[0][0] + dy * m[1][0];
            q.v[i].y = top + dx * m[0][1] + dy * m[1][1];
        }
    }
    return q;
}

// Turns the corners about (cx, cy) by an angle in radians. As y grows downwards, a positive angle
// turns clockwise on the screen.
void Rotate(TQuad& q, float angle, float cx, float cy)
{
    const float c = std::cos(angle), s = std::sin(angle);
    for (sys::TVertex2d& v : q.v) {
        // Both offsets are taken before x is written, since the new y needs the old x.
        const float dx = v.x - cx, dy = v.y - cy;
        v.x = cx + c * dx - s * dy;
        v.y = cy + c * dy + s * dx;
    }
}

// Binds the surface with the filter and alpha source, scales the quad when embedded, draws it.
void DrawQuad(TDxDisplayHandler& handler, const sys::TSurfacePtr& surface, TQuad q, bool linear, bool useImageAlpha)
{
    // The device is used unchecked, so callers must have tested mDevice first.
    sys::TSoftDevice* device = handler.mData->mDevice;
    sys::TDrawState& st = device->State();
    // The state belongs to the device and outlasts this call, so the filter and alpha operation
    // are set for every quad instead of being inherited from the last one.
    st.minFilter = st.magFilter = linear ? sys::TFilter::kLinear : sys::TFilter::kPoint;
    st.alphaOp = useImageAlpha ? sys::TTextureOp::kModulate : sys::TTextureOp::kSelectArg2;
    device->SetTexture(surface);
    const TDisplayEnvironment& env = DisplayEnvironment();
    if (env.IsEmbedded()) {
        const float scale = env.GetDisplayScale();
        // The quad was passed by value, so scaling it leaves the caller's vertices in logical
        // pixels.
        for (sys::TVertex2d& v : q.v) {
            v.x *= scale;
            v.y *= scale;
        }
    }
    const sys::DisplayResult hr = device->DrawPrimitive(sys::TPrimitive::kTriangleFan, q.v, 4);
    if (sys::Failed(hr))
        DX_LOG_ERROR(hr);
}

bool ScaledDisplay()
{
    const TDisplayEnvironment& env = DisplayEnvironment();
    return env.IsEmbedded() && env.GetDisplayScale() != 1.0f;
}

} // namespace

void TDxTextureData::DrawSprite(const TVector2& position, float alpha, float scale, float rotation, const TVector2* anchor,
                                int flip, const TMatrix2* transform)
{
    TDxDisplayHandler* handler = GetDxDisplayHandler();
    if (!handler || !handler->mData->mDevice || !mSurface)
        return;
    const TDxViewport& viewport = handler->mData->mViewport;
    const float px = position.x + static_cast<float>(viewport.x), py = position.y + static_cast<float>(viewport.y);
    // Point sampling is kept for sprites drawn one texel to one pixel. A transform counts as a
    // change even when it is the identity.
    const bool linear = scale != 1.0f || rotation != 0.0f || transform || ScaledDisplay();
    const bool useImageAlpha = alpha >= 0.0f;
    // The vertices have no colour bits, so multiplying the image's colour by theirs would draw
    // black.
    handler->mData->mDevice->State().colourOp = sys::TTextureOp::kSelectArg1;

    const float w = static_cast<float>(mWidth), h = static_cast<float>(mHeight);
    // The anchor is a point in unscaled image pixels that lands on the position; without one the
    // centre does. At x = 100, width 64 and scale 2, the left edge is 36 without an anchor and 80
    // with an anchor x of 10.
    const float left = anchor ? px - scale * anchor->x : px - scale * w * 0.5f;
    const float top = anchor ? py - scale * anchor->y : py - scale * h * 0.5f;
    // Edges are cut to whole pixels. The scale is already in them, which is why BuildQuad gets 1.0
    // below.
    const TRect rect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(left + scale * w),
                     static_cast<int>(top + scale * h)};
    // The texture coordinates stop at the image's edge: 100 columns on a 128 wide surface end at
    // 0.78125, so the padding stays out.
    TQuad q = BuildQuad(rect, std::fabs(alpha), 1.0f, 0.0f, 0.0f, w / static_cast<float>(mSurfaceWidth),
                        h / static_cast<float>(mSurfaceHeight), transform);
    sys::TVertex2d* v = q.v;
    // Mirrors the corners, not the texture coordinates. Corners at 35.5 and 163.5 about an axis of
    // 99.5 change places, and the image turns over with them.
    if (flip & kFlipVertical) {
        const float axis = anchor ? v[0].y + scale * anchor->y : (v[0].y + v[3].y) * 0.5f;
        for (sys::TVertex2d& c : q.v)
            c.y = 2.0f * axis - c.y;
    }
    if (flip & kFlipHorizontal) {
        const float axis = anchor ? v[0].x + scale * anchor->x : (v[0].x + v[1].x) * 0.5f;
        for (sys::TVertex2d& c : q.v)
            c.x = 2.0f * axis - c.x;
    }
    // Rotation follows the flips, so a mirrored sprite still turns in the angle's direction;
    // flipping afterwards would reverse the turn.
    if (rotation != 0.0f) {
        if (anchor)
            Rotate(q, rotation, v[0].x + anchor->x, v[0].y + anchor->y);
        else
            Rotate(q, rotation, (v[0].x + v[1].x) * 0.5f, (v[0].y + v[2].y) * 0.5f);
    }
    DrawQuad(*handler, mSurface, q, linear, useImageAlpha);
}

void TDxTextureData::Draw(float x, float y, float alpha, float scale, const TRect* source)
{
    const bool useImageAlpha = alpha >= 0.0f;
    alpha = std::fabs(alpha);
    TDxDisplayHandler* handler = GetDxDisplayHandler();
    if (!handler || !handler->mData->mDevice || !mSurface)
        return;
    const TDxViewport& viewport = handler->mData->mViewport;
    TRect origin{static_cast<int>(x), static_cast<int>(y), 0, 0};
    TRect clip;
    if (source) {
        // The origin is where the surface's own top-left would fall. At scale 1, with x = 100 and
        // a source from 32 to 48, it is 68, so texel 32 lands on 100 and the clip spans 100 to
        // 116.
        origin.left = static_cast<int>(x - static_cast<float>(source->left));
        origin.top = static_cast<int>(y - static_cast<float>(source->top));
        clip = {source->left + origin.left, source->top + origin.top, source->right + origin.left,
                source->bottom + origin.top};
    } else {
        // Clipped to the image, so the padding of the surface is never drawn.
        clip = {origin.left, origin.top, origin.left + static_cast<int>(static_cast<float>(mWidth) * scale),
                origin.top + static_cast<int>(static_cast<float>(mHeight) * scale)};
    }
    int targetWidth = 0, targetHeight = 0;
    handler->CurrentTargetSize(&targetWidth, &targetHeight);
    clip.right = std::min(clip.right, targetWidth);
    clip.bottom = std::min(clip.bottom, targetHeight);
    const TRect current{static_cast<int>(viewport.x), static_cast<int>(viewport.y),
                        static_cast<int>(viewport.x + viewport.width), static_cast<int>(viewport.y + viewport.height)};
    // Intersecting with the viewport in force keeps a nested draw from spilling outside it.
    clip.Intersect(clip, current);
    // The pushed viewport does the clipping, and PopViewport must follow on every path, so no
    // return may be added between the two.
    handler->PushViewport(clip.left, clip.top, clip.right, clip.bottom);
    // Uses the surface's size, because the coordinates 0 to 1 cover the padding too; with the
    // image's size the picture would be squeezed.
    const TRect rect{origin.left, origin.top, origin.left + mSurfaceWidth, origin.top + mSurfaceHeight};
    const bool linear = scale != 1.0f || ScaledDisplay();
    DrawQuad(*handler, mSurface, BuildQuad(rect, alpha, scale, 0.0f, 0.0f, 1.0f, 1.0f, nullptr), linear, useImageAlpha);
    handler->PopViewport();
}

void TDxTextureData::DrawFast(int x, int y, const TRect* source, const std::shared_ptr<TTexture>& target)
{
    const TDisplayEnvironment& env = DisplayEnvironment();
    TDxDisplayHandler* handler = GetDxDisplayHandler();
    if (!handler || !mSurface)
        return;
    // A plain copy knows nothing of the display scale, so an embedded display gets a scaled quad
    // instead. Copies into a texture stay in that texture's own pixels.
    if (env.IsEmbedded() && !target) {
        Draw(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, source);
        return;
    }
    sys::TSurfacePtr destination;
    if (target)
        destination = DxSurfaceOf(target);
    else
        destination = handler->CurrentTargetSurface();
    // Also reached when the target texture has no surface or was made by another display handler.
    if (!destination)
        return;
    // Without a source the image's size is used, not the surface's, which leaves the padding
    // behind.
    const sys::TIntRect rect = source ? sys::TIntRect{source->left, source->top, source->right, source->bottom}
                                      : sys::TIntRect{0, 0, mWidth, mHeight};
    // Onto the device's target the copy goes in order with the device's drawing.
    sys::TSoftDevice* device = handler->mData->mDevice;
    const sys::DisplayResult hr = device != nullptr && device->GetRenderTarget() == destination
                                      ? device->CopyToTarget(mSurface, x, y, &rect)
                                      : sys::CopyRect(*destination, x, y, *mSurface, &rect);
    // A lost surface is not logged or retried here: this copy is dropped and a restore is
    // requested.
    if (hr == sys::kErrSurfaceLost)
        handler->RequestRestore();
    else if (sys::Failed(hr))
        DX_LOG_ERROR(hr);
}
