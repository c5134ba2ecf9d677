// The rasteriser of the software device: convex textured polygons with affine texture
// coordinates and untextured spans. Pixel centres lie on integer coordinates; a pixel is drawn
// when its centre is inside the shape or on a top or left edge, so shapes that share an edge
// cover each pixel once. Every draw derives one specialised span routine from the state.
#include "sys/softdevice.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sys {

namespace {

enum class TColourMode : uint8_t { kTex, kTexOp, kConst };
enum class TAlphaMode : uint8_t { kTex, kTexMul, kConst };
enum class TBlend : uint8_t { kOpaque, kAlpha, kAdd, kAlphaAdd, kSubtract };

constexpr uint32_t kRbMask = 0x00FF00FFu;
constexpr int32_t kFixedOne = 1 << 16;   // 16.16 texel coordinates
constexpr int32_t kFixedHalf = 1 << 15;
constexpr double kDegenerateArea = 1e-9; // polygons thinner than this draw nothing

// What one draw does to each pixel, derived from the state once per draw.
struct TPipe {
    TColourMode colour = TColourMode::kTex;
    TAlphaMode alpha = TAlphaMode::kTex;
    TBlend blend = TBlend::kOpaque;
    TFilter filter = TFilter::kPoint;
    uint32_t constColour = 0;  // 0x00RRGGBB for kConst, multiplier for kTexOp
    uint32_t subColour = 0;    // subtracted after the multiply in kTexOp
    uint32_t constAlpha = 255; // for kConst and kTexMul
    uint32_t skipBelow = 0;    // pixels whose alpha is below this change nothing
    bool drawsNothing = false;
};

struct TTexInfo {
    const uint32_t* pixels = nullptr;
    int width = 1, height = 1, pitch = 1;
};

inline uint32_t Div255Pair(uint32_t t)
{
    // Rounded division by 255 of two 16-bit lanes (each below 65281 + 128).
    t += 0x00800080u;
    return ((t + ((t >> 8) & kRbMask)) >> 8) & kRbMask;
}

// Lanes a (0x00AA00GG) and (0x00RR00BB) of src scaled by s/255 plus dst scaled by (255-s)/255.
inline uint32_t Lerp255(uint32_t src, uint32_t dst, uint32_t s)
{
    const uint32_t rb = Div255Pair((src & kRbMask) * s + (dst & kRbMask) * (255 - s));
    const uint32_t ag = Div255Pair(((src >> 8) & kRbMask) * s + ((dst >> 8) & kRbMask) * (255 - s));
    return rb | (ag << 8);
}

inline uint32_t Scale255(uint32_t src, uint32_t s)
{
    const uint32_t rb = Div255Pair((src & kRbMask) * s);
    const uint32_t ag = Div255Pair(((src >> 8) & kRbMask) * s);
    return rb | (ag << 8);
}

inline uint32_t AddSaturate(uint32_t a, uint32_t b)
{
    uint32_t rb = (a & kRbMask) + (b & kRbMask);
    uint32_t ag = ((a >> 8) & kRbMask) + ((b >> 8) & kRbMask);
    rb |= ((rb & 0x01000100u) - ((rb & 0x01000100u) >> 8));
    ag |= ((ag & 0x01000100u) - ((ag & 0x01000100u) >> 8));
    return (rb & kRbMask) | ((ag & kRbMask) << 8);
}

inline uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

#define QF_INLINE inline __attribute__((always_inline))

QF_INLINE uint32_t SamplePoint(const TTexInfo& tex, int32_t u, int32_t v)
{
    const int x = std::clamp(u >> 16, 0, tex.width - 1);
    const int y = std::clamp(v >> 16, 0, tex.height - 1);
    return tex.pixels[y * tex.pitch + x];
}

// Bilinear sample; u and v already carry the half-texel shift to the texel centres. Without
// Clamp the caller has made sure that both neighbours lie inside the texture.
template <bool Clamp>
QF_INLINE void LinearTexels(const TTexInfo& tex, int32_t u, int32_t v, uint32_t c[4])
{
    int x0 = u >> 16, y0 = v >> 16, x1 = x0 + 1, y1 = y0 + 1;
    if constexpr (Clamp) {
        x0 = std::clamp(x0, 0, tex.width - 1);
        x1 = std::clamp(x1, 0, tex.width - 1);
        y0 = std::clamp(y0, 0, tex.height - 1);
        y1 = std::clamp(y1, 0, tex.height - 1);
    }
    const uint32_t* r0 = tex.pixels + y0 * tex.pitch;
    const uint32_t* r1 = tex.pixels + y1 * tex.pitch;
    c[0] = r0[x0];
    c[1] = r0[x1];
    c[2] = r1[x0];
    c[3] = r1[x1];
}

// Weights of 7 bits keep the signed 16-bit products of the vector path exact.
QF_INLINE uint32_t LinearBlend(const uint32_t c[4], int32_t u, int32_t v)
{
    const int fx = static_cast<int>((static_cast<uint32_t>(u) >> 9) & 0x7Fu);
    const int fy = static_cast<int>((static_cast<uint32_t>(v) >> 9) & 0x7Fu);
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(c + 2)), zero);
    const __m128i wy = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx));
    // Rounded: t + ((b - t) * f + 64) >> 7, lanes [left pixel | right pixel].
    const __m128i round = _mm_set1_epi16(64);
    const __m128i col = _mm_add_epi16(top, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(bottom, top), wy), round), 7));
    const __m128i right = _mm_srli_si128(col, 8);
    const __m128i out = _mm_add_epi16(col, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, col), wx), round), 7));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(out, zero)));
