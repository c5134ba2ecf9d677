// The sound assets' default context: the platform's registry, sound manager and file lookup
// (the name as given, then under the assets folder).
#include "sound.h"

#include "enginehub.h"

TSound::TContext TSound::DefaultContext()
{
    TContext context;
    context.registry = GetAssetRegistry();
    TEngineHub* platform = GetHub();
    if (!platform) {
        context.findFile = [](const TString&) { return TString(); };
        return context;
    }
    context.manager = platform->GetSoundManager();
    context.findFile = [platform](const TString& name) { return platform->FindFile(name.CStr()); };
    return context;
}
