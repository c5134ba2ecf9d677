#include "screens/gamewindow.h"

#include <algorithm>
#include <cstdio>

#include "bitmap.h"
#include "screens/coinjar.h"
#include "screens/fullscreenwindow.h"
#include "sim/gamedraw.h"
#include "app/gameapp.h"
#include "app/gamescript.h"
#include "hiscoreclient.h"
#include "hostlink.h"
#include "screens/levelpanels.h"
#include "screens/upgradeanim.h"
#include "screens/upgradepicker.h"
#include "screens/windowslidetask.h"
#include "modalwindow.h"
#include "platform.h"
#include "sim/queueinput.h"
#include "sim/scorekeeper.h"
#include "screens/screenfade.h"
#include "sound.h"
#include "stringtable.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"

namespace {
constexpr const char kSeatSound[] = "audio/sfx/sfx_seat_people_snd.ogg";
constexpr const char kLevelOverScript[] = "scripts/levelover.lua";
constexpr const char kHighScoreData[] = "web";
constexpr int kMaxNumberText = 32;
constexpr int kMaxScoreData = 64;
constexpr float kClockCentreX = 726.0f;
constexpr float kClockCentreY = 68.0f;
constexpr float kForkTimerX = 778.0f;
constexpr float kForkTimerY = 23.0f;
constexpr float kForkTimerPivotX = 116.0f;
constexpr float kForkTimerPivotY = 18.0f;
constexpr float kClosingBannerTime = 1.0f;  // seconds the closing-time banner shows
constexpr float kMimeX = 80.0f;
constexpr float kMimeY = 545.0f;
constexpr const char* kScriptFunctions[] = {"QuitGame",   "PauseGame",    "SetupUpgradeScreen", "GoToNextLevel",
                                            "RestartLevel", "LogHighScore", "SendScoreInfo"};

TWindowManager* Manager()
{
    TPlatform* platform = GetPlatform();
    return platform != nullptr ? platform->GetWindowManager() : nullptr;
}

TModalWindow* TopModal()
{
    TWindowManager* manager = Manager();
    return manager != nullptr ? manager->GetTopModal() : nullptr;
}

TString Number(int value)
{
    char text[kMaxNumberText];
    std::snprintf(text, sizeof text, "%d", value);
    return TString(text);
}

void ShowWindow(TWindow* window, bool visible)
{
    if (window != nullptr)
        window->SetVisible(visible);
}

void SetWindowText(TWindow* window, const TString& text)
{
    if (TText* textWindow = CastToText(window))
        textWindow->SetText(text);
}
}  // namespace

const char* GameReadyModeText(int gameMode, int difficulty)
{
    switch (gameMode) {
    case kGameModeCareer:
        return "MabosCareer";
    case kGameModeWebEndless:
        return difficulty == 0 ? "EndlessShiftEasy" : difficulty == 1 ? "EndlessShiftMedium" : "EndlessShiftHard";
    case kGameModeDownloadEndless:
        return "DownloadEndless";
    default:
        return nullptr;
    }
}

GameWindow::GameWindow()
{
    RegisterScriptFunctions();
    if (TModalWindow* top = TopModal()) {
        mTask = new TGameWindowTask(this);
        mTask->Schedule(kGameTickMs, true, true, false);
        top->AddTask(mTask);
    }
    LoadGlobalSettings(mSettings, TGameApp::DataFiles());
    mPowerups.Load(TGameApp::DataFiles());
    mScoreKeeper = std::make_unique<TScoreKeeper>(mSettings);
    mSeatSound = TSound::Get(TString(kSeatSound), true, kSoundGroupEffects);
    if (TGameApp* app = TGameApp::Get()) {
        if (const char* mode = GameReadyModeText(app->GetCurrentGameMode(), app->GetCurrentDifficulty()))
            HostSendGameReady(mode);
    }
}

GameWindow::~GameWindow()
{
    // Closing the modal window deletes its tasks before its children; a task still alive is ours to
    // end (it leaves its list as it goes).
    if (mTask != nullptr) {
        mTask->ForgetWindow();
        delete mTask;
    }
    UnregisterScriptFunctions();
}

TClassId GameWindow::ClassId()
{
    return ClassIdOf(&GameWindow::CreateInstance);
}