#else
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        const int t0 = static_cast<int>(Channel(c[0], shift)), t1 = static_cast<int>(Channel(c[1], shift));
        const int b0 = static_cast<int>(Channel(c[2], shift)), b1 = static_cast<int>(Channel(c[3], shift));
        const int l = t0 + (((b0 - t0) * fy + 64) >> 7), r = t1 + (((b1 - t1) * fy + 64) >> 7);
        out |= static_cast<uint32_t>(l + (((r - l) * fx + 64) >> 7)) << shift;
    }
    return out;
#endif
}

template <TColourMode C>
inline uint32_t ShadeColour(uint32_t texel, const TPipe& pipe)
{
    if constexpr (C == TColourMode::kTex) {
        return texel & 0x00FFFFFFu;
    } else if constexpr (C == TColourMode::kConst) {
        return pipe.constColour;
    } else {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int c = static_cast<int>((Channel(texel, shift) * Channel(pipe.constColour, shift) + 127) / 255) -
                          static_cast<int>(Channel(pipe.subColour, shift));
            out |= static_cast<uint32_t>(std::max(c, 0)) << shift;
        }
        return out;
    }
}

template <TAlphaMode A>
inline uint32_t ShadeAlpha(uint32_t texel, const TPipe& pipe)
{
    if constexpr (A == TAlphaMode::kTex)
        return texel >> 24;
    else if constexpr (A == TAlphaMode::kConst)
        return pipe.constAlpha;
    else
        return ((texel >> 24) * pipe.constAlpha + 127) / 255;
}

// Combines the shaded colour (0x00RRGGBB) and alpha with the target pixel.
template <TBlend B>
inline uint32_t BlendPixel(uint32_t dst, uint32_t colour, uint32_t alpha)
{
    const uint32_t src = colour | (alpha << 24);
    if constexpr (B == TBlend::kOpaque) {
        return src;
    } else if constexpr (B == TBlend::kAlpha) {
        if (alpha >= 255)
            return src;
        return Lerp255(src, dst, alpha);
    } else if constexpr (B == TBlend::kAdd) {
        return AddSaturate(src, dst);
    } else if constexpr (B == TBlend::kAlphaAdd) {
        return AddSaturate(Scale255(src, alpha), dst);
    } else {
        // Destination times the inverse of the source colour; alpha by the inverse source alpha.
        uint32_t out = 0;
        for (int shift = 0; shift <= 24; shift += 8) {
            const uint32_t s = Channel(src, shift);
            out |= ((Channel(dst, shift) * (255 - s) + 127) / 255) << shift;
        }
        return out;
    }
}

struct TSpanArgs {
    uint32_t* dst;
    int count;
    int32_t u, v, du, dv;
};

using TSpanFn = void (*)(const TSpanArgs&, const TTexInfo&, const TPipe&);

template <TFilter F, bool Clamp, TColourMode C, TAlphaMode A, TBlend B>
void TexturedSpan(const TSpanArgs& args, const TTexInfo& tex, const TPipe& pipe)
{
    uint32_t* dst = args.dst;
    int32_t u = args.u, v = args.v;
    const uint32_t skipBelow = pipe.skipBelow;
    for (int i = 0; i < args.count; ++i, u += args.du, v += args.dv) {
        uint32_t texel;
        if constexpr (F == TFilter::kPoint) {
            texel = SamplePoint(tex, u, v);
        } else {
            uint32_t c[4];
            LinearTexels<Clamp>(tex, u, v, c);
            // Four transparent neighbours give a transparent sample: nothing to blend.
            if constexpr (A != TAlphaMode::kConst) {
                if (((c[0] | c[1] | c[2] | c[3]) >> 24) == 0 && skipBelow > 0)
                    continue;
            }
            texel = LinearBlend(c, u, v);
        }
        const uint32_t alpha = ShadeAlpha<A>(texel, pipe);
        if (alpha < skipBelow)
            continue;
        dst[i] = BlendPixel<B>(dst[i], ShadeColour<C>(texel, pipe), alpha);
    }
}

// The one-texel-per-pixel, point-sampled span inside the texture: no clamping, no stepping of v.
template <TColourMode C, TAlphaMode A, TBlend B>
void UnitSpan(const TSpanArgs& args, const TTexInfo& tex, const TPipe& pipe)
{
    uint32_t* dst = args.dst;
    const uint32_t* src = tex.pixels + (args.v >> 16) * tex.pitch + (args.u >> 16);
    const uint32_t skipBelow = pipe.skipBelow;
    for (int i = 0; i < args.count; ++i) {
        const uint32_t texel = src[i];
        const uint32_t alpha = ShadeAlpha<A>(texel, pipe);
        if (alpha < skipBelow)
            continue;
        dst[i] = BlendPixel<B>(dst[i], ShadeColour<C>(texel, pipe), alpha);
    }
}

