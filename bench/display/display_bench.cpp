// Draws a level-like scene into an 800 x 600 back buffer: a full-screen background copy, 60
// alpha-blended sprites of about 80 x 120 pixels (some scaled, some rotated) and 2000 text-like
// spans; the same scene through SDL2's software renderer. The two renderers take turns frame by
// frame (so neither gets a quieter machine or warmer caches), and their pictures are compared.
// Prints ms per frame of each (median and 95th percentile), the ratio and how far the pictures
// differ; exits 1 when they differ by more than rasterisation and filtering rules explain.
#include "sys/softdevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kSprites = 60, kSpriteW = 80, kSpriteH = 120, kSpriteSide = 128;
constexpr int kSpans = 2000;
constexpr int kSpanBatch = 128;  // spans per line-list call, as the text renderer batches them
constexpr int kDefaultFrames = 200;
// Frames each renderer draws before the timing starts; they are left out of the figures.
constexpr int kWarmFrames = 5;
// Pixels whose largest channel difference is above this count as different: edge coverage and
// filter weights round differently in the two renderers, by a few levels inside a shape.
constexpr int kPixelTolerance = 16;
// The share of different pixels (sprite and span edges) above which the two renderers are taken
// to draw something else: one sprite left out is about 2 % of the picture.
constexpr double kMaxDifferentShare = 0.01;

struct TSprite {
    float x, y, scale, angle;
};
struct TSpan {
    int x, y, length;
    uint32_t colour;
};

struct TScene {
    std::vector<uint32_t> background;  // kWidth x kHeight, opaque
    std::vector<uint32_t> sprite;      // kSpriteSide x kSpriteSide, the image in its top-left corner
    std::vector<TSprite> sprites;
    std::vector<TSpan> spans;
};

// The fixed seed gives every run the same scene, so figures from different runs can be set side by
// side.
uint32_t gSeed = 12345;
// Steps a linear congruential generator and takes 15 of its upper bits, which vary better than the
// low ones. The result lies in 0 to n - 1 and never exceeds 32767; n must be positive. The first
// call in MakeScene, Rand(680), draws 7584 and returns 104.
int Rand(int n)
{
    gSeed = gSeed * 214013u + 2531011u;
    return static_cast<int>((gSeed >> 16) & 0x7FFF) % n;
}

TScene MakeScene()
{
    TScene s;
    s.background.resize(static_cast<size_t>(kWidth) * kHeight);
    // Red grows from left to right and green from top to bottom, each from 0 to 254. A sprite or
    // span that is missing or misplaced therefore shows up against it in Compare.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.background[static_cast<size_t>(y) * kWidth + x] =
                0xFF000000u | static_cast<uint32_t>((x * 255 / kWidth) << 16) | static_cast<uint32_t>((y * 255 / kHeight) << 8) | 0x40u;
    // An elliptic figure with a soft edge: opaque inside, transparent outside, blended between.
    s.sprite.assign(static_cast<size_t>(kSpriteSide) * kSpriteSide, 0u);
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            // Distance from the centre measured in radii of the ellipse, so 1.0 is its rim
            // whatever the direction.
            const double dx = (x - kSpriteW / 2.0) / (kSpriteW / 2.0), dy = (y - kSpriteH / 2.0) / (kSpriteH / 2.0);
            const double d = std::sqrt(dx * dx + dy * dy);
            // Alpha falls from 255 to 0 over the outer 15 % of the radius: at d = 0.925 it is
            // 0.075 / 0.15 * 255, cut to 127.
            const int a = d < 0.85 ? 255 : d < 1.0 ? static_cast<int>((1.0 - d) / 0.15 * 255) : 0;
            // The colour is not multiplied by alpha, so whoever draws this has to blend by source
            // alpha. The products stay within a byte: 79 * 3 is 237 and 119 * 2 is 238.
            s.sprite[static_cast<size_t>(y) * kSpriteSide + x] =
                (static_cast<uint32_t>(a) << 24) | static_cast<uint32_t>(x * 3 << 16) | static_cast<uint32_t>(y * 2 << 8) | 0x80u;
        }
    for (int i = 0; i < kSprites; ++i) {
        // Values in braces are evaluated left to right, so x takes its random number before y.
        // Changing the order or number of Rand calls changes the whole scene after that point.
        TSprite sp{static_cast<float>(60 + Rand(kWidth - 120)), static_cast<float>(80 + Rand(kHeight - 160)), 1.0f, 0.0f};
        // The sprites fall into three equal groups: drawn as they are, scaled by 0.75 to 1.34, and
        // turned by 0 to 6.27 radians, just short of a full circle.
        if (i % 3 == 1)
            sp.scale = 0.75f + Rand(60) / 100.0f;
        if (i % 3 == 2)
            sp.angle = Rand(628) / 100.0f;
        s.sprites.push_back(sp);
    }
    // A span starts at 779 at the latest and is at most 12 long, so it ends by 791 and none is cut
    // at the right edge. Alpha 0x80 makes each one blend with what is below it.
    for (int i = 0; i < kSpans; ++i)
        s.spans.push_back({Rand(kWidth - 20), Rand(kHeight), 1 + Rand(12), 0x80000000u | static_cast<uint32_t>(Rand(0xFFFFFF))});
    return s;
}

