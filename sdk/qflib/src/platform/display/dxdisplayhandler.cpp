// The display handler's viewports, render targets, fills and drawing states, the 3D operations
// of the 2D-only handler, and the forwarding of the cursor operations to the display context.
#include "platform/display/dxdisplayhandler.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "ddutil.h"
#include "debug.h"
#include "platform/display/displayenv.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

// Adding a half before the cast rounds to the nearest pixel: 101 at scale 1.5 is 151.5, which
// becomes 152. ApplyViewport rounds origin and size separately, so x 1 and width 1 at 1.5 become 2
// and 2, and the right edge lands on 4 where the exact edge is 3. SetChangedArea allows for that
// extra pixel.
uint32_t ScaleValue(uint32_t value, float scale)
{
    return static_cast<uint32_t>(value * scale + 0.5f);
}

// (component x mask, truncated) AND mask, in 64 bits so a full mask cannot overflow.
uint32_t MaskComponent(float component, uint32_t mask)
{
    // The clamp must come before the cast: a negative double has no defined conversion to an
    // unsigned integer, and a component above 1 would exceed the mask.
    const double c = std::clamp(static_cast<double>(component), 0.0, 1.0);
    // The final AND drops the fraction that falls below the channel: 0.5 of mask 0x00FF0000 is
    // 0x007F8000, which becomes 0x007F0000. A zero mask gives zero, so a channel the format lacks
    // adds nothing.
    return static_cast<uint32_t>(static_cast<uint64_t>(c * mask) & mask);
}

// Shared body of the 3D operations below. The negated string literal is false, so the assertion
// fails whenever it is evaluated and carries the text as its message.
void No3d()
{
    ASSERT(!"No 3d display handler!");
}

} // namespace

// The cast gives null when the environment has no handler or one of another class, so callers must
// test the result.
TDxDisplayHandler* GetDxDisplayHandler()
{
    return dynamic_cast<TDxDisplayHandler*>(DisplayEnvironment().GetDisplayHandler());
}

// The context exists from here on, but mDevice stays null until SetDisplay succeeds. That is why
// the drawing methods test the device while the cursor methods go straight to the context.
TDxDisplayHandler::TDxDisplayHandler() : mData(new TDxDisplayHandlerData)
{
    mData->mDxContext = std::make_unique<TDXContext>();
}

// mData is owned here through a plain pointer; deleting it also destroys the context. The device
// is only borrowed from that context and must not be deleted separately.
TDxDisplayHandler::~TDxDisplayHandler()
{
    delete mData;
}

void TDxDisplayHandler::LogError(sys::DisplayResult result, const char* file, int line)
{
    DxLogError(result, file, line);
}

// The stack is empty until the first successful SetDisplay, and the result is null until then.
sys::TSurfacePtr TDxDisplayHandler::CurrentTargetSurface() const
{
    return mData->mRenderTargetData.empty() ? nullptr : mData->mRenderTargetData.back()->surface;
}

// With an empty stack the answer is the size last asked of SetDisplay, whether or not that display
// was set up. Otherwise it is the logical size in the top record, not the size of its surface in
// device pixels.
void TDxDisplayHandler::CurrentTargetSize(int* width, int* height) const
{
    if (mData->mRenderTargetData.empty()) {
        *width = mData->mWidth;
        *height = mData->mHeight;
        return;
    }
    *width = static_cast<int>(mData->mRenderTargetData.back()->width);
    *height = static_cast<int>(mData->mRenderTargetData.back()->height);
}

// Only hands the rectangle over: mViewport is the caller's to keep, and so is the logging of a
// failure. At display scale 2, the viewport 10, 20, 100, 50 reaches the device as 20, 40, 200,
// 100; the depth range is never scaled. With scaled false, or outside an embedded display, the
// numbers pass unchanged.
sys::DisplayResult TDxDisplayHandler::ApplyViewport(const TDxViewport& viewport, bool scaled)
{
    if (!mData->mDevice)
        return sys::kErrInvalidObject;
    sys::TDeviceViewport device{viewport.x, viewport.y, viewport.width, viewport.height, viewport.minZ, viewport.maxZ};
    const TDisplayEnvironment& env = DisplayEnvironment();
    if (scaled && env.IsEmbedded()) {
        const float scale = env.GetDisplayScale();
        device.x = ScaleValue(viewport.x, scale);
        device.y = ScaleValue(viewport.y, scale);
        device.width = ScaleValue(viewport.width, scale);
        device.height = ScaleValue(viewport.height, scale);
    }
    return mData->mDevice->SetViewport(device);
}

