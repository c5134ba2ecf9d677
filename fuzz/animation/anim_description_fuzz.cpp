// Reads arbitrary bytes as an animation description over a small image, then prepares and
// draws every frame: nothing may crash, read outside a surface or convert out of range.
#include "animation.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "animation/animfixtures.h"

namespace {

// The test environment, with a file lookup that takes any name (too long ones included).
struct TFuzzEnvironment : fixtures::TFakeEnvironment {
    TString FindFile(const char* name) const override
    {
        std::error_code error;
        const std::string path = name[0] == '/' ? std::string(name) : folder + name;
        return std::filesystem::is_regular_file(path, error) ? TString(path.c_str()) : TString();
    }
};

struct TWorld {
    fixtures::TAnimationFiles files;
    fixtures::TDisplayFixture display;
    TFuzzEnvironment env;
    TWorld()
    {
        env.folder = files.Path();
        env.handler = &display.handler;
        SetDisplayEnvironment(&env);
        files.WriteStrip("strip.png");
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TWorld world;
    world.files.Write("a.xml", std::string(reinterpret_cast<const char*>(data), size));
    std::shared_ptr<TAnimatedTexture> a = TAnimatedTexture::Get("a.xml", "", "");
    if (!a)
        return 0;
    const TRect bounds = a->GetBoundingRect();
    if (bounds.left > bounds.right || bounds.top > bounds.bottom)
        std::abort();
    TDxDisplayHandler& h = world.display.handler;
    if (!h.BeginDraw(false))
        return 0;
    h.Begin2d();
    for (int i = -1; i <= a->GetFrameCount(); ++i) {
        a->SetFrame(i);
        a->DrawSprite(TVector2{400, 300}, 1.0f, 1.0f, 0.3f, 0);
        a->Draw(10, 10, 0.5f, 2.0f, nullptr);
    }
    h.End2d();
    h.EndDraw(false);
    return 0;
}
