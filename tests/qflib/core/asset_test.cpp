/*
 * Exercises two ways of keeping assets by name: a registry that only observes them, so that
 * holders of the same key share one object, and a map that owns what it stores. Small fake classes
 * count device releases and restores and can run a hook during either, which lets a test change
 * the registry in the middle of a walk. Lookups go through a class id instead of C++ inheritance,
 * and the tests rely on that to refuse an asset of the wrong class. The map falls back to loader
 * functions installed for the whole process, so the test that installs them removes them again.
 */
#include "asset.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Test-only asset classes standing for textures, animated textures and sounds.
class TFakeTexture : public TAsset {
public:
    // The function's own address serves as the id, which makes it unique without a central list.
    // Each class must define its own ClassId and IsKindOf, or it would answer with its base's
    // identity.
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TFakeTexture::ClassId); }
    bool IsKindOf(TAssetClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
    void ReleaseDeviceObjects() override
    {
        ++mReleases;
        // Calling an empty std::function throws, and most tests set no hook. The count is raised
        // first, so it is already right while the hook runs.
        if (mOnRelease)
            mOnRelease();
    }
    void Restore() override
    {
        ++mRestores;
        if (mOnRestore)
            mOnRestore();
    }
    int mReleases = 0;
    int mRestores = 0;
    std::function<void()> mOnRelease;
    std::function<void()> mOnRestore;
};

// Derives from the texture but is of its own class only.
class TFakeAnimation : public TFakeTexture {
public:
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TFakeAnimation::ClassId); }
    // Goes straight to TAsset and leaves out TFakeTexture, so an animation does not pass for a
    // texture although it derives from one.
    bool IsKindOf(TAssetClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
};

class TFakeSound : public TAsset {
public:
    static TAssetClassId ClassId() { return reinterpret_cast<TAssetClassId>(&TFakeSound::ClassId); }
    bool IsKindOf(TAssetClassId id) const override { return id == ClassId() || TAsset::IsKindOf(id); }
};

// The usual Get of an asset class: find the key, else make, own and register.
std::shared_ptr<TFakeTexture> GetTexture(TAssetRegistry& registry, const char* name)
{
    // The registry does not keep the asset alive, so the caller must hold the returned pointer;
    // once the last holder is gone, the next call makes a new object. Registering under a key
    // whose asset has died reuses that entry, so the size does not grow.
    const TString key = TextureAssetKey(TString(name), 0);
    if (auto found = registry.FindAs<TFakeTexture>(key))
        return found;
    auto made = std::make_shared<TFakeTexture>();
    registry.Register(key, made);
    return made;
}

TEST(AssetRegistry, SameKeySharesTheLiveAssetAndReloadsAfterItDied)
{
    TAssetRegistry registry;
    auto first = GetTexture(registry, "a.png");
    auto second = GetTexture(registry, "a.png");
    EXPECT_EQ(first, second);
    first.reset();
    second.reset();
    EXPECT_EQ(registry.Find(TString("a.png:tex")), nullptr);
    EXPECT_EQ(registry.Size(), 1u);  // the expired entry stays until ReleaseAll
    auto third = GetTexture(registry, "a.png");
    EXPECT_NE(third, nullptr);
    EXPECT_EQ(registry.Size(), 1u);
}

// The inner block ends the second asset's life while its entry stays registered. RestoreAll skips
// such an entry but leaves it in place; ReleaseAll skips it and also removes it, taking the size
// from 2 to 1.
TEST(AssetRegistry, ReleaseAndRestoreReachOnlyLiveAssets)
{
    TAssetRegistry registry;
    auto live = std::make_shared<TFakeTexture>();
    registry.Register(TString("live:tex"), live);
    {
        auto gone = std::make_shared<TFakeTexture>();
        registry.Register(TString("gone:tex"), gone);
    }
    registry.RestoreAll();
    EXPECT_EQ(live->mRestores, 1);
    EXPECT_EQ(registry.Size(), 2u);  // restore keeps expired entries

    registry.ReleaseAll();
    EXPECT_EQ(live->mReleases, 1);
    EXPECT_EQ(registry.Size(), 1u);

    live.reset();
    registry.ReleaseAll();
    EXPECT_EQ(registry.Size(), 0u);
}

// The walk has to work on the assets that were live when it began, not on the container itself,
// which the hook changes. The new key "aa" sorts between "a" and "b", where an ordered walk in
// progress could meet it, yet it must not be released in this round. Of three entries one goes and
// one comes, so the size is 3 again. The entry of c is still counted because its asset died only
// during the walk.
TEST(AssetRegistry, CallbacksMayChangeTheRegistryDuringTheWalk)
{
    TAssetRegistry registry;
    auto a = std::make_shared<TFakeTexture>();
    auto b = std::make_shared<TFakeTexture>();
    auto c = std::make_shared<TFakeTexture>();
    std::shared_ptr<TFakeTexture> added;
    registry.Register(TString("a"), a);
    registry.Register(TString("b"), b);
    registry.Register(TString("c"), c);
    // "a" unregisters "b", registers a new asset and drops the last holder of "c".
    a->mOnRelease = [&] {
        registry.Unregister(TString("b"));
        added = std::make_shared<TFakeTexture>();
        registry.Register(TString("aa"), added);
        c.reset();
    };
    // An asset removing its own entry while being restored must not stop the walk from reaching
    // "aa".
    a->mOnRestore = [&] { registry.Unregister(TString("a")); };
    registry.ReleaseAll();
    EXPECT_EQ(a->mReleases, 1);
    EXPECT_EQ(b->mReleases, 1);  // it was live when the walk began
    EXPECT_EQ(added->mReleases, 0);
    EXPECT_EQ(registry.Size(), 3u);  // a, aa and the expired c

    registry.RestoreAll();
    EXPECT_EQ(a->mRestores, 1);
    EXPECT_EQ(added->mRestores, 1);
}

