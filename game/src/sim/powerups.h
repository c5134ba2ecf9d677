// The upgrades bought between levels (shoes, stereo, maitre d', oven, drinks, podium), each with
// its levels from assets/config/powerups.xml; buying one applies its next level's numbers.
#pragma once
#include "tstring.h"
#include "xml.h"

#include "data/datatext.h"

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
// What buying a power-up changes: the restaurant's side of the upgrades.
class TPowerupTarget {
public:
    virtual ~TPowerupTarget() = default;
    // The waitress walks at that multiple of her speed.
    virtual void SetWaitressSpeed(float multiplier) = 0;
    // Waiting and seated groups, and the level's later ones, lose patience at that multiple.
    virtual void ApplyStereo(float multiplier) = 0;
    // Waiting groups and the level's later ones lose patience at that multiple; the mime shows.
    virtual void ApplyMaitred(float multiplier) = 0;
    // Every plate cooks in that many seconds.
    virtual void ApplyOven(float seconds) = 0;
    virtual void EnableDrinkStation(float refreshSeconds, int mood) = 0;
    virtual void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints) = 0;
    // The level's next upgrade table joins the floor.
    virtual void AddUpgradeTable() = 0;
};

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

    // Buys one level of every record of that name and applies its numbers to the target
    // ("table" adds the level's next table).
    void Apply(const TString& name, TPowerupTarget& target);

    // Every level back to 0 (effects already applied stay).
    void ResetAll();
    // True while some record has a level left to buy.
    bool AnyLeft() const;
    // The name of the level bought last of the first record of that name; "" when none.
    TString GetLevelName(const TString& name) const;

    std::vector<TPowerup>& GetPowerups() { return mPowerups; }

private:
    static void ApplyLevel(const TString& name, TPowerupLevel& entry, TPowerupTarget& target);

    std::vector<TPowerup> mPowerups;
};