// Takes edges in logical pixels, clamps them to the display size and stores them as origin and
// size. Without a device the stored viewport is not changed either.
void TDxDisplayHandler::SetViewport(int left, int top, int right, int bottom)
{
    if (!mData->mDevice)
        return;
    // Signed clamping; a rectangle turned inside out becomes empty and draws nothing.
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, static_cast<int>(mData->mWidth));
    bottom = std::min(bottom, static_cast<int>(mData->mHeight));
    // These two lines keep the unsigned sizes below from wrapping. On a display 640 wide, left 700
    // and right 800 give right 640 after the limit; raising it to 700 makes the width 0 instead of
    // -60, which would turn into a huge number.
    right = std::max(right, left);
    bottom = std::max(bottom, top);
    mData->mViewport = {static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right - left),
                        static_cast<uint32_t>(bottom - top), 0.0f, 1.0f};
    // mViewport is already stored here, so GetViewport reports the new rectangle even if the
    // device refuses it.
    const sys::DisplayResult hr = ApplyViewport(mData->mViewport, true);
    if (sys::Failed(hr)) {
        LogError(hr, __FILE__, __LINE__);
        DebugLog("Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
    }
}

// Turns the stored origin and size back into edges, in logical pixels and after the clamping of
// SetViewport. Any of the pointers may be null.
void TDxDisplayHandler::GetViewport(int* left, int* top, int* right, int* bottom)
{
    const TDxViewport& v = mData->mViewport;
    if (left)
        *left = static_cast<int>(v.x);
    if (top)
        *top = static_cast<int>(v.y);
    if (right)
        *right = static_cast<int>(v.x + v.width);
    if (bottom)
        *bottom = static_cast<int>(v.y + v.height);
}

// Converts logical rectangles into surface pixels for the context. An empty list is passed on as
// an empty list.
void TDxDisplayHandler::SetChangedArea(const std::vector<TRect>& rects)
{
    if (!mData->mDxContext)
        return;
    const TDisplayEnvironment& env = DisplayEnvironment();
    const float scale = env.IsEmbedded() ? env.GetDisplayScale() : 1.0f;
    std::vector<sys::TIntRect> surfaceRects;
    surfaceRects.reserve(rects.size());
    // Edges are rounded outwards and then widened: 3 to 5 at scale 1.5 is 4.5 to 7.5, rounded to 4
    // and 8, and passed as 3 and 9. Nothing is clamped here, so a rectangle starting at 0 is
    // passed with -1.
    for (const TRect& r : rects) {
        // Scaled viewports round each side, so a pixel more on every side holds what they reach.
        surfaceRects.push_back({static_cast<int>(std::floor(r.left * scale)) - 1,
                                static_cast<int>(std::floor(r.top * scale)) - 1,
                                static_cast<int>(std::ceil(r.right * scale)) + 1,
                                static_cast<int>(std::ceil(r.bottom * scale)) + 1});
    }
    mData->mDxContext->SetChangedArea(surfaceRects);
}

// The old viewport is saved even when there is no device and SetViewport does nothing, which keeps
// pushes and pops in balance.
void TDxDisplayHandler::PushViewport(int left, int top, int right, int bottom)
{
    mData->mViewportStack.push_back(mData->mViewport);
    SetViewport(left, top, right, bottom);
}

// Puts the saved rectangle back as it was, without clamping it again. SetDisplay empties the
// stack, so a pop whose push came before a new set-up finds nothing and leaves the viewport alone.
void TDxDisplayHandler::PopViewport()
{
    if (mData->mViewportStack.empty())
        return;
    mData->mViewport = mData->mViewportStack.back();
    mData->mViewportStack.pop_back();
    const sys::DisplayResult hr = ApplyViewport(mData->mViewport, true);
    if (sys::Failed(hr))
        LogError(hr, __FILE__, __LINE__);
}

