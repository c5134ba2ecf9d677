/*
 * Checks registration through the store file that it leaves behind, not through the return codes
 * alone. The fixture points the configuration folder at a scratch folder, so each test starts with
 * an empty one and the user's own settings stay untouched. One test registers and unregisters the
 * control among foreign keys, loading the file afresh after each step; the other saves and reloads
 * a store of its own.
 */
#include "fixtures.h"
#include "module.h"
#include "registrystore.h"

#include <gtest/gtest.h>

#include <stdlib.h>

using namespace quorvelctl;

namespace {

class ControlRegistration : public ::testing::Test {
protected:
    // This has to come before DefaultPath and the registration calls, which are meant to end up at
    // the same file in the scratch folder.
    void SetUp() override { setenv("XDG_CONFIG_HOME", mFolder.Root().c_str(), 1); }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }
    TRegistryStore LoadStore() const
    {
        TRegistryStore store(TRegistryStore::DefaultPath());
        // An ASSERT cannot be used here, since it returns without a value and this function
        // returns a store.
        EXPECT_TRUE(store.Load());
        return store;
    }
    ctltest::TGameFolder mFolder;
};

TEST_F(ControlRegistration, RegisterWritesTheClassAndUnregisterRemovesOnlyIt)
{
    const std::string classKey = "CLSID\\" + com::GuidToString(CLSID_QuillfenQuorvelControl);
    {
        TRegistryStore store(TRegistryStore::DefaultPath());
        store.SetValue("Other\\Key", "", "kept");
        // Planted under the class key before registering, to tell a replaced key from one that is
        // merely added to.
        store.SetValue(classKey + "\\Stale", "", "from an older version");
        ASSERT_TRUE(store.Save());
    }
    ASSERT_EQ(DllRegisterServer(), com::S_OK);
    TRegistryStore store = LoadStore();
    EXPECT_EQ(store.Value("activex.QuillfenQuorvelControl.1", ""), "CQuillfenQuorvelControl Object");
    EXPECT_EQ(store.Value("activex.QuillfenQuorvelControl\\CurVer", ""), "activex.QuillfenQuorvelControl.1");
    EXPECT_EQ(store.Value("activex.QuillfenQuorvelControl\\CLSID", ""), com::GuidToString(CLSID_QuillfenQuorvelControl));
    EXPECT_EQ(store.Value(classKey + "\\InprocServer32", ""), ModulePath());
    EXPECT_EQ(store.Value(classKey + "\\InprocServer32", "ThreadingModel"), "apartment");
    EXPECT_EQ(store.Value(classKey + "\\MiscStatus\\1", ""), "131473");
    EXPECT_EQ(store.Value(classKey + "\\ToolboxBitmap32", ""), ModulePath() + ", 1");
    EXPECT_TRUE(store.HasKey(classKey + "\\Control"));
    EXPECT_FALSE(store.HasKey(classKey + "\\Stale")) << "the class key is replaced whole";
    EXPECT_EQ(store.Value("AppID\\activex.DLL", "AppID"), com::GuidToString(APPID_activex));
    EXPECT_EQ(store.Value("Other\\Key", ""), "kept");

    ASSERT_EQ(DllUnregisterServer(), com::S_OK);
    // The store in memory still holds what was read before unregistering, so it is loaded again.
    store = LoadStore();
    for (const std::string& key : {std::string("activex.QuillfenQuorvelControl.1"),
                                   std::string("activex.QuillfenQuorvelControl\\CurVer"), classKey,
                                   classKey + "\\InprocServer32", "AppID\\" + com::GuidToString(APPID_activex),
                                   std::string("AppID\\activex.DLL")})
        EXPECT_FALSE(store.HasKey(key)) << key;
    EXPECT_EQ(store.Value("Other\\Key", ""), "kept");
}

TEST_F(ControlRegistration, ValuesSurviveTheFileRoundTrip)
{
    TRegistryStore store(mFolder.Root() / "r.ini");
    // The value has an equals sign of its own, which must not be taken for a separator when the
    // file is read back.
    store.SetValue("A\\B", "", "default = with equals");
    store.SetValue("A\\B", "named", "");
    // A key without values has nothing but its name to save, and must still exist after loading.
    store.CreateKey("A\\Empty");
    ASSERT_TRUE(store.Save());
    TRegistryStore again(mFolder.Root() / "r.ini");
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.Value("A\\B", ""), "default = with equals");
    EXPECT_TRUE(again.HasKey("A\\Empty"));
    // Deleting A must take the keys below it along, A\B among them.
    again.DeleteTree("A");
    EXPECT_FALSE(again.HasKey("A\\B"));
}

} // namespace