TEST(AssetRegistry, HitsAreTypeChecked)
{
    TAssetRegistry registry;
    auto sound = std::make_shared<TFakeSound>();
    registry.Register(TString("x:tex"), sound);
    // The key ends like a texture's but holds a sound. A class mismatch gives null, just like an
    // absent key, so callers need only one check.
    EXPECT_EQ(registry.FindAs<TFakeTexture>(TString("x:tex")), nullptr);
    EXPECT_EQ(registry.FindAs<TFakeSound>(TString("x:tex")), sound);
    EXPECT_EQ(registry.FindAs<TFakeSound>(TString("absent")), nullptr);
}

TEST(Asset, ClassIdentity)
{
    const TFakeAnimation animation;
    EXPECT_FALSE(animation.IsKindOf(TFakeTexture::ClassId()));
    EXPECT_TRUE(animation.IsKindOf(TFakeAnimation::ClassId()));
    EXPECT_TRUE(animation.IsKindOf(TAsset::ClassId()));
    const TFakeTexture texture;
    EXPECT_TRUE(texture.IsKindOf(TFakeTexture::ClassId()));
    EXPECT_FALSE(texture.IsKindOf(TFakeSound::ClassId()));
    EXPECT_NE(TAsset::ClassId(), TFakeTexture::ClassId());
}

TEST(Asset, SharedSelfOnlyWhenOwned)
{
    auto owned = std::make_shared<TFakeTexture>();
    EXPECT_EQ(owned->GetSharedSelf(), owned);
    // An object on the stack has no shared owner. The result is then null, not the exception that
    // shared_from_this would throw.
    TFakeTexture unowned;
    EXPECT_EQ(unowned.GetSharedSelf(), nullptr);
}

TEST(AssetKeys, EveryClassAndOptionHasItsOwnKey)
{
    const struct {
        int flags;
        const char* key;
    } cases[] = {{0, "p.png:tex"}, {4, "p.png:n:tex"}, {2, "p.png:a:tex"}, {3, "p.png:a:m:tex"}, {5, "p.png:n:m:tex"}, {6, "p.png:a:tex"}};
    for (const auto& c : cases)
        EXPECT_STREQ(TextureAssetKey(TString("p.png"), c.flags).CStr(), c.key) << c.flags;
    EXPECT_STREQ(SoundAssetKey(TString("s.ogg")).CStr(), "s.ogg:snd");
    EXPECT_STREQ(ModelAssetKey(TString("m.mesh")).CStr(), "m.mesh:mdl");
    EXPECT_NE(SoundAssetKey(TString("x")), ModelAssetKey(TString("x")));
}

// Records which loaders ran and in what order. It is global because the loaders are plain
// functions that cannot capture a test's local variables.
std::vector<std::string> gLoaderCalls;

std::shared_ptr<TAsset> LoadTexture(const TString& name)
{
    gLoaderCalls.push_back(std::string("texture ") + name.CStr());
    return TString(name).Find(TString(".png")) >= 0 ? std::make_shared<TFakeTexture>() : nullptr;
}

// Never finds anything, so the map has to go on to the sound loader after it.
std::shared_ptr<TAsset> LoadModel(const TString& name)
{
    gLoaderCalls.push_back(std::string("model ") + name.CStr());
    return nullptr;
}

std::shared_ptr<TAsset> LoadSound(const TString& name)
{
    gLoaderCalls.push_back(std::string("sound ") + name.CStr());
    return TString(name).Find(TString(".ogg")) >= 0 ? std::make_shared<TFakeSound>() : nullptr;
}

TEST(AssetMap, AddStoresGivenOrFirstLoadedAsset)
{
    TAssetMap::SetLoaders(LoadTexture, LoadModel, LoadSound);
    TAssetMap map;
    auto given = std::make_shared<TFakeSound>();
    map.Add(TString("given"), given);
    EXPECT_EQ(map.Find(TString("given")), given);

    gLoaderCalls.clear();
    // A null asset makes the map try texture, model and sound in that order and keep the first
    // result. The texture loader refuses this name and the model loader returns null, so all three
    // are called.
    map.Add(TString("music.ogg"), nullptr);
    EXPECT_EQ(gLoaderCalls, (std::vector<std::string>{"texture music.ogg", "model music.ogg", "sound music.ogg"}));
    EXPECT_NE(AssetCast<TFakeSound>(map.Find(TString("music.ogg"))), nullptr);

    map.Add(TString("face.png"), nullptr);
    EXPECT_NE(AssetCast<TFakeTexture>(map.Find(TString("face.png"))), nullptr);

    // No loader accepts this name, and no empty entry is stored: the size of 3 counts given,
    // music.ogg and face.png.
    map.Add(TString("notes.txt"), nullptr);
    EXPECT_EQ(map.Find(TString("notes.txt")), nullptr);
    EXPECT_EQ(map.Size(), 3u);

    // The map keeps its assets alive.
    std::weak_ptr<TAsset> watch = map.Find(TString("face.png"));
    // The pointer returned by Find was a temporary and is gone by now, so only the map's own
    // reference can be keeping the asset alive.
    EXPECT_FALSE(watch.expired());
    // The loaders are static and would otherwise stay installed for later tests.
    TAssetMap::SetLoaders(nullptr, nullptr, nullptr);
}

} // namespace
