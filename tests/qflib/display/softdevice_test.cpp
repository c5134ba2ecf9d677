// Pixel-exact tests of the software device on tiny targets.
#include "sys/softdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using sys::TSurface;
using sys::TVertex2d;

// New surfaces are zero-filled. Without alpha, GetPixel reads the top byte as 0xFF, so an
// untouched pixel shows as 0xFF000000; with alpha it shows as 0. The expected values for undrawn
// pixels below depend on this choice.
sys::TSurfacePtr MakeSurface(int w, int h, bool alpha = true)
{
    return TSurface::Create(w, h, alpha ? sys::TPixelFormat::kArgb8888 : sys::TPixelFormat::kXrgb8888,
                            sys::kSurfaceTexture);
}

// A texture whose texel (x, y) is 0xFF00xxyy, distinct everywhere.
sys::TSurfacePtr NumberedTexture(int w, int h)
{
    auto tex = MakeSurface(w, h);
    // Column and row get a byte each, so the numbers stay distinct up to 256 x 256. Texel (3, 1)
    // is 0xFF000301.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            tex->Row(y)[x] = 0xFF000000u | (static_cast<uint32_t>(x) << 8) | static_cast<uint32_t>(y);
    return tex;
}

// The quad the display code builds: corners shifted by half a pixel, fan order.
void Quad(TVertex2d out[4], float left, float top, float right, float bottom, float u0 = 0, float v0 = 0,
          float u1 = 1, float v1 = 1, uint32_t diffuse = 0xFF000000u)
{
    // The corners run top left, top right, bottom right, bottom left, so a fan of the four gives
    // the triangles 0 1 2 and 0 2 3.
    const float xs[4] = {left, right, right, left}, ys[4] = {top, top, bottom, bottom};
    const float us[4] = {u0, u1, u1, u0}, vs[4] = {v0, v0, v1, v1};
    for (int i = 0; i < 4; ++i) {
        out[i] = TVertex2d{};
        // Pixel centres lie at whole coordinates. A quad from 3 to 7 becomes 2.5 to 6.5 and covers
        // pixels 3 to 6; at pixel 3 the texture position is 0.5 / 4, the centre of the first of
        // four texels.
        out[i].x = xs[i] - 0.5f;
        out[i].y = ys[i] - 0.5f;
        out[i].u = us[i];
        out[i].v = vs[i];
        out[i].diffuse = diffuse;
    }
}

// A device drawing into a target with the 2D states of the engine.
struct TDeviceFixture : ::testing::Test {
    sys::TSoftDevice device;
    sys::TSurfacePtr target;

    // Creates and attaches the target, sets the states and opens a scene, without which drawing is
    // refused. BlendModes calls it repeatedly and ends the scene before each new call.
    void Make(int w, int h, bool alpha = false)
    {
        target = MakeSurface(w, h, alpha);
        ASSERT_EQ(device.SetRenderTarget(target), sys::kResultOk);
        auto& st = device.State();
        sys::UseSpriteStates(st);
        // Set after UseSpriteStates so that its filters do not count: point sampling copies a
        // texel unmixed, which lets the tests compare exact values.
        st.minFilter = st.magFilter = sys::TFilter::kPoint;
        ASSERT_EQ(device.BeginScene(), sys::kResultOk);
    }
    void Draw(const TVertex2d* v)
    {
        ASSERT_EQ(device.DrawPrimitive(sys::TPrimitive::kTriangleFan, v, 4), sys::kResultOk);
    }
    uint32_t At(int x, int y) { return target->GetPixel(x, y); }
};

TEST_F(TDeviceFixture, PointSampledQuadAtIntegerPositionReproducesTexels)
{
    Make(12, 10);
    auto tex = NumberedTexture(4, 4);
    device.SetTexture(tex);
    TVertex2d q[4];
    // Four pixels for four texels each way, so pixel (3, 2) shows texel (0, 0) and pixel (6, 5)
    // shows texel (3, 3).
    Quad(q, 3, 2, 7, 6);
    Draw(q);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // The whole target is checked, so a row or column too many at the right or bottom edge
            // would show as well.
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 6;
            EXPECT_EQ(At(x, y), inside ? tex->Row(y - 2)[x - 3] : 0xFF000000u) << x << "," << y;
        }
}

