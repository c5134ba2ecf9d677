/*
 * Tests how the game reads numbers and names from its data, and how the application object picks a
 * hiscore category, combines mutes and takes its data key. The application is a single instance
 * reached through Get, so the tests that use it create it first and destroy it at the end. The
 * sound tests add a platform with a sound manager and judge the mutes by the resulting master
 * volume.
 */
#include "datakey.h"
#include "gametestfiles.h"
#include "hostlink.h"
#include "platform/platform_fixture.h"
#include "soundmanager.h"

#include "app/gameapp.h"
#include "data/datatext.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>

TEST(DataText, NumbersReadAsTheRuntimeConversionsRead)
{
    struct Case {
        const char* text;
        int asInt;
        float asFloat;
    };
    // Reading stops at the first character that does not fit, and text without a number gives 0.
    // The two conversions therefore differ on "1e3": the integer stops at the e and gives 1, the
    // float takes the exponent and gives 1000. Integers beyond the range end at its limits.
    const Case cases[] = {
        {"42", 42, 42.0f},         {"  -7", -7, -7.0f},        {"+3", 3, 3.0f},
        {"250.5", 250, 250.5f},    {"12abc", 12, 12.0f},       {"abc", 0, 0.0f},
        {"", 0, 0.0f},             {"1e3", 1, 1000.0f},        {"99999999999", INT_MAX, 99999999999.0f},
        {"-99999999999", INT_MIN, -99999999999.0f},            {"\t\n5", 5, 5.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DataTextToInt(c.text), c.asInt) << c.text;
        EXPECT_FLOAT_EQ(DataTextToFloat(c.text), c.asFloat) << c.text;
    }
    // A null text counts as 0, like an empty one.
    EXPECT_EQ(DataTextToInt(static_cast<const char*>(nullptr)), 0);
}

TEST(DataText, OnlyPlainNamesMayJoinAPath)
{
    // A dot inside a name is fine, although the names "." and ".." are refused below.
    for (const char* good : {"diner1", "endless1_up2", "doodle-heart", "a.b"})
        EXPECT_TRUE(IsSafeDataName(good)) << good;
    for (const char* bad : {"", ".", "..", "../config/global", "a/b", "a\\b", "/etc/passwd", "name with blank", "c:x"})
        EXPECT_FALSE(IsSafeDataName(bad)) << bad;
    // The limit itself is still allowed; one character more is not.
    EXPECT_TRUE(IsSafeDataName(std::string(kMaxDataNameChars, 'a').c_str()));
    EXPECT_FALSE(IsSafeDataName(std::string(kMaxDataNameChars + 1, 'a').c_str()));
}

// The steps build on each other: mode and difficulty stay set from one check to the next, so their
// order matters.
TEST(GameApp, HiscoreCategoryFollowsModeAndDifficulty)
{
    TGameApp::Create();
    TGameApp* app = TGameApp::Get();
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_career");

    // Mode 0 has one category for every difficulty tried here, so the change shows only once the
    // mode becomes 1.
    app->SetCurrentDifficulty(2);
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_career");
    app->SetCurrentGameMode(1);
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_web_hard");

    app->SetCurrentGameMode(3);  // out of range: ignored
    EXPECT_EQ(app->GetCurrentGameMode(), 1);
    app->SetCurrentGameMode(2);
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_hard");

    app->SetCurrentDifficulty(7);  // stored, but names no category
    EXPECT_EQ(app->GetCurrentDifficulty(), 7);
    // The category found before stays in place when the difficulty has none of its own.
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_hard");
    app->SetCurrentGameMode(0);
    EXPECT_EQ(app->GetHiscoreCategory(), "quorvel_career");

    TGameApp::Destroy();
    EXPECT_EQ(TGameApp::Get(), nullptr);
}

