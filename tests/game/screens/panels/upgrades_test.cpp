// The upgrade picker's offers and choice, and the restaurant's overlay frames, on a display of
// their own without the platform.
#include "screens/upgradepicker.h"
#include "sim/upgradeowner.h"
#include "sim/upgradesequence.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "display/imagefixtures.h"
#include "sys/random.h"

namespace {

// Builds the XML text that TFakeOwner feeds to TPowerups. Each record becomes an element named
// after the powerup, with its levels numbered from 1: {"shoes", 2} gives levels "shoes 1" and
// "shoes 2". Names go in unescaped, so they must be valid as XML tags.
std::string PowerupsText(const std::vector<std::pair<std::string, int>>& records)
{
    std::string text = "<powerups>";
    for (const auto& [name, levels] : records) {
        text += "<" + name + "><powerupLevels>";
        for (int i = 1; i <= levels; ++i) {
            text += "<powerupLevel name=\"" + name + " " + std::to_string(i) + "\" description=\"about " + name +
                    "\"><numProps/></powerupLevel>";
        }
        text += "</powerupLevels></" + name + ">";
    }
    return text + "</powerups>";
}

// A level screen that records what was bought.
class TFakeOwner : public TUpgradeOwner {
public:
    explicit TFakeOwner(const std::string& powerupsText) : powerups(powerupsText.c_str()) {}
    bool HasNewTable() override { return newTable; }
    // Hands out the owner's own object, so a level that a test sets on it beforehand is what the
    // picker reads.
    TPowerups& GetPowerups() override { return powerups; }
    // Only notes the name; the powerup's level stays as it was.
    void ApplyPowerup(const TString& name) override { bought.push_back(name.CStr()); }

    TPowerups powerups;
    bool newTable = false;
    std::vector<std::string> bought;
    TWindow upgrade;
};

struct UpgradeTest : ::testing::Test {
    // Declared before the display, so the folder is destroyed after it.
    fixtures::TTempFolder folder;
    fixtures::TDisplayFixture display;

    void SetUp() override
    {
        // Must be set before a picker looks for its images. Paths are joined to Path() without a
        // separator, so it has to end with one.
        display.env.folder = folder.Path();
        std::filesystem::create_directories(folder.Path() + "ui/upgrades");
        // The 64 x 32 size also fixes the click bounds that the mouse test relies on.
        for (const char* name : {"table", "shoes", "stereo", "oven", "select"})
            Image(std::string("ui/upgrades/") + name + ".png", 64, 32);
    }
    void Image(const std::string& name, int width, int height) const
    {
        folder.Write(name, fixtures::SolidRgbPng(width, height, 0x336699));
    }
};

TEST_F(UpgradeTest, TableComesFirstAndNoOfferRepeats)
{
    // The offers depend on the random generator, so forty fixed seeds cover many draws and any
    // failure can be repeated. Even seeds have a new table, odd ones do not.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        sys::SeedRandom(seed);
        TFakeOwner owner(PowerupsText({{"shoes", 2}, {"stereo", 1}, {"oven", 3}}));
        owner.newTable = seed % 2 == 0;
        UpgradePicker picker;
        picker.SetupOffers(&owner, &owner.upgrade);
        // A set drops duplicates, so three distinct names in it mean that no slot repeated
        // another.
        std::set<std::string> names;
        for (int i = 0; i < UpgradePicker::kOfferCount; ++i) {
            ASSERT_TRUE(picker.HasOfferImage(i)) << seed << " " << i;
            names.insert(picker.GetOfferName(i).CStr());
        }
        EXPECT_EQ(names.size(), 3u) << seed;
        if (owner.newTable) {
            EXPECT_STREQ(picker.GetOfferName(0).CStr(), "table");
        }
        EXPECT_EQ(names.count("table"), owner.newTable ? 1u : 0u);
        EXPECT_FALSE(owner.upgrade.IsVisible());
    }
}

TEST_F(UpgradeTest, PowerupsAtTheirTopLevelAreNotOfferedAndFreeSlotsStayEmpty)
{
    TFakeOwner owner(PowerupsText({{"shoes", 2}, {"stereo", 1}, {"oven", 1}}));
    // Indexes follow the order of the records passed to PowerupsText. Stereo has one level, so
    // level 1 is its top.
    owner.powerups.GetPowerups()[1].level = 1;  // stereo bought out
    owner.powerups.GetPowerups()[2].level = 1;  // oven bought out
    UpgradePicker picker;
    picker.SetupOffers(&owner, &owner.upgrade);
    EXPECT_STREQ(picker.GetOfferName(0).CStr(), "shoes");
    // Shoes are still at level 0, so the title is that of the next level to buy, the first.
    EXPECT_STREQ(picker.GetOfferTitle(0).CStr(), "shoes 1");
    for (int i = 1; i < UpgradePicker::kOfferCount; ++i) {
        EXPECT_TRUE(picker.GetOfferName(i).IsEmpty());
        EXPECT_FALSE(picker.HasOfferImage(i));
    }
}

