// The sound assets' default context: the registry, and the name as given, then under the
// assets folder.
#include "sound.h"

#include <fstream>

#include "sys/path.h"

namespace {

constexpr const char* kAssetsFolder = "assets\\";

bool IsReadable(const TString& path)
{
    return std::ifstream(sys::NativePath(path.CStr()), std::ios::binary).is_open();
}

} // namespace

TSound::TContext TSound::DefaultContext()
{
    TContext context;
    context.registry = GetAssetRegistry();
    context.findFile = [](const TString& name) {
        if (IsReadable(name))
            return name;
        const TString inAssets = TString(kAssetsFolder) + name;
        return IsReadable(inAssets) ? inAssets : TString();
    };
    return context;
}