// Points the device at newSurface and replaces both mFullViewport and mViewport with its whole
// area. The result is true on every path, so callers learn of trouble only through
// mRestorePending, which BeginDraw tests.
bool TDxDisplayHandler::SwitchRenderTarget(const sys::TSurfacePtr& oldSurface, const sys::TSurfacePtr& newSurface)
{
    if (oldSurface == newSurface) {
        // The viewport is left as it is here, unlike after a real switch.
        DebugLog("SwitchRenderTarget switching to SAME target");
        return true;
    }
    ASSERT(oldSurface);
    ASSERT(newSurface);
    if (!newSurface || !mData->mDevice)
        return true;
    mData->mDevice->SetRenderTarget(newSurface);
    // Copied before the fields are overwritten, because both failure paths below go back to it.
    const TDxViewport kept = mData->mFullViewport;
    const float scale = DisplayEnvironment().IsEmbedded() ? DisplayEnvironment().GetDisplayScale() : 1.0f;
    mData->mFullViewport.x = 0;
    mData->mFullViewport.y = 0;
    // The surface is measured in device pixels and the viewport in logical ones, so the scale is
    // divided out: 300 pixels at scale 1.5 are 200. ApplyViewport multiplies it back.
    mData->mFullViewport.width = static_cast<uint32_t>(newSurface->Width() / scale + 0.5f);
    mData->mFullViewport.height = static_cast<uint32_t>(newSurface->Height() / scale + 0.5f);
    mData->mViewport = mData->mFullViewport;
    sys::DisplayResult hr = ApplyViewport(mData->mViewport, true);
    if (!sys::Failed(hr))
        return true;
    // The device refused the whole area of the new target. The earlier full area is tried next,
    // this time without the display scale.
    mData->mFullViewport = kept;
    LogError(hr, __FILE__, __LINE__);
    DebugLog("Bad viewport in switching render target!");
    mData->mViewport = mData->mFullViewport;
    hr = ApplyViewport(mData->mViewport, false);
    if (!sys::Failed(hr))
        return true;
    mData->mFullViewport = kept;
    LogError(hr, __FILE__, __LINE__);
    // For a 16-bit surface the context is marked and a restore requested. BeginDraw then refuses,
    // and BeginRenderTarget undoes its switch. Other depths only leave a message, logged once per
    // handler.
    if (hr == sys::kErrCurrentlyNotAvail) {
        if (newSurface->FormatDesc().bits == 16) {
            DebugLog("Failed to SetRenderTarget with bit depth 16");
            mData->mDxContext->m16BitRenderTargetsFail = true;
            RequestRestore();
        } else if (!mData->mLoggedAlphaTargetDepth) {
            DebugLog("Failed to SetRenderTarget with alpha bit depth %d", newSurface->FormatDesc().bits);
            mData->mLoggedAlphaTargetDepth = true;
        }
    }
    return true;
}

// Switches the target, records it on the stack and opens a draw level, in that order, since
// BeginDraw applies the viewport the switch has set. Inside a frame the depth goes from 1 to 2;
// outside one, BeginDraw opens a scene of its own. Call EndRenderTarget only after a true result.
bool TDxDisplayHandler::BeginRenderTarget(const std::shared_ptr<TTexture>& texture)
{
    if (!mData->mDevice || mData->mRestorePending)
        return false;
    if (!texture || !texture->mData || !(texture->mData->mFlags & kTextureRenderTarget)) {
        ASSERT(!"Attempt to call BeginRenderTarget on a texture that wasn't created as a render target.");
        return false;
    }
    const sys::TSurfacePtr surface = DxSurfaceOf(texture);
    if (!surface)
        return false;
    const sys::TSurfacePtr previous = CurrentTargetSurface();
    // SwitchRenderTarget overwrites both viewports, and switching back would only give the whole
    // area of the previous target. The copies bring back the exact rectangles if the frame is
    // refused.
    const TDxViewport previousFull = mData->mFullViewport, previousViewport = mData->mViewport;
    SwitchRenderTarget(previous, surface);
    auto record = std::make_shared<SRenderTarget>();
    record->surface = surface;
    record->width = static_cast<uint32_t>(texture->GetWidth());
    record->height = static_cast<uint32_t>(texture->GetHeight());
    mData->mRenderTargetData.push_back(record);
    if (BeginDraw(false))
        return true;
    // A refused frame undoes the switch, so the previous target stays current.
    mData->mRenderTargetData.pop_back();
    SwitchRenderTarget(surface, previous);
    mData->mFullViewport = previousFull;
    mData->mViewport = previousViewport;
    ApplyViewport(mData->mViewport, true);
    return false;
}

