// The software drawing device: surfaces in memory and a rasteriser for what the display code
// draws (textured quads, untextured spans, fills and copies), with result codes that keep the
// meanings the display code tests for.
#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "sys/displayresult.h"

namespace sys {

class TSoftDevice;

// Results the software device gives besides those of displayresult.h.
constexpr DisplayResult kErrCurrentlyNotAvail = MakeResult(0x88760028u);
constexpr DisplayResult kErrNoPaletteAttached = MakeResult(0x8876023Cu);

constexpr int kMaxSurfaceSide = 8192;  // beyond any texture or back buffer the engine makes

// Integer rectangle, right and bottom exclusive.
struct TIntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const TIntRect& other) const = default;
};

// The part two rectangles share; empty (IsEmpty) when they are apart.
inline TIntRect Intersect(const TIntRect& a, const TIntRect& b)
{
    return {a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
            a.bottom < b.bottom ? a.bottom : b.bottom};
}

// Every surface holds 32-bit pixels 0xAARRGGBB; the format says whether alpha is meaningful.
enum class TPixelFormat : uint8_t {
    kArgb8888,  // textures and render targets with alpha
    kXrgb8888,  // back buffer and opaque surfaces: the alpha byte is not part of the picture
};

// The description of a pixel format as the display code reads it (bit count and channel masks).
struct TPixelFormatDesc {
    int bits = 32;
    uint32_t alphaMask = 0, redMask = 0, greenMask = 0, blueMask = 0;
    bool alphaPixels = false;
};
TPixelFormatDesc DescribeFormat(TPixelFormat format);

// Capability bits of a surface (what it was made for).
constexpr uint32_t kSurfaceTexture = 0x01;
constexpr uint32_t kSurfaceRenderTarget = 0x02;
constexpr uint32_t kSurfaceOffscreen = 0x04;
constexpr uint32_t kSurfaceSystemMemory = 0x08;
constexpr uint32_t kSurfaceZBuffer = 0x10;

// A rectangle of pixels in memory. Lost surfaces refuse every operation until restored.
class TSurface {
public:
    virtual ~TSurface() = default;

    // A new surface of the given size, zero-filled; null when a side is outside 1..kMaxSurfaceSide
    // or memory runs out.
    static std::shared_ptr<TSurface> Create(int width, int height, TPixelFormat format, uint32_t caps);

    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Pixels from one row to the next.
    int Pitch() const { return mWidth; }
    // Bytes from one row to the next (what the display code counts as texture memory).
    int PitchBytes() const { return mWidth * 4; }
    TPixelFormat Format() const { return mFormat; }
    TPixelFormatDesc FormatDesc() const { return DescribeFormat(mFormat); }
    bool HasAlpha() const { return mFormat == TPixelFormat::kArgb8888; }
    uint32_t Caps() const { return mCaps; }

    // Writable access forgets that the surface was found opaque (whoever writes may add alpha),
    // counts as a change, and first has a device draw what it holds back on the surface.
    uint32_t* Row(int y)
    {
        WillWrite();
        return mPixels.data() + static_cast<size_t>(y) * mWidth;
    }
    const uint32_t* Row(int y) const { return mPixels.data() + static_cast<size_t>(y) * mWidth; }
    uint32_t* Pixels()
    {
        WillWrite();
        return mPixels.data();
    }
    const uint32_t* Pixels() const { return mPixels.data(); }
    // Grows with every writable access: the same version holds the same pixels.
    uint64_t Version() const { return mVersion; }
    // Tells this surface from every other made in the process.
    uint64_t Serial() const { return mSerial; }
    // A copy of the pixels, their mip chain and what is known of their opacity; null when
    // memory runs out.
    std::shared_ptr<TSurface> Snapshot() const;
    // Both hold the same pixels and mip chain in the same format.
    bool SameContent(const TSurface& other) const;

    // Looks at every pixel and remembers whether all have alpha 255 (until the next writable
    // access); drawing then takes the opaque shortcuts. Returns the finding.
    bool CheckOpaque();
    // Every pixel had alpha 255 when last checked, and nothing has written since.
    bool IsOpaque() const { return mOpaque; }

    // The pixel at (x, y) as the picture holds it (alpha forced opaque on XRGB surfaces); 0 outside.
    uint32_t GetPixel(int x, int y) const;

    bool IsLost() const { return mLost; }
    // Marks the surface lost (device loss, tests); its content becomes undefined.
    void MarkLost()
    {
        WillWrite();
        mLost = true;
    }
    // Brings a lost surface back, zero-filled.
    DisplayResult Restore();