#if defined(__SSE2__)
// Two pixels in 16-bit lanes: source over destination by source alpha, rounded as Lerp255. Exact
// for alpha 0 (the destination) and 255 (the source), so no pixel needs a branch.
QF_INLINE __m128i BlendAlpha16(__m128i src, __m128i dst)
{
    const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(src, 0xFF), 0xFF);
    const __m128i inv = _mm_sub_epi16(_mm_set1_epi16(255), a);
    __m128i t = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(src, a), _mm_mullo_epi16(dst, inv)), _mm_set1_epi16(128));
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
}

// Scales the alpha lanes by the constant alpha (kTexMul), leaving the colour lanes.
template <TAlphaMode A>
QF_INLINE __m128i ApplyAlpha16(__m128i src, __m128i mul)
{
    if constexpr (A == TAlphaMode::kTexMul) {
        const __m128i t = _mm_add_epi16(_mm_mullo_epi16(src, mul), _mm_set1_epi16(128));
        return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
    } else {
        (void)mul;
        return src;
    }
}

QF_INLINE __m128i AlphaMultiplier(const TPipe& pipe)
{
    const short k = static_cast<short>(pipe.constAlpha);
    return _mm_set_epi16(k, 255, 255, 255, k, 255, 255, 255);
}

// Two bilinear samples in 16-bit lanes [first | second]; p0 and p1 point at the top-left
// neighbours, wy0 and wy1 are the vertical weights, w0 and w1 the horizontal ones.
QF_INLINE __m128i FilterPair(const uint32_t* p0, const uint32_t* p1, int pitch, __m128i wy0, __m128i wy1, short w0,
                             short w1)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(64);
    auto load = [zero](const uint32_t* p) { return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero); };
    const __m128i t0 = load(p0), b0 = load(p0 + pitch), t1 = load(p1), b1 = load(p1 + pitch);
    // Down each column first ([left | right] of one pixel), then across for both pixels.
    const __m128i c0 = _mm_add_epi16(t0, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(b0, t0), wy0), round), 7));
    const __m128i c1 = _mm_add_epi16(t1, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(b1, t1), wy1), round), 7));
    const __m128i left = _mm_unpacklo_epi64(c0, c1), right = _mm_unpackhi_epi64(c0, c1);
    const __m128i wx = _mm_set_epi16(w1, w1, w1, w1, w0, w0, w0, w0);
    return _mm_add_epi16(left, _mm_srai_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(right, left), wx), round), 7));
}

QF_INLINE short FilterWeight(int32_t f)
{
    return static_cast<short>((static_cast<uint32_t>(f) >> 9) & 0x7Fu);
}

// Walks a bilinear span two pixels at a time, handing each pair's top-left neighbours and
// vertical weights to pair (dst offset, p0, p1, wy0, wy1, u0, u1) and an odd last pixel to
// last (offset, u, v). With ConstV (no vertical step) the row and its weight are found once.
template <bool ConstV, typename TPair, typename TLast>
QF_INLINE void WalkLinearPairs(const TSpanArgs& args, const TTexInfo& tex, TPair pair, TLast last)
{
    int32_t u = args.u, v = args.v;
    const int pitch = tex.pitch;
    const uint32_t* row = tex.pixels + (v >> 16) * pitch;
    const __m128i rowWeight = _mm_set1_epi16(FilterWeight(v));
    int i = 0;
    for (; i + 1 < args.count; i += 2) {
        const int32_t u1 = u + args.du;
        if constexpr (ConstV) {
            pair(i, row + (u >> 16), row + (u1 >> 16), rowWeight, rowWeight, u, u1);
        } else {
            const int32_t v1 = v + args.dv;
            pair(i, tex.pixels + (v >> 16) * pitch + (u >> 16), tex.pixels + (v1 >> 16) * pitch + (u1 >> 16),
                 _mm_set1_epi16(FilterWeight(v)), _mm_set1_epi16(FilterWeight(v1)), u, u1);
            v = v1 + args.dv;
        }
        u = u1 + args.du;
    }
    if (i < args.count)
        last(i, u, v);
}

// Bilinear, alpha-blended span, two pixels at a time; the caller has made sure every sample's
// neighbours lie inside the texture, so each pair of neighbours is one 8-byte load.
template <TAlphaMode A, bool ConstV>
void LinearAlphaSpan(const TSpanArgs& args, const TTexInfo& tex, const TPipe& pipe)
{
    uint32_t* dst = args.dst;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i mul = AlphaMultiplier(pipe);
    const int pitch = tex.pitch;
    auto load = [](const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); };
    auto pair = [&](int i, const uint32_t* p0, const uint32_t* p1, __m128i wy0, __m128i wy1, int32_t u0, int32_t u1) {
        const __m128i any = _mm_or_si128(_mm_unpacklo_epi64(load(p0), load(p1)), _mm_unpacklo_epi64(load(p0 + pitch), load(p1 + pitch)));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphaMask), zero)) == 0xFFFF)
            return;  // four transparent neighbours for both: nothing to blend
        const __m128i src = ApplyAlpha16<A>(FilterPair(p0, p1, pitch, wy0, wy1, FilterWeight(u0), FilterWeight(u1)), mul);
        const __m128i d = _mm_unpacklo_epi8(load(dst + i), zero);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(BlendAlpha16(src, d), zero));
    };
    auto last = [&](int i, int32_t u, int32_t v) {
        TSpanArgs one{dst + i, 1, u, v, args.du, args.dv};
        TexturedSpan<TFilter::kLinear, false, TColourMode::kTex, A, TBlend::kAlpha>(one, tex, pipe);
    };
    WalkLinearPairs<ConstV>(args, tex, pair, last);
}

