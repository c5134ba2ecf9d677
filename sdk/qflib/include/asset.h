// Assets: named, device-dependent resources loaded once and shared through shared pointers,
// and the registry that maps keys to weak references of the live ones.
#pragma once
#include "tstring.h"

#include <cstddef>
#include <map>
#include <memory>

// A class identifier: the address of the class's ClassId function.
using TAssetClassId = const void*;

// Base of textures, sounds, models and animated textures.
class TAsset : public std::enable_shared_from_this<TAsset> {
public:
    // The identifier of TAsset itself.
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TAsset::ClassId); }

    TAsset() = default;
    TAsset(const TAsset&) = delete;
    TAsset& operator=(const TAsset&) = delete;

    // True for TAsset's identifier; a derived class adds its own, and no other.
    virtual bool IsKindOf(TAssetClassId id) const { return id == ClassId(); }
    virtual ~TAsset() = default;
    // Drops device-dependent objects before a display change.
    virtual void ReleaseDeviceObjects() {}
    // Rebuilds device-dependent objects after a display change.
    virtual void Restore() {}

    // A shared pointer to this asset; empty (and the failure logged) when no shared pointer owns it.
    std::shared_ptr<TAsset> GetSharedSelf();
};

// The asset as class T when it is one (T::ClassId), else empty.
template <typename T>
std::shared_ptr<T> AssetCast(const std::shared_ptr<TAsset>& asset)
{
    if (!asset || !asset->IsKindOf(T::ClassId()))
        return nullptr;
    return std::static_pointer_cast<T>(asset);
}

// Registry keys: one scheme per class, so keys of different classes never meet.
// A texture: the name, ":a" for flag 2 (alpha), ":n" for flag 4 (no alpha), ":m" for flag 1
// (mipmaps), then ":tex"; without 2 or 4 the image file decides the alpha.
TString TextureAssetKey(const TString& name, int flags);
// A sound: the name followed by ":snd".
TString SoundAssetKey(const TString& name);
// A model: the name followed by ":mdl".
TString ModelAssetKey(const TString& name);

// Maps keys to weak references of live assets; it never keeps an asset alive.
class TAssetRegistry {
public:
    TAssetRegistry() = default;
    virtual ~TAssetRegistry() = default;
    TAssetRegistry(const TAssetRegistry&) = delete;
    TAssetRegistry& operator=(const TAssetRegistry&) = delete;

    // The live asset under the key, or empty.
    std::shared_ptr<TAsset> Find(const TString& key) const;
    // The live asset under the key when it is a T, or empty (a hit of another class is logged).
    template <typename T>
    std::shared_ptr<T> FindAs(const TString& key) const
    {
        std::shared_ptr<TAsset> found = Find(key);
        std::shared_ptr<T> typed = AssetCast<T>(found);
        if (found && !typed)
            LogClassMismatch(key);
        return typed;
    }
    // Stores a weak reference to the asset under the key, replacing what was there.
    void Register(const TString& key, const std::shared_ptr<TAsset>& asset);
    // Erases the key's entry.
    void Unregister(const TString& key);
    // Erases expired entries and tells every live asset to drop its device objects.
    void ReleaseAll();
    // Tells every live asset to rebuild its device objects; expired entries stay.
    void RestoreAll();
    // Entries, expired ones included.
    size_t Size() const { return mEntries.size(); }

private:
    static void LogClassMismatch(const TString& key);

    std::map<TString, std::weak_ptr<TAsset>> mEntries;
};

// The platform's registry; it lives until the process ends.
TAssetRegistry* GetAssetRegistry();

// Loads an asset by name for TAssetMap::Add; empty when the name is not of its kind.
using TAssetLoader = std::shared_ptr<TAsset> (*)(const TString& name);

// Keeps assets alive by name (the base of the animation player's layer data).
class TAssetMap {
public:
    TAssetMap() = default;
    virtual ~TAssetMap() = default;

    // Installs the loaders Add tries, in this order: a texture with default flags, a model,
    // a sound (group 1, decoded whole). Each may be null. Set once by the asset modules' owner.
    static void SetLoaders(TAssetLoader texture, TAssetLoader model, TAssetLoader sound);

    // Stores the asset under the name, or without one the first of texture, model and sound
    // that loads by that name; stores nothing when all fail.
    void Add(const TString& name, const std::shared_ptr<TAsset>& asset);
    // The asset stored under the name, or empty.
    std::shared_ptr<TAsset> Find(const TString& name) const;
    size_t Size() const { return mAssets.size(); }

protected:
    std::map<TString, std::shared_ptr<TAsset>> mAssets;
};