bool GameWindow::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

bool GameWindow::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}

void GameWindow::RegisterScriptFunctions()
{
    lua_State* state = UiScriptState();
    if (state == nullptr)
        return;
    LuaBindMember(state, "QuitGame", this, &GameWindow::QuitGame);
    LuaBindMember(state, "PauseGame", this, &GameWindow::PauseGame);
    LuaBindMember(state, "SetupUpgradeScreen", this, &GameWindow::SetupUpgradeScreen);
    LuaBindMember(state, "GoToNextLevel", this, &GameWindow::GoToNextLevel);
    LuaBindMember(state, "RestartLevel", this, &GameWindow::RestartLevel);
    LuaBindMember(state, "LogHighScore", this, &GameWindow::LogHighScore);
    LuaBindMember(state, "SendScoreInfo", this, &GameWindow::SendScoreInfo);
}

void GameWindow::UnregisterScriptFunctions()
{
    lua_State* state = UiScriptState();
    for (const char* name : kScriptFunctions)
        UnbindGlobalOf(state, name, this);
}

void GameWindow::PostCreate()
{
    StartLevel();
    InitStars();
    TWindow* other = FindChild(mRestaurant->IsEndless() ? "careerlevelbackground" : "levelbackground", kDirectChild);
    if (other != nullptr && other != this) {
        other->GetParent()->RemoveChild(other);
        delete other;
    }
    TWindow* jar = FindChild("coinjar", kAnyDepth);
    CoinJar* coinJar = jar != nullptr && jar->IsKindOf(CoinJar::ClassId()) ? static_cast<CoinJar*>(jar) : nullptr;
    mRestaurant->mCoinJar = coinJar;
    if (coinJar != nullptr)
        mScoreKeeper->SetCoinJar([coinJar]() { coinJar->FlashDollar(); });
    ShowWindow(FindChild("upgrade", kAnyDepth), false);
    TWindow* fade = FindChild("screenfade", kAnyDepth);
    mScreenFade = fade != nullptr && fade->IsKindOf(ScreenFade::ClassId()) ? static_cast<ScreenFade*>(fade) : nullptr;
    TWindow* anim = FindChild("upgradeanim", kAnyDepth);
    mUpgradeAnim = anim != nullptr && anim->IsKindOf(UpgradeAnim::ClassId()) ? static_cast<UpgradeAnim*>(anim) : nullptr;
    mRestaurant->mPhase.phase = kPhaseIntro;
    SetFade(kDimmedFade);
    ShowLevelIntro();
}

void GameWindow::StartLevel()
{
    if (!mRestaurant)
        mRestaurant = std::make_unique<TRestaurant>(mSettings);
    if (TWindowManager* manager = Manager())
        manager->ReleaseCapture(this);
    mRestaurant->ResetForLevel(mSettings);
    LayoutQueue();
    RebuildStationList();
    mScoreKeeper->StartLevel();
    UpdateGoalTexts();
    mRestaurant->RestartClock();
}

void GameWindow::Update()
{
    if (!mRestaurant)
        return;
    HostSendScoreBroadcast(TotalScore());
    if (TWindowManager* manager = Manager()) {
        TWindow* previous = manager->GetFocus();
        if (previous != this)
            manager->SetFocus(this);
    }
    const float dt = mRestaurant->TakeTimeStep();
    if (mRestaurant->mPhase.phase != kPhaseOver)
        StepPhase(mRestaurant->mPhase, dt, *this);
    Invalidate();
}

void GameWindow::LoseEndlessStar()
{
    if (!mRestaurant->IsEndless())
        return;
    LoseStar();
    if (mRestaurant->mStars <= 0)
        EndlessGameOver();
}

