/*
 * Holds what one game keeps between ticks: the level, the HUD textures, the timings and the clock.
 * The constructor chooses the mode, ResetForLevel prepares each level, and RestartClock must
 * follow it before steps are taken.
 */
#include "restaurant.h"

#include "coinjar.h"
#include "gameapp.h"
#include "texture.h"

namespace {
constexpr const char* kHudNames[kHudTextureCount] = {"ui/goalcompleted", "ui/expertscore", "ui/fork_timer",
                                                     "ui/clock",         "ui/closed",      "ui/closingtime"};
}  // namespace

TRestaurant::TRestaurant(const TXmlNode& settings)
{
    (void)settings;
    TGameApp* app = TGameApp::Get();
    // Without an app the game counts as a career, and no level data is loaded.
    const bool career = app == nullptr || app->GetCurrentGameMode() == kGameModeCareer;
    mLevel = std::make_unique<TLevel>(career ? kLevelModeCareer : kLevelModeEndless);
    mTutorialActive = career;
    if (app != nullptr)
        mLevel->Load(app->GetCurrentRestaurant(), app->GetCurrentDifficulty());
    for (int i = 0; i < kHudTextureCount; ++i)
        mHud[i] = TTexture::Get(TString(kHudNames[i]), 0);
}

TRestaurant::~TRestaurant() = default;

void TRestaurant::ResetForLevel(const TXmlNode& settings)
{
    mLevelEnd = TLevelEndState();
    mClosingSignY = kClosingSignY;
    mLevel->Begin();
    const bool drinkStation = !IsEndless() && mLevel->GetLayout().HasDrinkStation();
    // The current closing time goes in as the fallback, so it survives when globalConfig is
    // missing.
    const TLevelTimings timings = ReadLevelTimings(settings, mClosingTime, drinkStation);
    mFoodReadyTime = timings.foodReady;
    mClosingTime = timings.closingTime;
    mGoalFlashTime = 0.0f;
    mExpertFlashTime = 0.0f;
    mHandAngle = 0.0f;
    if (mCoinJar != nullptr)
        mCoinJar->Reset();
    mBackgroundState = mLevel->GetBackgroundState();
    mDrinkStationOn = drinkStation;
}

float TRestaurant::TakeTimeStep()
{
    const uint32_t now = static_cast<uint32_t>(mClock.GetTime());
    // Unsigned subtraction survives a wrap of the millisecond count: 5 - 4294967290 gives 11.
    const uint32_t step = now - mLastReading;
    mLastReading = now;
    return static_cast<float>(step) * 0.001f;
}

void TRestaurant::RestartClock()
{
    mClock.Reset();
    mClock.Start();
    // Must return to 0 with the clock; an old, larger reading would wrap into a huge step.
    mLastReading = 0;
}
