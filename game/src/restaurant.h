// The restaurant of the level screen: its level and level clock, the phase of the level, the
// player's stars and the timers and flags that the level screen's phases and drawing read.
#pragma once
#include <cstdint>
#include <memory>

#include "globalsettings.h"
#include "level.h"
#include "levelphases.h"
#include "task.h"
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

class TRestaurant {
public:
    // The level in career form (game mode 0, with the tutorial on) or endless form, loaded with
    // the application's restaurant and difficulty.
    explicit TRestaurant(const TXmlNode& settings);
    virtual ~TRestaurant();
    TRestaurant(const TRestaurant&) = delete;
    TRestaurant& operator=(const TRestaurant&) = delete;

    // Makes the level's floor and times current for a new start of play.
    void ResetForLevel(const TXmlNode& settings);
    // Level-clock milliseconds since the previous call, as seconds (0 while the clock stands).
    float TakeTimeStep();
    // The level clock from 0, running.
    void RestartClock();

    TLevel& GetLevel() { return *mLevel; }
    bool IsEndless() const { return mLevel->GetMode() != kLevelModeCareer; }
    TClock& GetClock() { return mClock; }
    const std::shared_ptr<TTexture>& GetHudTexture(THudTexture which) const { return mHud[which]; }

    TPhaseState mPhase;
    TLevelEndState mLevelEnd;
    CoinJar* mCoinJar = nullptr;
    bool mTutorialActive = false;
    bool mMaitred = false;
    int mStars = 0;
    float mGoalFlashTime = 0.0f;
    float mExpertFlashTime = 0.0f;
    float mClosingTime = kInitialClosingSeconds;
    float mFoodReadyTime = kDefaultFoodReadySeconds;
    float mHandAngle = 0.0f;
    float mClosingSignY = kClosingSignY;
    int mPreviousBackgroundState = 0;
    int mBackgroundState = 0;  // the look the restaurant is drawn with
    bool mDrinks = false;      // the floor of the level that just ended had a drink station
    bool mDrinkStationOn = false;

    static constexpr float kClosingSignY = 180.0f;

private:
    std::unique_ptr<TLevel> mLevel;
    std::shared_ptr<TTexture> mHud[kHudTextureCount];
    TClock mClock;
    uint32_t mLastReading = 0;
};