void GameWindow::Play(float dt)
{
    TRestaurant& restaurant = *mRestaurant;
    TLevel& level = restaurant.GetLevel();
    TScoreKeeper& score = *mScoreKeeper;
    TTutorial& tutorial = restaurant.mTutorial;
    if (level.Update(dt, restaurant)) {
        tutorial.OnEvent(kTutorialGroupArrived, kTutorialAnyKey);
        LayoutQueue();
    }
    if (restaurant.mWaitress->Update(dt, score, tutorial))
        restaurant.mPodium.StopEffect();
    for (TFoodPlate* plate : restaurant.mPlates)
        plate->Update(dt, tutorial);
    for (TTable* table : restaurant.mTables) {
        if (table->Update(dt, *restaurant.mWaitress, restaurant.mPlates, score, tutorial))
            continue;
        score.CountLostGroup();
        // Every plate cooking or ready for a table that lost its group is of no use any more.
        for (TFoodPlate* plate : restaurant.mPlates) {
            if (plate->IsBusy() && plate->GetTableNumber() == table->GetNumber())
                plate->Cancel();
        }
        LoseEndlessStar();
        if (restaurant.mPhase.phase == kPhaseOver)
            return;
    }
    restaurant.mDrinkStation.Update(dt);
    restaurant.mTicketStation.Update(dt, *restaurant.mWaitress);
    restaurant.mDishCart->Update(dt, *restaurant.mWaitress);
    restaurant.mPodium.Update(dt, restaurant.mGroups);
    restaurant.mCook.Update(dt, restaurant.mPlates);
    UpdateGroups(dt);
    if (restaurant.mPhase.phase == kPhaseOver)
        return;
    CheckLevelEnd(dt);
    if (restaurant.mPhase.phase == kPhaseOver)
        return;
    score.Update(dt);
    if (restaurant.mCoinJar != nullptr)
        restaurant.mCoinJar->Update(dt, LevelScore(), level.GetGoal(), level.GetExpertGoal(), restaurant.IsEndless());
    restaurant.mPhase.timer += dt;
    restaurant.mHandAngle = ClockHandAngle(restaurant.mPhase.timer, level.GetLevelLength());
    if (LevelScore() >= level.GetGoal())
        restaurant.mGoalFlashTime += dt;
    if (LevelScore() >= level.GetExpertGoal())
        restaurant.mExpertFlashTime += dt;
    tutorial.Update(dt);
    UpdateGoalTexts();
}

void GameWindow::UpdateGroups(float dt)
{
    TRestaurant& restaurant = *mRestaurant;
    bool anyLeft = false;
    int visited = 0;
    for (auto it = restaurant.mGroups.begin(); it != restaurant.mGroups.end() && visited < kVisibleQueueGroups;) {
        ++visited;
        TCustomerGroup* group = *it;
        if (group->Update(dt, *mScoreKeeper, restaurant.mTutorial)) {
            ++it;
            continue;
        }
        const TIntPoint at = group->GetPosition();
        // The penalty comes negative already.
        mScoreKeeper->AddPoints(group->GetLeavePenalty(), static_cast<float>(at.x), static_cast<float>(at.y));
        mScoreKeeper->CountLostGroup();
        LoseEndlessStar();
        if (restaurant.mHold.group == group) {
            restaurant.mHold.Clear();
            if (TWindowManager* manager = Manager())
                manager->ReleaseCapture(this);
        }
        delete group;
        it = restaurant.mGroups.erase(it);
        anyLeft = true;
        // The game just ended: the other groups wait for the panel.
        if (restaurant.mPhase.phase == kPhaseOver)
            break;
    }
    if (anyLeft)
        LayoutQueue();
}

void GameWindow::CheckLevelEnd(float dt)
{
    TRestaurant& restaurant = *mRestaurant;
    TLevel& level = restaurant.GetLevel();
    if (restaurant.IsEndless()) {
        if (TotalScore() < level.GetGoal())
            return;
        // A goal that cannot advance would otherwise announce a break on every tick.
        if (!level.NextSubLevel())
            return;
        HostSendGameBreak();
        if (mUpgradeAnim != nullptr)
            mUpgradeAnim->GetPlayer().Play(TString("DoAnim"), false);
        ShowWindow(level.HasTableUpgrade() || mPowerups.AnyLeft() ? FindChild("upgrade", kAnyDepth) : nullptr, true);
        return;
    }
    TLevelEndView view;
    view.queueEmpty = level.IsQueueEmpty();
    view.busy = restaurant.IsBusy();
    view.clean = !view.busy && restaurant.IsClean();
    view.tutorialActive = restaurant.mTutorial.IsActive();
    view.closingTime = restaurant.mClosingTime;
    if (AdvanceCareerLevelEnd(restaurant.mLevelEnd, dt, view))
        LevelComplete();
}

