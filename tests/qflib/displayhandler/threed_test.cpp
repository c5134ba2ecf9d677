// 3D: the arithmetic, the ray-triangle test, the mesh reader and z-buffered triangles.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "displayfakes.h"
#include "geometry3d.h"
#include "model.h"
#include "platform/display/dx3ddisplayhandler.h"
#include "sys/soft3d.h"

namespace {

using TFixture = TDisplayFixture<TDx3dDisplayHandler>;

// Follows the 3D code from numbers to pixels: ray hits and matrices are compared with worked
// values, mesh bytes go through the reader and then the asset registry, and triangles are judged
// by the pixels they leave. The raster test draws straight into a surface of its own. The later
// drawing tests share a fixture that opens a display, begins a frame and enters 3D before the test
// body, so a body can draw at once and closes the frame itself with EndDraw.
struct TRay {
    const char* name;
    TVector3 origin, direction;
    TVector3 p0, p1, p2;
    bool hit;
    float distance;
};

TEST(RayTriangle, HitsAndMisses)
{
    // The triangle lies in the plane z = 5. Both windings and both sides count as hits, and the
    // distance is measured in lengths of the direction: with {0, 0, 2} the plane is reached after
    // 5 / 2 = 2.5, at the same point.
    const TVector3 a{-1, -1, 5}, b{1, -1, 5}, c{0, 1, 5};
    const TRay rays[] = {
        {"centre", {0, 0, 0}, {0, 0, 1}, a, b, c, true, 5.0f},
        {"other winding", {0, 0, 0}, {0, 0, 1}, a, c, b, true, 5.0f},
        {"from behind", {0, 0, 10}, {0, 0, -1}, a, b, c, true, 5.0f},
        {"longer direction", {0, 0, 0}, {0, 0, 2}, a, b, c, true, 2.5f},
        {"beside", {3, 0, 0}, {0, 0, 1}, a, b, c, false, 0},
        {"parallel", {0, 0, 0}, {1, 0, 0}, a, b, c, false, 0},
        {"just outside an edge", {0, -1.01f, 0}, {0, 0, 1}, a, b, c, false, 0},
    };
    for (const TRay& r : rays) {
        float distance = -1;
        TVector3 hit;
        EXPECT_EQ(IntersectRayTriangle(r.origin, r.direction, r.p0, r.p1, r.p2, &distance, &hit), r.hit) << r.name;
        // The distance and the point are compared only after a hit; a miss promises nothing about
        // them.
        if (r.hit) {
            EXPECT_NEAR(distance, r.distance, 1e-5f) << r.name;
            EXPECT_NEAR(hit.z, 5.0f, 1e-5f) << r.name;
        }
    }
}

TEST(Projection, PerspectiveAndLookAt)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    TMatrix m;
    f.handler->GetProjectionTransform(&m);
    // The angle is 45 degrees, so c is 1 / tan(22.5 degrees), about 2.414, and the x scale is 0.75
    // times that, about 1.811.
    const float c = 1.0f / std::tan(0.7853982f / 2);
    EXPECT_NEAR(m.m[0][0], 0.75f * c, 1e-5f);  // aspect 0 took the viewport's 600 / 800
    EXPECT_NEAR(m.m[1][1], c, 1e-5f);
    EXPECT_NEAR(m.m[2][3], 1.0f, 0.0f);
    // The depth offset is -near * far / (far - near) with near 0.1 and far 1000.
    EXPECT_NEAR(m.m[3][2], -0.1f * 1000.0f / 999.9f, 1e-5f);

    // The eye stands 5 before the origin and looks along z, so a point at z = 0 keeps its x and y
    // and gets depth 5.
    f.handler->SetLookAt({0, 0, -5}, {0, 0, 0}, {0, 1, 0});
    f.handler->GetViewTransform(&m);
    float out[4];
    TransformPoint(m, {1, 2, 0}, 1, out);
    EXPECT_NEAR(out[0], 1, 1e-5f);
    EXPECT_NEAR(out[1], 2, 1e-5f);
    EXPECT_NEAR(out[2], 5, 1e-5f);
    // Half of 255 is 127.5, and the channel is cut to 0x7F, not rounded up to 0x80.
    EXPECT_EQ(PackColor({1.0f, 0.5f, 0.0f, 1.0f}), 0xFFFF7F00u);
}