TEST_F(TDeviceFixture, FlipsAndHalfTurnMirrorTheTexels)
{
    Make(4, 4);
    auto tex = NumberedTexture(4, 4);
    device.SetTexture(tex);
    // Swapped texture coordinates mirror horizontally, then vertically.
    TVertex2d q[4];
    // With u running from 1 to 0, pixel 0 samples at 1 - 0.125 = 0.875, which is texel 3.
    Quad(q, 0, 0, 4, 4, 1, 0, 0, 1);
    Draw(q);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(At(x, 1), tex->Row(1)[3 - x]);
    Quad(q, 0, 0, 4, 4, 0, 1, 1, 0);
    Draw(q);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(At(2, y), tex->Row(3 - y)[2]);
    // A half turn of the corners about the centre gives both mirrors.
    Quad(q, 0, 0, 4, 4);
    // After the half-pixel shift the corners are at -0.5 and 3.5, so the centre is 1.5. M_PI makes
    // the sine not quite 0, but the error of about 1e-16 vanishes in the cast to float and the
    // corners land exactly.
    for (auto& v : q) {
        const double dx = v.x - 1.5, dy = v.y - 1.5, c = std::cos(M_PI), s = std::sin(M_PI);
        v.x = static_cast<float>(1.5 + c * dx - s * dy);
        v.y = static_cast<float>(1.5 + c * dy + s * dx);
    }
    Draw(q);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(At(x, y), tex->Row(3 - y)[3 - x]);
}

TEST_F(TDeviceFixture, ViewportClipsDrawing)
{
    Make(10, 10);
    auto tex = MakeSurface(8, 8);
    sys::ColorFill(*tex, nullptr, 0xFFFFFFFFu);
    device.SetTexture(tex);
    // The values are x, y, width, height and the depth range: columns 2 to 5 and rows 3 and 4,
    // eight pixels in all.
    ASSERT_EQ(device.SetViewport({2, 3, 4, 2, 0.0f, 1.0f}), sys::kResultOk);
    TVertex2d q[4];
    Quad(q, -5, -5, 15, 15);
    Draw(q);
    int drawn = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 5;
            EXPECT_EQ(At(x, y), inside ? 0xFFFFFFFFu : 0xFF000000u);
            drawn += inside;
        }
    EXPECT_EQ(drawn, 8);
    // A viewport that leaves the target is refused and the old one kept.
    EXPECT_EQ(device.SetViewport({5, 5, 6, 1, 0.0f, 1.0f}), sys::kErrInvalidParams);
    // The refused viewport would have ended at column 5 + 6 = 11 of a target 10 wide; x is still
    // that of the first one.
    EXPECT_EQ(device.GetViewport().x, 2u);
}