void GameWindow::SetFade(float alpha)
{
    if (mScreenFade != nullptr)
        mScreenFade->SetFade(alpha);
}

void GameWindow::ResumeLevel()
{
    HostSetGamePaused(false);
    mRestaurant->GetClock().Start();
}

void GameWindow::SwitchLevel(bool restarting)
{
    TRestaurant& restaurant = *mRestaurant;
    TLevel& level = restaurant.GetLevel();
    if (restarting) {
        if (restaurant.IsEndless()) {
            restaurant.DeleteTables();
            InitStars();
        }
        level.Restart();
        mPowerups.ResetAll();
        mScoreKeeper->RestartLevel();
    } else {
        restaurant.mPreviousBackgroundState = level.GetBackgroundState();
        restaurant.mDrinks = level.GetLayout().HasDrinkStation();
        level.NextLevel();
    }
    StartLevel();
    if (!restarting)
        ReapplyUpgrades();
    if (restaurant.mCoinJar != nullptr)
        restaurant.mCoinJar->Update(0.0f, LevelScore(), level.GetGoal(), level.GetExpertGoal(), restaurant.IsEndless());
}

void GameWindow::ShowNewLook(bool newLook)
{
    TRestaurant& restaurant = *mRestaurant;
    restaurant.mUpgrades.SetState(newLook ? restaurant.GetLevel().GetBackgroundState()
                                          : restaurant.mPreviousBackgroundState);
}

void GameWindow::ShowLevelIntro()
{
    if (Manager() != nullptr)
        OpenLevelIntro(mRestaurant->mTutorial.IsActive(), mRestaurant->GetLevel());
    HostSetGamePaused(true);
    mRestaurant->GetClock().Stop();
}

void GameWindow::InitStars()
{
    if (!mRestaurant)
        return;
    mRestaurant->mStars = mRestaurant->GetLevel().GetStarCount();
    char name[kMaxNumberText];
    for (int i = 0; i < kStarWindows; ++i) {
        std::snprintf(name, sizeof name, "star%d", i);
        ShowWindow(FindChild(name, kAnyDepth), true);
        ShowStar(i, "ui/staron");
    }
    for (int i = kStarWindows - 1; i >= mRestaurant->mStars && i >= 0; --i) {
        std::snprintf(name, sizeof name, "star%d", i);
        ShowWindow(FindChild(name, kAnyDepth), false);
    }
}

void GameWindow::LoseStar()
{
    if (!mRestaurant)
        return;
    ShowStar(mRestaurant->mStars - 1, "ui/staroff");
    mRestaurant->mStars -= 1;
}

void GameWindow::ShowStar(int number, const char* image)
{
    char name[kMaxNumberText];
    std::snprintf(name, sizeof name, "star%d", number);
    TWindow* window = FindChild(name, kAnyDepth);
    if (window == nullptr || !window->IsKindOf(TBitmap::ClassId()))
        return;
    auto* star = static_cast<TBitmap*>(window);
    star->SetTexture(TTexture::Get(TString(image), 0));
    star->SetAlpha(TBitmap::kOpaqueAlpha);
}

void GameWindow::LevelComplete()
{
    bool passed = true;
    bool gameOver = false;
    if (mRestaurant && !mRestaurant->IsEndless() && LevelScore() < mRestaurant->GetLevel().GetGoal()) {
        LoseStar();
        passed = false;
        if (mRestaurant->mStars <= 0) {
            HostSendScoreSubmit(TotalScore());
            gameOver = true;
        }
    }
    OpenLevelOver(passed, gameOver);
}

void GameWindow::EndlessGameOver()
{
    if (mRestaurant && mRestaurant->mPhase.phase == kPhaseOver)
        return;
    HostSendScoreSubmit(TotalScore());
    OpenLevelOver(false, true);
}

