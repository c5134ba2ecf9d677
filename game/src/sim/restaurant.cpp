#include "sim/restaurant.h"

#include "screens/coinjar.h"
#include "app/gameapp.h"
#include "texture.h"

namespace {
constexpr const char* kHudNames[kHudTextureCount] = {"ui/goalcompleted", "ui/expertscore", "ui/fork_timer",
                                                     "ui/clock",         "ui/closed",      "ui/closingtime"};
constexpr const char kRestaurantFolder[] = "assets/restaurants/diner/";
constexpr const char kMimeFile[] = "people/mime.xml";
constexpr const char kMimeAnimation[] = "DoAnim";
constexpr int kDishesKind = 3;
constexpr int kAnyValue = -1;
}  // namespace

TRestaurant::TRestaurant(const TXmlNode& settings)
{
    TGameApp* app = TGameApp::Get();
    const bool career = app == nullptr || app->GetCurrentGameMode() == kGameModeCareer;
    mLevel = std::make_unique<TLevel>(career ? kLevelModeCareer : kLevelModeEndless, TGameApp::DataFiles());
    if (career)
        mTutorial.SetActive(true);
    if (app != nullptr)
        mLevel->Load(app->GetCurrentRestaurant(), app->GetCurrentDifficulty());
    mDishCart = std::make_unique<TDishCart>(kDishCartX, kDishCartY);
    mWaitress = std::make_unique<TWaitress>(settings);
    mMime.Load(TString(kMimeFile), TString(), TString());
    mMime.SetClock(&mClock);
    mMime.Play(TString(kMimeAnimation), false);
    for (int i = 0; i < kHudTextureCount; ++i)
        mHud[i] = TTexture::Get(TString(kHudNames[i]), 0);
    mUpgrades.Load(TString(kRestaurantFolder));
}

TRestaurant::~TRestaurant()
{
    mHold.Clear();
    DeleteGroupsAndPlates();
    DeleteTables();
}

void TRestaurant::DeleteGroupsAndPlates()
{
    for (TCustomerGroup* group : mGroups)
        delete group;
    mGroups.clear();
    for (TFoodPlate* plate : mPlates)
        delete plate;
    mPlates.clear();
}

void TRestaurant::DeleteTables()
{
    // A held group may be previewed on one of them.
    mHold.Clear();
    for (TTable* table : mTables)
        delete table;
    mTables.clear();
}

void TRestaurant::ResetForLevel(const TXmlNode& settings)
{
    mLevelEnd = TLevelEndState();
    mClosingSignY = kClosingSignY;
    mHold.Clear();
    DeleteGroupsAndPlates();
    mLevel->ApplyLayout(mTables);
    mLevel->Begin();
    const bool drinkStation = !IsEndless() && mLevel->GetLayout().HasDrinkStation();
    const TLevelTimings timings = ReadLevelTimings(settings, mClosingTime, drinkStation);
    mFoodReadyTime = timings.foodReady;
    mClosingTime = timings.closingTime;
    for (int i = 0; i < kFoodPlateCount; ++i) {
        const int x = kFoodPlateFirstX + (i % kFoodPlateColumns) * kFoodPlateSpacing;
        mPlates.push_back(new TFoodPlate(mFoodReadyTime, x, kFoodPlateY));
    }
    mTicketStation.SetPlateList(&mPlates);
    mWaitress->Reset();
    mWaitress->SetPlateList(&mPlates);
    mWaitress->BlockTables(mTables);
    mDishCart->Reset();
    mGoalFlashTime = 0.0f;
    mExpertFlashTime = 0.0f;
    mHandAngle = 0.0f;
    if (mCoinJar != nullptr)
        mCoinJar->Reset();
    mUpgrades.SetState(mLevel->GetBackgroundState());
    if (drinkStation)
        mDrinkStation.Enable(timings.drinkRefresh, timings.drinkMood);
    else
        mDrinkStation.Disable();
}

float TRestaurant::TakeTimeStep()
{
    const uint32_t now = static_cast<uint32_t>(mClock.GetTime());
    const uint32_t step = now - mLastReading;
    mLastReading = now;
    return static_cast<float>(step) * 0.001f;
}

void TRestaurant::RestartClock()
{
    mClock.Reset();
    mClock.Start();
    mLastReading = 0;
}

void TRestaurant::AddGroup(const TGroupArrival& arrival)
{
    auto* group = new TCustomerGroup(arrival.count, arrival.colours, arrival.type);
    group->SetStereoMultiplier(arrival.stereoMultiplier);
    group->SetTimeMultiplier(arrival.timeMultiplier);
    group->SetMaitredMultiplier(arrival.maitredMultiplier);
    group->RecomputeInterval();
    mGroups.push_back(group);
}

void TRestaurant::SetTimeMultiplier(float multiplier)
{
    for (TCustomerGroup* group : mGroups)
        group->SetTimeMultiplier(multiplier);
}

bool TRestaurant::IsBusy() const
{
    if (!mGroups.empty())
        return true;
    for (const TTable* table : mTables) {
        if (table->GetGroup() != nullptr)
            return true;
    }
    return false;
}

bool TRestaurant::IsClean() const
{
    for (const TTable* table : mTables) {
        if (table->GetGroup() != nullptr || table->IsDirty())
            return false;
    }
    return !mWaitress->HasItem(kDishesKind, kAnyValue);
}
