#include "fontcache.h"

#include "debug.h"
#include "platform/display/displayenv.h"
#include "sys/file.h"
#include "vectorfont.h"

#include <string>
#include <vector>

namespace {

// The font of that file; null (logged) when it is missing or damaged.
std::unique_ptr<TVectorFont> LoadFont(const char* name)
{
    const TString path = DisplayEnvironment().FindFile(name);
    std::string bytes;
    if (path.IsEmpty() || !sys::ReadBinaryFile(path.CStr(), bytes)) {
        DebugLog("Font %s: cannot be read (missing?)", name);
        return nullptr;
    }
    auto font = std::make_unique<TVectorFont>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (const std::string problem = font->GetProblem(); !problem.empty()) {
        DebugLog("Font %s: damaged: %s", name, problem.c_str());
        return nullptr;
    }
    return font;
}

} // namespace

TFontCache::TFontCache() = default;
TFontCache::~TFontCache() { Clear(); }

TVectorFont* TFontCache::GetFont(const TString& name)
{
    if (auto found = mFonts.find(name); found != mFonts.end())
        return found->second.get();
    std::unique_ptr<TVectorFont> font = LoadFont(name.CStr());
    if (!font && name != TString(kDefaultFont)) {
        DebugLog("Font %s: the default font %s stands in", name.CStr(), kDefaultFont);
        font = LoadFont(kDefaultFont);
    }
    // A name that found no font at all stays found as none, so it is logged once.
    return (mFonts[name] = std::move(font)).get();
}

void TFontCache::Clear()
{
    mFonts.clear();
}