    // Makes the chain of smaller copies (each half the size, 2 x 2 averages, down to 1 x 1) that
    // minified drawing samples; call again after the pixels change.
    void BuildMipChain();
    // Levels including this one (1 without a chain).
    int MipCount() const { return 1 + static_cast<int>(mMips.size()); }
    // Level 0 is this surface.
    const TSurface& Mip(int level) const { return level <= 0 ? *this : *mMips[static_cast<size_t>(level - 1)]; }

    // The surface attached to this one (a render target's z-buffer), or null.
    std::shared_ptr<TSurface> Attached() const { return mAttached; }
    void Attach(std::shared_ptr<TSurface> surface) { mAttached = std::move(surface); }

protected:
    TSurface(int width, int height, TPixelFormat format, uint32_t caps);

private:
    friend class TSoftDevice;

    void WillWrite()
    {
        if (mHeldBy != nullptr) [[unlikely]]
            TellHolder();
        mOpaque = false;
        ++mVersion;
    }
    // Tells the device that holds drawing back on or from this surface that it changes now.
    void TellHolder();

    int mWidth;
    int mHeight;
    TPixelFormat mFormat;
    uint32_t mCaps;
    bool mLost = false;
    bool mOpaque = false;
    std::vector<uint32_t> mPixels;
    uint64_t mVersion = 0;
    uint64_t mSerial = 0;
    TSoftDevice* mHeldBy = nullptr;  // holds drawing that writes or reads this surface
    std::shared_ptr<TSurface> mAttached;
    std::vector<std::shared_ptr<TSurface>> mMips;
};

using TSurfacePtr = std::shared_ptr<TSurface>;

// Fills the rectangle (null: the whole surface) with the raw value, clipped to the surface.
DisplayResult ColorFill(TSurface& surface, const TIntRect* rect, uint32_t value);

// Copies the source rectangle (null: the whole source) to (x, y) of the destination without
// blending, clipped to both surfaces. Source and destination may be the same surface.
DisplayResult CopyRect(TSurface& dst, int x, int y, const TSurface& src, const TIntRect* srcRect);

// Copies the source rectangle stretched onto the destination rectangle (point sampling); with a
// colour key, source pixels equal to it (compared without alpha) are left out.
DisplayResult StretchCopy(TSurface& dst, const TIntRect& dstRect, const TSurface& src, const TIntRect& srcRect,
                    const uint32_t* colourKey);

// ---- drawing states ----

enum class TFilter : uint8_t { kPoint, kLinear };
enum class TBlendFactor : uint8_t { kZero, kOne, kSrcAlpha, kInvSrcAlpha, kSrcColour, kInvSrcColour };
enum class TTextureOp : uint8_t { kDisable, kSelectArg1, kSelectArg2, kModulate, kSubtract };
enum class TTextureArg : uint8_t { kTexture, kDiffuse, kCurrent, kFactor };
enum class TShadeMode : uint8_t { kFlat, kGouraud };
enum class TCullMode : uint8_t { kNone, kClockwise, kCounterClockwise };

// The state the rasteriser draws with; read once per draw call.
struct TDrawState {
    TFilter minFilter = TFilter::kLinear;
    TFilter magFilter = TFilter::kLinear;
    TTextureOp colourOp = TTextureOp::kModulate;
    TTextureArg colourArg1 = TTextureArg::kTexture;
    TTextureArg colourArg2 = TTextureArg::kCurrent;
    TTextureOp alphaOp = TTextureOp::kSelectArg1;
    TTextureArg alphaArg1 = TTextureArg::kTexture;
    TTextureArg alphaArg2 = TTextureArg::kCurrent;
    uint32_t textureFactor = 0xFFFFFFFFu;
    bool blendEnable = false;
    TBlendFactor srcBlend = TBlendFactor::kOne;
    TBlendFactor dstBlend = TBlendFactor::kZero;
    bool alphaTestEnable = false;
    uint8_t alphaRef = 0;  // with the test on, pixels whose alpha is below this are not drawn
    // States kept for the 3D drawing code; the 2D rasteriser does not read them.
    bool zEnable = false;
    bool zWrite = false;
    bool specular = false;
    bool lighting = false;
    bool textureWrap = false;
    uint32_t ambient = 0;
    TShadeMode shadeMode = TShadeMode::kGouraud;
    TCullMode cullMode = TCullMode::kCounterClockwise;

    bool operator==(const TDrawState&) const = default;
};

