// The upgrades bought between levels (shoes, stereo, maitre d', oven, drinks, podium), each with
// its levels from assets/config/powerups.xml; buying one applies its next level's numbers.
#pragma once
#include "data/datatext.h"
#include "tstring.h"
#include "xml.h"

#include <map>
#include <vector>

constexpr char kPowerupsFile[] = "assets/config/powerups.xml";
constexpr char kTablePowerup[] = "table";  // not a record: adds the level's next table

struct TPowerupLevel {
    TString name;
    TString description;
    std::map<TString, float> properties;

    // The property's value; 0 (and added) when missing.
    float Get(const char* property) { return properties[TString(property)]; }
};

struct TPowerup {
    TString name;
    int level = 0;  // levels bought
    std::vector<TPowerupLevel> levels;
};

class TDataFiles;

class TPowerups {
public:
    // No records until loaded.
    TPowerups() = default;
    // Reads an already deciphered document text.
    explicit TPowerups(const char* documentText);
    virtual ~TPowerups() = default;

    // Reads the file through files; a missing or undecipherable one gives an empty table.
    void Load(const TDataFiles& files);
    // Replaces the records by those of a deciphered document text.
    void LoadText(const char* documentText);

    // Buys one level of every record of that name and applies its numbers to the game window
    // ("table" relays the tables out). Window needs GetWaitress()->SetSpeedMultiplier,
    // ApplyStereo, ApplyMaitred, ApplyOven, EnableDrinkStation, EnablePodium and RelayoutTables.
    template <typename Window>
    void Apply(const TString& name, Window& window)
    {
        if (name == kTablePowerup) {
            window.RelayoutTables();
            return;
        }
        for (TPowerup& powerup : mPowerups) {
            if (powerup.name != name)
                continue;
            ++powerup.level;
            if (powerup.level - 1 < static_cast<int>(powerup.levels.size()))
                ApplyLevel(name, powerup.levels[powerup.level - 1], window);
        }
    }

    // Every level back to 0 (effects already applied stay).
    void ResetAll();
    // True while some record has a level left to buy.
    bool AnyLeft() const;
    // The name of the level bought last of the first record of that name; "" when none.
    TString GetLevelName(const TString& name) const;

    std::vector<TPowerup>& GetPowerups() { return mPowerups; }

private:
    template <typename Window>
    static void ApplyLevel(const TString& name, TPowerupLevel& entry, Window& window)
    {
        if (name == "shoes") {
            window.GetWaitress()->SetSpeedMultiplier(entry.Get("Speed"));
        } else if (name == "stereo") {
            window.ApplyStereo(entry.Get("patienceMultiplier"));
        } else if (name == "maitred") {
            window.ApplyMaitred(entry.Get("patienceMultiplier"));
        } else if (name == "oven") {
            window.ApplyOven(entry.Get("foodReadyMS") * kSecondsPerMs);
        } else if (name == "drinks") {
            window.EnableDrinkStation(entry.Get("drinkRefreshMS") * kSecondsPerMs,
                                      static_cast<int>(entry.Get("moodPoints")));
        } else if (name == "podium") {
            window.EnablePodium(entry.Get("chargeMS") * kSecondsPerMs, entry.Get("activeMS") * kSecondsPerMs,
                                entry.Get("delayMS") * kSecondsPerMs, static_cast<int>(entry.Get("moodPoints")));
        }
    }

    std::vector<TPowerup> mPowerups;
};