// Bilinear span written without blending at full alpha (an opaque texture, or blending off with
// an alpha of 255), two pixels at a time; the caller has clipped as for LinearAlphaSpan.
template <bool ConstV>
void LinearOpaqueSpan(const TSpanArgs& args, const TTexInfo& tex, const TPipe& pipe)
{
    uint32_t* dst = args.dst;
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const int pitch = tex.pitch;
    auto pair = [&](int i, const uint32_t* p0, const uint32_t* p1, __m128i wy0, __m128i wy1, int32_t u0, int32_t u1) {
        const __m128i src = FilterPair(p0, p1, pitch, wy0, wy1, FilterWeight(u0), FilterWeight(u1));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_or_si128(_mm_packus_epi16(src, zero), alphaMask));
    };
    auto last = [&](int i, int32_t u, int32_t v) {
        TSpanArgs one{dst + i, 1, u, v, args.du, args.dv};
        TexturedSpan<TFilter::kLinear, false, TColourMode::kTex, TAlphaMode::kConst, TBlend::kOpaque>(one, tex, pipe);
    };
    WalkLinearPairs<ConstV>(args, tex, pair, last);
}

// Point-sampled one-texel-per-pixel alpha-blended span, four pixels at a time, with the runs of
// transparent and opaque texels taking the shortcuts.
template <TAlphaMode A>
void UnitAlphaSpan(const TSpanArgs& args, const TTexInfo& tex, const TPipe& pipe)
{
    uint32_t* dst = args.dst;
    const uint32_t* src = tex.pixels + (args.v >> 16) * tex.pitch + (args.u >> 16);
    const __m128i zero = _mm_setzero_si128();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i mul = AlphaMultiplier(pipe);
    int i = 0;
    for (; i + 3 < args.count; i += 4) {
        const __m128i texels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i alpha = _mm_and_si128(texels, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero)) == 0xFFFF)
            continue;
        if (A == TAlphaMode::kTex && _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), texels);
            continue;
        }
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i lo = BlendAlpha16(ApplyAlpha16<A>(_mm_unpacklo_epi8(texels, zero), mul), _mm_unpacklo_epi8(d, zero));
        const __m128i hi = BlendAlpha16(ApplyAlpha16<A>(_mm_unpackhi_epi8(texels, zero), mul), _mm_unpackhi_epi8(d, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(lo, hi));
    }
    // The last one to three pixels the same way, in the low lanes (a transparent texel blends
    // to the destination exactly).
    auto blendLow = [&](__m128i texels, __m128i d) {
        return _mm_packus_epi16(BlendAlpha16(ApplyAlpha16<A>(_mm_unpacklo_epi8(texels, zero), mul), _mm_unpacklo_epi8(d, zero)), zero);
    };
    if (i + 1 < args.count) {
        const __m128i texels = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), blendLow(texels, d));
        i += 2;
    }
    if (i < args.count && (src[i] >> 24) != 0)
        dst[i] = static_cast<uint32_t>(_mm_cvtsi128_si32(
            blendLow(_mm_cvtsi32_si128(static_cast<int>(src[i])), _mm_cvtsi32_si128(static_cast<int>(dst[i])))));
}
#endif

// The vector routines serve the common case: texture colour, alpha blending, the alpha test at
// its usual reference of 1 (which the blend leaves exact without a test); and filtered drawing
// at full alpha without blending. Without a vertical step (constRow) the filter's row and its
// weight are found once per span.
std::atomic<bool> gVectorSpans{true};

template <TFilter F, TColourMode C, TAlphaMode A>
TSpanFn PickVector(const TPipe& pipe, bool unit, bool constRow)
{
#if defined(__SSE2__)
    if (!gVectorSpans.load(std::memory_order_relaxed))
        return nullptr;
    if constexpr (C == TColourMode::kTex && A != TAlphaMode::kConst) {
        if (unit && pipe.blend == TBlend::kAlpha && pipe.skipBelow <= 1) {
            if constexpr (F == TFilter::kLinear)
                return constRow ? &LinearAlphaSpan<A, true> : &LinearAlphaSpan<A, false>;
            return &UnitAlphaSpan<A>;
        }
    }
    if constexpr (F == TFilter::kLinear && C == TColourMode::kTex && A == TAlphaMode::kConst) {
        if (unit && pipe.blend == TBlend::kOpaque && pipe.constAlpha == 255)
            return constRow ? &LinearOpaqueSpan<true> : &LinearOpaqueSpan<false>;
    }
#endif
    (void)pipe;
    (void)unit;
    (void)constRow;
    return nullptr;
}