void GameWindow::OpenLevelOver(bool passed, bool gameOver)
{
    // One panel per level end, even when several losses end the game in the same tick.
    if (mRestaurant && mRestaurant->mPhase.phase == kPhaseOver)
        return;
    if (TWindowManager* manager = Manager()) {
        auto* modal = new TModalWindow();
        manager->PushModal(modal);
        manager->RunWindowScript(modal, kLevelOverScript);
        FillLevelOver(modal, passed, gameOver);
        SlidePanel(modal, "leveloverbackground", TWindowSlideTask::kSlideIn);
    }
    if (mRestaurant) {
        HostSetGamePaused(true);
        mRestaurant->GetClock().Stop();
        mRestaurant->mPhase.phase = kPhaseOver;
    }
    SetFade(kDimmedFade);
}

void GameWindow::FillLevelOver(TModalWindow* modal, bool passed, bool gameOver)
{
    if (!mRestaurant)
        return;
    TLevelResult result;
    result.served = mScoreKeeper->GetServed();
    result.lost = mScoreKeeper->GetLost();
    result.levelScore = LevelScore();
    result.score = TotalScore();
    FillLevelOverPanel(modal, mRestaurant->GetLevel(), result, passed, gameOver);
}

void GameWindow::CloseLevelOver()
{
    TModalWindow* top = TopModal();
    if (top == nullptr || top->FindChild("leveloverwin", kAnyDepth) == nullptr)
        return;
    SlidePanel(top, "leveloverbackground", TWindowSlideTask::kSlideOut);
}

void GameWindow::SlidePanel(TWindow* under, const char* name, int direction)
{
    TWindow* panel = under->FindChild(name, kAnyDepth);
    TModalWindow* top = TopModal();
    if (panel == nullptr || top == nullptr)
        return;
    top->AddTask(new TWindowSlideTask(panel, direction));
}

void GameWindow::PauseGame(bool paused)
{
    if (!mRestaurant)
        return;
    HostSetGamePaused(paused);
    if (paused)
        mRestaurant->GetClock().Stop();
    else
        mRestaurant->GetClock().Start();
}

void GameWindow::SetupUpgradeScreen()
{
    TModalWindow* top = TopModal();
    TWindow* picker = top != nullptr ? top->FindChild("upgradepicker", kAnyDepth) : nullptr;
    if (picker == nullptr || !picker->IsKindOf(UpgradePicker::ClassId()))
        return;
    if (!mUpgradeOwner)
        mUpgradeOwner = std::make_unique<TUpgradeOwnerOf<GameWindow>>(*this);
    static_cast<UpgradePicker*>(picker)->SetupOffers(mUpgradeOwner.get());
}

void GameWindow::GoToNextLevel()
{
    // A second call, or one while the level plays, would rebuild the level under the player.
    if (!mRestaurant || mRestaurant->mPhase.phase != kPhaseOver)
        return;
    mRestaurant->mTutorial.SetActive(false);
    mRestaurant->mPhase.phase = kPhaseFadeOut;
    mRestaurant->mPhase.timer = 0.0f;
    CloseLevelOver();
}

void GameWindow::RestartLevel()
{
    if (!mRestaurant || mRestaurant->mPhase.phase != kPhaseOver)
        return;
    mRestaurant->mPhase.phase = kPhaseFadeOut;
    mRestaurant->mPhase.timer = 0.0f;
    mRestaurant->mPhase.restarting = true;
    CloseLevelOver();
}

bool GameWindow::LogHighScore()
{
    if (!mRestaurant || !mRestaurant->IsEndless() || TotalScore() == 0)
        return false;
    TGameApp* app = TGameApp::Get();
    THiscoreClient* client = app != nullptr ? app->GetHiscoreClient() : nullptr;
    if (client == nullptr)
        return false;
    int earlier = 0;
    int rank = 0;
    char data[kMaxScoreData];
    if (!client->GetPlayerScore(kHiscorePlayerLocal, &earlier, &rank, data, sizeof data))
        earlier = 0;
    client->AddLocalScore(TotalScore(), kHighScoreData);
    return TotalScore() >= earlier;
}

void GameWindow::SendScoreInfo()
{
    HostSendScoreSubmit(TotalScore());
}