TEST_F(TDeviceFixture, AlphaBlendAlphaTestAndDiffuseAlpha)
{
    Make(4, 1);
    sys::ColorFill(*target, nullptr, 0xFF000000u);
    auto tex = MakeSurface(4, 1);
    // One texel each for transparent, half, opaque and the smallest alpha that is still drawn.
    const uint32_t texels[4] = {0x00FFFFFFu, 0x80FFFFFFu, 0xFFFFFFFFu, 0x01FF0000u};
    std::copy(texels, texels + 4, tex->Row(0));
    device.SetTexture(tex);
    TVertex2d q[4];
    Quad(q, 0, 0, 4, 1);
    Draw(q);
    EXPECT_EQ(At(0, 0), 0xFF000000u);  // alpha 0 is not drawn
    EXPECT_EQ(At(1, 0), 0xFF808080u);  // 255 * 128 / 255
    EXPECT_EQ(At(2, 0), 0xFFFFFFFFu);
    // Red is 255 * 1 / 255 = 1 over a black background.
    EXPECT_EQ(At(3, 0), 0xFF010000u);
    // Half the diffuse alpha halves the texture's alpha; the test drops texels whose result is 0.
    sys::ColorFill(*target, nullptr, 0xFF000000u);
    Quad(q, 0, 0, 4, 1, 0, 0, 1, 1, 0x80000000u);
    Draw(q);
    // Alpha is 128 * 128 / 255 = 64, so white over black gives 0x40.
    EXPECT_EQ(At(1, 0), 0xFF404040u);
    EXPECT_EQ(At(2, 0), 0xFF808080u);
    EXPECT_EQ(At(3, 0), 0xFF010000u);  // 1 * 128 / 255 rounds to 1
    // The diffuse alpha alone ignores the texture's alpha.
    device.State().alphaOp = sys::TTextureOp::kSelectArg2;
    // Blending reads the target, so it is cleared before each draw to keep earlier results out of
    // the sums.
    sys::ColorFill(*target, nullptr, 0xFF000000u);
    Draw(q);
    // Texel 0 is white with alpha 0; with the diffuse alpha of 128 in its place it is drawn at
    // half strength.
    EXPECT_EQ(At(0, 0), 0xFF808080u);
}

// Additive sums stop at 255: green 128 + 128 gives 0xFF. The subtractive case adds nothing and
// scales the target by the inverse of the texel, so red is 128 * (255 - 64) / 255 = 96, or 0x60.
TEST_F(TDeviceFixture, BlendModes)
{
    struct Case {
        const char* name;
        bool blend;
        sys::TBlendFactor src, dst;
        // Alpha is blended with the same factors as the colours. In the "alpha" case red is 64 *
        // 128 / 255 + 128 * 127 / 255 = 96 (0x60) and alpha is 128 * 128 / 255 + 255 * 127 / 255 =
        // 191 (0xBF).
        uint32_t expected;
    };
    // Texel 0x80_40_80_C0 (alpha 128) over 0xFF_80_80_80.
    const Case cases[] = {
        {"opaque", false, sys::TBlendFactor::kOne, sys::TBlendFactor::kZero, 0x804080C0u},
        {"alpha", true, sys::TBlendFactor::kSrcAlpha, sys::TBlendFactor::kInvSrcAlpha, 0xBF6080A0u},
        {"additive", true, sys::TBlendFactor::kOne, sys::TBlendFactor::kOne, 0xFFC0FFFFu},
        {"alpha-additive", true, sys::TBlendFactor::kSrcAlpha, sys::TBlendFactor::kOne, 0xFFA0C0E0u},
        {"subtractive", true, sys::TBlendFactor::kZero, sys::TBlendFactor::kInvSrcColour, 0x7F604020u},
    };
    for (const Case& c : cases) {
        // The target needs an alpha channel here, since the expected values include the blended
        // alpha.
        Make(1, 1, true);
        sys::ColorFill(*target, nullptr, 0xFF808080u);
        auto tex = MakeSurface(1, 1);
        tex->Row(0)[0] = 0x804080C0u;
        device.SetTexture(tex);
        auto& st = device.State();
        // Takes alpha from the texture alone, so the diffuse colour has no part in the result.
        st.alphaOp = sys::TTextureOp::kSelectArg1;
        st.blendEnable = c.blend;
        st.srcBlend = c.src;
        st.dstBlend = c.dst;
        TVertex2d q[4];
        Quad(q, 0, 0, 1, 1);
        Draw(q);
        device.EndScene();
        EXPECT_EQ(At(0, 0), c.expected) << c.name;
    }
}