template <TFilter F, TColourMode C, TAlphaMode A>
TSpanFn PickBlend(const TPipe& pipe, bool unit, bool constRow)
{
    if (const TSpanFn vector = PickVector<F, C, A>(pipe, unit, constRow))
        return vector;
    const TBlend blend = pipe.blend;
    if constexpr (F == TFilter::kLinear) {
        if (unit) {
            switch (blend) {
            case TBlend::kOpaque: return &TexturedSpan<F, false, C, A, TBlend::kOpaque>;
            case TBlend::kAlpha: return &TexturedSpan<F, false, C, A, TBlend::kAlpha>;
            case TBlend::kAdd: return &TexturedSpan<F, false, C, A, TBlend::kAdd>;
            case TBlend::kAlphaAdd: return &TexturedSpan<F, false, C, A, TBlend::kAlphaAdd>;
            case TBlend::kSubtract: return &TexturedSpan<F, false, C, A, TBlend::kSubtract>;
            }
        }
    }
    if constexpr (F == TFilter::kPoint) {
        if (unit) {
            switch (blend) {
            case TBlend::kOpaque: return &UnitSpan<C, A, TBlend::kOpaque>;
            case TBlend::kAlpha: return &UnitSpan<C, A, TBlend::kAlpha>;
            case TBlend::kAdd: return &UnitSpan<C, A, TBlend::kAdd>;
            case TBlend::kAlphaAdd: return &UnitSpan<C, A, TBlend::kAlphaAdd>;
            case TBlend::kSubtract: return &UnitSpan<C, A, TBlend::kSubtract>;
            }
        }
    }
    switch (blend) {
    case TBlend::kOpaque: return &TexturedSpan<F, true, C, A, TBlend::kOpaque>;
    case TBlend::kAlpha: return &TexturedSpan<F, true, C, A, TBlend::kAlpha>;
    case TBlend::kAdd: return &TexturedSpan<F, true, C, A, TBlend::kAdd>;
    case TBlend::kAlphaAdd: return &TexturedSpan<F, true, C, A, TBlend::kAlphaAdd>;
    case TBlend::kSubtract: return &TexturedSpan<F, true, C, A, TBlend::kSubtract>;
    }
    return nullptr;
}

template <TFilter F, TColourMode C>
TSpanFn PickAlpha(const TPipe& pipe, bool unit, bool constRow)
{
    switch (pipe.alpha) {
    case TAlphaMode::kTex: return PickBlend<F, C, TAlphaMode::kTex>(pipe, unit, constRow);
    case TAlphaMode::kTexMul: return PickBlend<F, C, TAlphaMode::kTexMul>(pipe, unit, constRow);
    case TAlphaMode::kConst: return PickBlend<F, C, TAlphaMode::kConst>(pipe, unit, constRow);
    }
    return nullptr;
}

template <TFilter F>
TSpanFn PickColour(const TPipe& pipe, bool unit, bool constRow)
{
    switch (pipe.colour) {
    case TColourMode::kTex: return PickAlpha<F, TColourMode::kTex>(pipe, unit, constRow);
    case TColourMode::kTexOp: return PickAlpha<F, TColourMode::kTexOp>(pipe, unit, constRow);
    case TColourMode::kConst: return PickAlpha<F, TColourMode::kConst>(pipe, unit, constRow);
    }
    return nullptr;
}

TSpanFn PickSpan(const TPipe& pipe, bool unit, bool constRow)
{
    return pipe.filter == TFilter::kPoint ? PickColour<TFilter::kPoint>(pipe, unit, constRow)
                                          : PickColour<TFilter::kLinear>(pipe, unit, constRow);
}

// A texture without a transparent texel gives every sample alpha 255: its alpha becomes the
// constant it is multiplied by, and blending at full alpha becomes a plain write (the same
// pixels, without reading the target).
void UseOpaqueTexture(TPipe& pipe)
{
    if (pipe.alpha == TAlphaMode::kTex)
        pipe.constAlpha = 255;
    if (pipe.alpha != TAlphaMode::kConst)
        pipe.alpha = TAlphaMode::kConst;
    if (pipe.blend == TBlend::kAlpha && pipe.constAlpha == 255)
        pipe.blend = TBlend::kOpaque;
}

uint32_t ArgValue(TTextureArg arg, uint32_t diffuse, uint32_t factor)
{
    return arg == TTextureArg::kFactor ? factor : diffuse;
}

uint32_t MulColour(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8)
        out |= ((Channel(a, shift) * Channel(b, shift) + 127) / 255) << shift;
    return out;
}

uint32_t SubColour(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8)
        out |= static_cast<uint32_t>(std::max(static_cast<int>(Channel(a, shift)) - static_cast<int>(Channel(b, shift)), 0))
               << shift;
    return out;
}

void DeriveColour(TPipe& pipe, const TDrawState& st, bool textured, uint32_t diffuse)
{
    const uint32_t factor = st.textureFactor;
    auto isTex = [&](TTextureArg a) { return textured && a == TTextureArg::kTexture; };
    auto setConst = [&](uint32_t value) {
        pipe.colour = TColourMode::kConst;
        pipe.constColour = value & 0x00FFFFFFu;
    };
    const bool t1 = isTex(st.colourArg1), t2 = isTex(st.colourArg2);
    const uint32_t c1 = ArgValue(st.colourArg1, diffuse, factor), c2 = ArgValue(st.colourArg2, diffuse, factor);
    if (!textured) {
        setConst(diffuse);
        return;
    }
    switch (st.colourOp) {
    case TTextureOp::kDisable: setConst(diffuse); return;
    case TTextureOp::kSelectArg1: t1 ? void(pipe.colour = TColourMode::kTex) : setConst(c1); return;
    case TTextureOp::kSelectArg2: t2 ? void(pipe.colour = TColourMode::kTex) : setConst(c2); return;
    case TTextureOp::kModulate:
        if (t1 != t2) {
            pipe.colour = TColourMode::kTexOp;
            pipe.constColour = (t1 ? c2 : c1) & 0x00FFFFFFu;
            pipe.subColour = 0;
            if (pipe.constColour == 0x00FFFFFFu)
                pipe.colour = TColourMode::kTex;
        } else if (!t1) {
            setConst(MulColour(c1, c2));
        }
        return; // texture times texture: known gap, drawn as the texture
    case TTextureOp::kSubtract:
        if (t1 && !t2) {
            pipe.colour = TColourMode::kTexOp;
            pipe.constColour = 0x00FFFFFFu;
            pipe.subColour = c2 & 0x00FFFFFFu;
        } else if (!t1 && !t2) {
            setConst(SubColour(c1, c2));
        }
        return; // constant minus texture: known gap, drawn as the texture
    }
}