void GameWindow::UpdateGoalTexts()
{
    if (!mRestaurant)
        return;
    TLevel& level = mRestaurant->GetLevel();
    SetWindowText(FindChild("levelval", kAnyDepth), level.GetLevelNumberText());
    TStringTable* strings = GetPlatform() != nullptr ? GetPlatform()->GetStringTable() : nullptr;
    const bool reached = LevelScore() >= level.GetGoal();
    TWindow* goal = FindChild("goal", kAnyDepth);
    TWindow* expert = FindChild("expert", kAnyDepth);
    if (strings != nullptr && !reached)
        SetWindowText(goal, strings->GetString(TString("goal"), Number(level.GetGoal())));
    if (strings != nullptr && reached)
        SetWindowText(expert, strings->GetString(TString("expertgoal"), Number(level.GetExpertGoal())));
    ShowWindow(goal, !reached);
    ShowWindow(expert, reached);
    SetWindowText(FindChild("scoreval", kAnyDepth), Number(LevelScore()));
}

int GameWindow::LevelScore() const
{
    return mScoreKeeper->GetScore() - mScoreKeeper->GetLevelStartScore();
}

int GameWindow::TotalScore() const
{
    return mScoreKeeper->GetScore();
}

void GameWindow::Draw()
{
    if (!mRestaurant)
        return;
    TRestaurant& restaurant = *mRestaurant;
    // The look opens its own 2D bracket.
    restaurant.mUpgrades.Draw();
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    if (!restaurant.IsEndless()) {
        DrawHudTexture(kHudClock, kClockCentreX, kClockCentreY);
        if (const auto& hand = restaurant.GetHudTexture(kHudForkTimer)) {
            const TVector2 position{kForkTimerX, kForkTimerY};
            const TVector2 pivot{kForkTimerPivotX, kForkTimerPivotY};
            hand->DrawSprite(&position, 1.0f, 1.0f, restaurant.mHandAngle, &pivot, 0);
        }
    }
    DrawStations();
    restaurant.mDrawList.clear();
    AddTablesToDrawList();
    restaurant.mDrawList.push_back(TDrawEntry{static_cast<int>(restaurant.mWaitress->GetY()), restaurant.mWaitress.get(), nullptr});
    std::sort(restaurant.mDrawList.begin(), restaurant.mDrawList.end(),
              [](const TDrawEntry& a, const TDrawEntry& b) { return a.key < b.key; });
    for (const TDrawEntry& entry : restaurant.mDrawList) {
        if (entry.table != nullptr)
            entry.table->Draw();
        else if (entry.waitress != nullptr)
            entry.waitress->Draw();
    }
    DrawQueue();
    restaurant.mPodium.Draw();
    if (restaurant.mMaitred)
        restaurant.mMime.Draw(kMimeX, kMimeY, 1.0f, 1.0f, 0.0f, 0);
    restaurant.mWaitress->DrawQueueMarkers();
}

void GameWindow::DrawStations()
{
    TRestaurant& restaurant = *mRestaurant;
    restaurant.mTicketStation.Draw();
    restaurant.mCook.Draw();
    DrawHudTexture(kHudClosed, restaurant.mLevelEnd.closingSignX, restaurant.mClosingSignY);
    for (TFoodPlate* plate : restaurant.mPlates)
        plate->Draw();
    restaurant.mDishCart->Draw();
    // During the reveal the drink station shows with the new look, or all along when the level
    // that just ended had one.
    const bool drinkShows =
        restaurant.mPhase.phase != kPhaseNewLook || restaurant.mPhase.blink || restaurant.mDrinks;
    if (drinkShows)
        restaurant.mDrinkStation.Draw();
}

void GameWindow::AddTablesToDrawList()
{
    TRestaurant& restaurant = *mRestaurant;
    const bool hideNew = restaurant.mPhase.phase == kPhaseNewLook && !restaurant.mPhase.blink;
    for (TTable* table : restaurant.mTables) {
        if (hideNew && table->IsNew())
            continue;
        restaurant.mDrawList.push_back(TDrawEntry{table->GetPosition().y, nullptr, table});
    }
}

void GameWindow::DrawQueue()
{
    ::DrawQueue(mRestaurant->mGroups);
}

void GameWindow::LayoutQueue()
{
    ::LayoutQueue(mRestaurant->mGroups, mRestaurant->mHold);
}

void GameWindow::RebuildStationList()
{
    TRestaurant& restaurant = *mRestaurant;
    restaurant.mStations.clear();
    restaurant.mStations.push_back(&restaurant.mTicketStation);
    for (TTable* table : restaurant.mTables)
        restaurant.mStations.push_back(table);
    restaurant.mStations.push_back(restaurant.mDishCart.get());
    restaurant.mStations.push_back(&restaurant.mDrinkStation);
    restaurant.mStations.push_back(&restaurant.mPodium);
}

