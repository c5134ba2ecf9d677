/*
 * Joins the level simulation to the window system. The restaurant runs the level, while this
 * window feeds it ticks, mouse input and draw calls and, as its host, carries out requests for
 * panels, stars, sound and the coin jar. The constructor binds the script functions and sets up
 * the tick task; PostCreate then builds the restaurant, starts the level and looks up the child
 * windows. Menu scripts act on the level through those bound functions until the destructor
 * removes them.
 */
#include "screens/gamewindow.h"

#include <algorithm>
#include <cstdio>

#include "bitmap.h"
#include "hiscoreclient.h"
#include "hostlink.h"
#include "modalwindow.h"
#include "platform.h"
#include "sound.h"
#include "stringtable.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "app/gamescript.h"
#include "screens/coinjar.h"
#include "screens/fullscreenwindow.h"
#include "screens/levelpanels.h"
#include "screens/screenfade.h"
#include "screens/upgradeanim.h"
#include "screens/upgradepicker.h"
#include "screens/windowslidetask.h"
#include "sim/gamedraw.h"

namespace {
constexpr const char kSeatSound[] = "audio/sfx/sfx_seat_people_snd.ogg";
constexpr const char kLevelOverScript[] = "scripts/levelover.lua";
constexpr const char kHighScoreData[] = "web";
constexpr int kMaxNumberText = 32;
constexpr int kMaxScoreData = 64;
// UnregisterScriptFunctions walks this list, so it has to name each function that
// RegisterScriptFunctions binds. A name left out would leave a script global that points to a
// deleted window.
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

// Difficulty matters only in the web endless mode, where 0 is easy, 1 is medium and any other
// value counts as hard. An unknown mode gives null, and the constructor then sends no ready
// message.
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
        // The modal window on top at this moment takes the task over. mTask is a second pointer to
        // it, which the task's destructor clears.
        mTask = new TGameWindowTask(this);
        mTask->Schedule(kGameTickMs, true, true, false);
        top->AddTask(mTask);
    }
    // StartLevel hands these settings to the restaurant, so they have to be loaded before
    // PostCreate runs.
    LoadGlobalSettings(mSettings, TGameApp::DataFiles());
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
        // The task lets go of the window first, so that its destructor does not write back into a
        // window that is being destroyed.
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
        LuaUnbindGlobalOf(state, name, this);
}

void GameWindow::PostCreate()
{
    // The restaurant has to exist before the background lookup and EnterIntro below, which use it
    // without a check.
    StartLevel();
    InitStars();
    // An endless level drops the career background, and a career level drops the other one.
    TWindow* other = FindChild(mRestaurant->IsEndless() ? "careerlevelbackground" : "levelbackground", kDirectChild);
    if (other != nullptr && other != this) {
        // The child leaves its parent before it is deleted, so the parent keeps no pointer to a
        // dead window.
        other->GetParent()->RemoveChild(other);
        delete other;
    }
    TWindow* jar = FindChild("coinjar", kAnyDepth);
    // The type is checked before the cast, so a child with the right name but another type counts
    // as absent. The host calls for the jar, the fade and the upgrade animation then do nothing.
    mCoinJar = jar != nullptr && jar->IsKindOf(CoinJar::ClassId()) ? static_cast<CoinJar*>(jar) : nullptr;
    ShowWindow(FindChild("upgrade", kAnyDepth), false);
    TWindow* fade = FindChild("screenfade", kAnyDepth);
    mScreenFade = fade != nullptr && fade->IsKindOf(ScreenFade::ClassId()) ? static_cast<ScreenFade*>(fade) : nullptr;
    TWindow* anim = FindChild("upgradeanim", kAnyDepth);
    mUpgradeAnim = anim != nullptr && anim->IsKindOf(UpgradeAnim::ClassId()) ? static_cast<UpgradeAnim*>(anim) : nullptr;
    // The intro comes last, so that host calls made from here on find the jar, fade and animation
    // pointers already set.
    mRestaurant->EnterIntro();
}

