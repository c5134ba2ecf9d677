// Sound assets: named Ogg Vorbis sounds, shared through the asset registry. Effects are
// decoded whole when loaded; music is streamed as it plays. Each Play is an independent
// instance, so a sound can overlap itself.
#pragma once
#include <functional>
#include <memory>

#include "asset.h"
#include "tstring.h"

class TSoundData;
class TSoundManager;

class TSound : public TAsset {
public:
    // What Get needs: the registry, the manager that plays, and the file lookup (the path
    // of a readable file for the name, or "").
    struct TContext {
        TAssetRegistry* registry = nullptr;
        TSoundManager* manager = nullptr;
        std::function<TString(const TString& name)> findFile;
    };

    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TSound::ClassId); }

    TSound();
    ~TSound() override;
    bool IsKindOf(TAssetClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }

    // The sound of that name (decoded whole or streamed, in a volume group), loaded once and
    // shared; empty on failure. A live sound is returned as first loaded.
    static std::shared_ptr<TSound> Get(const TString& name, bool decodeAll, int group);
    static std::shared_ptr<TSound> Get(const TString& name, bool decodeAll, int group, const TContext& context);
    // The platform's registry, manager and file lookup.
    static TContext DefaultContext();

    // Starts an instance; its id (0, 1, ... per sound) or -1 when it cannot play.
    int Play(bool loop);
    // Stops one instance, or all for -1; false when there was none.
    bool Stop(int id);

    TSoundData* GetData() { return mData.get(); }

private:
    std::unique_ptr<TSoundData> mData;
    TSoundManager* mManager = nullptr;
};

// The sound loader of TAssetMap: a decoded effect of group 1.
std::shared_ptr<TAsset> LoadSoundAsset(const TString& name);