TEST_F(UpgradeTest, NoPowerupRecordsOffersNothing)
{
    TFakeOwner owner("<powerups/>");
    UpgradePicker picker;
    // Added before SetupOffers, so the final check sees the button as the setup and the refused
    // click left it.
    auto* next = new TWindow();
    next->SetName("continue");
    picker.AddChild(next, false);
    picker.SetupOffers(&owner, &owner.upgrade);
    for (int i = 0; i < UpgradePicker::kOfferCount; ++i)
        EXPECT_FALSE(picker.HasOfferImage(i));
    EXPECT_FALSE(picker.OnMouseDown(TIntPoint{200, 175}));
    EXPECT_TRUE(next->IsVisible()) << "with nothing to choose the player can still go on";
}

TEST_F(UpgradeTest, OneClickOnAnOfferBuysItAndTheWaitEndsInDone)
{
    TFakeOwner owner(PowerupsText({{"shoes", 2}}));
    // The table takes slot 0 and shoes slot 1, which leaves slot 2 empty.
    owner.newTable = true;
    UpgradePicker picker;
    picker.SetupOffers(&owner, &owner.upgrade);
    // Offer boxes are 64 x 32 around (200, 175), (350, 175), (500, 175), bounds included.
    EXPECT_FALSE(picker.OnMouseDown(TIntPoint{275, 175}));  // between the offers
    EXPECT_FALSE(picker.OnMouseDown(TIntPoint{500, 175}));  // a slot without an offer
    // The second box is centred on (350, 175), so its far corner is 350 + 32 = 382 and 175 + 16 =
    // 191.
    EXPECT_TRUE(picker.OnMouseDown(TIntPoint{382, 191}));   // the corner of the second
    EXPECT_EQ(picker.GetState(), UpgradePicker::kChosen);
    EXPECT_EQ(picker.GetChosen(), 1);
    EXPECT_FALSE(picker.OnMouseDown(TIntPoint{200, 175}));  // during the wait
    // A single entry shows that the click during the wait bought nothing more.
    EXPECT_EQ(owner.bought, (std::vector<std::string>{"shoes"}));

    TUpgradePickerTask task(&picker);
    EXPECT_FALSE(task.Step());
    EXPECT_EQ(picker.GetState(), UpgradePicker::kDone);
}

TEST_F(UpgradeTest, SequenceReadsFramesNumberedFromOne)
{
    std::filesystem::create_directories(folder.Path() + "diner/frames");
    Image("diner/background.png", 16, 16);
    // Only the first frame gets a picture, while the XML lists two.
    Image("diner/frames/upgrade_0001.png", 8, 8);
    // The two entries in framelist have different tag names, yet both count as frames.
    folder.Write("diner/upgrades.xml",
                 "<sequence><img regx=\"12.5\" regy=\"7\"/>"
                 "<framelist><a regx=\"3\" regy=\"4\"/><frame regx=\"5.5\"/></framelist></sequence>");
    TUpgradeSequence sequence;
    // A state other than 0 makes the reset by Load visible.
    sequence.SetState(4);
    sequence.Load(TString((folder.Path() + "diner/").c_str()));
    EXPECT_EQ(sequence.GetState(), 0);
    ASSERT_EQ(sequence.GetFrameCount(), 2);
    EXPECT_FLOAT_EQ(sequence.GetRegX(), 12.5f);
    EXPECT_FLOAT_EQ(sequence.GetRegY(), 7.0f);
    EXPECT_FLOAT_EQ(sequence.GetFrameRegX(0), 3.0f);
    EXPECT_FLOAT_EQ(sequence.GetFrameRegX(1), 5.5f);
    EXPECT_FLOAT_EQ(sequence.GetFrameRegY(1), 0.0f);  // missing attribute
    EXPECT_TRUE(sequence.HasFrameImage(0));
    EXPECT_FALSE(sequence.HasFrameImage(1));  // upgrade_0002 does not exist

    // Loading again without the XML must drop the two frames of the earlier load, not keep them.
    std::filesystem::remove(folder.Path() + "diner/upgrades.xml");
    sequence.Load(TString((folder.Path() + "diner/").c_str()));
    EXPECT_EQ(sequence.GetFrameCount(), 0);
}

}  // namespace
