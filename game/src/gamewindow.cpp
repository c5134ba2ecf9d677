/*
 * Runs the playing screen, from the level intro through play to the level-over panel and the next
 * level. A scheduled task calls Update, which takes the time step from the restaurant and hands
 * it, with the window itself, to StepPhase. The phase in mRestaurant decides what may happen:
 * OpenLevelOver sets kPhaseOver, and the script calls GoToNextLevel and RestartLevel leave it
 * again through kPhaseFadeOut. PostCreate must run before play, because it creates mRestaurant and
 * looks up the child windows. Drawing is split between Draw and DrawHud, which the GameUILayer
 * child calls.
 */
#include "gamewindow.h"

#include <cstdio>

#include "bitmap.h"
#include "coinjar.h"
#include "fullscreenwindow.h"
#include "gameapp.h"
#include "gamescript.h"
#include "hiscoreclient.h"
#include "hostlink.h"
#include "levelpanels.h"
#include "modalwindow.h"
#include "platform.h"
#include "screenfade.h"
#include "sound.h"
#include "stringtable.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"

namespace {
constexpr const char kSeatSound[] = "audio/sfx/sfx_seat_people_snd.ogg";
constexpr const char kLevelOverScript[] = "scripts/levelover.lua";
constexpr const char kHighScoreData[] = "web";
// Room for the longest int, "-2147483648" with its ending zero, and for names such as "star12".
constexpr int kMaxNumberText = 32;
constexpr int kMaxScoreData = 64;
constexpr float kClockCentreX = 726.0f;
constexpr float kClockCentreY = 68.0f;
constexpr float kForkTimerX = 778.0f;
constexpr float kForkTimerY = 23.0f;
constexpr float kForkTimerPivotX = 116.0f;
constexpr float kForkTimerPivotY = 18.0f;
constexpr float kClosingBannerTime = 1.0f;  // seconds the closing-time banner shows
// Must list the same names as RegisterScriptFunctions. A name left out here would not be unbound
// when the window goes.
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

// Difficulty matters only for the web endless mode: 0 is easy, 1 is medium and any other value is
// hard. An unknown mode gives null, and the constructor then sends no ready message.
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
    // The tick task belongs to the modal window on top at this moment. Without one no task is
    // made, and nothing here calls Update.
    if (TModalWindow* top = TopModal()) {
        mTask = new TGameWindowTask(this);
        mTask->Schedule(kGameTickMs, true, true, false);
        top->AddTask(mTask);
    }
    LoadGlobalSettings(mSettings);
    mSeatSound = TSound::Get(TString(kSeatSound), true, kSoundGroupEffects);
    if (TGameApp* app = TGameApp::Get()) {
        if (const char* mode = GameReadyModeText(app->GetCurrentGameMode(), app->GetCurrentDifficulty()))
            HostSendGameReady(mode);
    }
}

// The script functions are bound to this object, so they must be unbound before it is gone.
GameWindow::~GameWindow()
{
    // Closing the modal window deletes its tasks first; a task still listed there is ours to end.
    TModalWindow* top = TopModal();
    if (mTask != nullptr && top != nullptr && top->RemoveTask(mTask))
        delete mTask;
    UnregisterScriptFunctions();
}

TClassId GameWindow::ClassId()
{
    return ClassIdOf(&GameWindow::CreateInstance);
}

// Tests exact ids for this class and TWindow. GameUILayer::Draw relies on the answer before it
// casts its parent to GameWindow.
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

// StartLevel comes first because it creates mRestaurant, which the lines below use without a
// check. The fade window must be found before SetFade can dim it.
void GameWindow::PostCreate()
{
    StartLevel();
    InitStars();
    // Looks for the background of the mode not being played: an endless game drops
    // "careerlevelbackground", a career game "levelbackground". It is taken out of its parent
    // before the delete, so the parent keeps no pointer to a deleted window.
    TWindow* other = FindChild(mRestaurant->IsEndless() ? "careerlevelbackground" : "levelbackground", kDirectChild);
    if (other != nullptr && other != this) {
        other->GetParent()->RemoveChild(other);
        delete other;
    }
    TWindow* jar = FindChild("coinjar", kAnyDepth);
    // A window of that name but of another class counts as no jar. The code that uses mCoinJar
    // tests it for null.
    mRestaurant->mCoinJar = jar != nullptr && jar->IsKindOf(CoinJar::ClassId()) ? static_cast<CoinJar*>(jar) : nullptr;
    ShowWindow(FindChild("upgrade", kAnyDepth), false);
    TWindow* fade = FindChild("screenfade", kAnyDepth);
    mScreenFade = fade != nullptr && fade->IsKindOf(ScreenFade::ClassId()) ? static_cast<ScreenFade*>(fade) : nullptr;
    mUpgradeAnim = FindChild("upgradeanim", kAnyDepth);
    mRestaurant->mPhase.phase = kPhaseIntro;
    SetFade(kDimmedFade);
    ShowLevelIntro();
}