void GameWindow::RelayoutTables()
{
    if (!mRestaurant)
        return;
    mRestaurant->GetLevel().AddUpgradeTable(mRestaurant->mTables);
    mRestaurant->mWaitress->BlockTables(mRestaurant->mTables);
    RebuildStationList();
}

namespace {
// The level screen as the queue input's host.
class TLevelInputHost {
public:
    TLevelInputHost(GameWindow& window, TRestaurant& restaurant, TCursorSet& cursors)
        : mWindow(window), mRestaurant(restaurant), mCursors(cursors)
    {
    }
    bool CanDragGroups() const { return mRestaurant.mTutorial.CanDragGroups(); }
    bool CanSeatAt(int number) const { return mRestaurant.mTutorial.CanSeatAt(number); }
    void ReportPickUp() { mRestaurant.mTutorial.OnEvent(kTutorialPickUpGroup, kTutorialAnyKey); }
    void ReportSeat(int number) { mRestaurant.mTutorial.OnEvent(kTutorialSeatGroup, number); }
    void Capture(bool take)
    {
        TWindowManager* manager = Manager();
        if (manager == nullptr)
            return;
        if (take)
            manager->SetCapture(&mWindow);
        else
            manager->ReleaseCapture(&mWindow);
    }
    void SetCursor(int index) { mCursors.SetCursor(index); }
    bool ClickStation(TIntPoint point) { return mWindow.ClickStation(point); }
    bool IsStationAt(TIntPoint point) { return mWindow.IsStationAt(point); }
    void PressClick() { mCursors.PressClick(); }
    void OnSeated(TCustomerGroup* group, TTable* table)
    {
        table->SeatGroup(group, *mWindow.GetScoreKeeper());
        group->SetState(kGroupStateDeciding, !mRestaurant.mTutorial.IsActive());
        mWindow.PlaySeatSound();
    }

private:
    GameWindow& mWindow;
    TRestaurant& mRestaurant;
    TCursorSet& mCursors;
};

TStation* StationAt(TRestaurant& restaurant, TIntPoint point)
{
    for (TStation* station : restaurant.mStations) {
        if (station->HitTest(point, restaurant.mTutorial))
            return station;
    }
    for (TFoodPlate* plate : restaurant.mPlates) {
        if (plate->IsReady() && plate->HitTest(point, restaurant.mTutorial))
            return plate;
    }
    return nullptr;
}
}  // namespace

bool GameWindow::OnMouseDown(TIntPoint point)
{
    if (!mRestaurant || mRestaurant->mPhase.phase != kPhasePlaying)
        return false;
    TLevelInputHost host(*this, *mRestaurant, mCursors);
    return QueueMouseDown(point, mRestaurant->mGroups, mRestaurant->mHold, host);
}

bool GameWindow::OnMouseMove(TIntPoint point)
{
    if (!mRestaurant)
        return false;
    TLevelInputHost host(*this, *mRestaurant, mCursors);
    return QueueMouseMove(point, mRestaurant->mGroups, mRestaurant->mTables, mRestaurant->mHold, host);
}

bool GameWindow::OnMouseUp(TIntPoint)
{
    if (!mRestaurant)
        return false;
    TLevelInputHost host(*this, *mRestaurant, mCursors);
    return QueueMouseUp(mRestaurant->mGroups, mRestaurant->mHold, host);
}

bool GameWindow::ClickStation(TIntPoint point)
{
    if (!mRestaurant)
        return false;
    TStation* station = StationAt(*mRestaurant, point);
    if (station == nullptr)
        return false;
    mRestaurant->mPodium.StopEffect();
    mRestaurant->mWaitress->QueueStation(station);
    return true;
}

bool GameWindow::IsStationAt(TIntPoint point) const
{
    return mRestaurant && StationAt(*mRestaurant, point) != nullptr;
}

void GameWindow::PlaySeatSound()
{
    if (mSeatSound)
        mSeatSound->Play(false);
}

