// Sound assets: names, file lookup, sharing through the registry, and playing.
#include "soundfixture.h"

#include "asset.h"
#include "debug.h"
#include "sound.h"
#include "sounddata.h"
#include "sys/file.h"

#include <filesystem>
#include <fstream>
#include <string>

using namespace soundtest;

namespace {

namespace fs = std::filesystem;

// Gives each test a folder of sound files and a context that ties lookup, registry and manager
// together. The files lie partly at the top and partly under assets, so both lookup steps get
// used.
class SoundAssetTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        folder = fs::temp_directory_path() / ("qf_sound_assets_" + std::to_string(::getpid()));
        fs::create_directories(folder / "assets" / "audio");
        StartLog(folder.string().c_str());
        const fs::path fixtures(QF_SOUND_FIXTURES);
        fs::copy_file(fixtures / "effect_half.ogg", folder / "assets" / "audio" / "blip.ogg", fs::copy_options::overwrite_existing);
        fs::copy_file(fixtures / "effect_half.ogg", folder / "BLIP.OGG", fs::copy_options::overwrite_existing);
        fs::copy_file(fixtures / "music_stereo.ogg", folder / "assets" / "audio" / "tune.ogg", fs::copy_options::overwrite_existing);
        // The right extension with the wrong content gets past the name and lookup checks, so only
        // opening it can fail.
        std::ofstream(folder / "assets" / "audio" / "broken.ogg") << "not a sound";
        context.registry = &registry;
        // The context holds a plain pointer, so it must not be used to get sounds once a test has
        // reset the manager.
        context.manager = manager.get();
        // The name as given (under the test folder), then under its assets folder.
        context.findFile = [this](const TString& name) {
            for (const fs::path& path : {folder / name.CStr(), folder / "assets" / name.CStr()}) {
                if (fs::exists(path))
                    return TString(path.string().c_str());
            }
            // A default TString tells the caller that neither place has the file.
            return TString();
        };
    }

    void TearDown() override
    {
        SoundFixture::TearDown();
        fs::remove_all(folder);
    }

    std::string Log()
    {
        std::string text;
        sys::ReadBinaryFile((folder / "logfile.txt").string(), text);
        return text;
    }

    fs::path folder;
    TAssetRegistry registry;
    TSound::TContext context;
};

TEST_F(SoundAssetTest, NamesAreCheckedAndLookedUp)
{
    EXPECT_NE(TSound::Get("BLIP.OGG", true, 1000, context), nullptr);  // the extension ignores case
    EXPECT_NE(TSound::Get("audio/blip.ogg", true, 1000, context), nullptr);  // found under assets

    // No such file exists either, yet the log complains about the extension: the name is checked
    // before the lookup.
    EXPECT_EQ(TSound::Get("audio/blip.wav", true, 1000, context), nullptr);
    EXPECT_NE(Log().find("Sound file is not an .ogg file: audio/blip.wav"), std::string::npos);
    EXPECT_EQ(TSound::Get("audio/missing.ogg", true, 1000, context), nullptr);
    EXPECT_NE(Log().find("OGG file not found: audio/missing.ogg"), std::string::npos);
    EXPECT_EQ(TSound::Get("audio/broken.ogg", true, 1000, context), nullptr);
    EXPECT_NE(Log().find("OGG file could not be opened: audio/broken.ogg: not Ogg Vorbis"), std::string::npos) << Log();
}

TEST_F(SoundAssetTest, OneLiveSoundPerNameAndClassCheckedKeys)
{
    auto first = TSound::Get("audio/blip.ogg", true, 1000, context);
    ASSERT_NE(first, nullptr);
    // Asks for streaming and group 7, but gets the live sound with the settings of its first load.
    auto again = TSound::Get("audio/blip.ogg", false, 7, context);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->GetData()->mGroup, 1000);  // as first loaded
    EXPECT_FALSE(again->GetData()->IsStreamed());
    EXPECT_TRUE(first->IsKindOf(TSound::ClassId()));
    EXPECT_TRUE(first->IsKindOf(TAsset::ClassId()));
    EXPECT_NE(registry.Find("audio/blip.ogg:snd"), nullptr);

    // Both owners have to let go. The registry does not keep the sound alive, so the next Get
    // loads it afresh.
    first.reset();
    again.reset();
    auto fresh = TSound::Get("audio/blip.ogg", false, 1001, context);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetData()->IsStreamed());  // a new load, with the new settings

    // A hit of another class under a sound's key is not taken for a sound.
    auto other = std::make_shared<TAsset>();
    // The key is the name plus ":snd", just what Get will look up, and other stays alive so that
    // the lookup really hits it.
    registry.Register("audio/tune.ogg:snd", other);
    auto tune = TSound::Get("audio/tune.ogg", false, 1001, context);
    ASSERT_NE(tune, nullptr);
    EXPECT_NE(static_cast<TAsset*>(tune.get()), other.get());
}

TEST_F(SoundAssetTest, PlayStopAndReleaseStopEveryInstance)
{
    auto blip = TSound::Get("audio/blip.ogg", true, 1000, context);
    auto tune = TSound::Get("audio/tune.ogg", false, 1001, context);
    ASSERT_NE(blip, nullptr);
    ASSERT_NE(tune, nullptr);
    // -1 means all instances, and the result is false when there are none to stop.
    EXPECT_FALSE(blip->Stop(-1));
    EXPECT_EQ(blip->Play(false), 0);
    EXPECT_EQ(blip->Play(false), 1);
    // Ids count from 0 within each sound, so tune starts at 0 although blip already has 0 and 1.
    // The manager's count spans both sounds: 2 + 1 = 3.
    EXPECT_EQ(tune->Play(true), 0);
    EXPECT_EQ(manager->GetActiveCount(), 3u);
    EXPECT_FALSE(blip->Stop(5));
    EXPECT_TRUE(blip->Stop(1));
    EXPECT_EQ(manager->GetActiveCount(), 2u);
    Run(3000);
    EXPECT_EQ(manager->GetActiveCount(), 1u);  // the effect played out, the music loops
    // Dropping the last owner ends even a looping instance; otherwise the manager would go on
    // playing data that is gone.
    tune.reset();
    EXPECT_EQ(manager->GetActiveCount(), 0u);
}

TEST_F(SoundAssetTest, ManagerGoneFirstLeavesSoundsSafe)
{
    auto tune = TSound::Get("audio/tune.ogg", false, 1001, context);
    ASSERT_EQ(tune->Play(true), 0);
    // The manager goes while an instance is playing. It has to take that instance out of the
    // sound's list, so the later Stop finds nothing and returns false.
    manager.reset();
    EXPECT_TRUE(tune->GetData()->mInstances.empty());
    EXPECT_FALSE(tune->Stop(-1));
}

} // namespace