// Builds a mesh file in memory: the four-letter mark, the two counts, then the vertex values and
// the indices. The counts are not compared with the lists, so a caller must keep them in step.
std::string Mesh(uint16_t vertices, uint16_t triangles, const std::vector<int16_t>& values,
                 const std::vector<uint16_t>& indices)
{
    std::string bytes = "TRIS";
    // Writes the low byte first. Negative values keep their bit pattern: -500 is 0xFE0C and goes
    // out as 0C FE.
    auto put = [&bytes](uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    };
    put(vertices);
    put(triangles);
    for (int16_t v : values)
        put(static_cast<uint16_t>(v));
    for (uint16_t i : indices)
        put(i);
    return bytes;
}

TEST(MeshReader, DecodesAndChecksTheFile)
{
    // Eight values for each of three vertices, so the second vertex starts at 8 and its u is at 8
    // + 6 = 14. Values are thousandths: 250 reads back as 0.25.
    std::vector<int16_t> values(24, 0);
    values[0] = 1000;
    values[1] = -500;
    values[14] = 250;  // the second vertex's u
    const std::string good = Mesh(3, 1, values, {0, 1, 2});
    // 4 for the mark, 4 for the counts, 24 * 2 for the values and 3 * 2 for the indices.
    ASSERT_EQ(good.size(), 62u);
    TMeshContent mesh;
    ASSERT_TRUE(ParseMesh(good, &mesh));
    ASSERT_EQ(mesh.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(mesh.vertices[0].x, 1.0f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].y, -0.5f);
    EXPECT_FLOAT_EQ(mesh.vertices[1].u, 0.25f);
    EXPECT_EQ(mesh.indices, (std::vector<uint16_t>{0, 1, 2}));

    std::string badMagic = good;
    badMagic[0] = 'X';
    const struct {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"magic", badMagic},
        {"header only", good.substr(0, 6)},
        {"short of one index", good.substr(0, 61)},
        {"index beyond the vertices", Mesh(3, 1, values, {0, 1, 3})},
    };
    for (const auto& b : bad)
        EXPECT_FALSE(ParseMesh(b.bytes, &mesh)) << b.name;
    // An empty mesh is valid, and reading it must clear the three vertices that the same object
    // held before.
    EXPECT_TRUE(ParseMesh(Mesh(0, 0, {}, {}), &mesh));
    EXPECT_TRUE(mesh.vertices.empty());
}

TEST(Model, LoadsOnceUnderItsKeyAndSurvivesARestore)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    const std::string path = testing::TempDir() + "/tri.mesh";
    std::vector<int16_t> values(24, 0);
    values[8] = 1000;
    const std::string bytes = Mesh(3, 1, values, {2, 1, 0});
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);

    std::shared_ptr<TModel> model = TModel::Get(path.c_str());
    ASSERT_TRUE(model);
    // A second Get returns the same object, not an equal copy.
    EXPECT_EQ(TModel::Get(path.c_str()), model);
    EXPECT_EQ(GetAssetRegistry()->FindAs<TModel>(ModelAssetKey(path.c_str())), model);
    ASSERT_EQ(model->GetData()->vertexCount, 3u);
    EXPECT_FLOAT_EQ(model->GetData()->vertexBuffer[1].x, 1.0f);
    // Releasing empties the vertices but keeps the model usable: Restore fills them again through
    // the same object.
    model->ReleaseDeviceObjects();
    EXPECT_TRUE(model->GetData()->vertexBuffer.empty());
    model->Restore();
    EXPECT_EQ(model->GetData()->vertexBuffer.size(), 3u);

    EXPECT_FALSE(TModel::Get("missing.mesh"));
    EXPECT_FALSE(TModel::Get(path.substr(0, path.size() - 5).c_str()));  // no ".mesh" in the name
}