// The first call creates the restaurant; later ones, from SwitchLevel, reset the same one. The
// clock restarts last, so time spent on the reset isn't counted as play.
void GameWindow::StartLevel()
{
    if (!mRestaurant)
        mRestaurant = std::make_unique<TRestaurant>(mSettings);
    mRestaurant->ResetForLevel(mSettings);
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
        // Focus is taken back on each tick, so another window can hold it no longer than until the
        // next Update.
        if (previous != this)
            manager->SetFocus(this);
    }
    // The step is taken in the over phase too, so that mLastReading keeps up with the clock and no
    // backlog reaches the next phase as one big step.
    const float dt = mRestaurant->TakeTimeStep();
    if (mRestaurant->mPhase.phase != kPhaseOver)
        StepPhase(mRestaurant->mPhase, dt, *this);
    Invalidate();
}

// Advances one tick of play. The end test comes first, so a tick that opens the level-over panel
// moves neither the timer nor the clock hand.
void GameWindow::Play(float dt)
{
    TRestaurant& restaurant = *mRestaurant;
    CheckLevelEnd(dt);
    if (restaurant.mPhase.phase == kPhaseOver)
        return;
    TLevel& level = restaurant.GetLevel();
    if (restaurant.mCoinJar != nullptr)
        restaurant.mCoinJar->Update(dt, LevelScore(), level.GetGoal(), level.GetExpertGoal(), restaurant.IsEndless());
    restaurant.mPhase.timer += dt;
    restaurant.mHandAngle = ClockHandAngle(restaurant.mPhase.timer, level.GetLevelLength());
    // Both flash times start at 0 in ResetForLevel and grow only while their goal is met. DrawHud
    // turns them into banner positions through DrawFlash.
    if (LevelScore() >= level.GetGoal())
        restaurant.mGoalFlashTime += dt;
    if (LevelScore() >= level.GetExpertGoal())
        restaurant.mExpertFlashTime += dt;
    UpdateGoalTexts();
}

// An endless game goes straight on to its next sub-level when the total reaches the goal, without
// a level-over panel. A career level ends when AdvanceCareerLevelEnd says so, from the state it
// keeps in mLevelEnd across ticks.
void GameWindow::CheckLevelEnd(float dt)
{
    TRestaurant& restaurant = *mRestaurant;
    TLevel& level = restaurant.GetLevel();
    if (restaurant.IsEndless()) {
        if (TotalScore() < level.GetGoal())
            return;
        level.NextSubLevel();
        HostSendGameBreak();
        // With nothing to upgrade, ShowWindow gets null and does nothing, so the upgrade window
        // keeps the visibility it had.
        ShowWindow(level.HasTableUpgrade() || mPowerups.AnyLeft() ? FindChild("upgrade", kAnyDepth) : nullptr, true);
        return;
    }
    TLevelEndView view;
    view.queueEmpty = level.IsQueueEmpty();
    view.busy = false;
    view.clean = true;
    view.tutorialActive = restaurant.mTutorialActive;
    view.closingTime = restaurant.mClosingTime;
    if (AdvanceCareerLevelEnd(restaurant.mLevelEnd, dt, view))
        LevelComplete();
}

void GameWindow::SetFade(float alpha)
{
    if (mScreenFade != nullptr)
        mScreenFade->SetFade(alpha);
}

// Undoes the pause made by ShowLevelIntro. The clock is started without a reset.
void GameWindow::ResumeLevel()
{
    HostSetGamePaused(false);
    mRestaurant->GetClock().Start();
}

