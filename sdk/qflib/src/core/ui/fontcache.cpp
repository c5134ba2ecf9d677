#include "fontcache.h"

#include "platform/display/displayenv.h"
#include "sys/file.h"
#include "vectorfont.h"

#include <string>
#include <vector>

namespace {

std::unique_ptr<TVectorFont> LoadFont(const char* name)
{
    const TString path = DisplayEnvironment().FindFile(name);
    if (path.IsEmpty())
        return nullptr;
    std::string bytes;
    if (!sys::ReadBinaryFile(path.CStr(), bytes))
        return nullptr;
    return std::make_unique<TVectorFont>(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace

TFontCache::TFontCache() = default;
TFontCache::~TFontCache() { Clear(); }

TVectorFont* TFontCache::GetFont(const TString& name)
{
    if (auto found = mFonts.find(name); found != mFonts.end())
        return found->second.get();
    std::unique_ptr<TVectorFont> font = LoadFont(name.CStr());
    if (!font)
        font = LoadFont(kDefaultFont);
    if (!font)
        return nullptr;
    return (mFonts[name] = std::move(font)).get();
}

void TFontCache::Clear()
{
    mFonts.clear();
}