namespace {

// The application object on a platform with a sound manager: its mute meets the page's in the
// master volume.
class GameAppSoundTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        // The sound manager is in place before the application is made, so the application finds
        // it from the start.
        mData->mSoundManager = new TSoundManager({}, false);
        TGameApp::Create();
        mApp = TGameApp::Get();
    }
    void TearDown() override
    {
        // Goes in reverse order, so the application is gone before the platform it uses.
        TGameApp::Destroy();
        PlatformTest::TearDown();
    }
    // Channel -1 stands for the master volume.
    float MasterVolume() const { return mPlatform->GetSoundManager()->GetVolume(-1); }

    TGameApp* mApp = nullptr;
};

}  // namespace

TEST_F(GameAppSoundTest, MuteAndToggleSetTheMasterVolume)
{
    mApp->SetMute(true);
    EXPECT_TRUE(mApp->IsMuted());
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f);
    mApp->ToggleSoundMute();
    EXPECT_FALSE(mApp->IsMuted());
    EXPECT_FLOAT_EQ(MasterVolume(), 1.0f) << "the sound is on at full master volume";
    TGameApp::Create();  // replaces the instance
    // The old instance has been replaced, so mApp is stale here and the new one is fetched through
    // Get.
    EXPECT_FALSE(TGameApp::Get()->IsMuted());
}

// Neither mute undoes the other: the sound is on only while neither the page nor the player
// mutes it.
TEST_F(GameAppSoundTest, ThePlayersAndThePagesMuteDoNotUndoEachOther)
{
    HostLinkEnable();
    HostOnCommand(kGameStart, 0);
    HostOnCommand(kMuteOn, 0);
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f);
    mApp->SetMute(false);
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f) << "the page still mutes the game";
    // Muting and toggling brings the player back to unmuted by the other route, which must not
    // lift the page's mute either.
    mApp->SetMute(true);
    mApp->ToggleSoundMute();
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f) << "the page still mutes the game";
    HostOnCommand(kMuteOff, 0);
    EXPECT_FLOAT_EQ(MasterVolume(), 1.0f) << "the player's unmute holds once the page unmutes";

    // The player was unmuted, so this toggle mutes. The page then mutes and unmutes, and the
    // player's own mute must still stand.
    mApp->ToggleSoundMute();
    HostOnCommand(kMuteOn, 0);
    HostOnCommand(kMuteOff, 0);
    EXPECT_TRUE(mApp->IsMuted());
    EXPECT_FLOAT_EQ(MasterVolume(), 0.0f) << "the player's mute outlasts the page's";
    mApp->SetMute(false);
    EXPECT_FLOAT_EQ(MasterVolume(), 1.0f);
}

TEST(GameApp, HiscoreModeFromStringTableText)
{
    // Numbers outside 0 to 2 give mode 2, negative ones included, while text that is no number
    // reads as 0 and gives mode 0.
    const std::pair<const char*, int> cases[] = {{"5", 2}, {"-1", 2}, {"1", 1}, {"0", 0}, {"2", 2}, {"[highscoremode]", 0}};
    for (const auto& [text, mode] : cases)
        EXPECT_EQ(HiscoreModeFromText(text), mode) << text;
}

TEST(GameApp, DataKeyIsReadOnceWhenTheAppIsMade)
{
    constexpr char kKey[] = "QUFBQUFBQUFBQUFBQUFBQQ==";
    TScratchFolder folder;
    // The file is enciphered with the same key that the application is about to receive, so
    // reading it back as plain text proves that the key is put to use.
    folder.WriteRaw("data.xml", TScratchFolder::Encipher("<a/>", kKey));
    setenv(kDataKeyEnvironment, kKey, 1);
    TGameApp::Create();
    // The variable is removed before the first read. The checks below can then succeed only if
    // Create has already taken the key, and later tests do not inherit it.
    unsetenv(kDataKeyEnvironment);
    EXPECT_STREQ(TGameApp::DataFiles().GetKeyText().CStr(), kKey);
    EXPECT_STREQ(TGameApp::DataFiles().Read("data.xml").CStr(), "<a/>");
    TGameApp::Destroy();
}