void DeriveAlpha(TPipe& pipe, const TDrawState& st, bool textured, uint32_t diffuse)
{
    const uint32_t factor = st.textureFactor;
    auto isTex = [&](TTextureArg a) { return textured && a == TTextureArg::kTexture; };
    auto setConst = [&](uint32_t value) {
        pipe.alpha = TAlphaMode::kConst;
        pipe.constAlpha = value >> 24;
    };
    const bool t1 = isTex(st.alphaArg1), t2 = isTex(st.alphaArg2);
    const uint32_t c1 = ArgValue(st.alphaArg1, diffuse, factor), c2 = ArgValue(st.alphaArg2, diffuse, factor);
    if (!textured) {
        setConst(diffuse);
        return;
    }
    switch (st.alphaOp) {
    case TTextureOp::kDisable: setConst(diffuse); return;
    case TTextureOp::kSelectArg1: t1 ? void(pipe.alpha = TAlphaMode::kTex) : setConst(c1); return;
    case TTextureOp::kSelectArg2: t2 ? void(pipe.alpha = TAlphaMode::kTex) : setConst(c2); return;
    case TTextureOp::kModulate:
        if (t1 != t2) {
            pipe.constAlpha = (t1 ? c2 : c1) >> 24;
            pipe.alpha = pipe.constAlpha == 255 ? TAlphaMode::kTex : TAlphaMode::kTexMul;
        } else if (!t1) {
            setConst(MulColour(c1, c2));
        }
        return;
    case TTextureOp::kSubtract:
        if (!t1 && !t2)
            setConst(SubColour(c1, c2));
        return; // subtracting with the texture's alpha: known gap, the texture's alpha
    }
}

TPipe DerivePipe(const TDrawState& st, bool textured, uint32_t diffuse)
{
    TPipe pipe;
    DeriveColour(pipe, st, textured, diffuse);
    DeriveAlpha(pipe, st, textured, diffuse);
    const uint32_t ref = st.alphaTestEnable ? st.alphaRef : 0;
    pipe.skipBelow = ref;
    if (!st.blendEnable) {
        pipe.blend = TBlend::kOpaque;
    } else if (st.srcBlend == TBlendFactor::kOne && st.dstBlend == TBlendFactor::kOne) {
        pipe.blend = TBlend::kAdd;
    } else if (st.srcBlend == TBlendFactor::kSrcAlpha && st.dstBlend == TBlendFactor::kOne) {
        pipe.blend = TBlend::kAlphaAdd;
        pipe.skipBelow = std::max(ref, 1u);
    } else if (st.srcBlend == TBlendFactor::kZero && st.dstBlend == TBlendFactor::kInvSrcColour) {
        pipe.blend = TBlend::kSubtract;
    } else if (st.srcBlend == TBlendFactor::kOne && st.dstBlend == TBlendFactor::kZero) {
        pipe.blend = TBlend::kOpaque;
    } else if (st.srcBlend == TBlendFactor::kZero && st.dstBlend == TBlendFactor::kOne) {
        pipe.drawsNothing = true;
    } else {
        // Source alpha over inverse source alpha; other pairs are not used and draw the same way.
        pipe.blend = TBlend::kAlpha;
        pipe.skipBelow = std::max(ref, 1u);
    }
    if (pipe.alpha == TAlphaMode::kConst && pipe.constAlpha < pipe.skipBelow)
        pipe.drawsNothing = true;
    return pipe;
}

// One edge of a polygon, top endpoint first, so that two polygons sharing it compute the same x.
struct TEdge {
    double yTop, yBottom, xTop, slope;
};

TEdge MakeEdge(const TVertex2d& a, const TVertex2d& b)
{
    const TVertex2d& top = (a.y < b.y || (a.y == b.y && a.x < b.x)) ? a : b;
    const TVertex2d& bottom = &top == &a ? b : a;
    TEdge e{top.y, bottom.y, top.x, 0.0};
    if (bottom.y > top.y)
        e.slope = (static_cast<double>(bottom.x) - top.x) / (static_cast<double>(bottom.y) - top.y);
    return e;
}

// ceil(v) limited to [lo, hi], safe for any finite value.
int CeilWithin(double v, int lo, int hi)
{
    return static_cast<int>(std::clamp(std::ceil(v), static_cast<double>(lo), static_cast<double>(hi)));
}

// A texel coordinate or step in 16.16, limited to what the span arithmetic can hold.
int32_t ToFixed(double texels)
{
    constexpr double kLimit = 1 << 30;
    return static_cast<int32_t>(std::llround(std::clamp(texels * kFixedOne, -kLimit, kLimit)));
}

