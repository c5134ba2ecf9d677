// Upgrades bought between levels survive the level reset: the level bought last of each
// power-up is applied again, and nothing is applied for one not bought.
#include "powerups.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A level screen that records the numbers it is given.
struct TRecordingScreen {
    struct TWaitress {
        float speed = 1.0f;
        void SetSpeedMultiplier(float value) { speed = value; }
    };
    TWaitress waitress;
    std::vector<std::string> calls;
    TWaitress* GetWaitress() { return &waitress; }
    void ApplyStereo(float value) { calls.push_back("stereo " + std::to_string(value)); }
    void ApplyMaitred(float value) { calls.push_back("maitred " + std::to_string(value)); }
    void ApplyOven(float) { calls.push_back("oven"); }
    void EnableDrinkStation(float, int) { calls.push_back("drinks"); }
    void EnablePodium(float, float, float, int) { calls.push_back("podium"); }
    void RelayoutTables() { calls.push_back("tables"); }
};

TEST(ReapplyBought, LastBoughtLevelOfEachPowerupIsAppliedAgain)
{
    TPowerups powerups(
        "<powerups>"
        "<shoes><powerupLevels><powerupLevel name=\"a\"><numProps Speed=\"1.2\"/></powerupLevel>"
        "<powerupLevel name=\"b\"><numProps Speed=\"1.4\"/></powerupLevel></powerupLevels></shoes>"
        "<stereo><powerupLevels><powerupLevel name=\"c\"><numProps patienceMultiplier=\"1.5\"/></powerupLevel>"
        "</powerupLevels></stereo>"
        "<oven><powerupLevels><powerupLevel name=\"d\"><numProps foodReadyMS=\"100\"/></powerupLevel>"
        "</powerupLevels></oven>"
        "</powerups>");
    TRecordingScreen screen;
    powerups.Apply(TString("shoes"), screen);
    powerups.Apply(TString("shoes"), screen);
    powerups.Apply(TString("stereo"), screen);

    TRecordingScreen reset;  // the level reset put everything back to the start numbers
    powerups.ReapplyBought(reset);
    EXPECT_FLOAT_EQ(reset.waitress.speed, 1.4f);
    EXPECT_EQ(reset.calls, (std::vector<std::string>{"stereo " + std::to_string(1.5f)}));
}

}  // namespace
