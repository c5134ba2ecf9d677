/*
 * Loads the global tuning document and picks typed settings out of it. LoadGlobalSettings fills a
 * document that the caller keeps, and each reader then looks up globalConfig in it again, so no
 * state is held here. Struct defaults cover a missing element.
 */
#include "data/globalsettings.h"

#include "data/datafiles.h"
#include "data/datatext.h"

namespace {

constexpr char kGlobalSettingsRoot[] = "globalConfig";

// Indexed by TActionKind, so the order must match that enum. Entry 0 has no key.
const char* const kActionKeys[kActionKindCount] = {
    nullptr, "ticket", "food", "dishes", "check", "drinks", "somosa", "papadom", "bread", "crab",
};

} // namespace

void LoadGlobalSettings(TXmlNode& document, const TDataFiles& files)
{
    document.ParseString(files.ReadDocument(kGlobalSettingsFile, kGlobalSettingsRoot).CStr());
}

TXmlNode* FindGlobalConfig(const TXmlNode& document)
{
    return document.FindChild(kGlobalSettingsRoot);
}

float ReadWaiterSpeed(const TXmlNode& document)
{
    const TXmlNode* config = FindGlobalConfig(document);
    if (!config)
        return kDefaultWaiterSpeed;
    // Once globalConfig exists, an attribute without a number reads as 0, not as the default 300.
    return FloatAttribute(config, "waiterSpeed");
}

TLevelTimings ReadLevelTimings(const TXmlNode& document, float previousClosingTime, bool withDrinkStation)
{
    TLevelTimings timings;
    const TXmlNode* config = FindGlobalConfig(document);
    if (!config) {
        timings.closingTime = previousClosingTime;
        return timings;
    }
    timings.foodReady = MsAttributeSeconds(config, "foodReadyMS");
    timings.closingTime = MsAttributeSeconds(config, "closingTimeMS");
    if (withDrinkStation) {
        timings.drinkRefresh = MsAttributeSeconds(config, "drinkRefreshMS");
        timings.drinkMood = IntAttribute(config, "drinkMood");
    }
    return timings;
}

TScoreSettings ReadScoreSettings(const TXmlNode& document)
{
    TScoreSettings settings;
    TXmlNode* config = FindGlobalConfig(document);
    if (!config)
        return settings;
    settings.maxChairBonusMultiplier = IntAttribute(config, "maxChairBonusMultiplier");
    settings.baseChairBonus = IntAttribute(config, "baseChairBonus");
    TXmlNode* points = config->FindChild("actionPoints");
    if (!points)
        return settings;
    points->BeginAttributes();
    TString name;
    TString value;
    while (points->NextAttribute(&name, &value)) {
        // Starts at kActionTicket because entry 0 is null and must not be compared with a name.
        // Unknown names are ignored, and a kind not listed keeps 0 points.
        for (int kind = kActionTicket; kind < kActionKindCount; ++kind) {
            if (name == kActionKeys[kind])
                settings.actionPoints[kind] = DataTextToInt(value);
        }
    }
    return settings;
}