// Narrows [lo, hi) to the steps i for which 0 <= a + d * i < limit.
void InsideRange(int64_t a, int64_t d, int64_t limit, int& lo, int& hi)
{
    int64_t first = lo, last = hi;  // last exclusive
    if (d == 0) {
        if (a < 0 || a >= limit)
            last = first;
    } else if (d > 0) {
        if (a < 0)
            first = std::max(first, (-a + d - 1) / d);
        last = a >= limit ? first : std::min(last, (limit - 1 - a) / d + 1);
    } else {
        const int64_t n = -d;
        if (a >= limit)
            first = std::max(first, (a - (limit - 1) + n - 1) / n);
        last = a < 0 ? first : std::min(last, a / n + 1);
    }
    lo = static_cast<int>(first);
    hi = static_cast<int>(std::max(first, last));
}

} // namespace

void RasterPolygon(TSurface& target, const TIntRect& clip, const TSurface* texture, const TDrawState& state,
                   const TVertex2d* vertices, int count)
{
    if (count < 3 || count > 4 || clip.IsEmpty())
        return;
    for (int i = 0; i < count; ++i) {
        const TVertex2d& v = vertices[i];
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.u) || !std::isfinite(v.v))
            return;
    }
    const TVertex2d& v0 = vertices[0];
    const TVertex2d& v1 = vertices[1];
    const TVertex2d& v2 = vertices[2];
    const double ax = static_cast<double>(v1.x) - v0.x, ay = static_cast<double>(v1.y) - v0.y;
    const double bx = static_cast<double>(v2.x) - v0.x, by = static_cast<double>(v2.y) - v0.y;
    const double det = ax * by - bx * ay;
    if (std::fabs(det) < kDegenerateArea)
        return;
    const TPipe pipe = DerivePipe(state, texture != nullptr, v0.diffuse);
    if (pipe.drawsNothing)
        return;

    double minY = v0.y, maxY = v0.y;
    for (int i = 1; i < count; ++i) {
        minY = std::min(minY, static_cast<double>(vertices[i].y));
        maxY = std::max(maxY, static_cast<double>(vertices[i].y));
    }
    const int rowStart = CeilWithin(minY, clip.top, clip.bottom);
    const int rowEnd = CeilWithin(maxY, clip.top, clip.bottom);
    if (rowStart >= rowEnd)
        return;

    TEdge edges[4];
    for (int i = 0; i < count; ++i)
        edges[i] = MakeEdge(vertices[i], vertices[(i + 1) % count]);

    // Texture coordinates as an affine function of the position, in texels of the level drawn:
    // minified drawing of a texture with a mip chain takes the nearest level.
    TTexInfo tex;
    double dudx = 0, dudy = 0, dvdx = 0, dvdy = 0, u0 = 0, vv0 = 0;
    if (texture) {
        const double du1 = static_cast<double>(v1.u) - v0.u, du2 = static_cast<double>(v2.u) - v0.u;
        const double dv1 = static_cast<double>(v1.v) - v0.v, dv2 = static_cast<double>(v2.v) - v0.v;
        const double gux = (du1 * by - du2 * ay) / det, guy = (du2 * ax - du1 * bx) / det;
        const double gvx = (dv1 * by - dv2 * ay) / det, gvy = (dv2 * ax - dv1 * bx) / det;
        const TSurface* level = texture;
        if (texture->MipCount() > 1) {
            const double w = texture->Width(), h = texture->Height();
            const double rho = std::max(std::hypot(gux * w, gvx * h), std::hypot(guy * w, gvy * h));
            if (rho > 1.0) {
                const int nearest = static_cast<int>(std::floor(std::log2(rho) + 0.5));
                level = &texture->Mip(std::min(nearest, texture->MipCount() - 1));
            }
        }
        tex.pixels = level->Pixels();
        tex.width = level->Width();
        tex.height = level->Height();
        tex.pitch = level->Pitch();
        const double w = tex.width, h = tex.height;
        dudx = gux * w;
        dudy = guy * w;
        dvdx = gvx * h;
        dvdy = gvy * h;
        u0 = static_cast<double>(v0.u) * w;
        vv0 = static_cast<double>(v0.v) * h;
    }
    TPipe drawPipe = pipe;
    if (texture && texture->IsOpaque() && gVectorSpans.load(std::memory_order_relaxed))
        UseOpaqueTexture(drawPipe);
    const bool magnified = dudx * dudx + dvdx * dvdx <= 1.0 + 1e-9;
    drawPipe.filter = magnified ? state.magFilter : state.minFilter;
    const int32_t shift = drawPipe.filter == TFilter::kLinear ? kFixedHalf : 0;
    const int32_t du = ToFixed(dudx);
    const int32_t dv = ToFixed(dvdx);
    const bool linear = drawPipe.filter == TFilter::kLinear;
    const bool unitStep = !linear && du == kFixedOne && dv == 0;
    // Spans that stay inside the texture take the routine without clamping (for point sampling,
    // only the one-texel-per-pixel step has one).
    const TSpanFn general = texture ? PickSpan(drawPipe, false, false) : nullptr;
    const TSpanFn fast = texture && (linear || unitStep) ? PickSpan(drawPipe, true, dv == 0) : nullptr;

    for (int y = rowStart; y < rowEnd; ++y) {
        double left = 1e300, right = -1e300;
        for (int i = 0; i < count; ++i) {
            const TEdge& e = edges[i];
            if (!(y >= e.yTop && y < e.yBottom))
                continue;
            const double x = e.xTop + (y - e.yTop) * e.slope;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        if (left > right)
            continue;
        const int xs = CeilWithin(left, clip.left, clip.right);
        const int xe = CeilWithin(right, clip.left, clip.right);
        if (xs >= xe)
            continue;
        uint32_t* row = target.Row(y);
        if (!texture) {
            RasterSpan(target, clip, state, y, xs, xe, v0.diffuse);
            continue;
        }
        // The samples step from where the span starts on the target, so a pixel samples the same
        // whatever the clip (frames drawn in parts equal frames drawn whole).
        const int start = CeilWithin(left, 0, target.Width());
        const double dx = start - static_cast<double>(v0.x), dy = y - static_cast<double>(v0.y);
        const int64_t skipped = xs - start;
        TSpanArgs args{row + xs, xe - xs,
                       static_cast<int32_t>(ToFixed(u0 + dudx * dx + dudy * dy) - shift + skipped * du),
                       static_cast<int32_t>(ToFixed(vv0 + dvdx * dx + dvdy * dy) - shift + skipped * dv), du, dv};
        if (!fast) {
            general(args, tex, drawPipe);
            continue;
        }
        // The middle part whose samples (with their right and lower neighbours when filtering)
        // lie inside the texture takes the fast routine; the ends are clamped.
        const int margin = linear ? 1 : 0;
        int lo = 0, hi = args.count;
        InsideRange(args.u, du, static_cast<int64_t>(tex.width - margin) << 16, lo, hi);
        InsideRange(args.v, dv, static_cast<int64_t>(tex.height - margin) << 16, lo, hi);
        if (!linear && dv == 0 && lo < hi && (args.u >> 16) + hi > tex.width)
            hi = lo;
        if (lo >= hi) {
            general(args, tex, drawPipe);
            continue;
        }
        auto part = [&](TSpanFn fn, int from, int to) {
            if (from >= to)
                return;
            TSpanArgs piece{args.dst + from, to - from, args.u + du * from, args.v + dv * from, du, dv};
            fn(piece, tex, drawPipe);
        };
        part(general, 0, lo);
        part(fast, lo, hi);
        part(general, hi, args.count);
    }
}

