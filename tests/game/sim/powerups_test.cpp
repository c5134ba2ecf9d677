/*
 * Parses one small XML text and checks which calls on a target each purchase leads to. Apply turns
 * a powerup's name and next level into a call, and the recording target writes that call down as
 * text, so comparing one list of strings covers the kind, the values and the order together. Each
 * test builds its own TPowerups, so levels bought in one do not reach another.
 */
#include "sim/powerups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The data mixes regular records with odd ones: a note element between two levels, two stereo
// records, a record with no powerupLevels element and one whose powerupLevels is empty.
const char kPowerups[] = R"(<powerups>
  <shoes><powerupLevels>
    <powerupLevel name="Sneakers" description="Faster"><numProps Speed="1.2"/></powerupLevel>
    <note/>
    <powerupLevel name="Runners"><numProps Speed="1.4"/></powerupLevel>
    <powerupLevel name="Skates"><numProps Speed="1.6"/></powerupLevel>
  </powerupLevels></shoes>
  <stereo><powerupLevels><powerupLevel name="Radio"><numProps patienceMultiplier="1.15"/></powerupLevel></powerupLevels></stereo>
  <maitred><powerupLevels><powerupLevel name="Greeter"><numProps patienceMultiplier="1.2"/></powerupLevel></powerupLevels></maitred>
  <oven><powerupLevels><powerupLevel name="Grill"><numProps foodReadyMS="1500"/></powerupLevel></powerupLevels></oven>
  <drinks><powerupLevels><powerupLevel name="Stand"><numProps drinkRefreshMS="8000" moodPoints="2.7"/></powerupLevel></powerupLevels></drinks>
  <podium><powerupLevels><powerupLevel name="Podium"><numProps chargeMS="20000" activeMS="5000"/></powerupLevel></powerupLevels></podium>
  <stereo><powerupLevels><powerupLevel name="Jukebox"><numProps patienceMultiplier="1.3"/></powerupLevel></powerupLevels></stereo>
  <nolevels/>
  <empty><powerupLevels/></empty>
</powerups>)";

// Records every effect as text.
struct TRecordingTarget : TPowerupTarget {
    // std::to_string prints six decimals, so 1.2f reads "1.200000" and the float's rounding error
    // does not show in the comparison.
    void SetWaitressSpeed(float value) override { calls.push_back("speed " + std::to_string(value)); }
    void ApplyStereo(float v) override { calls.push_back("stereo " + std::to_string(v)); }
    void ApplyMaitred(float v) override { calls.push_back("maitred " + std::to_string(v)); }
    void ApplyOven(float seconds) override { calls.push_back("oven " + std::to_string(seconds)); }
    void EnableDrinkStation(float seconds, int mood) override
    {
        calls.push_back("drinks " + std::to_string(seconds) + " " + std::to_string(mood));
    }
    void EnablePodium(float charge, float active, float delay, int mood) override
    {
        calls.push_back("podium " + std::to_string(charge) + " " + std::to_string(active) + " " +
                        std::to_string(delay) + " " + std::to_string(mood));
    }
    void AddUpgradeTable() override { calls.push_back("table"); }
    std::vector<std::string> calls;
};

} // namespace

TEST(Powerups, ReadsRecordsInFileOrder)
{
    TPowerups powerups(kPowerups);
    std::vector<std::string> names;
    for (const TPowerup& powerup : powerups.GetPowerups())
        names.push_back(powerup.name.CStr());
    // A record needs a powerupLevels element to be listed: nolevels is dropped, while empty stays
    // with no levels. The second stereo keeps its own place instead of merging with the first.
    EXPECT_EQ(names, (std::vector<std::string>{"shoes", "stereo", "maitred", "oven", "drinks", "podium", "stereo", "empty"}));
    const TPowerup& shoes = powerups.GetPowerups()[0];
    // The note element between the levels is not counted as one.
    ASSERT_EQ(shoes.levels.size(), 3u);
    EXPECT_EQ(shoes.levels[0].description, "Faster");
    EXPECT_TRUE(shoes.levels[1].description.IsEmpty());

    TPowerups missing("");
    EXPECT_TRUE(missing.GetPowerups().empty());
    EXPECT_FALSE(missing.AnyLeft());
}

TEST(Powerups, BuyingAppliesEachLevelInTurn)
{
    TPowerups powerups(kPowerups);
    TRecordingTarget window;
    // The name is that of the level bought last, so there is none before the first purchase.
    EXPECT_TRUE(powerups.GetLevelName("shoes").IsEmpty());
    for (int i = 0; i < 4; ++i)
        powerups.Apply("shoes", window);
    // The fourth purchase counts but applies nothing.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"speed 1.200000", "speed 1.400000", "speed 1.600000"}));
    EXPECT_EQ(powerups.GetPowerups()[0].level, 4);
    // Level 4 has no entry among the three, so the name is empty again, just as it was at level 0.
    EXPECT_TRUE(powerups.GetLevelName("shoes").IsEmpty());

    powerups.ResetAll();
    powerups.Apply("shoes", window);
    EXPECT_EQ(powerups.GetLevelName("shoes"), "Sneakers");
}

TEST(Powerups, EveryKindReachesItsTarget)
{
    TPowerups powerups(kPowerups);
    TRecordingTarget window;
    // "table" has no record in the data and still reaches the target, while "unknown" and "empty"
    // make no call. Times given in milliseconds arrive in seconds: foodReadyMS 1500 becomes 1.5.
    for (const char* name : {"stereo", "maitred", "oven", "drinks", "podium", "table", "unknown", "empty"})
        powerups.Apply(name, window);
    // Both stereo records advance; a missing property applies as 0; moods are truncated.
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"stereo 1.150000", "stereo 1.300000", "maitred 1.200000", "oven 1.500000",
                                        "drinks 8.000000 2", "podium 20.000000 5.000000 0.000000 0", "table"}));
    EXPECT_EQ(powerups.GetLevelName("stereo"), "Radio");  // the first record of the name
}

TEST(Powerups, AnyLeftUntilEveryLevelIsBought)
{
    // These levels have no numProps at all, and buying them still counts.
    TPowerups powerups(R"(<powerups><oven><powerupLevels><powerupLevel name="A"/><powerupLevel name="B"/>
        </powerupLevels></oven></powerups>)");
    TRecordingTarget window;
    EXPECT_TRUE(powerups.AnyLeft());
    powerups.Apply("oven", window);
    EXPECT_TRUE(powerups.AnyLeft());
    powerups.Apply("oven", window);
    EXPECT_FALSE(powerups.AnyLeft());
    // Level 2 of 2 still has its name; only a purchase past the last level would empty it.
    EXPECT_EQ(powerups.GetLevelName("oven"), "B");
    powerups.ResetAll();
    EXPECT_TRUE(powerups.AnyLeft());
}