// Triangles that share edges (a fan around a point) cover every pixel at most once: with
// additive blending no pixel is counted twice, and the fan leaves no hole inside it.
TEST(DepthRaster, AdjacentTrianglesCoverEachPixelOnce)
{
    sys::TSurfacePtr target = sys::TSurface::Create(40, 40, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    sys::TDrawState st;
    // Source and target are simply added, so with a colour of 1 per channel the low byte counts
    // how often a pixel was covered. The depth test is off because it could hide a second
    // covering.
    st.blendEnable = true;
    st.srcBlend = sys::TBlendFactor::kOne;
    st.dstBlend = sys::TBlendFactor::kOne;
    st.zEnable = false;
    const sys::TIntRect clip{0, 0, 40, 40};
    // A fixed seed gives the same twenty fans on every run, so a reported round can be repeated.
    uint32_t seed = 7;
    auto next = [&seed]() {
        seed = seed * 214013u + 2531011u;
        return static_cast<float>((seed >> 16) & 0x7FFF) / 32768.0f;
    };
    for (int round = 0; round < 20; ++round) {
        sys::ColorFill(*target, nullptr, 0);
        sys::TVertex2d centre;
        // Whole-pixel corners: the shared edges run through pixel centres, where the fill rule decides.
        centre.x = std::round(15 + 10 * next());
        centre.y = std::round(15 + 10 * next());
        centre.diffuse = 0xFF010101u;
        const int sides = 5 + round % 4;
        std::vector<sys::TVertex2d> ring(static_cast<size_t>(sides), centre);
        for (int i = 0; i < sides; ++i) {
            // Each corner stays in the first half of its own slice, so the angles keep rising and
            // neighbouring triangles do not overlap. A radius of 17 around 20 keeps the corners
            // between 3 and 37, inside the target.
            const float angle = 6.2831853f * (i + 0.5f * next()) / sides;
            ring[static_cast<size_t>(i)].x = std::round(20 + 17 * std::cos(angle));
            ring[static_cast<size_t>(i)].y = std::round(20 + 17 * std::sin(angle));
        }
        for (int i = 0; i < sides; ++i)
            sys::RasterTriangleDepth(*target, nullptr, clip, nullptr, st, centre, ring[static_cast<size_t>(i)],
                                     ring[static_cast<size_t>((i + 1) % sides)]);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_LE(target->Row(y)[x] & 0xFF, 1u) << "round " << round << " at " << x << ", " << y;
        // At most once would also hold for an empty picture, so two inner pixels must be covered
        // exactly once. The centre is a corner of every triangle, yet only one may claim it.
        EXPECT_EQ(target->Row(20)[20] & 0xFF, 1u);
        EXPECT_EQ(target->Row(static_cast<int>(centre.y))[static_cast<int>(centre.x)] & 0xFF, 1u);
    }
}

// Passed to DrawPrimitive as raw memory, so the fields must stay in the order of the position and
// diffuse flags.
struct TColoredVertex {
    float x, y, z;
    uint32_t diffuse;
};

// Draws one flat-coloured triangle covering the middle of the screen at depth z (view space).
void DrawTriangle(TDx3dDisplayHandler& h, float z, uint32_t colour, bool clockwise = true)
{
    // Lower left, top, lower right is clockwise as seen by the eye; swapping the last two turns
    // the winding round.
    TColoredVertex v[3] = {{-1, -1, z, colour}, {0, 1, z, colour}, {1, -1, z, colour}};
    if (!clockwise)
        std::swap(v[1], v[2]);
    h.DrawPrimitive(kPrimitiveTriangleList, {kVertexPosition | kVertexDiffuse, v, 3});
}

class DepthTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can rely on an
        // open frame.
        ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
        ASSERT_TRUE(f.handler->BeginDraw(false));
        ASSERT_TRUE(f.handler->Begin3d());
        f.handler->SetBlendMode(1);
        f.handler->mData->mDevice->SetTexture(nullptr);
    }
    // The middle of the 800 x 600 picture, without the top byte, which is not part of the colour.
    uint32_t Centre() { return f.Context().GetBackBuffer()->GetPixel(400, 300) & 0xFFFFFFu; }

    TFixture f;
};