// Sets the states of alpha-blended textured 2D drawing: the texture's colour, its alpha times
// the diffuse alpha, source alpha over inverse source alpha, pixels of alpha 0 left out, no culling.
void UseSpriteStates(TDrawState& state);

// A pre-transformed vertex: x, y in target pixels (integer coordinates are pixel centres).
struct TVertex2d {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0xFFFFFFFFu;
    uint32_t specular = 0;
    float u = 0, v = 0;
};

// Device viewport in target pixels.
struct TDeviceViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0.0f, maxZ = 1.0f;
};

enum class TPrimitive : uint8_t { kLineList, kTriangleList, kTriangleFan };

// A horizontal untextured span: pixels x0..x1-1 of row y in the colour (ARGB, blended by state).
struct TSpan {
    int y = 0, x0 = 0, x1 = 0;
    uint32_t colour = 0;
};

// The span a horizontal line covers (the row whose centre lies in [y - 0.5, y + 0.5), the columns
// whose centre lies in [x0, x1)); false for a line that is not horizontal or not finite.
bool SpanOfLine(const TVertex2d& a, const TVertex2d& b, TSpan& out);

constexpr int kMaxPrimitiveVertices = 65536;  // one call's vertices, far above what the engine batches

// The device: a render target, a bound texture, the drawing state and the viewport.
class TSoftDevice {
public:
    TSoftDevice() = default;
    // Draws what it holds back first.
    virtual ~TSoftDevice();

    // Makes the surface the target of drawing; the viewport becomes the whole surface.
    DisplayResult SetRenderTarget(TSurfacePtr target);
    TSurfacePtr GetRenderTarget() const { return mTarget; }

    // The clip rectangle of drawing; refused (kErrInvalidParams) when it leaves the target.
    DisplayResult SetViewport(const TDeviceViewport& viewport);
    TDeviceViewport GetViewport() const { return mViewport; }

    // Binds a texture to the one texture stage (null: untextured drawing).
    DisplayResult SetTexture(TSurfacePtr texture);
    TSurfacePtr GetTexture() const { return mTexture; }

    TDrawState& State() { return mState; }
    const TDrawState& State() const { return mState; }

    // Scene bracket: drawing outside it is refused.
    DisplayResult BeginScene();
    DisplayResult EndScene();
    bool InScene() const { return mInScene; }

    // Draws pre-transformed primitives. Triangles are textured affine (the colour of the first
    // vertex for the whole primitive); lines must be horizontal (spans) and are drawn untextured.
    DisplayResult DrawPrimitive(TPrimitive kind, const TVertex2d* vertices, int count);

    // Draws the spans in order, as the horizontal lines they stand for would be drawn.
    DisplayResult DrawSpans(const TSpan* spans, int count);

    // Clears the viewport's part of the target to the colour (z-buffer clears are accepted and
    // ignored: the 2D rasteriser keeps no depth).
    DisplayResult Clear(bool target, uint32_t colour, bool zbuffer);

    // Copies the source rectangle (null: all of it) to (x, y) of the render target without
    // blending, as CopyRect does; in a scene, in order with the drawing.
    DisplayResult CopyToTarget(const TSurfacePtr& source, int x, int y, const TIntRect* sourceRect);

    // Makes the device hold back each scene's drawing on the surface (null: none) and do it at
    // the end of the scene: once a copy or fill covers all of the surface, only where the calls
    // after it differ from the last frame's. A write to the surface in between has the drawing
    // done first, a write to a surface drawn from has a copy of it kept; reads inside the scene
    // see the last frame. Calls and writes come from one thread.
    void SetFrameSurface(TSurfacePtr surface);
    // Draws what is held back now (the frame surface's drawing of the scene so far).
    void DrawHeldBack();
    // The rectangles the last frame drawn on the frame surface changed; false when it may have
    // changed all of the picture it drew over.
    bool GetFrameChanges(std::vector<TIntRect>* out) const;
    // The frame surface holds again what the last frame drew (a caller put back what it wrote
    // over it); true when the next frame may then draw only what differs.
    bool KeepFrame(uint64_t versionBefore);
    // The frame surface's version after its last frame, to give back to KeepFrame.
    uint64_t FrameVersion() const;
    // The surface is about to change: a frame held back on it is drawn; drawing held from it
    // (this frame's or the last one's, which the next is compared with) keeps a copy.
    void SurfaceWillChange(TSurface& surface);

