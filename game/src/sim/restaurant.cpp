// The restaurant's course of a level: its floor and clock, the phases, the tick of play and the
// level end.
#include "sim/restaurant.h"

#include "texture.h"

#include "data/datafiles.h"

namespace {
// Runs the course of a level. StartLevel rebuilds tables, plates and stations and restarts the
// clock; Tick then turns clock time into a step for the phase machine, which calls back into this
// object. Play moves the actors, takes out lost groups and checks for the end of the level.
// EndLevel stops the clock and sets kPhaseOver, and BeginSwitch leads from there to the rebuild in
// SwitchLevel. Losing a star can end the game in mid-tick, so the loops of a tick test the phase
// after a loss.
constexpr const char* kHudNames[kHudTextureCount] = {"ui/goalcompleted", "ui/expertscore", "ui/fork_timer",
                                                     "ui/clock",         "ui/closed",      "ui/closingtime"};
constexpr const char kRestaurantFolder[] = "assets/restaurants/diner/";
// Each restaurant of the career is a branch of the diner with a sign of its own colour.
constexpr const char kSignName[] = "restaurants/diner/sign%d";
constexpr const char kMimeFile[] = "people/mime.xml";
constexpr const char kMimeAnimation[] = "DoAnim";
constexpr int kDishesKind = 3;
constexpr int kAnyValue = -1;
}  // namespace

