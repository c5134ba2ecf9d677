// The restaurant of the level screen: its level and level clock, the groups, tables, stations,
// cook, waitress and tutorial, the phase of the level, the player's stars and the timers and
// flags that the level screen's phases and drawing read.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "animation.h"
#include "sim/cook.h"
#include "sim/customergroup.h"
#include "sim/dishcart.h"
#include "sim/drinkstation.h"
#include "sim/foodplate.h"
#include "data/globalsettings.h"
#include "sim/level.h"
#include "sim/levelphases.h"
#include "sim/podium.h"
#include "sim/queueinput.h"
#include "sim/table.h"
#include "task.h"
#include "sim/ticketstation.h"
#include "sim/tutorial.h"
#include "sim/upgradesequence.h"
#include "sim/waitress.h"
#include "xml.h"

class CoinJar;
class TTexture;

// The HUD pictures of the level screen.
enum THudTexture {
    kHudGoalCompleted,
    kHudExpertScore,
    kHudForkTimer,
    kHudClock,
    kHudClosed,
    kHudClosingTime,
    kHudTextureCount
};

// One entry of the depth-sorted draw list: a table or the waitress at its y.
struct TDrawEntry {
    int key = 0;
    TWaitress* waitress = nullptr;
    TTable* table = nullptr;
};

class TRestaurant : public TGroupQueue {
public:
    // The level in career form (game mode 0, with the tutorial on) or endless form, loaded with
    // the application's restaurant and difficulty; the waitress from the settings.
    explicit TRestaurant(const TXmlNode& settings);
    ~TRestaurant() override;
    TRestaurant(const TRestaurant&) = delete;
    TRestaurant& operator=(const TRestaurant&) = delete;

    // Makes the level's floor, plates and times current for a new start of play; ends any hold.
    void ResetForLevel(const TXmlNode& settings);
    // Level-clock milliseconds since the previous call, as seconds (0 while the clock stands).
    float TakeTimeStep();
    // The level clock from 0, running.
    void RestartClock();
    // Every table is deleted.
    void DeleteTables();

    // TGroupQueue
    void AddGroup(const TGroupArrival& arrival) override;
    void SetTimeMultiplier(float multiplier) override;

    // Busy: groups not seated, or a table with a group seated or on its way.
    bool IsBusy() const;
    // Clean: no seated group, no dirty table, and no dishes in the waitress's hands.
    bool IsClean() const;

    TLevel& GetLevel() { return *mLevel; }
    bool IsEndless() const { return mLevel->GetMode() != kLevelModeCareer; }
    TClock& GetClock() { return mClock; }
    const std::shared_ptr<TTexture>& GetHudTexture(THudTexture which) const { return mHud[which]; }

    std::list<TCustomerGroup*> mGroups;
    std::list<TTable*> mTables;
    std::unique_ptr<TWaitress> mWaitress;
    TTicketStation mTicketStation;
    TDrinkStation mDrinkStation;
    TPodium mPodium;
    TCook mCook;
    std::unique_ptr<TDishCart> mDishCart;
    TUpgradeSequence mUpgrades;  // its state selects the restaurant's look
    TTutorial mTutorial;
    TQueueHold<TCustomerGroup, TTable> mHold;
    TAnimationPlayer mMime;
    std::vector<TStation*> mStations;
    TFoodPlateList mPlates;
    std::vector<TDrawEntry> mDrawList;

    TPhaseState mPhase;
    TLevelEndState mLevelEnd;
    CoinJar* mCoinJar = nullptr;
    bool mMaitred = false;
    int mStars = 0;
    float mGoalFlashTime = 0.0f;
    float mExpertFlashTime = 0.0f;
    float mClosingTime = kInitialClosingSeconds;
    float mFoodReadyTime = kDefaultFoodReadySeconds;
    float mHandAngle = 0.0f;
    float mClosingSignY = kClosingSignY;
    int mPreviousBackgroundState = 0;
    bool mDrinks = false;      // the floor of the level that just ended had a drink station

    static constexpr float kClosingSignY = 180.0f;

private:
    void DeleteGroupsAndPlates();

    std::unique_ptr<TLevel> mLevel;
    std::shared_ptr<TTexture> mHud[kHudTextureCount];
    TClock mClock;
    uint32_t mLastReading = 0;
};
