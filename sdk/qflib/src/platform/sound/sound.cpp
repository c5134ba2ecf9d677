/*
 * Loads sounds by name and starts or stops them, leaving the samples and the playing streams to
 * TSoundData. Get first looks for a live sound under the same key, and only otherwise registers a
 * new one, finds its file, reads it and loads it. Registry, manager and file lookup all come from
 * the context, so each can be replaced or left out.
 */
#include "sound.h"

#include <string>

#include "debug.h"
#include "sounddata.h"
#include "soundmanager.h"
#include "sys/file.h"
#include "sys/path.h"

namespace {

constexpr int kMapSoundGroup = 1;  // the group TAssetMap loads sounds in

} // namespace

TSound::TSound() : mData(new TSoundData) {}

TSound::~TSound()
{
    // Playing streams may still read samples held by the data, so they end first.
    mData->Stop(-1);
}

std::shared_ptr<TSound> TSound::Get(const TString& name, bool decodeAll, int group)
{
    return Get(name, decodeAll, group, DefaultContext());
}

std::shared_ptr<TSound> TSound::Get(const TString& name, bool decodeAll, int group, const TContext& context)
{
    const TString key = SoundAssetKey(name);
    if (context.registry) {
        if (std::shared_ptr<TSound> live = context.registry->FindAs<TSound>(key))
            return live;
    }
    auto sound = std::make_shared<TSound>();
    if (context.registry)
        context.registry->Register(key, sound);
    sound->mData->mGroup = group;
    sound->mManager = context.manager;

    if (name.Find(TString(".ogg"), TString::kIgnoreCase) < 0) {
        DebugLog("Sound file is not an .ogg file: %s", name.CStr());
        return nullptr;
    }
    const TString path = context.findFile ? context.findFile(name) : name;
    auto bytes = std::make_shared<std::string>();
    if (path.IsEmpty() || !sys::ReadBinaryFile(sys::NativePath(path.CStr()), *bytes)) {
        DebugLog("OGG file not found: %s", name.CStr());
        return nullptr;
    }
    // The flag is turned round: Load asks whether to stream, the caller whether to decode
    // everything now.
    if (!sound->mData->Load(std::move(bytes), !decodeAll, name.CStr()))
        return nullptr;
    return sound;
}

int TSound::Play(bool loop)
{
    // A sound loaded before the manager existed plays on the platform's.
    if (!mManager)
        mManager = DefaultContext().manager;
    return mData->Play(mManager, loop);
}

bool TSound::Stop(int id)
{
    return mData->Stop(id);
}

std::shared_ptr<TAsset> LoadSoundAsset(const TString& name)
{
    return TSound::Get(name, true, kMapSoundGroup);
}