// Closes the level opened by BeginRenderTarget and returns to the target below it. The viewport
// then covers the whole of that target; a smaller one set before the begin has to be set again.
void TDxDisplayHandler::EndRenderTarget()
{
    // Without a matching begin the screen record stays, and the frame is left alone.
    if (mData->mRenderTargetData.size() <= 1) {
        ASSERT(mData->mRenderTargetData.size() > 1 && "mData->mRenderTargetData->size()");
        return;
    }
    // Ended before the switch, so that when this is the outermost level the scene closes while the
    // texture is still the target. Nothing is presented.
    EndDraw(false);
    // Taken before pop_back, because the record may go away with its stack entry.
    const sys::TSurfacePtr popped = mData->mRenderTargetData.back()->surface;
    mData->mRenderTargetData.pop_back();
    SwitchRenderTarget(popped, CurrentTargetSurface());
}

// Works on a copy of the vertices, so scaling and the conversion of strips never touch the
// caller's array.
void TDxDisplayHandler::DrawPrimitive(int kind, const TVertexData& vertices)
{
    static_assert(sizeof(sys::TVertex2d) == 32, "pre-transformed vertices are 32 bytes");
    // The format test must come before the cast below, which reads the memory as TVertex2d. Null,
    // empty and oversized input is dropped silently.
    if (!mData->mDevice || vertices.format != kPretransformedVertexFormat || !vertices.vertices || vertices.count <= 0 ||
        vertices.count > sys::kMaxPrimitiveVertices)
        return;
    std::vector<sys::TVertex2d> v(static_cast<const sys::TVertex2d*>(vertices.vertices),
                                  static_cast<const sys::TVertex2d*>(vertices.vertices) + vertices.count);
    const TDisplayEnvironment& env = DisplayEnvironment();
    // Only the position on screen is scaled; depth, colours and texture coordinates stay as given.
    if (env.IsEmbedded()) {
        const float scale = env.GetDisplayScale();
        for (sys::TVertex2d& p : v) {
            p.x *= scale;
            p.y *= scale;
        }
    }
    // Strips become lists of their own lines and triangles.
    std::vector<sys::TVertex2d> list;
    sys::TPrimitive primitive = sys::TPrimitive::kTriangleList;
    switch (kind) {
    case kPrimitiveLineList: primitive = sys::TPrimitive::kLineList; break;
    case kPrimitiveTriangleList: break;
    case kPrimitiveTriangleFan: primitive = sys::TPrimitive::kTriangleFan; break;
    // Each neighbouring pair becomes a line of its own: 4 points give 3 lines, or 6 vertices.
    // Writing i + 1 < size rather than size - 1 keeps the unsigned arithmetic from wrapping.
    case kPrimitiveLineStrip:
        primitive = sys::TPrimitive::kLineList;
        for (size_t i = 0; i + 1 < v.size(); ++i)
            list.insert(list.end(), {v[i], v[i + 1]});
        v.swap(list);
        break;
    // Each run of three becomes a triangle: 5 vertices give 3 triangles, or 9 vertices. The order
    // within the strip is kept, so every second triangle winds the other way; this does not matter
    // while culling is off, as Begin2d sets it.
    case kPrimitiveTriangleStrip:
        for (size_t i = 0; i + 2 < v.size(); ++i)
            list.insert(list.end(), {v[i], v[i + 1], v[i + 2]});
        v.swap(list);
        break;
    default: return;  // points are not drawn
    }
    const sys::DisplayResult hr = mData->mDevice->DrawPrimitive(primitive, v.data(), static_cast<int>(v.size()));
    if (sys::Failed(hr))
        LogError(hr, __FILE__, __LINE__);
}