namespace {

template <TBlend B>
void SolidSpan(uint32_t* dst, int count, uint32_t colour, uint32_t alpha)
{
    for (int i = 0; i < count; ++i)
        dst[i] = BlendPixel<B>(dst[i], colour, alpha);
}

} // namespace

void EnableVectorSpans(bool on)
{
    gVectorSpans.store(on, std::memory_order_relaxed);
}

namespace {

// One span with its blending derived; the caller has checked that it draws something.
void DrawSolidSpan(TSurface& target, const TIntRect& clip, const TPipe& pipe, int y, int x0, int x1)
{
    if (y < clip.top || y >= clip.bottom)
        return;
    x0 = std::max(x0, clip.left);
    x1 = std::min(x1, clip.right);
    if (x0 >= x1)
        return;
    uint32_t* dst = target.Row(y) + x0;
    const int n = x1 - x0;
    switch (pipe.blend) {
    case TBlend::kOpaque: SolidSpan<TBlend::kOpaque>(dst, n, pipe.constColour, pipe.constAlpha); break;
    case TBlend::kAlpha: SolidSpan<TBlend::kAlpha>(dst, n, pipe.constColour, pipe.constAlpha); break;
    case TBlend::kAdd: SolidSpan<TBlend::kAdd>(dst, n, pipe.constColour, pipe.constAlpha); break;
    case TBlend::kAlphaAdd: SolidSpan<TBlend::kAlphaAdd>(dst, n, pipe.constColour, pipe.constAlpha); break;
    case TBlend::kSubtract: SolidSpan<TBlend::kSubtract>(dst, n, pipe.constColour, pipe.constAlpha); break;
    }
}

bool DrawsNothing(const TPipe& pipe)
{
    return pipe.drawsNothing || pipe.constAlpha < pipe.skipBelow;
}

} // namespace

void RasterSpan(TSurface& target, const TIntRect& clip, const TDrawState& state, int y, int x0, int x1,
                uint32_t colour)
{
    const TPipe pipe = DerivePipe(state, false, colour);
    if (!DrawsNothing(pipe))
        DrawSolidSpan(target, clip, pipe, y, x0, x1);
}

void RasterSpans(TSurface& target, const TIntRect& clip, const TDrawState& state, const TSpan* spans, int count)
{
    // Text spans come in a few colours (a glyph's edges take four coverages): the blending of the
    // last few is kept.
    constexpr int kKept = 8;
    uint32_t colours[kKept];
    TPipe pipes[kKept];
    int kept = 0, next = 0;
    for (int i = 0; i < count; ++i) {
        const TSpan& span = spans[i];
        int slot = 0;
        while (slot < kept && colours[slot] != span.colour)
            ++slot;
        if (slot == kept) {
            slot = next;
            next = (next + 1) % kKept;
            kept = std::max(kept, slot + 1);
            colours[slot] = span.colour;
            pipes[slot] = DerivePipe(state, false, span.colour);
        }
        if (!DrawsNothing(pipes[slot]))
            DrawSolidSpan(target, clip, pipes[slot], span.y, span.x0, span.x1);
    }
}

} // namespace sys
