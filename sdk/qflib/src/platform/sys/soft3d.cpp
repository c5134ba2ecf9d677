// Depth-tested triangles: edge functions over the clipped bounding box with the top-left fill
// rule, perspective-correct attributes, the texture stage and blending of the drawing state.
#include "sys/soft3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sys {

namespace {

constexpr int kMaxRasterSide = kMaxSurfaceSide;  // bounding boxes are cut to this before stepping

struct TColour4 {
    float a, r, g, b;  // 0..255
};

TColour4 Unpack(uint32_t c)
{
    return {static_cast<float>(c >> 24), static_cast<float>((c >> 16) & 0xFF), static_cast<float>((c >> 8) & 0xFF),
            static_cast<float>(c & 0xFF)};
}

uint32_t Pack(const TColour4& c)
{
    // Clamping comes before rounding, so the largest value is 255.5, cut to 255, and no channel
    // spills into its neighbour. 99.6 becomes 100.
    auto q = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
    return (q(c.a) << 24) | (q(c.r) << 16) | (q(c.g) << 8) | q(c.b);
}

uint32_t Texel(const TSurface& tex, int x, int y, bool wrap)
{
    const int w = tex.Width();
    const int h = tex.Height();
    if (wrap) {
        // The remainder of a negative number is negative in C++, hence the second step: x = -1
        // with w = 4 gives -1, then 3, the last column. Without wrapping the same x is held at
        // column 0.
        x = ((x % w) + w) % w;
        y = ((y % h) + h) % h;
    } else {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
    }
    const uint32_t p = tex.Row(y)[x];
    // Without an alpha channel the top byte means nothing, so the texel is made opaque.
    return tex.HasAlpha() ? p : p | 0xFF000000u;
}

TColour4 Sample(const TSurface& tex, float u, float v, TFilter filter, bool wrap)
{
    // Texel centres lie at half positions, so half a texel is taken off before finding the
    // neighbours. With a width of 4, u = 0.5 gives x = 1.5: texels 1 and 2 are mixed half and
    // half. The point filter adds the half back and picks texel 2.
    const float x = u * tex.Width() - 0.5f;
    const float y = v * tex.Height() - 0.5f;
    if (filter == TFilter::kPoint)
        return Unpack(Texel(tex, static_cast<int>(std::floor(x + 0.5f)), static_cast<int>(std::floor(y + 0.5f)), wrap));
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int x0 = static_cast<int>(fx);
    const int y0 = static_cast<int>(fy);
    const float tx = x - fx;
    const float ty = y - fy;
    const TColour4 c00 = Unpack(Texel(tex, x0, y0, wrap));
    const TColour4 c10 = Unpack(Texel(tex, x0 + 1, y0, wrap));
    const TColour4 c01 = Unpack(Texel(tex, x0, y0 + 1, wrap));
    const TColour4 c11 = Unpack(Texel(tex, x0 + 1, y0 + 1, wrap));
    auto mix = [&](float a, float b, float c, float d) {
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    };
    return {mix(c00.a, c10.a, c01.a, c11.a), mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g),
            mix(c00.b, c10.b, c01.b, c11.b)};
}

float Arg(TTextureArg arg, const TColour4& texel, const TColour4& diffuse, const TColour4& factor, int channel)
{
    const TColour4& c = arg == TTextureArg::kTexture ? texel : arg == TTextureArg::kFactor ? factor : diffuse;
    // The order fixes the channel numbers the caller uses: 0 is alpha, then 1 to 3 are red, green
    // and blue. An argument that is neither texture nor factor reads the diffuse colour.
    const float values[] = {c.a, c.r, c.g, c.b};
    return values[channel];
}

