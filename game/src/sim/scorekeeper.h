// The player's money and the scoring events that change it: service actions with a growing
// chain multiplier, the chair colour-chain bonus, tips that fly as coins and plain point
// changes, each shown as a floating pop-up.
#pragma once
#include "displayhandler.h"
#include "tstring.h"
#include "xml.h"

#include "data/globalsettings.h"

#include <functional>
#include <list>
#include <memory>

class TAnimationPlayer;
class TTextLine;

constexpr float kPopupRiseSpeed = 100.0f;  // pixels per second
constexpr float kPopupLifetime = 0.75f;
constexpr float kCoinFlightSeconds = 1.0f;
constexpr float kCoinRiseSeconds = 0.5f;   // the coin flies up for the first half of its flight
constexpr float kCoinRise = 40.0f;         // pixels the coin flies up before it lands again

struct TScorePopup {
    float x = 0.0f;
    float y = 0.0f;
    float riseSpeed = kPopupRiseSpeed;
    float elapsed = 0.0f;
    float lifetime = kPopupLifetime;
    bool riseAndFall = false;
    TColor colour{1.0f, 1.0f, 1.0f, 1.0f};
    TString text;
};

struct TCoinFlip {
    std::unique_ptr<TAnimationPlayer> animation;
    int tip = 0;
    float x = 0.0f;
    float y = 0.0f;
    float elapsed = 0.0f;
    float x0 = 0.0f;
    float y0 = 0.0f;

    TCoinFlip();
    ~TCoinFlip();
};

class TScoreKeeper {
public:
    // Reads the chair bonus and the action points from the parsed global settings.
    explicit TScoreKeeper(const TXmlNode& settings);
    virtual ~TScoreKeeper();
    TScoreKeeper(const TScoreKeeper&) = delete;
    TScoreKeeper& operator=(const TScoreKeeper&) = delete;

    // Records the level's start score and clears the level's counters, pop-ups and coins.
    void StartLevel();
    // Puts the score back to the level's start score; counters, pop-ups and coins cleared.
    void RestartLevel();
    // Points for a service action (kinds 1 to 9), multiplied by the chain of equal actions.
    void AwardAction(int kind, float x, float y);
    // The chair bonus for a colour chain of that length, in the chair's colour.
    void AwardChairBonus(int streak, int colour, float x, float y);
    // A tip that flies as a coin and is credited when it lands; nothing for tip <= 0.
    void AddTip(int tip, float x, float y);
    // A plain change; the score never falls below the level's start score.
    void AddPoints(int points, float x, float y);
    // Moves the coins and pop-ups.
    void Update(float dt);
    // The coins, then the pop-ups with a shadow.
    void DrawPopups();
    // Deletes every pop-up and coin.
    void ClearPopups();
    // One more group lost this level: walked out of the queue or ditched its table.
    void CountLostGroup() { ++mLost; }
    // What hears that money came in (empty: nobody).
    void SetMoneyListener(std::function<void()> moneyIn) { mMoneyIn = std::move(moneyIn); }

    int GetScore() const { return mScore; }
    int GetLevelStartScore() const { return mLevelStartScore; }
    int GetServed() const { return mServed; }
    int GetLost() const { return mLost; }
    int GetPointChanges() const { return mPointChanges; }
    int GetMaxChairBonusMultiplier() const { return mMaxChairBonusMultiplier; }
    const std::list<TScorePopup>& GetPopups() const { return mPopups; }
    const std::list<TCoinFlip>& GetCoins() const { return mCoins; }

private:
    TScorePopup& AddPopup(float x, float y, const TString& text);
    void ReportMoneyIn();

    int mScore = 0;
    int mLevelStartScore = 0;
    int mServed = 0;
    int mLost = 0;
    int mPointChanges = 0;
    TTextLine* mText = nullptr;  // owned, shared by every pop-up
    int mLastActionKind = 0;
    int mActionChain = 0;
    int mMaxChairBonusMultiplier = kDefaultMaxChairBonusMultiplier;
    int mBaseChairBonus = kDefaultBaseChairBonus;
    int mActionPoints[kActionKindCount] = {};
    std::list<TScorePopup> mPopups;
    std::list<TCoinFlip> mCoins;
    std::function<void()> mMoneyIn;
};