TEST_F(DepthTest, NearerTriangleWinsInEitherOrder)
{
    DrawTriangle(*f.handler, 5, 0xFFFF0000u);
    DrawTriangle(*f.handler, 10, 0xFF00FF00u);
    EXPECT_EQ(Centre(), 0xFF0000u);
    const float depth = sys::DepthAt(*f.Context().GetBackBuffer()->Attached(), 400, 300);
    EXPECT_GT(depth, 0.0f);
    EXPECT_LT(depth, 1.0f);

    f.handler->EndDraw(true);
    ASSERT_TRUE(f.handler->BeginDraw(false));  // the z-buffer is cleared with every frame
    // Far first this time. The nearer one is blue, not red, so the result cannot be a leftover of
    // the first frame.
    DrawTriangle(*f.handler, 10, 0xFF00FF00u);
    DrawTriangle(*f.handler, 5, 0xFF0000FFu);
    EXPECT_EQ(Centre(), 0x0000FFu);
    f.handler->EndDraw(true);
}

TEST_F(DepthTest, CullingAndTheNearPlane)
{
    DrawTriangle(*f.handler, 5, 0xFFFF0000u, false);  // counter-clockwise: culled by default
    EXPECT_EQ(Centre(), 0u);
    f.handler->SetCullMode(0);
    DrawTriangle(*f.handler, 5, 0xFFFF0000u, false);
    EXPECT_EQ(Centre(), 0xFF0000u);
    // Culling is off and both triangles are nearer than the red one, so neither winding nor the
    // depth test would stop them; only the near plane at 0.1 keeps green out.
    DrawTriangle(*f.handler, -1, 0xFF00FF00u);  // behind the eye
    DrawTriangle(*f.handler, 0.05f, 0xFF00FF00u);  // nearer than the near plane
    EXPECT_EQ(Centre(), 0xFF0000u);
    f.handler->EndDraw(true);
}

TEST_F(DepthTest, DirectionalLightShadesByTheNormal)
{
    // Position, normal and texture coordinates in the order kModelVertexFormat expects, as the
    // array is handed over as raw memory.
    struct TLitVertex {
        float x, y, z, nx, ny, nz, u, v;
    };
    // Black ambient light leaves the directional light as the only source of brightness.
    f.handler->SetAmbient({0, 0, 0, 1});
    TLight light;
    light.kind = kLightDirectional;
    light.diffuse = {1, 1, 1, 1};
    light.direction = {0, 0, 1};  // shining along the view, onto faces turned to the eye
    f.handler->SetLight(0, &light);
    // All three corners share one normal, so the triangle is evenly lit and its centre stands for
    // the whole.
    auto draw = [&](float nz) {
        TLitVertex v[3] = {{-1, -1, 5, 0, 0, nz, 0, 0}, {0, 1, 5, 0, 0, nz, 0, 0}, {1, -1, 5, 0, 0, nz, 0, 0}};
        f.handler->DrawPrimitive(kPrimitiveTriangleList, {kModelVertexFormat, v, 3});
    };
    // The triangles all lie at depth 5; without the depth test each one replaces the last.
    f.handler->SetZEnable(false);
    draw(-1);  // facing the light
    EXPECT_EQ(Centre(), 0xFFFFFFu);
    draw(1);  // facing away
    EXPECT_EQ(Centre(), 0u);
    // A null light switches the slot off, and the triangle that was white before comes out black.
    f.handler->SetLight(0, nullptr);
    draw(-1);
    EXPECT_EQ(Centre(), 0u);
    f.handler->EndDraw(true);
}

} // namespace