TWaitress* GameWindow::GetWaitress() const
{
    return mRestaurant ? mRestaurant->mWaitress.get() : nullptr;
}

bool GameWindow::HasNewTable() const
{
    return mRestaurant && mRestaurant->GetLevel().HasTableUpgrade();
}

void GameWindow::ApplyStereo(float multiplier)
{
    if (!mRestaurant)
        return;
    for (TCustomerGroup* group : mRestaurant->mGroups)
        group->SetStereoMultiplier(multiplier);
    for (TTable* table : mRestaurant->mTables) {
        if (table->GetGroup() != nullptr)
            table->GetGroup()->SetStereoMultiplier(multiplier);
    }
    mRestaurant->GetLevel().SetStereoMultiplier(multiplier);
}

void GameWindow::ApplyMaitred(float multiplier)
{
    if (!mRestaurant)
        return;
    for (TCustomerGroup* group : mRestaurant->mGroups)
        group->SetMaitredMultiplier(multiplier);
    mRestaurant->GetLevel().SetMaitredMultiplier(multiplier);
    mRestaurant->mMaitred = true;
}

void GameWindow::ApplyOven(float seconds)
{
    if (!mRestaurant)
        return;
    for (TFoodPlate* plate : mRestaurant->mPlates)
        plate->SetReadyTime(seconds);
}

void GameWindow::EnableDrinkStation(float refreshSeconds, int mood)
{
    if (mRestaurant)
        mRestaurant->mDrinkStation.Enable(refreshSeconds, mood);
}

void GameWindow::EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints)
{
    if (mRestaurant)
        mRestaurant->mPodium.Enable(chargeSeconds, activeSeconds, delaySeconds, moodPoints);
}

void GameWindow::ReapplyUpgrades()
{
    // Buying again at the level already reached applies that level's numbers once more.
    std::vector<TString> bought;
    for (TPowerup& powerup : mPowerups.GetPowerups()) {
        if (powerup.level <= 0 || std::find(bought.begin(), bought.end(), powerup.name) != bought.end())
            continue;
        bought.push_back(powerup.name);
    }
    for (const TString& name : bought) {
        for (TPowerup& powerup : mPowerups.GetPowerups()) {
            if (powerup.name == name)
                --powerup.level;
        }
        mPowerups.Apply(name, *this);
    }
}

void GameWindow::DrawHudTexture(int which, float x, float y) const
{
    if (const auto& texture = mRestaurant->GetHudTexture(static_cast<THudTexture>(which)))
        texture->DrawSprite(TVector2{x, y}, 1.0f, 1.0f, 0.0f, 0);
}

void GameWindow::DrawFlash(int which, float time) const
{
    float y = 0.0f;
    if (FlashPosition(time, &y))
        DrawHudTexture(which, kScreenWidth / 2.0f, y);
}

void GameWindow::DrawHud()
{
    if (!mRestaurant)
        return;
    TDraw2d drawing;
    if (!drawing.CanDraw())
        return;
    const TRestaurant& restaurant = *mRestaurant;
    if (!restaurant.IsEndless()) {
        DrawFlash(kHudExpertScore, restaurant.mExpertFlashTime);
        DrawFlash(kHudGoalCompleted, restaurant.mGoalFlashTime);
        const float idle = restaurant.mLevelEnd.idleTime;
        if (!restaurant.mTutorial.IsActive() && idle > 0.0f && idle < kClosingBannerTime)
            DrawHudTexture(kHudClosingTime, kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    }
    mScoreKeeper->DrawPopups();
    mRestaurant->mTutorial.Draw();
}

TGameWindowTask::~TGameWindowTask()
{
    if (mWindow != nullptr && mWindow->mTask == this)
        mWindow->mTask = nullptr;
}

bool TGameWindowTask::Step()
{
    if (mWindow == nullptr)
        return false;
    mWindow->Update();
    return true;
}

GameUILayer::~GameUILayer() = default;

TClassId GameUILayer::ClassId()
{
    return ClassIdOf(&GameUILayer::CreateInstance);
}

bool GameUILayer::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

void GameUILayer::Draw()
{
    TWindow* parent = GetParent();
    if (parent != nullptr && parent->IsKindOf(GameWindow::ClassId()))
        static_cast<GameWindow*>(parent)->DrawHud();
}