float Combine(TTextureOp op, float a1, float a2)
{
    switch (op) {
    case TTextureOp::kSelectArg1:
        return a1;
    case TTextureOp::kSelectArg2:
        return a2;
    case TTextureOp::kModulate:
        // Channels run to 255, so the product is scaled back: 128 times 255 stays 128.
        return a1 * a2 / 255.0f;
    case TTextureOp::kSubtract:
        return std::max(0.0f, a1 - a2);
    case TTextureOp::kDisable:
        break;
    }
    return a2;
}

float Factor(TBlendFactor factor, const TColour4& src, float dstChannel, float srcChannel)
{
    (void)dstChannel;
    // The alpha factors give one weight for the whole pixel, while the colour factors weigh each
    // channel by its own source value.
    switch (factor) {
    case TBlendFactor::kZero:
        return 0.0f;
    case TBlendFactor::kOne:
        return 1.0f;
    case TBlendFactor::kSrcAlpha:
        return src.a / 255.0f;
    case TBlendFactor::kInvSrcAlpha:
        return 1.0f - src.a / 255.0f;
    case TBlendFactor::kSrcColour:
        return srcChannel / 255.0f;
    case TBlendFactor::kInvSrcColour:
        return 1.0f - srcChannel / 255.0f;
    }
    return 1.0f;
}

// The target's top byte is written as 255 either way; source alpha acts only through the factors.
// With kSrcAlpha and kInvSrcAlpha, alpha 128, source 200 and target 100 give 100.4 + 49.8, stored
// as 150.
uint32_t Blend(const TDrawState& st, const TColour4& src, uint32_t dstPixel)
{
    if (!st.blendEnable)
        return Pack(src) | 0xFF000000u;
    const TColour4 dst = Unpack(dstPixel);
    auto channel = [&](float s, float d) {
        return s * Factor(st.srcBlend, src, d, s) + d * Factor(st.dstBlend, src, d, s);
    };
    return Pack({255.0f, channel(src.r, dst.r), channel(src.g, dst.g), channel(src.b, dst.b)});
}

// Twice the signed area of a, b and p: zero when p lies on the line through a and b, with the sign
// telling the side. For a = (0,0), b = (1,0), p = (0,1) it is 1.
float Edge(float ax, float ay, float bx, float by, float px, float py)
{
    return (bx - ax) * (py - ay) - (by - ay) * (px - ax);
}

// Top-left rule: pixels exactly on an edge belong to the triangle only for top and left edges.
bool OwnsEdge(float ax, float ay, float bx, float by)
{
    return (ay == by && bx < ax) || by < ay;
}

} // namespace

// The depth surface keeps each float's bits in a 32-bit pixel, so a plain colour fill with those
// bits sets the depth. DepthAt reads them back the same way.
void ClearDepth(TSurface& zbuffer, const TIntRect& rect, float depth)
{
    uint32_t bits;
    std::memcpy(&bits, &depth, sizeof bits);
    ColorFill(zbuffer, &rect, bits);
}

float DepthAt(const TSurface& zbuffer, int x, int y)
{
    float depth;
    // No bounds check here: x and y must lie inside the depth surface, which therefore has to
    // cover the clip rectangle of the triangle being drawn.
    const uint32_t bits = zbuffer.Row(y)[x];
    std::memcpy(&depth, &bits, sizeof depth);
    return depth;
}

