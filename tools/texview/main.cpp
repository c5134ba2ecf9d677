// texview [--frames N] IMAGE [IMAGE ...]: opens the 800 x 600 window and draws the images side by
// side from the top-left corner at their own size, with the software cursor, until the window is
// closed (or, with --frames, after N frames have been shown).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform.h"
#include "platform/display/dx3ddisplayhandler.h"
#include "platform/display/dxtexturedata.h"
#include "sys/window.h"
#include "texture.h"

namespace {

constexpr int kDisplayWidth = 800;  // the engine's logical picture
constexpr int kDisplayHeight = 600;
constexpr int kCursorSide = 16;     // the arrow drawn below fits in this square
constexpr uint32_t kArrowFill = 0xFFFFFFFFu;
constexpr uint32_t kArrowEdge = 0xFF000000u;

std::vector<std::string> gImages;
long gFrameLimit = 0;  // 0: until the window is closed
int gResult = 0;

// Our own arrow pointer: a white wedge with a black edge, the tip at (0, 0).
std::shared_ptr<TTexture> MakeArrow()
{
    std::shared_ptr<TTexture> arrow = TTexture::Create(kCursorSide, kCursorSide, true);
    if (!arrow)
        return nullptr;
    sys::TSurface& surface = *static_cast<TDxTextureData*>(arrow->mData)->mSurface;
    sys::ColorFill(surface, nullptr, 0);
    for (int y = 0; y < 12; ++y) {
        const int width = y < 8 ? y + 1 : 12 - y;
        for (int x = 0; x < width && x < kCursorSide; ++x)
            surface.Row(y)[x] = (x == 0 || x == width - 1 || y == 11) ? kArrowEdge : kArrowFill;
    }
    return arrow;
}

void DrawFrame(TPlatform* platform, const std::vector<std::shared_ptr<TTexture>>& textures)
{
    if (!platform->BeginDraw(false))
        return;
    if (platform->Begin2d()) {
        platform->FillRect({0, 0, kDisplayWidth, kDisplayHeight}, {0.15f, 0.15f, 0.18f, 1.0f});
        float x = 0;
        for (const std::shared_ptr<TTexture>& texture : textures) {
            texture->Draw(x, 0, 1.0f, 1.0f, nullptr);
            x += static_cast<float>(texture->GetWidth());
        }
        platform->End2d();
    }
    platform->EndDraw(true);
}

int ViewMain(TPlatform* platform, const char* commandLine)
{
    (void)commandLine;
    TDx3dDisplayHandler::Install(platform);
    platform->SetDisplay(kDisplayWidth, kDisplayHeight, false);

    std::vector<std::shared_ptr<TTexture>> textures;
    for (const std::string& name : gImages) {
        std::shared_ptr<TTexture> texture = TTexture::Get(name.c_str(), 0);
        if (!texture) {
            std::fprintf(stderr, "texview: cannot load %s\n", name.c_str());
            gResult = 1;
            return 1;
        }
        textures.push_back(texture);
    }
    std::shared_ptr<TTexture> arrow = MakeArrow();
    platform->SetCursor(arrow, 0, 0);

    long frames = 0;
    TEvent event;
    for (;;) {
        platform->GetEvent(&event);
        if (event.type == kEventQuit)
            break;
        if (event.type == kEventClose)
            sys::GetWindowSystem()->PostQuitMessage(0);
        if (event.type != kEventIdle && event.type != kEventRedraw && event.type != kEventDisplayReset)
            continue;
        DrawFrame(platform, textures);
        if (gFrameLimit > 0 && ++frames >= gFrameLimit)
            sys::GetWindowSystem()->PostQuitMessage(0);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--frames") == 0) {
        gFrameLimit = std::strtol(argv[2], nullptr, 10);
        first = 3;
    }
    for (int i = first; i < argc; ++i)
        gImages.emplace_back(argv[i]);
    if (gImages.empty()) {
        std::fprintf(stderr, "usage: texview [--frames N] IMAGE [IMAGE ...]\n");
        return 2;
    }
    EngineMain(nullptr, nullptr, "", 1, ViewMain, false);
    return gResult;
}
