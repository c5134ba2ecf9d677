// Draws a level-like scene into an 800 x 600 back buffer: a full-screen background copy, 60
// alpha-blended sprites of about 80 x 120 pixels (some scaled, some rotated) and 2000 text-like
// spans; the same scene through SDL2's software renderer; prints ms per frame and the ratio.
#include "sys/softdevice.h"

#include <SDL.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 800, kHeight = 600;
constexpr int kSprites = 60, kSpriteW = 80, kSpriteH = 120, kSpriteSide = 128;
constexpr int kSpans = 2000;
constexpr int kSpanBatch = 128;  // spans per line-list call, as the text renderer batches them
constexpr int kDefaultFrames = 200;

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

uint32_t gSeed = 12345;
int Rand(int n)
{
    gSeed = gSeed * 214013u + 2531011u;
    return static_cast<int>((gSeed >> 16) & 0x7FFF) % n;
}

TScene MakeScene()
{
    TScene s;
    s.background.resize(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            s.background[static_cast<size_t>(y) * kWidth + x] =
                0xFF000000u | static_cast<uint32_t>((x * 255 / kWidth) << 16) | static_cast<uint32_t>((y * 255 / kHeight) << 8) | 0x40u;
    // An elliptic figure with a soft edge: opaque inside, transparent outside, blended between.
    s.sprite.assign(static_cast<size_t>(kSpriteSide) * kSpriteSide, 0u);
    for (int y = 0; y < kSpriteH; ++y)
        for (int x = 0; x < kSpriteW; ++x) {
            const double dx = (x - kSpriteW / 2.0) / (kSpriteW / 2.0), dy = (y - kSpriteH / 2.0) / (kSpriteH / 2.0);
            const double d = std::sqrt(dx * dx + dy * dy);
            const int a = d < 0.85 ? 255 : d < 1.0 ? static_cast<int>((1.0 - d) / 0.15 * 255) : 0;
            s.sprite[static_cast<size_t>(y) * kSpriteSide + x] =
                (static_cast<uint32_t>(a) << 24) | static_cast<uint32_t>(x * 3 << 16) | static_cast<uint32_t>(y * 2 << 8) | 0x80u;
        }
    for (int i = 0; i < kSprites; ++i) {
        TSprite sp{static_cast<float>(60 + Rand(kWidth - 120)), static_cast<float>(80 + Rand(kHeight - 160)), 1.0f, 0.0f};
        if (i % 3 == 1)
            sp.scale = 0.75f + Rand(60) / 100.0f;
        if (i % 3 == 2)
            sp.angle = Rand(628) / 100.0f;
        s.sprites.push_back(sp);
    }
    for (int i = 0; i < kSpans; ++i)
        s.spans.push_back({Rand(kWidth - 20), Rand(kHeight), 1 + Rand(12), 0x80000000u | static_cast<uint32_t>(Rand(0xFFFFFF))});
    return s;
}

// The corners of a sprite as the display code builds them: centred, half-pixel shifted, rotated.
void SpriteCorners(const TSprite& sp, float xs[4], float ys[4])
{
    const float w = kSpriteW * sp.scale, h = kSpriteH * sp.scale;
    const float left = std::trunc(sp.x - w * 0.5f), top = std::trunc(sp.y - h * 0.5f);
    const float px[4] = {left, left + w, left + w, left}, py[4] = {top, top, top + h, top + h};
    const float cx = left + w * 0.5f - 0.5f, cy = top + h * 0.5f - 0.5f;
    const float c = std::cos(sp.angle), s = std::sin(sp.angle);
    for (int i = 0; i < 4; ++i) {
        const float dx = px[i] - 0.5f - cx, dy = py[i] - 0.5f - cy;
        xs[i] = cx + c * dx - s * dy;
        ys[i] = cy + c * dy + s * dx;
    }
}

using Clock = std::chrono::steady_clock;

double RunOurs(const TScene& scene, int frames, std::vector<uint32_t>* firstFrame)
{
    auto back = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, sys::kSurfaceRenderTarget);
    auto bg = sys::TSurface::Create(kWidth, kHeight, sys::TPixelFormat::kXrgb8888, sys::kSurfaceOffscreen);
    auto tex = sys::TSurface::Create(kSpriteSide, kSpriteSide, sys::TPixelFormat::kArgb8888, sys::kSurfaceTexture);
    std::copy(scene.background.begin(), scene.background.end(), bg->Pixels());
    std::copy(scene.sprite.begin(), scene.sprite.end(), tex->Pixels());
    sys::TSoftDevice device;
    device.SetRenderTarget(back);
    auto& st = device.State();
    sys::UseSpriteStates(st);
    std::vector<sys::TVertex2d> lines(kSpanBatch * 2);

    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        device.BeginScene();
        sys::CopyRect(*back, 0, 0, *bg, nullptr);
        device.SetTexture(tex);
        for (const TSprite& sp : scene.sprites) {
            const bool linear = sp.scale != 1.0f || sp.angle != 0.0f;
            st.minFilter = st.magFilter = linear ? sys::TFilter::kLinear : sys::TFilter::kPoint;
            float xs[4], ys[4];
            SpriteCorners(sp, xs, ys);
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
            device.DrawPrimitive(sys::TPrimitive::kTriangleFan, q, 4);
        }
        device.SetTexture(nullptr);
        for (int i = 0; i < kSpans; i += kSpanBatch) {
            const int n = std::min(kSpanBatch, kSpans - i);
            for (int j = 0; j < n; ++j) {
                const TSpan& sp = scene.spans[static_cast<size_t>(i + j)];
                sys::TVertex2d& a = lines[static_cast<size_t>(j) * 2];
                sys::TVertex2d& b = lines[static_cast<size_t>(j) * 2 + 1];
                a.x = static_cast<float>(sp.x);
                b.x = static_cast<float>(sp.x + sp.length);
                a.y = b.y = static_cast<float>(sp.y) + 0.25f;
                a.diffuse = b.diffuse = sp.colour;
            }
            device.DrawPrimitive(sys::TPrimitive::kLineList, lines.data(), n * 2);
        }
        device.EndScene();
        if (f == 0 && firstFrame)
            firstFrame->assign(back->Pixels(), back->Pixels() + static_cast<size_t>(kWidth) * kHeight);
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
}