void RasterTriangleDepth(TSurface& target, TSurface* zbuffer, const TIntRect& clip, const TSurface* texture,
                         const TDrawState& st, const TVertex2d& a, const TVertex2d& b, const TVertex2d& c)
{
    float area = Edge(a.x, a.y, b.x, b.y, c.x, c.y);
    // Written as a negated comparison so that a NaN area is refused along with zero. The area is a
    // divisor further down.
    if (!(std::fabs(area) > 0.0f) || !std::isfinite(area))
        return;
    // Wind every triangle the same way so one inside test serves both.
    const TVertex2d* v0 = &a;
    const TVertex2d* v1 = &b;
    const TVertex2d* v2 = &c;
    if (area < 0) {
        // Swapping two corners flips the sign of the area. From here on a point inside has three
        // edge values of zero or more.
        std::swap(v1, v2);
        area = -area;
    }
    const float minX = std::min({v0->x, v1->x, v2->x});
    const float maxX = std::max({v0->x, v1->x, v2->x});
    const float minY = std::min({v0->y, v1->y, v2->y});
    const float maxY = std::max({v0->y, v1->y, v2->y});
    // Pixels are sampled at whole coordinates, so the first column is rounded up and the last
    // down: 2.3 to 5.8 covers columns 3 to 5. The clip's right and bottom are exclusive, hence the
    // - 1 below. Nothing here compares the clip with the target's size; the caller must keep it
    // inside.
    const int left = std::max(clip.left, static_cast<int>(std::ceil(std::max(minX, -1.0f * kMaxRasterSide))));
    const int right = std::min(clip.right - 1, static_cast<int>(std::floor(std::min(maxX, 2.0f * kMaxRasterSide))));
    const int top = std::max(clip.top, static_cast<int>(std::ceil(std::max(minY, -1.0f * kMaxRasterSide))));
    const int bottom = std::min(clip.bottom - 1, static_cast<int>(std::floor(std::min(maxY, 2.0f * kMaxRasterSide))));
    if (left > right || top > bottom)
        return;

    const bool own0 = OwnsEdge(v1->x, v1->y, v2->x, v2->y);
    const bool own1 = OwnsEdge(v2->x, v2->y, v0->x, v0->y);
    const bool own2 = OwnsEdge(v0->x, v0->y, v1->x, v1->y);
    const TColour4 d0 = Unpack(v0->diffuse), d1 = Unpack(v1->diffuse), d2 = Unpack(v2->diffuse);
    const TColour4 flat = Unpack(a.diffuse);
    const TColour4 factor = Unpack(st.textureFactor);
    const bool gouraud = st.shadeMode == TShadeMode::kGouraud;
    // With the colour stage disabled the alpha stage is skipped as well, and the diffuse colour
    // goes straight to the alpha test and blending.
    const bool useTexture = texture && st.colourOp != TTextureOp::kDisable;
    const TFilter filter = st.magFilter;
    const bool zTest = st.zEnable && zbuffer;
    const bool zWrite = st.zWrite && zbuffer;

    // Every edge function and every attribute over w is affine in screen space: value(x, y) =
    // dx * x + dy * y + c. The planes are stepped along each row.
    struct TPlane {
        float dx, dy, c;
        float At(float x, float y) const { return dx * x + dy * y + c; }
    };
    // This is Edge(p, q, point) multiplied out into its x, y and constant parts, so that moving
    // one pixel right costs one addition.
    auto edgePlane = [](const TVertex2d& p, const TVertex2d& q) {
        return TPlane{-(q.y - p.y), q.x - p.x, (q.y - p.y) * p.x - (q.x - p.x) * p.y};
    };
    // Each plane is numbered after the corner opposite its edge: e0 equals the full area at v0 and
    // zero along v1 to v2. The own flags follow the same numbering.
    const TPlane e0 = edgePlane(*v1, *v2), e1 = edgePlane(*v2, *v0), e2 = edgePlane(*v0, *v1);
    // The three edge values divided by the area are the corners' weights and add up to 1. Halfway
    // between v0 and v1 the result is the mean of a0 and a1.
    auto attributePlane = [&](float a0, float a1, float a2) {
        return TPlane{(e0.dx * a0 + e1.dx * a1 + e2.dx * a2) / area, (e0.dy * a0 + e1.dy * a1 + e2.dy * a2) / area,
                      (e0.c * a0 + e1.c * a1 + e2.c * a2) / area};
    };
    const TPlane zPlane = attributePlane(v0->z, v1->z, v2->z);
    const TPlane wPlane = attributePlane(v0->rhw, v1->rhw, v2->rhw);
    // Texture coordinates and colours are not affine on the screen, but their products with rhw
    // are, so those are interpolated and divided by the interpolated rhw at the pixel. Halfway
    // between u = 0, rhw = 1 and u = 1, rhw = 0.5 that gives 0.25 / 0.75, a third, not a half. z
    // needs no such weighting.
    const TPlane uPlane = attributePlane(v0->u * v0->rhw, v1->u * v1->rhw, v2->u * v2->rhw);
    const TPlane vPlane = attributePlane(v0->v * v0->rhw, v1->v * v1->rhw, v2->v * v2->rhw);
    const TPlane aPlane = attributePlane(d0.a * v0->rhw, d1.a * v1->rhw, d2.a * v2->rhw);
    const TPlane rPlane = attributePlane(d0.r * v0->rhw, d1.r * v1->rhw, d2.r * v2->rhw);
    const TPlane gPlane = attributePlane(d0.g * v0->rhw, d1.g * v1->rhw, d2.g * v2->rhw);
    const TPlane bPlane = attributePlane(d0.b * v0->rhw, d1.b * v1->rhw, d2.b * v2->rhw);

    for (int y = top; y <= bottom; ++y) {
        uint32_t* row = target.Row(y);
        const float py = static_cast<float>(y);
        float w0 = e0.At(static_cast<float>(left), py);
        float w1 = e1.At(static_cast<float>(left), py);
        float w2 = e2.At(static_cast<float>(left), py);
        // The edge values advance in the loop header, so the continue statements below cannot put
        // them out of step with x.
        for (int x = left; x <= right; ++x, w0 += e0.dx, w1 += e1.dx, w2 += e2.dx) {
            if (w0 < 0 || w1 < 0 || w2 < 0)
                continue;
            if ((w0 == 0 && !own0) || (w1 == 0 && !own1) || (w2 == 0 && !own2))
                continue;
            const float px = static_cast<float>(x);
            const float z = zPlane.At(px, py);
            // Equal depth passes, so of two triangles at the same depth the later one shows.
            if (zTest && z > DepthAt(*zbuffer, x, y))
                continue;
            const float rhw = wPlane.At(px, py);
            const float w = rhw != 0 ? 1.0f / rhw : 1.0f;
            TColour4 diffuse = flat;
            if (gouraud)
                diffuse = {aPlane.At(px, py) * w, rPlane.At(px, py) * w, gPlane.At(px, py) * w, bPlane.At(px, py) * w};
            TColour4 out = diffuse;
            if (useTexture) {
                const TColour4 texel = Sample(*texture, uPlane.At(px, py) * w, vPlane.At(px, py) * w, filter,
                                              st.textureWrap);
                out.r = Combine(st.colourOp, Arg(st.colourArg1, texel, diffuse, factor, 1),
                                Arg(st.colourArg2, texel, diffuse, factor, 1));
                out.g = Combine(st.colourOp, Arg(st.colourArg1, texel, diffuse, factor, 2),
                                Arg(st.colourArg2, texel, diffuse, factor, 2));
                out.b = Combine(st.colourOp, Arg(st.colourArg1, texel, diffuse, factor, 3),
                                Arg(st.colourArg2, texel, diffuse, factor, 3));
                out.a = Combine(st.alphaOp, Arg(st.alphaArg1, texel, diffuse, factor, 0),
                                Arg(st.alphaArg2, texel, diffuse, factor, 0));
            }
            // The added half matches the rounding in Pack: with a reference of 1, alpha 0.6 passes
            // and 0.4 fails. A pixel that fails changes neither colour nor depth.
            if (st.alphaTestEnable && out.a + 0.5f < st.alphaRef)
                continue;
            row[x] = Blend(st, out, row[x]);
            if (zWrite) {
                uint32_t bits;
                std::memcpy(&bits, &z, sizeof bits);
                zbuffer->Row(y)[x] = bits;
            }
        }
    }
}

} // namespace sys