TEST_F(TDeviceFixture, AdjacentShapesCoverEveryPixelOnce)
{
    // Additive drawing of value 1 counts how often each pixel is covered.
    Make(40, 40, true);
    auto& st = device.State();
    st.blendEnable = true;
    // Source plus target, both at full weight: a pixel goes up by 1 each time a triangle covers
    // it.
    st.srcBlend = st.dstBlend = sys::TBlendFactor::kOne;
    st.alphaTestEnable = false;
    device.SetTexture(nullptr);
    // A fixed seed gives the same shapes on each run. The unsigned product wraps by definition,
    // and the low 8 bits are dropped because they repeat quickly in such a generator.
    uint32_t seed = 7;
    auto rnd = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<float>((seed >> 8) % 10000) / 10000.0f;
    };
    // A fan of triangles around a random inner point, with random points on the frame: together
    // they tile [2, 38] x [2, 38] exactly.
    for (int round = 0; round < 20; ++round) {
        sys::ColorFill(*target, nullptr, 0);
        TVertex2d c;
        c.x = 10 + rnd() * 20;
        c.y = 10 + rnd() * 20;
        c.diffuse = 0x01010101u;
        std::vector<TVertex2d> ring;
        const float t1 = rnd(), t2 = rnd();
        // The points go once round the frame, corner and random edge point in turn, so neighbours
        // in the ring share an edge from the centre.
        const float pts[][2] = {{2, 2}, {2 + 36 * t1, 2}, {38, 2}, {38, 2 + 36 * t2}, {38, 38}, {2 + 36 * t2, 38},
                                {2, 38}, {2, 2 + 36 * t1}};
        for (auto& p : pts) {
            // Copying c carries over the colour. The centre itself is not shifted; it lies between
            // 10 and 30 and so stays inside the frame.
            TVertex2d v = c;
            // The shift moves the frame to 1.7 to 37.7 across and 2.2 to 38.2 down. The whole
            // coordinates inside are 2 to 37 and 3 to 38, which are the bounds checked below, and
            // no outer edge runs through a pixel centre.
            v.x = p[0] - 0.3f;
            v.y = p[1] + 0.2f;
            ring.push_back(v);
        }
        for (size_t i = 0; i < ring.size(); ++i) {
            // The remainder closes the ring: the last triangle joins the last point to the first.
            const TVertex2d tri[3] = {c, ring[i], ring[(i + 1) % ring.size()]};
            ASSERT_EQ(device.DrawPrimitive(sys::TPrimitive::kTriangleList, tri, 3), sys::kResultOk);
        }
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const bool inside = x >= 2 && x < 38 && y >= 3 && y < 39;
                // The low byte is the count: 0 inside the frame would be a gap between triangles,
                // 2 an edge drawn by both neighbours.
                ASSERT_EQ(target->Row(y)[x] & 0xFF, inside ? 1u : 0u) << round << ": " << x << "," << y;
            }
    }
}

TEST_F(TDeviceFixture, BilinearScalingInterpolatesBetweenTexels)
{
    Make(4, 1);
    auto tex = MakeSurface(2, 1);
    tex->Row(0)[0] = 0xFF000000u;
    tex->Row(0)[1] = 0xFF0000FFu;
    device.SetTexture(tex);
    // Replaces the point filter that Make has set.
    device.State().minFilter = device.State().magFilter = sys::TFilter::kLinear;
    TVertex2d q[4];
    Quad(q, 0, 0, 4, 1);
    Draw(q);
    // Pixel centres sample at texel positions 0.25, 0.75, 1.25, 1.75: clamped, 1/4, 3/4, clamped.
    EXPECT_EQ(At(0, 0), 0xFF000000u);
    // Texel centres are at 0.5 and 1.5, so position 0.75 is a quarter of the way: 255 / 4 rounds
    // to 64 (0x40). Three quarters give 191 (0xBF).
    EXPECT_EQ(At(1, 0), 0xFF000040u);
    EXPECT_EQ(At(2, 0), 0xFF0000BFu);
    EXPECT_EQ(At(3, 0), 0xFF0000FFu);
}