// The corners of a sprite as the display code builds them: centred, half-pixel shifted, rotated.
void SpriteCorners(const TSprite& sp, float xs[4], float ys[4])
{
    const float w = kSpriteW * sp.scale, h = kSpriteH * sp.scale;
    // Cut to whole pixels the way the integer casts in TSdl::Draw do it, so both renderers place a
    // sprite from the same corner.
    const float left = std::trunc(sp.x - w * 0.5f), top = std::trunc(sp.y - h * 0.5f);
    const float px[4] = {left, left + w, left + w, left}, py[4] = {top, top, top + h, top + h};
    const float cx = left + w * 0.5f - 0.5f, cy = top + h * 0.5f - 0.5f;
    const float c = std::cos(sp.angle), s = std::sin(sp.angle);
    // The corners come out as top left, top right, bottom right, bottom left, the order of the
    // texture coordinates in TOurs::Draw. A sprite at x = 164 with no scale or angle has left =
    // 124 and cx = 163.5, so its sides land on 123.5 and 203.5. With y pointing down, a positive
    // angle turns clockwise.
    for (int i = 0; i < 4; ++i) {
        const float dx = px[i] - 0.5f - cx, dy = py[i] - 0.5f - cy;
        xs[i] = cx + c * dx - s * dy;
        ys[i] = cy + c * dy + s * dx;
    }
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The scene through the software device.
class TOurs {
public:
    // Keeps a reference to the scene, which must outlive this object because Draw reads its
    // sprites and spans.
    explicit TOurs(const TScene& scene) : mScene(scene)
    {
        mBack = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, sys::kSurfaceRenderTarget);
        mBackground = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
        mSprite = sys::TSurface::Create(kSpriteSide, kSpriteSide, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
        // Each picture is copied in one run, which relies on the surface's rows lying end to end
        // as they do in the scene's vectors.
        std::copy(scene.background.begin(), scene.background.end(), mBackground->Pixels());
        std::copy(scene.sprite.begin(), scene.sprite.end(), mSprite->Pixels());
        mDevice.SetRenderTarget(mBack);
        sys::UseSpriteStates(mDevice.State());
        mLines.resize(kSpanBatch * 2);
    }

    // Draws background, sprites and spans in the same order as TSdl::Draw. Since sprites and spans
    // blend, a different order would give a different picture. The background covers everything,
    // so no frame builds on the one before it.
    void Draw()
    {
        auto& st = mDevice.State();
        mDevice.BeginScene();
        sys::CopyRect(*mBack, 0, 0, *mBackground, nullptr);
        mDevice.SetTexture(mSprite);
        for (const TSprite& sp : mScene.sprites) {
            // Only scaled or turned sprites are filtered; the others map one texel to one pixel.
            // TSdl::Draw chooses by the same test, and the two must stay alike for the pictures to
            // match.
            const bool linear = sp.scale != 1.0f || sp.angle != 0.0f;
            st.minFilter = st.magFilter = linear ? sys::TFilter::kLinear : sys::TFilter::kPoint;
            float xs[4], ys[4];
            SpriteCorners(sp, xs, ys);
            // The image fills only part of the square texture, so the coordinates stop at 80 / 128
            // = 0.625 and 120 / 128 = 0.9375.
            const float u1 = static_cast<float>(kSpriteW) / kSpriteSide, v1 = static_cast<float>(kSpriteH) / kSpriteSide;
            const float us[4] = {0, u1, u1, 0}, vs[4] = {0, 0, v1, v1};
            sys::TVertex2d q[4];
            for (int i = 0; i < 4; ++i) {
                q[i].x = xs[i];
                q[i].y = ys[i];
                q[i].u = us[i];
                q[i].v = vs[i];
                q[i].diffuse = 0xFF000000u;
            }
            mDevice.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4);
        }
        // Unbinds the sprite, as the span vertices are given only a position and a colour.
        mDevice.SetTexture(nullptr);
        for (int i = 0; i < kSpans; i += kSpanBatch) {
            // 2000 spans make 15 full batches and a last one of 80. Only n * 2 vertices are passed
            // on, so what an earlier batch left at the end of mLines is not drawn again.
            const int n = std::min(kSpanBatch, kSpans - i);
            for (int j = 0; j < n; ++j) {
                const TSpan& sp = mScene.spans[static_cast<size_t>(i + j)];
                sys::TVertex2d& a = mLines[static_cast<size_t>(j) * 2];
                sys::TVertex2d& b = mLines[static_cast<size_t>(j) * 2 + 1];
                a.x = static_cast<float>(sp.x);
                b.x = static_cast<float>(sp.x + sp.length);
                // The quarter pixel keeps y off whole and half values, so the row does not hang on
                // a tie: 10.25 gives 10 whether it is cut or rounded.
                a.y = b.y = static_cast<float>(sp.y) + 0.25f;
                a.diffuse = b.diffuse = sp.colour;
            }
            mDevice.DrawPrimitive(sys::TPrimitive::kLineList, mLines.data(), n * 2);
        }
        mDevice.EndScene();
    }

    uint32_t Pixel(int x, int y) const { return mBack->Row(y)[x]; }

private:
    const TScene& mScene;
    sys::TSurfacePtr mBack, mBackground, mSprite;
    sys::TSoftDevice mDevice;
    std::vector<sys::TVertex2d> mLines;
};