// True only while the screen record is alone on the stack: false inside a render target and also
// before any display has been set up.
bool TDxDisplayHandler::IsDrawingToScreen()
{
    return mData->mRenderTargetData.size() == 1;
}

// Writes into the surface directly, past the viewport and the blend states, with the rectangle
// passed on unscaled. A null target means the back buffer, not the current render target; a target
// without data is ignored.
void TDxDisplayHandler::FillRect(int left, int top, int right, int bottom, const TColor& color,
                                 const std::shared_ptr<TTexture>& target)
{
    sys::TSurfacePtr surface;
    if (target && target->mData)
        surface = DxSurfaceOf(target);
    else if (!target && mData->mDxContext)
        surface = mData->mDxContext->GetBackBuffer();
    if (!surface)
        return;
    const sys::TPixelFormatDesc desc = surface->FormatDesc();
    // The channel masks do not overlap, so adding joins them. With 8-bit channels in the order
    // alpha, red, green, blue, the colour red 1, green 0.5, blue 0, alpha 1 gives 0xFFFF7F00.
    const uint32_t value = MaskComponent(color.r, desc.redMask) + MaskComponent(color.g, desc.greenMask) +
                           MaskComponent(color.b, desc.blueMask) + MaskComponent(color.a, desc.alphaMask);
    const sys::TIntRect rect{left, top, right, bottom};
    const sys::DisplayResult hr = sys::ColorFill(*surface, &rect, value);
    if (sys::Failed(hr))
        LogError(hr, __FILE__, __LINE__);
}

// IsReady is more than a test: it requests a restore when the display or device is missing. Until
// the display is ready, even clearing the texture with null is skipped.
void TDxDisplayHandler::SetTexture(const std::shared_ptr<TTexture>& texture)
{
    if (!IsReady())
        return;
    if (!texture) {
        mData->mDevice->SetTexture(nullptr);
        return;
    }
    ASSERT(texture->mData && "pTexture->mData");
    if (!texture->mData)
        return;
    mData->mDevice->SetTexture(DxSurfaceOf(texture));
}

// Sets up the drawing of flat images: colour comes from the texture alone, while alpha is texture
// times diffuse, so a vertex colour fades an image without tinting it. Texture alpha 0.5 and
// diffuse alpha 0.5 give 0.25, which leaves 0.75 of what was there. The result is true even
// without a device.
bool TDxDisplayHandler::Begin2d()
{
    if (!mData->mDevice)
        return true;
    sys::TDrawState& st = mData->mDevice->State();
    st.colourOp = sys::TTextureOp::kSelectArg1;
    st.colourArg1 = sys::TTextureArg::kTexture;
    st.alphaOp = sys::TTextureOp::kModulate;
    st.alphaArg1 = sys::TTextureArg::kTexture;
    st.alphaArg2 = sys::TTextureArg::kDiffuse;
    st.minFilter = st.magFilter = sys::TFilter::kLinear;
    st.blendEnable = true;
    st.srcBlend = sys::TBlendFactor::kSrcAlpha;
    st.dstBlend = sys::TBlendFactor::kInvSrcAlpha;
    st.zEnable = false;
    st.specular = false;
    st.textureWrap = false;
    st.cullMode = sys::TCullMode::kNone;
    st.zWrite = false;
    return true;
}

// Only the texture is released. The states set by Begin2d stay in force until something else
// changes them.
void TDxDisplayHandler::End2d()
{
    if (mData->mDevice)
        mData->mDevice->SetTexture(nullptr);
}

// Any kind other than kShadeGouraud selects flat shading.
void TDxDisplayHandler::SetShadeMode(int kind)
{
    if (!mData->mDevice)
        return;
    mData->mDevice->State().shadeMode = kind == kShadeGouraud ? sys::TShadeMode::kGouraud : sys::TShadeMode::kFlat;
}

// Begin2d turns depth writing and depth testing off, so values set before it do not last.
void TDxDisplayHandler::SetZWrite(bool on)
{
    if (mData->mDevice)
        mData->mDevice->State().zWrite = on;
}