void GameWindow::StartLevel()
{
    // The level and the restaurant are built once; a later call starts the level again on the same
    // objects. With no application the level takes the career form and is not loaded with a
    // restaurant or difficulty.
    if (!mRestaurant) {
        TGameApp* app = TGameApp::Get();
        const bool career = app == nullptr || app->GetCurrentGameMode() == kGameModeCareer;
        auto level = std::make_unique<TLevel>(career ? kLevelModeCareer : kLevelModeEndless, TGameApp::DataFiles());
        level->RegisterScriptFunctions(UiScriptState());
        if (app != nullptr)
            level->Load(app->GetCurrentRestaurant(), app->GetCurrentDifficulty());
        TRestaurantHost& host = *this;
        mRestaurant = std::make_unique<TRestaurant>(mSettings, std::move(level), TGameApp::DataFiles(), host);
    }
    mRestaurant->StartLevel();
}

void GameWindow::Update()
{
    if (!mRestaurant)
        return;
    // The broadcast comes before the tick, so it carries the score as the previous tick left it.
    HostSendScoreBroadcast(mRestaurant->GetTotalScore());
    if (TWindowManager* manager = Manager()) {
        // The focus is taken back on each tick, so another window holds it for one tick at the
        // longest while this one is updated.
        TWindow* previous = manager->GetFocus();
        if (previous != this)
            manager->SetFocus(this);
    }
    mRestaurant->Tick();
    // The redraw is asked for after the tick, so that it shows the state the tick has just
    // produced.
    Invalidate();
}

void GameWindow::SetFade(float alpha)
{
    if (mScreenFade != nullptr)
        mScreenFade->SetFade(alpha);
}

void GameWindow::ReportPaused(bool paused)
{
    HostSetGamePaused(paused);
}

void GameWindow::SubmitScore(int score)
{
    HostSendScoreSubmit(score);
}

void GameWindow::ShowLevelIntro()
{
    if (Manager() != nullptr)
        OpenLevelIntro(mRestaurant->GetTutorial().IsActive(), mRestaurant->GetLevel());
}

void GameWindow::SubLevelReached(bool offerUpgrades)
{
    HostSendGameBreak();
    if (mUpgradeAnim != nullptr)
        mUpgradeAnim->GetPlayer().Play(TString("DoAnim"), false);
    // With no offer a null pointer goes in and ShowWindow does nothing, so the upgrade window
    // keeps its present visibility and is not hidden here.
    ShowWindow(offerUpgrades ? FindChild("upgrade", kAnyDepth) : nullptr, true);
}

void GameWindow::InitStars()
{
    if (mRestaurant)
        mRestaurant->ResetStars();
}

// The first pass shows each star window and lights it, which also undoes the dark image of a lost
// star. The second hides from the top down to the count: with 3 stars, star0 to star2 stay and
// star3 upward go. A count of 0 or less hides them all, and one at or above kStarWindows hides
// none.
void GameWindow::ShowStars(int stars)
{
    char name[kMaxNumberText];
    for (int i = 0; i < kStarWindows; ++i) {
        std::snprintf(name, sizeof name, "star%d", i);
        ShowWindow(FindChild(name, kAnyDepth), true);
        ShowStar(i, "ui/staron");
    }
    for (int i = kStarWindows - 1; i >= stars && i >= 0; --i) {
        std::snprintf(name, sizeof name, "star%d", i);
        ShowWindow(FindChild(name, kAnyDepth), false);
    }
}

void GameWindow::LoseStar()
{
    if (mRestaurant)
        mRestaurant->LoseStar();
}

// A lost star keeps its window and changes only its image, unlike the stars that ShowStars hides.
void GameWindow::ShowStarLost(int number)
{
    ShowStar(number, "ui/staroff");
}