// The same scene through SDL2's software renderer.
class TSdl {
public:
    // Leaves at the first failure with the remaining pointers null, so IsReady must be checked
    // before Draw or Pixel is used. The scene must outlive this object.
    explicit TSdl(const TScene& scene) : mScene(scene)
    {
        mBack = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
        mRenderer = mBack ? SDL_CreateSoftwareRenderer(mBack) : nullptr;
        if (!mRenderer)
            return;
        // These surfaces wrap the scene's own pixels without copying them. SDL asks for a
        // non-const pointer, but the surfaces serve only as sources for the textures.
        mBgSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(scene.background.data()), kWidth,
                                                        kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_XRGB8888);
        mSpSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(scene.sprite.data()), kSpriteSide,
                                                        kSpriteSide, 32, kSpriteSide * 4, SDL_PIXELFORMAT_ARGB8888);
        mBackground = SDL_CreateTextureFromSurface(mRenderer, mBgSurface);
        mSprite = SDL_CreateTextureFromSurface(mRenderer, mSpSurface);
        // The background replaces what is there, while sprites and filled spans blend by alpha.
        // The draw blend mode set here applies to the SDL_RenderFillRect calls in Draw.
        SDL_SetTextureBlendMode(mBackground, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(mSprite, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
    }
    // Textures go before the renderer, which would otherwise free them itself, and the renderer
    // goes before the surface it draws on. The null checks cover a constructor that left early.
    ~TSdl()
    {
        if (mSprite)
            SDL_DestroyTexture(mSprite);
        if (mBackground)
            SDL_DestroyTexture(mBackground);
        if (mSpSurface)
            SDL_FreeSurface(mSpSurface);
        if (mBgSurface)
            SDL_FreeSurface(mBgSurface);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mBack)
            SDL_FreeSurface(mBack);
    }
    bool IsReady() const { return mRenderer && mBackground && mSprite; }

    void Draw()
    {
        const SDL_Rect spriteSrc{0, 0, kSpriteW, kSpriteH};
        SDL_RenderCopy(mRenderer, mBackground, nullptr, nullptr);
        for (const TSprite& sp : mScene.sprites) {
            // SDL_Rect holds whole numbers, so a scale of 1.34 gives a width of 107 here and 107.2
            // in SpriteCorners. Such differences stay at the edges of a sprite.
            const int w = static_cast<int>(kSpriteW * sp.scale), h = static_cast<int>(kSpriteH * sp.scale);
            SDL_SetTextureScaleMode(mSprite, sp.scale != 1.0f || sp.angle != 0.0f ? SDL_ScaleModeLinear
                                                                                  : SDL_ScaleModeNearest);
            const SDL_Rect dst{static_cast<int>(sp.x - w * 0.5f), static_cast<int>(sp.y - h * 0.5f), w, h};
            // SDL takes degrees, clockwise, and with no centre given turns about the middle of
            // dst, which matches SpriteCorners.
            SDL_RenderCopyEx(mRenderer, mSprite, &spriteSrc, &dst, sp.angle * 180.0 / M_PI, nullptr, SDL_FLIP_NONE);
        }
        for (const TSpan& sp : mScene.spans) {
            SDL_SetRenderDrawColor(mRenderer, static_cast<Uint8>(sp.colour >> 16), static_cast<Uint8>(sp.colour >> 8),
                                   static_cast<Uint8>(sp.colour), static_cast<Uint8>(sp.colour >> 24));
            const SDL_Rect r{sp.x, sp.y, sp.length, 1};
            SDL_RenderFillRect(mRenderer, &r);
        }
        // SDL queues its drawing commands. Without the flush the work could fall outside the
        // measured time, and Pixel could read an unfinished picture.
        SDL_RenderFlush(mRenderer);
    }

    uint32_t Pixel(int x, int y) const
    {
        // The pitch is in bytes and may include padding, so it is divided by the 4 bytes of a
        // pixel to step from row to row.
        return static_cast<const uint32_t*>(mBack->pixels)[static_cast<size_t>(y) * (mBack->pitch / 4) + x];
    }

