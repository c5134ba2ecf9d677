/*
 * Makes assets findable by key without owning them, and lets an owner hold a set of them by name.
 * The registry stores weak references, so an asset lives only while someone shares it, and looking
 * up a dead one gives null. TAssetMap holds strong references and falls back on the functions
 * given to SetLoaders. ReleaseAll and RestoreAll pass the release and return of device objects on
 * to the registered assets still alive.
 */
#include "asset.h"

#include "debug.h"

#include <vector>

namespace {

constexpr int kTextureMipmaps = 1;
constexpr int kTextureAlpha = 2;
constexpr int kTextureNoAlpha = 4;

TAssetLoader gTextureLoader = nullptr;
TAssetLoader gModelLoader = nullptr;
TAssetLoader gSoundLoader = nullptr;

// The live assets of the registry, as weak references, so that callbacks may change the map.
template <typename Map>
std::vector<std::weak_ptr<TAsset>> Snapshot(const Map& entries)
{
    std::vector<std::weak_ptr<TAsset>> assets;
    assets.reserve(entries.size());
    for (const auto& [key, weak] : entries) {
        if (!weak.expired())
            assets.push_back(weak);
    }
    return assets;
}

} // namespace

std::shared_ptr<TAsset> TAsset::GetSharedSelf()
{
    // Fails while no shared pointer owns the asset, as in its constructor.
    std::shared_ptr<TAsset> self = weak_from_this().lock();
    if (!self)
        SharedPointerFailure("bad_weak_ptr", "asset not owned by a shared pointer");
    return self;
}

// The suffixes come in a fixed order, so equal flags give equal keys: "rock" with flags 3 becomes
// "rock:a:m:tex". Alpha wins if both alpha flags are set.
TString TextureAssetKey(const TString& name, int flags)
{
    TString key = name;
    if (flags & kTextureAlpha)
        key += TString(":a");
    else if (flags & kTextureNoAlpha)
        key += TString(":n");
    if (flags & kTextureMipmaps)
        key += TString(":m");
    key += TString(":tex");
    return key;
}

TString SoundAssetKey(const TString& name)
{
    return name + TString(":snd");
}

TString ModelAssetKey(const TString& name)
{
    return name + TString(":mdl");
}

std::shared_ptr<TAsset> TAssetRegistry::Find(const TString& key) const
{
    const auto found = mEntries.find(key);
    if (found == mEntries.end())
        return nullptr;
    // An expired entry answers like a missing one and stays in the map until it is replaced,
    // unregistered or swept by ReleaseAll.
    return found->second.lock();
}

void TAssetRegistry::LogClassMismatch(const TString& key)
{
    DebugLog("Asset registry: '%s' holds an asset of another class", key.CStr());
}

void TAssetRegistry::Register(const TString& key, const std::shared_ptr<TAsset>& asset)
{
    // Replaces an earlier entry; its asset lives on with its owners but is no longer found.
    mEntries[key] = asset;
}

void TAssetRegistry::Unregister(const TString& key)
{
    mEntries.erase(key);
}

void TAssetRegistry::ReleaseAll()
{
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->second.expired())
            it = mEntries.erase(it);
        else
            ++it;
    }
    // An asset may register, unregister or drop others while it releases.
    for (const std::weak_ptr<TAsset>& weak : Snapshot(mEntries)) {
        // The lock keeps the asset alive during its callback and skips those dropped by an earlier
        // one.
        if (std::shared_ptr<TAsset> asset = weak.lock())
            asset->ReleaseDeviceObjects();
    }
}

void TAssetRegistry::RestoreAll()
{
    for (const std::weak_ptr<TAsset>& weak : Snapshot(mEntries)) {
        if (std::shared_ptr<TAsset> asset = weak.lock())
            asset->Restore();
    }
}

TAssetRegistry* GetAssetRegistry()
{
    static TAssetRegistry* const registry = new TAssetRegistry;  // never destroyed: assets outlive statics
    return registry;
}

void TAssetMap::SetLoaders(TAssetLoader texture, TAssetLoader model, TAssetLoader sound)
{
    gTextureLoader = texture;
    gModelLoader = model;
    gSoundLoader = sound;
}

void TAssetMap::Add(const TString& name, const std::shared_ptr<TAsset>& asset)
{
    if (asset) {
        mAssets[name] = asset;
        return;
    }
    // The first loader that succeeds wins. If none does, nothing is stored and an existing entry
    // of that name stays.
    for (TAssetLoader loader : {gTextureLoader, gModelLoader, gSoundLoader}) {
        if (!loader)
            continue;
        if (std::shared_ptr<TAsset> loaded = loader(name)) {
            mAssets[name] = std::move(loaded);
            return;
        }
    }
}

std::shared_ptr<TAsset> TAssetMap::Find(const TString& name) const
{
    const auto found = mAssets.find(name);
    return found == mAssets.end() ? nullptr : found->second;
}