    // Makes the next calls fail with the code (device loss, out of memory in tests); 0 clears it.
    void InjectFailure(DisplayResult hr) { mInjected = hr; }

private:
    // One drawing call held back, and what it draws with.
    struct THeldDraw {
        enum class TKind : uint8_t { kPrimitive, kSpans, kFill, kCopy };
        TKind kind = TKind::kFill;
        TPrimitive primitive = TPrimitive::kTriangleList;
        TIntRect clip;    // the viewport; for a copy, the destination
        TIntRect bounds;  // the pixels it may change, inside the clip
        TDrawState state;
        TSurfacePtr source;  // the texture or the copied surface (or a copy of its pixels then)
        uint64_t sourceSerial = 0;
        uint64_t sourceVersion = 0;
        uint32_t colour = 0;
        TIntRect sourceRect;  // of a copy
        size_t first = 0, count = 0;  // vertices or spans in the frame's pools

        bool operator==(const THeldDraw& other) const;
    };
    // A frame's held-back calls with their vertices and spans.
    struct THeldFrame {
        std::vector<THeldDraw> draws;
        std::vector<TVertex2d> vertices;
        std::vector<TSpan> spans;

        void Clear();
        bool Same(size_t i, const THeldFrame& other, size_t j) const;
    };

    DisplayResult CheckDraw() const;
    // CheckDraw, then the items given exist in a count the device takes.
    DisplayResult CheckDrawOf(const void* items, int count) const;
    // The viewport as the clip rectangle of drawing.
    TIntRect ViewportRect() const;
    // True when the call (drawing from the source, null: none) is to be held back; starts
    // holding the scene's drawing back.
    bool HoldsBack(const TSurfacePtr& source = nullptr);
    // Forgets the surfaces the held frames draw from (they no longer tell their changes).
    void UnwatchSources();
    // Holds the call back with its source (null: none).
    THeldDraw& Hold(THeldDraw::TKind kind, const TSurfacePtr& source);
    // Keeps the held call's vertices or spans in the frame's pool, and the state it draws with.
    template <class T>
    void KeepItems(THeldDraw& held, std::vector<T>& pool, const T* items, int count);
    void Rasterise(TPrimitive kind, const TVertex2d* vertices, int count, const TIntRect& clip,
                   const TSurface* texture, const TDrawState& state);
    // Does the held call inside the area.
    void Replay(const THeldDraw& draw, const TIntRect& area);
    // Where the held frame's calls from `from` on differ from the last frame's.
    void Differences(size_t from, std::vector<TIntRect>* out) const;

    TSurfacePtr mTarget;
    TSurfacePtr mTexture;
    TDrawState mState;
    TDeviceViewport mViewport;
    bool mInScene = false;
    DisplayResult mInjected = kResultOk;

    TSurfacePtr mFrameSurface;
    bool mHolding = false;     // the scene's drawing on the frame surface is held back
    THeldFrame mHeld;          // this frame's calls
    THeldFrame mLast;          // the last frame's, from its first call that covers the surface
    bool mLastValid = false;   // mLast alone made the surface's picture
    uint64_t mLastVersion = 0; // the surface's version when mLast was drawn
    // What the scene drew on the frame surface: nothing yet, only where frames differ (the
    // rectangles), or maybe all of it.
    enum class TSceneDrawn : uint8_t { kNothing, kChanges, kAll };
    TSceneDrawn mSceneDrawn = TSceneDrawn::kNothing;
    std::vector<TIntRect> mSceneChanges;
};

// Switches held-back frames drawn where they differ on or off (on by default); off, frames are
// drawn as they come (the plain drawing they must equal).
void EnableFrameDifferences(bool on);

// ---- rasteriser (used by the device; callable directly by benchmarks and tests) ----

// Draws a convex polygon of 3 or 4 vertices with affine texture coordinates, clipped to the clip
// rectangle (which the caller has already cut to the target).
void RasterPolygon(TSurface& target, const TIntRect& clip, const TSurface* texture, const TDrawState& state,
                   const TVertex2d* vertices, int count);

// Draws a horizontal untextured span of pixels x0..x1-1 on row y in the colour (blended by state).
void RasterSpan(TSurface& target, const TIntRect& clip, const TDrawState& state, int y, int x0, int x1,
                uint32_t colour);

// Draws the spans in order, each as RasterSpan would; the blending of each colour is derived once.
void RasterSpans(TSurface& target, const TIntRect& clip, const TDrawState& state, const TSpan* spans, int count);

// Switches the vector span routines on or off (on by default); tests check them against the
// scalar routines, which give the same pixels.
void EnableVectorSpans(bool on);

} // namespace sys
