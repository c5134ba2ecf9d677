// Frames held back by the device and drawn only where they differ from the last one: every frame
// must equal the same frame drawn as it comes, and the changes told must hold every changed pixel.
#include "sys/softdevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

sys::TSurfacePtr Patterned(int w, int h, uint32_t seed, bool alpha)
{
    auto surface = sys::TSurface::Create(w, h, alpha ? sys::TPixelFormat::kArgb8888 : sys::TPixelFormat::kXrgb8888,
                                         sys::kSurfaceTexture);
    std::mt19937 random(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            surface->Row(y)[x] = (alpha ? (random() % 3) * 0x7F000000u : 0xFF000000u) | (random() & 0xFFFFFFu);
    return surface;
}

// A sprite: a texture scaled onto a rectangle (filtered), inside a viewport.
struct TSprite {
    int texture;
    float x, y, scale;
    sys::TIntRect viewport{0, 0, kWidth, kHeight};
};

struct TScene {
    sys::TSurfacePtr background = Patterned(kWidth, kHeight, 1, false);
    std::vector<sys::TSurfacePtr> textures{Patterned(6, 5, 2, true), Patterned(7, 7, 3, true)};
    std::vector<TSprite> sprites{{0, 3.0f, 4.0f, 1.0f}, {1, 10.3f, 8.0f, 1.67f}, {0, 20.0f, 15.5f, 2.5f}};
    std::vector<sys::TSpan> spans{{2, 5, 30, 0x80FF8000u}, {25, 1, 9, 0xFF0000FFu}};
};

void DrawScene(sys::TSoftDevice& device, const TScene& scene)
{
    ASSERT_EQ(device.BeginScene(), sys::kResultOk);
    device.CopyToTarget(scene.background, 0, 0, nullptr);
    sys::UseSpriteStates(device.State());
    for (const TSprite& sprite : scene.sprites) {
        const sys::TSurfacePtr& texture = scene.textures[static_cast<size_t>(sprite.texture)];
        const sys::TIntRect& v = sprite.viewport;
        device.SetViewport({static_cast<uint32_t>(v.left), static_cast<uint32_t>(v.top),
                            static_cast<uint32_t>(v.Width()), static_cast<uint32_t>(v.Height()), 0.0f, 1.0f});
        device.SetTexture(texture);
        const float w = static_cast<float>(texture->Width()) * sprite.scale;
        const float h = static_cast<float>(texture->Height()) * sprite.scale;
        sys::TVertex2d quad[4];
        const float xs[4] = {0, w, w, 0}, ys[4] = {0, 0, h, h}, us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = sprite.x + xs[i] - 0.5f;
            quad[i].y = sprite.y + ys[i] - 0.5f;
            quad[i].u = us[i];
            quad[i].v = vs[i];
        }
        device.DrawPrimitive(sys::TPrimitive::kTriangleFan, quad, 4);
    }
    device.SetViewport({0, 0, kWidth, kHeight, 0.0f, 1.0f});
    device.SetTexture(nullptr);
    device.DrawSpans(scene.spans.data(), static_cast<int>(scene.spans.size()));
    ASSERT_EQ(device.EndScene(), sys::kResultOk);
}

// The same scenes drawn by a device that holds frames back and by one that draws as it goes.
struct THeldFrames : ::testing::Test {
    sys::TSoftDevice held, plain;
    sys::TSurfacePtr heldTarget = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, 0);
    sys::TSurfacePtr plainTarget = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, 0);
    TScene scene;
    std::vector<uint32_t> shown;  // the plain picture before the frame

    void SetUp() override
    {
        held.SetRenderTarget(heldTarget);
        held.SetFrameSurface(heldTarget);
        plain.SetRenderTarget(plainTarget);
    }

    static std::vector<uint32_t> Pixels(const sys::TSurface& surface)
    {
        return {surface.Pixels(), surface.Pixels() + surface.Width() * surface.Height()};
    }

    // Draws the scene on both; the pictures must be equal and every changed pixel told. Returns
    // the pixels told as changed (-1: the frame was drawn whole).
    int Frame()
    {
        shown = Pixels(*plainTarget);
        DrawScene(held, scene);
        DrawScene(plain, scene);
        const std::vector<uint32_t> now = Pixels(*plainTarget);
        EXPECT_EQ(Pixels(*heldTarget), now);
        std::vector<sys::TIntRect> changes;
        if (!held.GetFrameChanges(&changes))
            return -1;
        int told = 0;
        std::vector<bool> inside(now.size(), false);
        for (const sys::TIntRect& r : changes) {
            told += r.Width() * r.Height();
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    inside[static_cast<size_t>(y * kWidth + x)] = true;
        }
        for (size_t i = 0; i < now.size(); ++i)
            EXPECT_TRUE(inside[i] || now[i] == shown[i]) << "pixel " << i % kWidth << "," << i / kWidth << " not told";
        return told;
    }
};