void TDxDisplayHandler::SetZEnable(bool on)
{
    if (mData->mDevice)
        mData->mDevice->State().zEnable = on;
}

// Values outside 0 to 4 are ignored before any state is touched. Each mode writes only the fields
// listed for it, so the others keep what the previous mode or Begin2d left there.
void TDxDisplayHandler::SetBlendMode(int kind)
{
    if (!mData->mDevice || kind < 0 || kind > 4)
        return;
    sys::TDrawState& st = mData->mDevice->State();
    using Op = sys::TTextureOp;
    using Arg = sys::TTextureArg;
    using F = sys::TBlendFactor;
    switch (kind) {
    // Ordinary alpha blending. In 2D it matches Begin2d, with the colour taken from the texture
    // alone; otherwise the texture is multiplied by the current colour, with specular only if the
    // device can shade it.
    case 0:
        st.colourArg1 = Arg::kTexture;
        st.alphaArg1 = Arg::kTexture;
        st.alphaOp = Op::kModulate;
        st.srcBlend = F::kSrcAlpha;
        st.dstBlend = F::kInvSrcAlpha;
        st.blendEnable = true;
        if (DisplayEnvironment().IsIn2d()) {
            st.colourOp = Op::kSelectArg1;
            st.alphaArg2 = Arg::kDiffuse;
            st.specular = false;
        } else {
            st.specular = !mData->mNoSpecularGouraud;
            st.colourArg2 = Arg::kCurrent;
            st.colourOp = Op::kModulate;
            st.alphaArg2 = Arg::kCurrent;
        }
        break;
    // Opaque drawing: alpha comes from the constant factor, full in every channel, instead of from
    // the texture.
    case 1:
        st.blendEnable = false;
        st.textureFactor = 0xFFFFFFFFu;
        st.colourArg1 = Arg::kTexture;
        st.colourOp = Op::kModulate;
        st.alphaArg1 = Arg::kFactor;
        st.alphaOp = Op::kSelectArg1;
        break;
    // Both add to the target: mode 2 the whole source, mode 3 the source times its alpha. Source
    // 0.4 with alpha 0.5 on a target of 0.5 gives 0.9 in mode 2 and 0.7 in mode 3.
    case 2:
    case 3:
        st.srcBlend = kind == 2 ? F::kOne : F::kSrcAlpha;
        st.dstBlend = F::kOne;
        st.blendEnable = true;
        st.colourArg1 = Arg::kTexture;
        st.colourOp = Op::kModulate;
        st.alphaArg1 = Arg::kTexture;
        st.alphaOp = Op::kModulate;
        break;
    // Darkens: the source itself adds nothing, and the target is multiplied by one minus the
    // source colour. A source of 0.25 on a target of 0.8 leaves 0.6.
    case 4:
        st.srcBlend = F::kZero;
        st.dstBlend = F::kInvSrcColour;
        st.blendEnable = true;
        st.colourArg1 = Arg::kTexture;
        st.colourArg2 = Arg::kCurrent;
        st.colourOp = Op::kSubtract;
        st.alphaArg1 = Arg::kTexture;
        st.alphaOp = Op::kModulate;
        break;
    }
}

// Needs a device: mDevice is used without a test, so SetDisplay calls this only after storing it.
void TDxDisplayHandler::SetInitialStates()
{
    sys::TDrawState& st = mData->mDevice->State();
    // Resetting the whole structure first means that a field not named below starts from its
    // default, not from an earlier display's value.
    st = sys::TDrawState{};
    st.ambient = 0xFFFFFFFFu;
    st.zEnable = true;
    st.zWrite = true;
    st.lighting = true;
    st.specular = true;
    st.srcBlend = sys::TBlendFactor::kSrcAlpha;
    st.dstBlend = sys::TBlendFactor::kInvSrcAlpha;
    st.blendEnable = true;
    st.minFilter = st.magFilter = sys::TFilter::kLinear;
    st.colourOp = sys::TTextureOp::kModulate;
    st.colourArg1 = sys::TTextureArg::kTexture;
    st.colourArg2 = sys::TTextureArg::kCurrent;
    st.alphaOp = sys::TTextureOp::kModulate;
    st.alphaArg1 = sys::TTextureArg::kTexture;
    st.alphaArg2 = sys::TTextureArg::kCurrent;
    st.alphaTestEnable = true;
    st.alphaRef = 1;
    SetShadeMode(kShadeGouraud);
}