double RunSdl(const TScene& scene, int frames)
{
    SDL_Surface* back = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_XRGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(back);
    if (!back || !renderer) {
        std::fprintf(stderr, "SDL software renderer unavailable: %s\n", SDL_GetError());
        return -1.0;
    }
    SDL_Surface* bgSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(scene.background.data()), kWidth,
                                                                 kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_XRGB8888);
    SDL_Surface* spSurface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(scene.sprite.data()), kSpriteSide,
                                                                 kSpriteSide, 32, kSpriteSide * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Texture* bg = SDL_CreateTextureFromSurface(renderer, bgSurface);
    SDL_Texture* sprite = SDL_CreateTextureFromSurface(renderer, spSurface);
    SDL_SetTextureBlendMode(bg, SDL_BLENDMODE_NONE);
    SDL_SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    const SDL_Rect spriteSrc{0, 0, kSpriteW, kSpriteH};

    const auto start = Clock::now();
    for (int f = 0; f < frames; ++f) {
        SDL_RenderCopy(renderer, bg, nullptr, nullptr);
        for (const TSprite& sp : scene.sprites) {
            const int w = static_cast<int>(kSpriteW * sp.scale), h = static_cast<int>(kSpriteH * sp.scale);
            SDL_SetTextureScaleMode(sprite, sp.scale != 1.0f || sp.angle != 0.0f ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            const SDL_Rect dst{static_cast<int>(sp.x - w * 0.5f), static_cast<int>(sp.y - h * 0.5f), w, h};
            SDL_RenderCopyEx(renderer, sprite, &spriteSrc, &dst, sp.angle * 180.0 / M_PI, nullptr, SDL_FLIP_NONE);
        }
        for (const TSpan& sp : scene.spans) {
            SDL_SetRenderDrawColor(renderer, static_cast<Uint8>(sp.colour >> 16), static_cast<Uint8>(sp.colour >> 8),
                                   static_cast<Uint8>(sp.colour), static_cast<Uint8>(sp.colour >> 24));
            const SDL_Rect r{sp.x, sp.y, sp.length, 1};
            SDL_RenderFillRect(renderer, &r);
        }
        SDL_RenderFlush(renderer);
    }
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / frames;
    SDL_DestroyTexture(sprite);
    SDL_DestroyTexture(bg);
    SDL_FreeSurface(spSurface);
    SDL_FreeSurface(bgSurface);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(back);
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultFrames;
    const TScene scene = MakeScene();
    RunOurs(scene, 5, nullptr);  // warm caches
    RunSdl(scene, 5);
    const double ours = RunOurs(scene, frames, nullptr);
    const double sdl = RunSdl(scene, frames);
    std::printf("software device: %.3f ms per frame\n", ours);
    std::printf("SDL2 software renderer: %.3f ms per frame\n", sdl);
    if (ours > 0 && sdl > 0)
        std::printf("ratio (SDL2 / ours): %.2f\n", sdl / ours);
    return 0;
}
