/*
 * Keeps the power-up records and applies their levels one purchase at a time. LoadText builds the
 * records from XML with no level bought; Apply raises a record's level and hands the matching
 * entry to ApplyLevel, which passes its numbers to the target. The level is a count, so the level
 * bought last sits at index level - 1, and loading again forgets what was bought.
 */
#include "sim/powerups.h"

#include "saturate.h"

#include "data/datafiles.h"
#include "data/datatext.h"
#include "data/xmlchildren.h"

namespace {
constexpr char kPowerupsRoot[] = "powerups";
} // namespace

TPowerups::TPowerups(const char* documentText)
{
    LoadText(documentText);
}

void TPowerups::Load(const TDataFiles& files)
{
    // The temporary document string lives until the end of this statement, so its text stays
    // readable while LoadText parses it.
    LoadText(files.ReadDocument(kPowerupsFile, kPowerupsRoot).CStr());
}

void TPowerups::LoadText(const char* documentText)
{
    mPowerups.clear();
    TXmlNode document;
    document.ParseString(documentText ? documentText : "");
    TXmlNode* root = document.FindChild(kPowerupsRoot);
    for (const TXmlChild& child : ListChildren(root)) {
        TXmlNode* levels = child.node->FindChild("powerupLevels");
        if (!levels)
            continue;
        TPowerup powerup;
        powerup.name = child.name;
        for (const TXmlChild& levelChild : ListChildren(levels)) {
            if (levelChild.name != "powerupLevel")
                continue;
            TPowerupLevel level;
            level.name = levelChild.node->GetAttribute("name");
            level.description = levelChild.node->GetAttribute("description");
            // Without numProps the level keeps an empty map, and each number later read from it is
            // 0.
            if (TXmlNode* props = levelChild.node->FindChild("numProps")) {
                props->BeginAttributes();
                TString name;
                TString value;
                while (props->NextAttribute(&name, &value))
                    level.properties[name] = DataTextToFloat(value);
            }
            powerup.levels.push_back(level);
        }
        mPowerups.push_back(powerup);
    }
}

void TPowerups::ResetAll()
{
    for (TPowerup& powerup : mPowerups)
        powerup.level = 0;
}

bool TPowerups::AnyLeft() const
{
    for (const TPowerup& powerup : mPowerups) {
        if (powerup.level < static_cast<int>(powerup.levels.size()))
            return true;
    }
    return false;
}

TString TPowerups::GetLevelName(const TString& name) const
{
    for (const TPowerup& powerup : mPowerups) {
        if (powerup.name != name)
            continue;
        if (powerup.level > 0 && powerup.level <= static_cast<int>(powerup.levels.size()))
            return powerup.levels[powerup.level - 1].name;
        return TString();
    }
    return TString();
}

void TPowerups::Apply(const TString& name, TPowerupTarget& target)
{
    if (name == kTablePowerup) {
        target.AddUpgradeTable();
        return;
    }
    for (TPowerup& powerup : mPowerups) {
        if (powerup.name != name)
            continue;
        // The count rises even past the last level. With three levels a fourth purchase makes it
        // 4: 3 < 3 fails, nothing is applied, and GetLevelName then returns an empty name.
        ++powerup.level;
        if (powerup.level - 1 < static_cast<int>(powerup.levels.size()))
            ApplyLevel(name, powerup.levels[powerup.level - 1], target);
    }
}

// A name not listed here changes nothing in the target, though Apply has already counted the
// level. The entry is not const because Get adds a missing property as 0.
void TPowerups::ApplyLevel(const TString& name, TPowerupLevel& entry, TPowerupTarget& target)
{
    if (name == "shoes") {
        target.SetWaitressSpeed(entry.Get("Speed"));
    } else if (name == "stereo") {
        target.ApplyStereo(entry.Get("patienceMultiplier"));
    } else if (name == "maitred") {
        target.ApplyMaitred(entry.Get("patienceMultiplier"));
    } else if (name == "oven") {
        target.ApplyOven(entry.Get("foodReadyMS") * kSecondsPerMs);
    } else if (name == "drinks") {
        target.EnableDrinkStation(entry.Get("drinkRefreshMS") * kSecondsPerMs, SaturateCast<int>(entry.Get("moodPoints")));
    } else if (name == "podium") {
        target.EnablePodium(entry.Get("chargeMS") * kSecondsPerMs, entry.Get("activeMS") * kSecondsPerMs,
                            entry.Get("delayMS") * kSecondsPerMs, SaturateCast<int>(entry.Get("moodPoints")));
    }
}