TEST_F(THeldFrames, EachChangeRedrawsOnlyWhereItShows)
{
    EXPECT_EQ(Frame(), -1);  // nothing to compare with yet
    EXPECT_EQ(Frame(), 0);
    struct TStep {
        const char* what;
        std::function<void(TScene&)> change;
        int mostTold;  // pixels
    };
    const TStep steps[] = {
        {"a sprite moves a third of a pixel", [](TScene& s) { s.sprites[1].x += 0.33f; }, 22 * 22},
        {"an animation copies the same picture in again",
         [](TScene& s) { sys::CopyRect(*s.textures[0], 0, 0, *Patterned(6, 5, 2, true), nullptr); }, 0},
        {"an animation copies another picture in",
         [](TScene& s) { sys::CopyRect(*s.textures[0], 0, 0, *Patterned(6, 5, 9, true), nullptr); },
         kWidth * kHeight},
        {"two sprites swap places in the order", [](TScene& s) { std::swap(s.sprites[0], s.sprites[2]); },
         kWidth * kHeight},
        {"a sprite goes", [](TScene& s) { s.sprites.pop_back(); }, 20 * 20},
        {"a clipped sprite comes", [](TScene& s) { s.sprites.push_back({1, 25.0f, 3.0f, 2.0f, {28, 0, 34, 30}}); },
         10 * 30},
        {"a span changes colour (the box of its call)", [](TScene& s) { s.spans[0].colour = 0x40FFFFFFu; }, 29 * 24},
        {"nothing changes", [](TScene&) {}, 0},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(scene);
        const int told = Frame();
        EXPECT_GE(told, 0);
        EXPECT_LE(told, step.mostTold);
    }
}

TEST_F(THeldFrames, WritesFromOutsideKeepTheOrderAndTheNextFrameDrawsWhole)
{
    Frame();
    Frame();
    // A texture written after the frame drew from it: the frame keeps what it drew with. A write
    // onto the target comes after what was drawn before it.
    ASSERT_EQ(held.BeginScene(), sys::kResultOk);
    held.CopyToTarget(scene.textures[1], 0, 0, nullptr);
    const std::vector<uint32_t> before = Pixels(*scene.textures[1]);
    sys::ColorFill(*scene.textures[1], nullptr, 0xFF123456u);
    const sys::TIntRect corner{0, 0, 1, 1};
    sys::ColorFill(*heldTarget, &corner, 0xFF00FF00u);
    held.EndScene();
    EXPECT_EQ(heldTarget->GetPixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(heldTarget->GetPixel(1, 0), before[1] | 0xFF000000u);
    std::vector<sys::TIntRect> changes;
    EXPECT_FALSE(held.GetFrameChanges(&changes));
    EXPECT_EQ(Frame(), -1);
    EXPECT_EQ(Frame(), 0);

    // Written over and put back, the frame is kept when told so in time.
    const uint64_t version = held.FrameVersion();
    const std::vector<uint32_t> kept = Pixels(*heldTarget);
    sys::ColorFill(*heldTarget, nullptr, 0);
    std::copy(kept.begin(), kept.end(), heldTarget->Pixels());
    EXPECT_TRUE(held.KeepFrame(version));
    EXPECT_EQ(Frame(), 0);
    sys::ColorFill(*heldTarget, nullptr, 0);
    EXPECT_FALSE(held.KeepFrame(version));  // not the version the last frame left
    EXPECT_EQ(Frame(), -1);
}

TEST_F(THeldFrames, FramesThatCoverNothingWholeAreDrawnAsTheyCome)
{
    scene.background = Patterned(kWidth - 1, kHeight, 4, false);  // leaves a column
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Frame(), -1);
    sys::EnableFrameDifferences(false);
    EXPECT_EQ(Frame(), -1);
    sys::EnableFrameDifferences(true);
}

// A filtered, scaled polygon drawn in parts through viewports that tile the target gives the
// pixels it gives drawn whole: frames drawn where they differ rely on it.
TEST(SoftRaster, PolygonsDrawnInPartsEqualPolygonsDrawnWhole)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-8.0f, 48.0f);
    const sys::TSurfacePtr texture = Patterned(9, 7, 5, true);
    sys::TDrawState state;
    sys::UseSpriteStates(state);
    for (int round = 0; round < 40; ++round) {
        sys::TVertex2d quad[4];
        const float x = coordinate(random), y = coordinate(random), w = coordinate(random) + 9.0f,
                    h = coordinate(random) + 9.0f, skew = coordinate(random) * 0.1f;
        const float xs[4] = {x, x + w, x + w + skew, x + skew}, ys[4] = {y, y, y + h, y + h};
        const float us[4] = {0, 1, 1, 0}, vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            quad[i].x = xs[i];
            quad[i].y = ys[i];
            quad[i].u = us[i];
            quad[i].v = vs[i];
        }
        auto whole = Patterned(kWidth, kHeight, 6, false);
        auto parts = Patterned(kWidth, kHeight, 6, false);
        sys::RasterPolygon(*whole, {0, 0, kWidth, kHeight}, texture.get(), state, quad, 4);
        const int cutX = static_cast<int>(random() % kWidth), cutY = static_cast<int>(random() % kHeight);
        for (const sys::TIntRect& part : {sys::TIntRect{0, 0, cutX, cutY}, sys::TIntRect{cutX, 0, kWidth, cutY},
                                          sys::TIntRect{0, cutY, cutX, kHeight}, sys::TIntRect{cutX, cutY, kWidth, kHeight}})
            sys::RasterPolygon(*parts, part, texture.get(), state, quad, 4);
        ASSERT_TRUE(whole->SameContent(*parts)) << "round " << round;
    }
}

} // namespace