// Moves the level first and then calls StartLevel, which resets the restaurant from whatever level
// is current.
void GameWindow::SwitchLevel(bool restarting)
{
    TRestaurant& restaurant = *mRestaurant;
    TLevel& level = restaurant.GetLevel();
    if (restarting) {
        // Only an endless restart gives the stars back. In a career the star lost by failing the
        // level stays lost.
        if (restaurant.IsEndless())
            InitStars();
        level.Restart();
        mPowerups.ResetAll();
    } else {
        // Both values must be taken before NextLevel, which changes the level they are read from.
        // ShowNewLook(false) later shows the saved background.
        restaurant.mPreviousBackgroundState = level.GetBackgroundState();
        restaurant.mDrinks = level.GetLayout().HasDrinkStation();
        level.NextLevel();
    }
    StartLevel();
    // A step of 0 gives the jar the new level's score and goals without moving its time on.
    if (restaurant.mCoinJar != nullptr)
        restaurant.mCoinJar->Update(0.0f, LevelScore(), level.GetGoal(), level.GetExpertGoal(), restaurant.IsEndless());
}

// ResetForLevel has already set the new background, so passing false puts the old one back until a
// call with true.
void GameWindow::ShowNewLook(bool newLook)
{
    TRestaurant& restaurant = *mRestaurant;
    restaurant.mBackgroundState =
        newLook ? restaurant.GetLevel().GetBackgroundState() : restaurant.mPreviousBackgroundState;
}

// The pause doesn't depend on the panel: even without a window manager the host is told and the
// clock stops, until ResumeLevel.
void GameWindow::ShowLevelIntro()
{
    if (Manager() != nullptr) OpenLevelIntro(mRestaurant->mTutorialActive, mRestaurant->GetLevel());
    HostSetGamePaused(true);
    mRestaurant->GetClock().Stop();
}

// Lights and shows all the star windows first, then hides the surplus from the top down. With
// mStars at 3, star0 to star2 stay and star3 upwards are hidden. The i >= 0 test ends the loop if
// the count is negative.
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
    // Stars are numbered from 0, so the image changes before the count drops: with 3 left, star2
    // goes out and mStars becomes 2.
    ShowStar(mRestaurant->mStars - 1, "ui/staroff");
    mRestaurant->mStars -= 1;
}

void GameWindow::ShowStar(int number, const char* image)
{
    char name[kMaxNumberText];
    std::snprintf(name, sizeof name, "star%d", number);
    TWindow* window = FindChild(name, kAnyDepth);
    if (window != nullptr && window->IsKindOf(TBitmap::ClassId()))
        static_cast<TBitmap*>(window)->SetTexture(TTexture::Get(TString(image), 0));
}

// Only a career level can be failed here, by a score below the goal; equal to it is a pass. With a
// goal of 500, a score of 480 and one star left, LoseStar brings mStars to 0, the total is
// submitted and the game is over.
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
    HostSendScoreSubmit(TotalScore());
    OpenLevelOver(false, true);
}

// The script runs before FillLevelOver, so that the panel's windows exist when they are filled in.
void GameWindow::OpenLevelOver(bool passed, bool gameOver)
{
    if (TWindowManager* manager = Manager()) {
        auto* modal = new TModalWindow();
        manager->PushModal(modal);
        manager->RunWindowScript(modal, kLevelOverScript);
        FillLevelOver(modal, passed, gameOver);
    }
    if (mRestaurant) {
        HostSetGamePaused(true);
        mRestaurant->GetClock().Stop();
        // Stops StepPhase in Update, and is the state that GoToNextLevel and RestartLevel require
        // before they act.
        mRestaurant->mPhase.phase = kPhaseOver;
    }
    SetFade(kDimmedFade);
}

void GameWindow::FillLevelOver(TModalWindow* modal, bool passed, bool gameOver)
{
    if (!mRestaurant)
        return;
    // The served and lost counts follow once the score keeper is wired to the level screen.
    TLevelResult result;
    result.levelScore = LevelScore();
    result.score = TotalScore();
    FillLevelOverPanel(modal, mRestaurant->GetLevel(), result, passed, gameOver);
}