TEST_F(TDeviceFixture, HorizontalLinesAreUntexturedSpans)
{
    Make(8, 3, true);
    device.SetTexture(nullptr);
    TVertex2d line[2];
    // The right end is exclusive: a line from 1 to 5 fills pixels 1 to 4. The y of 1.25 falls to
    // row 1.
    line[0].x = 1.0f;
    line[1].x = 5.0f;
    line[0].y = line[1].y = 1.25f;
    line[0].diffuse = line[1].diffuse = 0xFF102030u;
    ASSERT_EQ(device.DrawPrimitive(sys::TPrimitive::kLineList, line, 2), sys::kResultOk);
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(At(x, 1), x >= 1 && x < 5 ? 0xFF102030u : 0u) << x;
        EXPECT_EQ(At(x, 0), 0u);
    }
}

TEST_F(TDeviceFixture, LostTargetsRefuseDrawingUntilRestored)
{
    Make(2, 2);
    TVertex2d q[4];
    Quad(q, 0, 0, 2, 2);
    // Stands for the platform taking the surface away. Drawing and filling must both report the
    // loss, not write.
    target->MarkLost();
    EXPECT_EQ(device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4), sys::kErrSurfaceLost);
    EXPECT_EQ(sys::ColorFill(*target, nullptr, 1), sys::kErrSurfaceLost);
    EXPECT_EQ(target->Restore(), sys::kResultOk);
    EXPECT_EQ(sys::ColorFill(*target, nullptr, 1), sys::kResultOk);
    device.EndScene();
    // The target is restored by now, so the refusal comes from the ended scene and has a different
    // code.
    EXPECT_EQ(device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4), sys::kErrInvalidParams);  // outside a scene
}

TEST(SoftSurface, CopiesAreClippedToBothSurfaces)
{
    auto src = NumberedTexture(4, 4);
    auto dst = MakeSurface(5, 5);
    // A 3 x 3 part placed at (3, -1): its first row falls above the target and its last column
    // beyond the right edge. What remains is 2 x 2, and target (3, 0) gets source (1, 2).
    const sys::TIntRect part{1, 1, 4, 4};
    EXPECT_EQ(sys::CopyRect(*dst, 3, -1, *src, &part), sys::kResultOk);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x) {
            const bool inside = x >= 3 && y < 2;
            EXPECT_EQ(dst->Row(y)[x], inside ? src->Row(y + 2)[x - 2] : 0u) << x << "," << y;
        }
    // An overlapping copy inside one surface moves the pixels intact.
    auto same = NumberedTexture(4, 4);
    // Rows 0 to 2 go to rows 1 to 3 of the same surface. A plain copy from the top down would
    // overwrite row 1 before reading it and spread row 0 downwards.
    const sys::TIntRect top{0, 0, 4, 3};
    sys::CopyRect(*same, 0, 1, *same, &top);
    for (int y = 1; y < 4; ++y)
        EXPECT_EQ(same->Row(y)[2], (0xFF000200u | static_cast<uint32_t>(y - 1)));
}

TEST(SoftSurface, StretchCopyWithColourKey)
{
    auto src = MakeSurface(2, 1);
    src->Row(0)[0] = 0xFFFF00FFu;
    src->Row(0)[1] = 0xFF123456u;
    auto dst = MakeSurface(4, 2);
    // The key has a top byte of 0 and the texel 0xFF, yet they must match: alpha is not compared.
    const uint32_t key = 0x00FF00FFu;
    sys::StretchCopy(*dst, {0, 0, 4, 2}, *src, {0, 0, 2, 1}, &key);
    // Doubling makes columns 0 and 1 come from source pixel 0. It matches the key and is skipped,
    // so the target keeps its 0.
    EXPECT_EQ(dst->Row(1)[1], 0u);
    EXPECT_EQ(dst->Row(1)[2], 0xFF123456u);
    EXPECT_EQ(dst->Row(0)[3], 0xFF123456u);
}

} // namespace