void GameWindow::ShowStar(int number, const char* image)
{
    char name[kMaxNumberText];
    std::snprintf(name, sizeof name, "star%d", number);
    TWindow* window = FindChild(name, kAnyDepth);
    // A number without a bitmap window is ignored, so callers need not check the range.
    if (window == nullptr || !window->IsKindOf(TBitmap::ClassId()))
        return;
    auto* star = static_cast<TBitmap*>(window);
    star->SetTexture(TTexture::Get(TString(image), 0));
    // The alpha is set along with the image, so a star that was partly transparent shows in full.
    star->SetAlpha(TBitmap::kOpaqueAlpha);
}

void GameWindow::LevelComplete()
{
    if (mRestaurant)
        mRestaurant->CompleteLevel();
}

void GameWindow::ShowLevelOver(bool passed, bool gameOver)
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    // The order matters: the script fills the modal window with the panel's children, which
    // FillLevelOver and SlidePanel then look up by name. The window also has to be pushed before
    // the slide, because SlidePanel gives its task to the top modal window.
    auto* modal = new TModalWindow();
    manager->PushModal(modal);
    manager->RunWindowScript(modal, kLevelOverScript);
    FillLevelOver(modal, passed, gameOver);
    SlidePanel(modal, "leveloverbackground", TWindowSlideTask::kSlideIn);
}

void GameWindow::FillLevelOver(TModalWindow* modal, bool passed, bool gameOver)
{
    const TScoreKeeper& score = mRestaurant->GetScoreKeeper();
    TLevelResult result;
    result.served = score.GetServed();
    result.lost = score.GetLost();
    result.levelScore = mRestaurant->GetLevelScore();
    result.score = mRestaurant->GetTotalScore();
    FillLevelOverPanel(modal, mRestaurant->GetLevel(), result, passed, gameOver);
}

void GameWindow::CloseLevelOver()
{
    TModalWindow* top = TopModal();
    // The level-over window is known by its leveloverwin child. If something else is on top, it is
    // left alone.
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
    // The top modal window takes the task over and steps it later, so this returns before the
    // slide has finished.
    top->AddTask(new TWindowSlideTask(panel, direction));
}

void GameWindow::PauseGame(bool paused)
{
    if (mRestaurant)
        mRestaurant->Pause(paused);
}

void GameWindow::SetupUpgradeScreen()
{
    // The picker is looked for in the top modal window and the upgrade window under this one,
    // hence the two separate searches.
    TModalWindow* top = TopModal();
    TWindow* picker = top != nullptr ? top->FindChild("upgradepicker", kAnyDepth) : nullptr;
    if (picker == nullptr || !picker->IsKindOf(UpgradePicker::ClassId()))
        return;
    static_cast<UpgradePicker*>(picker)->SetupOffers(mRestaurant.get(), FindChild("upgrade", kAnyDepth));
}

void GameWindow::GoToNextLevel()
{
    // The panel closes only when the restaurant accepts the move; after a refusal it stays open.
    // RestartLevel follows the same rule.
    if (mRestaurant && mRestaurant->GoToNextLevel())
        CloseLevelOver();
}

void GameWindow::RestartLevel()
{
    if (mRestaurant && mRestaurant->RestartLevel())
        CloseLevelOver();
}

void GameWindow::RestartFromHost()
{
    if (mRestaurant)
        mRestaurant->RestartFromHost();
}

// Stores the total score of an endless level and tells whether it is at least as good as the
// earlier one. A career level, a score of 0 or a missing score client gives false and stores
// nothing.
bool GameWindow::LogHighScore()
{
    if (!mRestaurant || !mRestaurant->IsEndless() || mRestaurant->GetTotalScore() == 0)
        return false;
    TGameApp* app = TGameApp::Get();
    THiscoreClient* client = app != nullptr ? app->GetHiscoreClient() : nullptr;
    if (client == nullptr)
        return false;
    int earlier = 0;
    int rank = 0;
    char data[kMaxScoreData];
    // The earlier score has to be read before the new one is added, or the new score could be
    // compared with itself. A failed read counts as 0, so a first score gives true; so does a tie,
    // such as 500 against 500.
    if (!client->GetPlayerScore(kHiscorePlayerLocal, &earlier, &rank, data, sizeof data))
        earlier = 0;
    client->AddLocalScore(mRestaurant->GetTotalScore(), kHighScoreData);
    return mRestaurant->GetTotalScore() >= earlier;
}