// Pops the top modal window only if it contains "leveloverwin". Otherwise the call could close
// some other dialog, or the modal window that holds the game.
void GameWindow::CloseLevelOver()
{
    TModalWindow* top = TopModal();
    if (top == nullptr || top->FindChild("leveloverwin", kAnyDepth) == nullptr)
        return;
    if (TWindowManager* manager = Manager())
        manager->PopModal();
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

void GameWindow::SetupUpgradeScreen() {}

void GameWindow::GoToNextLevel()
{
    // A second call, or one while the level plays, would rebuild the level under the player.
    if (!mRestaurant || mRestaurant->mPhase.phase != kPhaseOver)
        return;
    // Only moving on ends the tutorial. RestartLevel leaves the flag alone, so a repeated first
    // level is still a tutorial.
    mRestaurant->mTutorialActive = false;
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
    // Marks this fade-out as a restart, the case SwitchLevel tells apart by its argument. The
    // level isn't rebuilt in this call.
    mRestaurant->mPhase.restarting = true;
    CloseLevelOver();
}

// Returns true when the total equals or beats the earlier score. With no earlier score, 0 stands
// in for it, so a first result counts as a best. Career games and a total of 0 are not logged.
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
    // The earlier score is read before the new one is added, so the total can't be compared with
    // itself.
    if (!client->GetPlayerScore(kHiscorePlayerLocal, &earlier, &rank, data, sizeof data))
        earlier = 0;
    client->AddLocalScore(TotalScore(), kHighScoreData);
    return TotalScore() >= earlier;
}

void GameWindow::SendScoreInfo()
{
    HostSendScoreSubmit(TotalScore());
}

// Shows one target at a time: with a goal of 300, a score of 299 shows "goal" and 300 switches to
// "expert". Without a string table the target texts stay as they were, but visibility and score
// are still updated.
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
    return 0;
}

int GameWindow::TotalScore() const
{
    return 0;
}

void GameWindow::Draw()
{
    if (!mRestaurant)
        return;
    T2dDrawing drawing;
    if (!drawing.IsOpen())
        return;
    const TRestaurant& restaurant = *mRestaurant;
    if (!restaurant.IsEndless()) {
        // The dial is drawn before the hand, so the hand lies on top of it.
        DrawHudTexture(kHudClock, kClockCentreX, kClockCentreY);
        if (const auto& hand = restaurant.GetHudTexture(kHudForkTimer)) {
            const TVector2 position{kForkTimerX, kForkTimerY};
            const TVector2 pivot{kForkTimerPivotX, kForkTimerPivotY};
            hand->DrawSprite(&position, 1.0f, 1.0f, restaurant.mHandAngle, &pivot, 0);
        }
    }
    // The closed sign is drawn in both modes; its x comes from mLevelEnd, the state passed to
    // AdvanceCareerLevelEnd.
    DrawHudTexture(kHudClosed, restaurant.mLevelEnd.closingSignX, restaurant.mClosingSignY);
}

void GameWindow::DrawHudTexture(int which, float x, float y) const
{
    if (const auto& texture = mRestaurant->GetHudTexture(static_cast<THudTexture>(which)))
        texture->DrawSprite(TVector2{x, y}, 1.0f, 1.0f, 0.0f, 0);
}

// Draws nothing when FlashPosition returns false. Otherwise the banner is at x 400, the middle of
// the screen, at the height it returned.
void GameWindow::DrawFlash(int which, float time) const
{
    float y = 0.0f;
    if (FlashPosition(time, &y))
        DrawHudTexture(which, kScreenWidth / 2.0f, y);
}

// Runs from the child layer's Draw rather than from GameWindow::Draw, so it opens a 2D bracket of
// its own.
void GameWindow::DrawHud()
{
    if (!mRestaurant)
        return;
    T2dDrawing drawing;
    if (!drawing.IsOpen())
        return;
    const TRestaurant& restaurant = *mRestaurant;
    if (!restaurant.IsEndless()) {
        DrawFlash(kHudExpertScore, restaurant.mExpertFlashTime);
        DrawFlash(kHudGoalCompleted, restaurant.mGoalFlashTime);
        const float idle = restaurant.mLevelEnd.idleTime;
        // The banner shows while idleTime is above 0 and below 1 second: at 0.4 it is drawn at
        // (400, 300), at 1.0 it is gone.
        if (!restaurant.mTutorialActive && idle > 0.0f && idle < kClosingBannerTime)
            DrawHudTexture(kHudClosingTime, kScreenWidth / 2.0f, kScreenHeight / 2.0f);
    }
}

// Uses mWindow without a check, so the task must not outlive its window; the GameWindow destructor
// removes it.
bool TGameWindowTask::Step()
{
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

// Works only as a direct child of a GameWindow; under another parent it draws nothing.
void GameUILayer::Draw()
{
    TWindow* parent = GetParent();
    if (parent != nullptr && parent->IsKindOf(GameWindow::ClassId()))
        static_cast<GameWindow*>(parent)->DrawHud();
}