namespace {

// Draws the same quads through the fast span routines (vector code, the opaque shortcut, the
// weight found once per row) and the plain scalar ones: both must agree, for a texture with
// transparent and translucent texels and for one found opaque.
TEST(SoftRaster, FastAndPlainRoutinesAgree)
{
    auto tex = TSurface::Create(32, 32, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    auto opaque = TSurface::Create(32, 32, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    uint32_t seed = 99;
    for (int i = 0; i < 32 * 32; ++i) {
        seed = seed * 1664525u + 1013904223u;
        uint32_t texel = seed;
        const uint32_t a = texel >> 24;
        // The opaque texture has the same colours with full alpha, so both textures go through the
        // same cases.
        opaque->Pixels()[i] = texel | 0xFF000000u;
        if (a == 0 || (i % 7) == 0)
            texel &= 0x00FFFFFFu;  // transparent runs
        else if ((i % 5) == 0)
            texel |= 0xFF000000u;  // opaque runs
        tex->Pixels()[i] = texel;
    }
    ASSERT_FALSE(tex->CheckOpaque());
    // More than a check: CheckOpaque records the finding that IsOpaque later reports, and a write
    // drops it again. It must therefore come after the filling above.
    ASSERT_TRUE(opaque->CheckOpaque());
    // side: texels of the texture drawn each way (spans of 29 to 31 end in a partial group).
    struct Case {
        float angle, scale;
        sys::TFilter filter;
        uint32_t diffuse;
        int side = 32;
    };
    // The first five draw texel for pixel with point sampling, at full or about half diffuse
    // alpha. The rest filter linearly with rotation, scaling or both; without rotation the texture
    // row stays the same along a span.
    const Case cases[] = {{0.0f, 1.0f, sys::TFilter::kPoint, 0xFF000000u},
                          {0.0f, 1.0f, sys::TFilter::kPoint, 0x80000000u},
                          {0.0f, 1.0f, sys::TFilter::kPoint, 0xFF000000u, 29},
                          {0.0f, 1.0f, sys::TFilter::kPoint, 0x80000000u, 30},
                          {0.0f, 1.0f, sys::TFilter::kPoint, 0xFF000000u, 31},
                          {0.4f, 1.0f, sys::TFilter::kLinear, 0xFF000000u},
                          {0.0f, 1.7f, sys::TFilter::kLinear, 0x90000000u},
                          {0.0f, 1.67f, sys::TFilter::kLinear, 0xFF000000u},
                          {0.3f, 1.67f, sys::TFilter::kLinear, 0xFF000000u}};
    for (const sys::TSurfacePtr& texture : {tex, opaque}) {
        for (const Case& c : cases) {
            sys::TSurfacePtr out[2];
            for (int pass = 0; pass < 2; ++pass) {
                out[pass] = TSurface::Create(64, 64, sys::TPixelFormat::kXrgb8888, sys::kSurfaceRenderTarget);
                // A varied background makes a wrong blend with the target visible. The product is
                // unsigned and wraps; the shift by 8 leaves 24 bits of colour.
                for (int i = 0; i < 64 * 64; ++i)
                    out[pass]->Pixels()[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u >> 8);
                sys::TSoftDevice device;
                device.SetRenderTarget(out[pass]);
                auto& st = device.State();
                sys::UseSpriteStates(st);
                // Pass 0 draws with the fast routines and pass 1 with the plain ones, each on its
                // own device and target.
                sys::EnableVectorSpans(pass == 0);
                st.minFilter = st.magFilter = c.filter;
                device.SetTexture(texture);
                device.BeginScene();
                TVertex2d q[4];
                const float size = static_cast<float>(c.side) * c.scale;
                // Texture coordinates shrink with the side: 29 texels end at 29 / 32 = 0.90625, so
                // scale 1 still maps one texel to one pixel.
                const float uv = static_cast<float>(c.side) / 32;
                Quad(q, 4, 5, 4 + size, 5 + size, 0, 0, uv, uv, c.diffuse);
                for (auto& v : q) {
                    // Turns the corners about (20, 20); an angle of 0 leaves them where they are.
                    const double dx = v.x - 20, dy = v.y - 20, cs = std::cos(c.angle), sn = std::sin(c.angle);
                    v.x = static_cast<float>(20 + cs * dx - sn * dy);
                    v.y = static_cast<float>(20 + cs * dy + sn * dx);
                }
                device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4);
            }
            // The switch is not part of a device and outlives it. It is set back before the
            // comparisons because a failed ASSERT_EQ leaves the test at once.
            sys::EnableVectorSpans(true);
            const bool opaqueTexture = texture == opaque;
            for (int i = 0; i < 64 * 64; ++i)
                ASSERT_EQ(out[0]->Pixels()[i], out[1]->Pixels()[i])
                    << "opaque " << opaqueTexture << " angle " << c.angle << " scale " << c.scale << " side " << c.side
                    << " pixel " << i;
        }
    }
}

// Finding a surface opaque holds only until something may write to it.
TEST(SoftSurface, OpaqueUntilWritten)
{
    auto surface = TSurface::Create(4, 4, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    EXPECT_FALSE(surface->CheckOpaque());  // zero-filled: transparent
    // Filling with an opaque colour does not make IsOpaque true: it reports an earlier finding,
    // and CheckOpaque is what reads the pixels.
    sys::ColorFill(*surface, nullptr, 0xFF204060u);
    EXPECT_FALSE(surface->IsOpaque());     // not looked at since
    EXPECT_TRUE(surface->CheckOpaque());
    surface->Row(3)[3] = 0x80204060u;      // a writer may add alpha
    EXPECT_FALSE(surface->IsOpaque());
    EXPECT_FALSE(surface->CheckOpaque());
    surface->Row(3)[3] = 0xFF204060u;
    EXPECT_TRUE(surface->CheckOpaque());
    // Losing the surface drops the finding too, though no pixel was written.
    surface->MarkLost();
    EXPECT_FALSE(surface->IsOpaque());
}

} // namespace

namespace {

// A long line list (text) is drawn in batches of spans: the same pixels as each line drawn on
// its own, and as the spans of its lines drawn directly, across batch ends and a slanted line.
TEST(SoftRaster, LineListsAndTheirSpansDrawAlike)
{
    std::vector<TVertex2d> lines;
    for (int i = 0; i < 300; ++i) {
        TVertex2d a, b;
        a.x = static_cast<float>(i % 17) + 0.25f;
        b.x = a.x + static_cast<float>(3 + i % 5) + 0.5f;
        a.y = b.y = static_cast<float>(i % 40) + 0.25f;
        // Each of these lines is translucent, so where they overlap the result depends on the
        // order, and a batch drawn out of turn would show.
        a.diffuse = b.diffuse = (0x20u + static_cast<uint32_t>(i % 4) * 0x30u) << 24 | (0x10203u * static_cast<uint32_t>(i));
        lines.push_back(a);
        lines.push_back(b);
        // It crosses many rows and so cannot be one span. Placed in the middle, it must still be
        // drawn between its neighbours.
        if (i == 150) {  // a slanted line among them
            TVertex2d c, d;
            c.x = 2;
            c.y = 3;
            d.x = 30;
            d.y = 35;
            lines.push_back(c);
            lines.push_back(d);
        }
    }
    // Mode 0 draws the whole list in one call, mode 1 makes a call for each line, and mode 2 draws
    // spans, falling back to DrawPrimitive for a line that SpanOfLine turns down.
    auto draw = [&](int mode) {
        auto target = MakeSurface(48, 48, false);
        sys::TSoftDevice device;
        device.SetRenderTarget(target);
        sys::UseSpriteStates(device.State());
        device.BeginScene();
        if (mode == 0) {
            device.DrawPrimitive(sys::TPrimitive::kLineList, lines.data(), static_cast<int>(lines.size()));
        } else {
            for (size_t i = 0; i + 1 < lines.size(); i += 2) {
                sys::TSpan span;
                if (mode == 2 && sys::SpanOfLine(lines[i], lines[i + 1], span))
                    device.DrawSpans(&span, 1);
                else
                    device.DrawPrimitive(sys::TPrimitive::kLineList, &lines[i], 2);
            }
        }
        // The pixels are copied out because the target ends with the lambda.
        return std::vector<uint32_t>(target->Pixels(), target->Pixels() + 48 * 48);
    };
    const std::vector<uint32_t> batched = draw(0);
    EXPECT_EQ(batched, draw(1));
    EXPECT_EQ(batched, draw(2));
    // Without this the test would also pass if all three ways drew nothing.
    EXPECT_NE(batched, std::vector<uint32_t>(48 * 48, 0u));
}

TEST(SoftRaster, WildCoordinatesAreClippedOrRefused)
{
    auto target = TSurface::Create(8, 8, sys::TPixelFormat::kArgb8888, sys::kSurfaceRenderTarget);
    auto tex = TSurface::Create(4, 4, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    sys::ColorFill(*tex, nullptr, 0xFFFFFFFFu);
    sys::TSoftDevice device;
    device.SetRenderTarget(target);
    sys::UseSpriteStates(device.State());
    device.SetTexture(tex);
    device.BeginScene();
    TVertex2d q[4];
    // These corners are far beyond the range of int, where an unclipped conversion would be
    // undefined.
    Quad(q, -1e30f, -1e30f, 1e30f, 1e30f);
    EXPECT_EQ(device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4), sys::kResultOk);
    EXPECT_EQ(target->GetPixel(4, 4), 0xFFFFFFFFu);  // covers the whole target
    sys::ColorFill(*target, nullptr, 0);
    // Vertex 2 belongs to both triangles of the fan, so neither has usable corners. The result
    // code is left open; the call just has to return.
    q[2].x = NAN;
    device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4);
    // With no texture the line takes its vertices' default diffuse colour, which the check below
    // expects to be opaque white.
    device.SetTexture(nullptr);
    TVertex2d line[2];
    line[0].x = -1e9f;
    line[0].y = -1e9f;
    line[1].x = 1e9f;
    line[1].y = 1e9f;  // the diagonal through the target
    device.DrawPrimitive(sys::TPrimitive::kLineList, line, 2);
    EXPECT_EQ(target->GetPixel(3, 3), 0xFFFFFFFFu);
    // Next to the diagonal and still 0 after the fill, so neither the line nor the NaN quad has
    // touched it.
    EXPECT_EQ(target->GetPixel(3, 4), 0u);
}

} // namespace

namespace {

TEST(SoftRaster, MinifiedDrawingTakesTheNearestMipLevel)
{
    auto tex = TSurface::Create(4, 4, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            tex->Row(y)[x] = (x + y) % 2 ? 0xFFFFFFFFu : 0xFF000000u;
    // The first round has no smaller levels and the second builds them from the finished texels,
    // so one texture serves for both.
    for (bool chain : {false, true}) {
        if (chain)
            tex->BuildMipChain();
        auto target = TSurface::Create(2, 2, sys::TPixelFormat::kXrgb8888, sys::kSurfaceRenderTarget);
        sys::TSoftDevice device;
        device.SetRenderTarget(target);
        sys::UseSpriteStates(device.State());
        device.State().minFilter = device.State().magFilter = sys::TFilter::kPoint;
        device.SetTexture(tex);
        device.BeginScene();
        TVertex2d q[4];
        // Four texels per pixel is two halvings, which selects level 2, the 1 x 1 one.
        Quad(q, 0, 0, 1, 1);  // four texels in each direction onto one pixel
        device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4);
        const uint32_t p = target->GetPixel(0, 0) & 0xFFu;
        if (chain) {
            // The levels are 4 x 4, 2 x 2 and 1 x 1.
            EXPECT_EQ(tex->MipCount(), 3);
            // Any 2 x 2 block holds two white and two black texels: 510 / 4 = 127.5, rounded to
            // 128. Averaging four of these again gives 128.
            EXPECT_EQ(p, 0x80u);  // the 1 x 1 level averages the checker
        } else {
            // Without a chain a single texel is picked, black or white; the test leaves open
            // which.
            EXPECT_TRUE(p == 0 || p == 0xFF);
        }
    }
}

} // namespace
