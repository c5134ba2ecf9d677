// The game's global tuning in assets/config/global.xml: the element globalConfig with its
// attributes and its child actionPoints. Each reader takes its own keys from the parsed document.
#pragma once
#include "xml.h"

class TDataFiles;

constexpr char kGlobalSettingsFile[] = "assets/config/global.xml";
constexpr int kActionKindCount = 10;  // 0 (worth nothing) and the nine keys of actionPoints
constexpr float kDefaultWaiterSpeed = 300.0f;
constexpr float kDefaultFoodReadySeconds = 2.0f;
constexpr float kInitialClosingSeconds = 10.0f;
constexpr int kDefaultMaxChairBonusMultiplier = 4;
constexpr int kDefaultBaseChairBonus = 100;

// The action kinds of the score keeper, by their actionPoints key.
enum TActionKind {
    kActionNone = 0,
    kActionTicket = 1,
    kActionFood = 2,
    kActionDishes = 3,
    kActionCheck = 4,
    kActionDrinks = 5,
    kActionSomosa = 6,
    kActionPapadom = 7,
    kActionBread = 8,
    kActionCrab = 9,
};

// The times the restaurant takes at a level reset, in seconds.
struct TLevelTimings {
    float foodReady = kDefaultFoodReadySeconds;
    float closingTime = kInitialClosingSeconds;
    float drinkRefresh = 0.0f;  // read only for a level with a drink station
    int drinkMood = 0;
};

// The score keeper's settings.
struct TScoreSettings {
    int maxChairBonusMultiplier = kDefaultMaxChairBonusMultiplier;
    int baseChairBonus = kDefaultBaseChairBonus;
    int actionPoints[kActionKindCount] = {};
};

// Reads the settings file through files and parses it into document; a missing or undecipherable
// file leaves it empty. The readers below take any parsed document.
void LoadGlobalSettings(TXmlNode& document, const TDataFiles& files);

// The top-level globalConfig element, or null.
TXmlNode* FindGlobalConfig(const TXmlNode& document);

// The waitress's walking speed in pixels per second (300 without globalConfig).
float ReadWaiterSpeed(const TXmlNode& document);

// The level-reset times; previousClosingTime is kept when globalConfig is missing. The drink
// values are read only when withDrinkStation (0 without globalConfig).
TLevelTimings ReadLevelTimings(const TXmlNode& document, float previousClosingTime, bool withDrinkStation);

// The chair bonus and the action points (defaults only when globalConfig is missing).
TScoreSettings ReadScoreSettings(const TXmlNode& document);