// A failure is only logged; unlike EndDraw, this does not start a restore.
void TDxDisplayHandler::PresentRect(const TRect& destination, const TRect& source)
{
    if (!mData->mDxContext)
        return;
    const sys::DisplayResult hr = mData->mDxContext->PresentRect(destination, source);
    if (sys::Failed(hr))
        LogError(hr, __FILE__, __LINE__);
}

// Without a context there is no flip to wait for, so the answer is true.
bool TDxDisplayHandler::IsFlipDone()
{
    return !mData->mDxContext || mData->mDxContext->IsFlipDone();
}

// Worked out from the device capabilities in SetDisplay; false until a display has been set up.
bool TDxDisplayHandler::NeedsSquareTextures()
{
    return mData->mSquareTexturesOnly;
}

// No pointer is kept here, so the receiver has to own the object.
TTextureData* TDxDisplayHandler::CreateTextureData()
{
    return new TDxTextureData();
}

// ---- cursor operations: the display context's ----

void TDxDisplayHandler::EraseMouseCursor()
{
    mData->mDxContext->EraseMouseCursor();
}

TIntPoint TDxDisplayHandler::UpdateMouseCursor(int x, int y)
{
    return mData->mDxContext->UpdateMouseCursor(x, y, false);
}

void TDxDisplayHandler::UpdateDisplayBounds()
{
    mData->mDxContext->UpdateDisplayBounds();
}

TIntPoint TDxDisplayHandler::GetMousePosition()
{
    return mData->mDxContext->GetMousePosition();
}

bool TDxDisplayHandler::HasCursorImage()
{
    return mData->mDxContext->HasCursorImage();
}

bool TDxDisplayHandler::SetCursor(const std::shared_ptr<TTexture>& image, int hotX, int hotY)
{
    return mData->mDxContext->SetCursor(image, hotX, hotY);
}

// ---- 3D operations: only the 3D handler has them ----

bool TDxDisplayHandler::IntersectTriangle(const TVector3&, const TVector3&, const TVector3&, const TVector3&,
                                          const TVector3&, float*, TVector3*)
{
    // Reports no hit and leaves distance and hit unwritten.
    No3d();
    return false;
}

void TDxDisplayHandler::SetMaterial(const TMaterial&) { No3d(); }
void TDxDisplayHandler::SetLight(int, const TLight*) { No3d(); }
bool TDxDisplayHandler::Begin3d()
{
    // Unlike IntersectTriangle, this reports success, so a caller that goes on reaches the same
    // assertion in the operations that follow.
    No3d();
    return true;
}
void TDxDisplayHandler::End3d() { No3d(); }
void TDxDisplayHandler::SetWorldTransform(const TMatrix&) { No3d(); }
void TDxDisplayHandler::SetViewTransform(const TMatrix&) { No3d(); }
void TDxDisplayHandler::SetProjectionTransform(const TMatrix&) { No3d(); }
void TDxDisplayHandler::SetLookAt(const TVector3&, const TVector3&, const TVector3&) { No3d(); }
void TDxDisplayHandler::SetPerspective(float, float, float, float) { No3d(); }
void TDxDisplayHandler::SetOrtho(float, float) { No3d(); }
// The three getters leave the caller's matrix untouched; it must not be read as a result.
void TDxDisplayHandler::GetWorldTransform(TMatrix*) { No3d(); }
void TDxDisplayHandler::GetViewTransform(TMatrix*) { No3d(); }
void TDxDisplayHandler::GetProjectionTransform(TMatrix*) { No3d(); }
void TDxDisplayHandler::SetCullMode(int) { No3d(); }
void TDxDisplayHandler::SetAmbient(const TColor&) { No3d(); }
void TDxDisplayHandler::DrawModel(const void*, const TMatrix*) { No3d(); }