void GameWindow::SendScoreInfo()
{
    HostSendScoreSubmit(mRestaurant ? mRestaurant->GetTotalScore() : 0);
}

void GameWindow::UpdateGoalTexts()
{
    if (!mRestaurant)
        return;
    TLevel& level = mRestaurant->GetLevel();
    const int levelScore = mRestaurant->GetLevelScore();
    TStringTable* strings = GetPlatform() != nullptr ? GetPlatform()->GetStringTable() : nullptr;
    // Every HUD value reads with its label, as the goal does ("Level: 2", "Score: 120"); a table
    // without the label shows the bare value.
    auto labelled = [strings](const char* label, const TString& value) {
        const TString key(label);
        return strings != nullptr && strings->FindEntry(key) != nullptr ? strings->GetString(key, value) : value;
    };
    SetWindowText(FindChild("levelval", kAnyDepth), labelled("hudlevel", level.GetLevelNumberText()));
    // The goal text gives way to the expert goal at the exact goal: with a goal of 200, a level
    // score of 199 still shows the goal and 200 shows the expert goal.
    const bool reached = levelScore >= level.GetGoal();
    TWindow* goal = FindChild("goal", kAnyDepth);
    TWindow* expert = FindChild("expert", kAnyDepth);
    if (strings != nullptr && !reached)
        SetWindowText(goal, strings->GetString(TString("goal"), Number(level.GetGoal())));
    if (strings != nullptr && reached)
        SetWindowText(expert, strings->GetString(TString("expertgoal"), Number(level.GetExpertGoal())));
    // These calls stand outside the string table checks, so the two texts swap even when there is
    // no table to fill them from.
    ShowWindow(goal, !reached);
    ShowWindow(expert, reached);
    SetWindowText(FindChild("scoreval", kAnyDepth), labelled("hudscore", Number(levelScore)));
}

void GameWindow::Draw()
{
    if (mRestaurant)
        mRestaurant->Draw();
}

void GameWindow::DrawHud()
{
    if (mRestaurant)
        mRestaurant->DrawHud();
}

// Without a restaurant the answer is false, the same as for a press that the restaurant does not
// take. The move and release handlers do likewise.
bool GameWindow::OnMouseDown(TIntPoint point)
{
    return mRestaurant && mRestaurant->MouseDown(point);
}

bool GameWindow::OnMouseMove(TIntPoint point)
{
    return mRestaurant && mRestaurant->MouseMove(point);
}

bool GameWindow::OnMouseUp(TIntPoint)
{
    return mRestaurant && mRestaurant->MouseUp();
}

void GameWindow::CapturePointer(bool take)
{
    TWindowManager* manager = Manager();
    if (manager == nullptr)
        return;
    if (take)
        manager->SetCapture(this);
    else
        manager->ReleaseCapture(this);
}

void GameWindow::GroupSeated()
{
    if (mSeatSound)
        mSeatSound->Play(false);
}

void GameWindow::ResetCoinJar()
{
    if (mCoinJar != nullptr)
        mCoinJar->Reset();
}

void GameWindow::FlashCoinJar()
{
    if (mCoinJar != nullptr)
        mCoinJar->FlashDollar();
}

void GameWindow::UpdateCoinJar(float dt, int levelScore, int goal, int expertGoal, bool endless)
{
    if (mCoinJar != nullptr)
        mCoinJar->Update(dt, levelScore, goal, expertGoal, endless);
}

// Clearing the window's pointer keeps the window's destructor from deleting this task a second
// time. The pointer is left alone if the window has since come to hold another task.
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

// The HUD is drawn by the direct parent, which holds the restaurant; under any other kind of
// window this layer draws nothing.
void GameUILayer::Draw()
{
    TWindow* parent = GetParent();
    if (parent != nullptr && parent->IsKindOf(GameWindow::ClassId()))
        static_cast<GameWindow*>(parent)->DrawHud();
}