private:
    const TScene& mScene;
    SDL_Surface* mBack = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Surface* mBgSurface = nullptr;
    SDL_Surface* mSpSurface = nullptr;
    SDL_Texture* mBackground = nullptr;
    SDL_Texture* mSprite = nullptr;
};

struct TTimes {
    double median = 0;
    double p95 = 0;
};

// Sorts its own copy and picks by rank: of 200 times, the median is entry 100 and the 95th
// percentile entry 190. The list must not be empty.
TTimes Summarise(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]};
}

struct TDifference {
    int different = 0;  // pixels beyond kPixelTolerance
    int largest = 0;    // the largest channel difference
    double mean = 0;    // mean of every pixel's largest channel difference
};

// Compares the last picture each renderer drew. A pixel counts by its worst colour channel; the
// top byte is skipped, as it holds no colour in either back buffer. A difference of exactly
// kPixelTolerance is still accepted.
TDifference Compare(const TOurs& ours, const TSdl& sdl)
{
    TDifference d;
    double sum = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t a = ours.Pixel(x, y), b = sdl.Pixel(x, y);
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
            sum += worst;
            d.largest = std::max(d.largest, worst);
            if (worst > kPixelTolerance)
                ++d.different;
        }
    d.mean = sum / (kWidth * kHeight);
    return d;
}

} // namespace

int main(int argc, char** argv)
{
    // At least one frame is drawn, so Summarise gets a time for each renderer and Compare finds
    // finished pictures.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
    const TScene scene = MakeScene();
    TOurs ours(scene);
    TSdl sdl(scene);
    if (!sdl.IsReady()) {
        std::fprintf(stderr, "SDL software renderer unavailable: %s\n", SDL_GetError());
        return 1;
    }
    for (int f = 0; f < kWarmFrames; ++f) {
        ours.Draw();
        sdl.Draw();
    }
    std::vector<double> oursMs, sdlMs;
    for (int f = 0; f < frames; ++f) {
        // Each goes first every other frame, so neither always follows the other's cache misses.
        for (int turn = 0; turn < 2; ++turn) {
            // In even frames the software device draws first, in odd ones SDL.
            const bool oursNow = (f + turn) % 2 == 0;
            const Clock::time_point start = Clock::now();
            if (oursNow)
                ours.Draw();
            else
                sdl.Draw();
            (oursNow ? oursMs : sdlMs).push_back(MsSince(start));
        }
    }
    const TTimes o = Summarise(oursMs), s = Summarise(sdlMs);
    std::printf("software device: %.3f ms per frame (95th percentile %.3f)\n", o.median, o.p95);
    std::printf("SDL2 software renderer: %.3f ms per frame (95th percentile %.3f)\n", s.median, s.p95);
    // Above 1 the software device is the faster of the two.
    std::printf("ratio (SDL2 / ours): %.2f\n", s.median / o.median);

    const TDifference d = Compare(ours, sdl);
    const double share = static_cast<double>(d.different) / (kWidth * kHeight);
    std::printf("pictures: %d pixels (%.2f %%) differ by more than %d, mean difference %.2f, largest %d\n",
                d.different, share * 100.0, kPixelTolerance, d.mean, d.largest);
    // Of 480000 pixels, up to 4800 may differ before the run fails.
    if (share > kMaxDifferentShare) {
        std::printf("the renderers draw different pictures\n");
        return 1;
    }
    return 0;
}