// Leaves the floor without tables, plates and station list, and mStars at 0; StartLevel and
// ResetStars fill them. The level must not be null, as its mode is read at once.
TRestaurant::TRestaurant(const TXmlNode& settings, std::unique_ptr<TLevel> level, const TDataFiles& files,
                         TRestaurantHost& host)
    : mHost(host), mScore(std::make_unique<TScoreKeeper>(settings)), mSettings(settings), mLevel(std::move(level))
{
    if (mLevel->GetMode() == kLevelModeCareer) {
        mTutorial.SetActive(true);
        // Stage index 0 loads restaurants/diner/sign1. In an endless level mSign stays null and
        // DrawFloor leaves it out.
        mSign = TTexture::Get(TString::FormatString(kSignName, mLevel->GetStageIndex() + 1), 0);
    }
    mScore->SetMoneyListener([this]() { mHost.FlashCoinJar(); });
    mPowerups.Load(files);
    mDishCart = std::make_unique<TDishCart>(kDishCartX, kDishCartY);
    mWaitress = std::make_unique<TWaitress>(settings);
    mMime.Load(TString(kMimeFile), TString(), TString());
    // The mime runs on the level clock, so it stands still while that clock is stopped.
    mMime.SetClock(&mClock);
    mMime.Play(TString(kMimeAnimation), false);
    // Loaded by index, so kHudNames must keep the order of THudTexture.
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

// Does not clear mHold; a caller must do that first, or the hold keeps pointing to a destroyed
// group.
void TRestaurant::DeleteGroupsAndPlates()
{
    mGroups.clear();
    mPlates.clear();
}

// mStations keeps its raw pointers to the destroyed tables until RebuildStationList runs, so no
// click may be looked up in between.
void TRestaurant::DeleteTables()
{
    mHold.Clear();
    mTables.clear();
}

// Builds the new tables beside the old ones so that both can be compared before the old ones are
// destroyed. Seat count and position decide; colours do not. Where an old table had 4 seats at
// (100, 200), a 4-seat table is known and a 6-seat one is new.
void TRestaurant::ApplyLayout()
{
    TTableList fresh;
    for (const TTablePlacement& p : mLevel->LayoutTables()) {
        fresh.push_back(
            std::make_unique<TTable>(static_cast<int>(fresh.size()), p.seatCount, p.colours, p.x, p.y));
    }
    for (auto& table : fresh) {
        bool known = false;
        for (const auto& old : mTables) {
            known = known || (old->GetSeatCount() == table->GetSeatCount() &&
                              old->GetLayoutX() == table->GetLayoutX() && old->GetLayoutY() == table->GetLayoutY());
        }
        table->SetNew(!known);
    }
    mTables = std::move(fresh);
}

// ResetForLevel replaces the tables, so the station list has to be rebuilt after it. The clock
// restarts last, which keeps the time spent rebuilding out of the first tick.
void TRestaurant::StartLevel()
{
    mHost.CapturePointer(false);
    ResetForLevel();
    LayoutQueue();
    RebuildStationList();
    mScore->StartLevel();
    mHost.ShowScore();
    RestartClock();
}

void TRestaurant::ResetForLevel()
{
    mLevelEnd = TLevelEndState();
    mClosingSignY = kClosingSignY;
    mHold.Clear();
    DeleteGroupsAndPlates();
    ApplyLayout();
    mLevel->Begin();
    // An endless level starts without the drink station, whatever its layout says.
    const bool drinkStation = !IsEndless() && mLevel->GetLayout().HasDrinkStation();
    const TLevelTimings timings = ReadLevelTimings(mSettings, mClosingTime, drinkStation);
    mFoodReadyTime = timings.foodReady;
    mClosingTime = timings.closingTime;
    CreateFoodPlates(mPlates, mFoodReadyTime);
    // The stations get the address of the list itself, which stays the same when its plates are
    // replaced.
    mTicketStation.SetPlateList(&mPlates);
    mWaitress->Reset();
    mDishCart->SetPlateList(&mPlates);
    // Needs the tables of the new layout, so it has to follow ApplyLayout.
    mWaitress->BlockTables(mTables);
    mDishCart->Reset();
    mGoalFlashTime = 0.0f;
    mExpertFlashTime = 0.0f;
    mHandAngle = 0.0f;
    mHost.ResetCoinJar();
    mUpgrades.SetState(mLevel->GetBackgroundState());
    if (drinkStation)
        mDrinkStation.Enable(timings.drinkRefresh, timings.drinkMood);
    else
        mDrinkStation.Disable();
}

float TRestaurant::TakeTimeStep()
{
    const uint32_t now = static_cast<uint32_t>(mClock.GetTime());
    // Unsigned subtraction keeps the step right when the millisecond count wraps: from 4294967290
    // to 10 gives 16, or 0.016 s.
    const uint32_t step = now - mLastReading;
    mLastReading = now;
    return static_cast<float>(step) * 0.001f;
}

void TRestaurant::RestartClock()
{
    mClock.Reset();
    mClock.Start();
    // Has to go to 0 with the clock. With 60000 left here and the clock at 5, the unsigned step
    // would wrap to about 4.29 million seconds.
    mLastReading = 0;
}

void TRestaurant::EnterIntro()
{
    mPhase.phase = kPhaseIntro;
    mHost.SetFade(kDimmedFade);
    ShowLevelIntro();
}

void TRestaurant::Tick()
{
    // Taken even when the level is over, so mLastReading keeps up and no backlog reaches the next
    // phase.
    const float dt = TakeTimeStep();
    if (mPhase.phase != kPhaseOver)
        StepPhase(mPhase, dt, *this);
}

void TRestaurant::Play(float dt)
{
    TLevel& level = *mLevel;
    TScoreKeeper& score = *mScore;
    // The level hands its arrivals to AddGroup, which only appends them, so the queue has to be
    // laid out afterwards.
    if (level.Update(dt, *this)) {
        mTutorial.OnEvent(kTutorialGroupArrived, kTutorialAnyKey);
        LayoutQueue();
    }
    if (mWaitress->Update(dt, score, mTutorial))
        mPodium.StopEffect();
    for (const auto& plate : mPlates)
        plate->Update(dt, mTutorial);
    for (auto& table : mTables) {
        if (table->Update(dt, *mWaitress, mPlates, score, mTutorial))
            continue;
        score.CountLostGroup();
        // Every plate cooking or ready for a table that lost its group is of no use any more.
        CancelFoodForTable(mPlates, table->GetNumber());
        // This may end the game; the return then keeps the remaining actors, the timer and the
        // score from moving behind the panel.
        LoseEndlessStar();
        if (mPhase.phase == kPhaseOver)
            return;
    }
    mDrinkStation.Update(dt);
    mTicketStation.Update(dt, *mWaitress);
    mDishCart->Update(dt, *mWaitress);
    mPodium.Update(dt, mGroups);
    mCook.Update(dt, mPlates);
    UpdateGroups(dt);
    if (mPhase.phase == kPhaseOver)
        return;
    // Comes after the tables and the queue, so a group that left in this tick no longer counts as
    // busy.
    CheckLevelEnd(dt);
    if (mPhase.phase == kPhaseOver)
        return;
    score.Update(dt);
    mHost.UpdateCoinJar(dt, GetLevelScore(), level.GetGoal(), level.GetExpertGoal(), IsEndless());
    mPhase.timer += dt;
    mHandAngle = ClockHandAngle(mPhase.timer, level.GetLevelLength());
    // Counts the seconds spent at or above the goal, which place the banner in DrawFlash. It
    // pauses if a penalty takes the score below the goal again.
    if (GetLevelScore() >= level.GetGoal())
        mGoalFlashTime += dt;
    if (GetLevelScore() >= level.GetExpertGoal())
        mExpertFlashTime += dt;
    mTutorial.Update(dt);
    mHost.ShowScore();
}

// A career level ignores the loss here, since its stars depend on the goal in CompleteLevel.
void TRestaurant::LoseEndlessStar()
{
    if (!IsEndless())
        return;
    LoseStar();
    if (mStars <= 0)
        EndEndlessGame();
}

void TRestaurant::UpdateGroups(float dt)
{
    bool anyLeft = false;
    int visited = 0;
    // Groups that leave count as visited too. With ten waiting and a limit of eight, the ninth
    // gets no tick in this pass even if one before it leaves.
    for (auto it = mGroups.begin(); it != mGroups.end() && visited < kVisibleQueueGroups;) {
        ++visited;
        TCustomerGroup* group = it->get();
        if (group->Update(dt, *mScore, mTutorial)) {
            ++it;
            continue;
        }
        const TIntPoint at = group->GetPosition();
        // The penalty comes negative already.
        mScore->AddPoints(group->GetLeavePenalty(), static_cast<float>(at.x), static_cast<float>(at.y));
        mScore->CountLostGroup();
        LoseEndlessStar();
        // The hold must let go before the erase destroys the group, and the pointer it captured is
        // given back.
        if (mHold.group == group) {
            mHold.Clear();
            mHost.CapturePointer(false);
        }
        it = mGroups.erase(it);
        anyLeft = true;
        // The game just ended: the other groups wait for the panel.
        if (mPhase.phase == kPhaseOver)
            break;
    }
    // One layout after the loop closes all gaps, also when the loop broke off early.
    if (anyLeft)
        LayoutQueue();
}

void TRestaurant::CheckLevelEnd(float dt)
{
    TLevel& level = *mLevel;
    if (IsEndless()) {
        // The endless goal is measured against the total score, while a career goal is measured
        // against the score since the level's start.
        if (GetTotalScore() < level.GetGoal())
            return;
        // A goal that cannot advance would otherwise announce a break on every tick.
        if (!level.NextSubLevel())
            return;
        mHost.SubLevelReached(level.HasTableUpgrade() || mPowerups.AnyLeft());
        return;
    }
    TLevelEndView view;
    view.queueEmpty = level.IsQueueEmpty();
    view.busy = IsBusy();
    // Cleanliness is asked only once nobody is waiting or seated.
    view.clean = !view.busy && IsClean();
    view.tutorialActive = mTutorial.IsActive();
    view.closingTime = mClosingTime;
    if (AdvanceCareerLevelEnd(mLevelEnd, dt, view))
        CompleteLevel();
}

void TRestaurant::ResumeLevel()
{
    mHost.ReportPaused(false);
    mClock.Start();
}

void TRestaurant::SwitchLevel(bool restarting)
{
    TLevel& level = *mLevel;
    if (restarting) {
        // An endless restart drops the tables, so ApplyLayout finds no known ones and marks each
        // as new, and gives back the stars. A career restart keeps the stars already lost.
        if (IsEndless()) {
            DeleteTables();
            ResetStars();
        }
        level.Restart();
        mPowerups.ResetAll();
        mScore->RestartLevel();
    } else {
        // Both values describe the level just ended and must be read before NextLevel moves on;
        // the reveal of the new look needs them.
        mPreviousBackgroundState = level.GetBackgroundState();
        mDrinks = level.GetLayout().HasDrinkStation();
        level.NextLevel();
    }
    StartLevel();
    // Has to follow StartLevel, which resets the waitress and stations. After a restart there is
    // nothing to reapply, as the power-ups were reset above.
    if (!restarting)
        ReapplyUpgrades();
    // A step of 0 brings the jar up to the new score and goals without moving its time on.
    mHost.UpdateCoinJar(0.0f, GetLevelScore(), level.GetGoal(), level.GetExpertGoal(), IsEndless());
}

void TRestaurant::ShowNewLook(bool newLook)
{
    mUpgrades.SetState(newLook ? mLevel->GetBackgroundState() : mPreviousBackgroundState);
}

void TRestaurant::ShowLevelIntro()
{
    mHost.ShowLevelIntro();
    mHost.ReportPaused(true);
    mClock.Stop();
}

void TRestaurant::ResetStars()
{
    mStars = mLevel->GetStarCount();
    mHost.ShowStars(mStars);
}

// Star windows count from 0: with 3 stars left, window 2 shows the loss and 2 remain. There is no
// lower limit here, so callers test for 0 or less.
void TRestaurant::LoseStar()
{
    mHost.ShowStarLost(mStars - 1);
    mStars -= 1;
}

void TRestaurant::CompleteLevel()
{
    bool passed = true;
    bool gameOver = false;
    // Reaching the goal exactly passes: with a goal of 500, a score of 499 costs a star and 500
    // does not.
    if (!IsEndless() && GetLevelScore() < mLevel->GetGoal()) {
        LoseStar();
        passed = false;
        if (mStars <= 0) {
            mHost.SubmitScore(GetTotalScore());
            gameOver = true;
        }
    }
    EndLevel(passed, gameOver);
}

void TRestaurant::EndEndlessGame()
{
    // EndLevel has the same test, but without this one the score would be submitted again first.
    if (mPhase.phase == kPhaseOver)
        return;
    mHost.SubmitScore(GetTotalScore());
    EndLevel(false, true);
}

void TRestaurant::EndLevel(bool passed, bool gameOver)
{
    // One panel per level end, even when several losses end the game in the same tick.
    if (mPhase.phase == kPhaseOver)
        return;
    mHost.ShowLevelOver(passed, gameOver);
    mHost.ReportPaused(true);
    mClock.Stop();
    mPhase.phase = kPhaseOver;
    mHost.SetFade(kDimmedFade);
}

void TRestaurant::Pause(bool paused)
{
    mHost.ReportPaused(paused);
    if (paused)
        mClock.Stop();
    else
        mClock.Start();
}

bool TRestaurant::GoToNextLevel()
{
    // A second call, or one while the level plays, would rebuild the level under the player.
    if (mPhase.phase != kPhaseOver)
        return false;
    // Stays off for the levels that follow; RestartLevel leaves the tutorial as it is.
    mTutorial.SetActive(false);
    BeginSwitch(false);
    return true;
}

bool TRestaurant::RestartLevel()
{
    if (mPhase.phase != kPhaseOver)
        return false;
    BeginSwitch(true);
    return true;
}

bool TRestaurant::RestartFromHost()
{
    // A switch under way keeps its own restarting flag, so a request for the next level cannot
    // turn into a restart halfway.
    if (IsSwitchingLevel())
        return false;
    // The fade-out starts the level clock, which the intro and the level-over panel stopped.
    BeginSwitch(true);
    return true;
}

// Only records the request; SwitchLevel does the rebuild later, called by the phase machine. The
// timer held seconds of play until now and has to start the fade from 0.
void TRestaurant::BeginSwitch(bool restarting)
{
    mPhase.phase = kPhaseFadeOut;
    mPhase.timer = 0.0f;
    mPhase.restarting = restarting;
}

// The leading :: is needed because this member hides the free function of the same name.
void TRestaurant::LayoutQueue()
{
    ::LayoutQueue(mGroups, mHold);
}

// Does not place the group; the caller lays out the queue. The reference holds until the group is
// destroyed.
TCustomerGroup& TRestaurant::AddWaitingGroup(std::unique_ptr<TCustomerGroup> group)
{
    mGroups.push_back(std::move(group));
    return *mGroups.back();
}

void TRestaurant::AddGroup(const TGroupArrival& arrival)
{
    auto group = std::make_unique<TCustomerGroup>(arrival.count, arrival.colours, arrival.type);
    group->SetStereoMultiplier(arrival.stereoMultiplier);
    group->SetTimeMultiplier(arrival.timeMultiplier);
    group->SetMaitredMultiplier(arrival.maitredMultiplier);
    // Comes after the multipliers are set, so that the interval can take them into account.
    group->RecomputeInterval();
    AddWaitingGroup(std::move(group));
}

// Reaches waiting groups only: seated ones belong to their tables, and later arrivals bring their
// own multiplier.
void TRestaurant::SetTimeMultiplier(float multiplier)
{
    for (auto& group : mGroups)
        group->SetTimeMultiplier(multiplier);
}

bool TRestaurant::HoldsArrivals() const
{
    return mTutorial.HoldsArrivals(static_cast<int>(mGroups.size()));
}

bool TRestaurant::IsBusy() const
{
    if (!mGroups.empty())
        return true;
    for (const auto& table : mTables) {
        if (table->GetGroup() != nullptr)
            return true;
    }
    return false;
}

bool TRestaurant::IsClean() const
{
    for (const auto& table : mTables) {
        if (table->GetGroup() != nullptr || table->IsDirty())
            return false;
    }
    // Dishes still carried keep the level open even when each table is clear.
    return !mWaitress->HasItem(kDishesKind, kAnyValue);
}

// Must run after each change of mTables, as the list holds raw pointers. The order also settles
// overlaps, because StationAt takes the first hit.
void TRestaurant::RebuildStationList()
{
    mStations.clear();
    mStations.push_back(&mTicketStation);
    for (auto& table : mTables)
        mStations.push_back(table.get());
    mStations.push_back(mDishCart.get());
    mStations.push_back(&mDrinkStation);
    mStations.push_back(&mPodium);
}
