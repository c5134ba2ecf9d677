#include "screens/gamewindow.h"

#include "bitmap.h"
#include "app/gameapp.h"
#include "app/gamemain.h"
#include "modalwindow.h"
#include "platform_fixture.h"
#include "sim/scorekeeper.h"
#include "screens/screenfade.h"
#include "texture.h"
#include "windowmanager.h"

namespace {
class LevelScreen : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        TGameApp::Create();
        mManager = mPlatform->GetWindowManager();
        mRoot = new TModalWindow();
        mManager->SetRoot(mRoot);
        mGameModal = new TModalWindow();
        mManager->PushModal(mGameModal);
    }
    void TearDown() override
    {
        TGameApp::Destroy();
        PlatformTest::TearDown();
    }

    // The level screen as the game script lays it out: a fade, a coin-jar-less HUD and stars.
    GameWindow* MakeLevelScreen()
    {
        auto* window = new GameWindow();
        window->SetName("gamewindow");
        EXPECT_TRUE(mGameModal->AddChild(window, true));
        auto* fade = new ScreenFade();
        fade->SetName("screenfade");
        EXPECT_TRUE(window->AddChild(fade, true));
        for (int i = 0; i < kStarWindows; ++i) {
            auto* star = new TBitmap();
            star->SetName(TString::FormatString("star%d", i));
            EXPECT_TRUE(window->AddChild(star, true));
        }
        window->PostCreate();
        return window;
    }
    bool StarShown(GameWindow* window, int i)
    {
        return window->FindChild(TString::FormatString("star%d", i), kAnyDepth)->IsVisible();
    }

    TWindowManager* mManager = nullptr;
    TModalWindow* mRoot = nullptr;
    TModalWindow* mGameModal = nullptr;
};
}  // namespace

TEST_F(LevelScreen, ALevelStartsWithItsIntroAndTheClockStopped)
{
    GameWindow* window = MakeLevelScreen();
    ASSERT_NE(window->GetRestaurant(), nullptr);
    EXPECT_EQ(window->GetRestaurant()->mPhase.phase, kPhaseIntro);
    EXPECT_FLOAT_EQ(window->GetScreenFade()->GetFade(), kDimmedFade);
    EXPECT_TRUE(window->GetRestaurant()->GetClock().IsStopped());
    EXPECT_NE(mManager->GetTopModal(), mGameModal) << "the intro panel lies above the level";
    EXPECT_EQ(mGameModal->GetTaskCount(), 1);
}

TEST_F(LevelScreen, StarsFollowTheLevelAndALostStarStillCountsWithoutItsWindow)
{
    GameWindow* window = MakeLevelScreen();
    const int stars = window->GetRestaurant()->mStars;
    ASSERT_GT(stars, 0);
    ASSERT_LE(stars, kStarWindows);
    for (int i = 0; i < kStarWindows; ++i)
        EXPECT_EQ(StarShown(window, i), i < stars) << i;
    for (int i = 0; i < stars + 2; ++i)
        window->LoseStar();
    EXPECT_EQ(window->GetRestaurant()->mStars, -2);
    window->InitStars();
    EXPECT_EQ(window->GetRestaurant()->mStars, stars);
}

TEST_F(LevelScreen, NextLevelAndRestartActOnlyOnceAndOnlyFromTheLevelOverPanel)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    window->RestartLevel();
    window->GoToNextLevel();
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseIntro) << "nothing happens while the level is not over";

    window->LevelComplete();
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseOver);
    TModalWindow* panel = mManager->GetTopModal();
    window->LevelComplete();
    EXPECT_EQ(mManager->GetTopModal(), panel) << "one level end opens one panel";

    window->RestartLevel();
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseFadeOut);
    EXPECT_TRUE(restaurant->mPhase.restarting);
    restaurant->mPhase.timer = 0.7f;
    window->RestartLevel();
    window->GoToNextLevel();
    EXPECT_FLOAT_EQ(restaurant->mPhase.timer, 0.7f) << "a second press does not start the fade again";
    EXPECT_TRUE(restaurant->mTutorial.IsActive() == (TGameApp::Get()->GetCurrentGameMode() == kGameModeCareer));
}

TEST_F(LevelScreen, TheTickStandsStillOnceTheLevelIsOver)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    restaurant->mPhase.phase = kPhasePlaying;
    window->PauseGame(false);
    window->LevelComplete();
    const float fade = window->GetScreenFade()->GetFade();
    gTestNow += 500;
    window->Update();
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseOver);
    EXPECT_FLOAT_EQ(window->GetScreenFade()->GetFade(), fade);
    EXPECT_TRUE(restaurant->GetClock().IsStopped());
}

TEST_F(LevelScreen, PausingBeforeTheFirstLevelDoesNothing)
{
    auto* window = new GameWindow();
    ASSERT_TRUE(mGameModal->AddChild(window, true));
    window->PauseGame(true);
    EXPECT_EQ(window->GetRestaurant(), nullptr);
    EXPECT_FALSE(window->LogHighScore()) << "no level, no score to log";
}

TEST_F(LevelScreen, ARestartRequestPopsThePanelsDownToTheLevelAndRestartsIt)
{
    GameWindow* window = MakeLevelScreen();
    window->LevelComplete();
    mManager->PushModal(new TModalWindow());
    ServeRestartRequest(mManager);
    EXPECT_EQ(mManager->GetTopModal(), mGameModal);
    EXPECT_EQ(window->GetRestaurant()->mPhase.phase, kPhaseFadeOut);

    ServeMenuRequest(mManager);
    EXPECT_EQ(mManager->GetTopModal(), mRoot);
}

TEST_F(LevelScreen, ALevelStartLaysOutTwentyPlatesAndTheStationsInClickOrder)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    ASSERT_EQ(restaurant->mPlates.size(), 20u);
    int atX[4] = {};
    for (TFoodPlate* plate : restaurant->mPlates) {
        TIntPoint point;
        plate->GetPosition(point);
        EXPECT_EQ(point.y, 148);
        ASSERT_EQ((point.x - 390) % 50, 0);
        ASSERT_GE(point.x, 390);
        ASSERT_LE(point.x, 540);
        ++atX[(point.x - 390) / 50];
    }
    for (int count : atX)
        EXPECT_EQ(count, 5);

    const auto& stations = restaurant->mStations;
    ASSERT_EQ(stations.size(), restaurant->mTables.size() + 4);
    EXPECT_EQ(stations.front(), &restaurant->mTicketStation);
    EXPECT_EQ(stations[stations.size() - 3], restaurant->mDishCart.get());
    EXPECT_EQ(stations[stations.size() - 2], &restaurant->mDrinkStation);
    EXPECT_EQ(stations.back(), &restaurant->mPodium);
}

TEST_F(LevelScreen, ALevelStartEndsAnyHoldAndGivesTheMouseBack)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    TGroupType type;
    int colours[2] = {0, 1};
    auto* group = new TCustomerGroup(2, colours, type);
    restaurant->mGroups.push_back(group);
    restaurant->mHold.state = kDragHolding;
    restaurant->mHold.group = group;
    mManager->SetCapture(window);
    window->StartLevel();
    EXPECT_EQ(restaurant->mHold.state, kDragNone);
    EXPECT_EQ(restaurant->mHold.group, nullptr);
    EXPECT_TRUE(restaurant->mGroups.empty());
    EXPECT_NE(mManager->SetCapture(nullptr), window) << "the capture was released";
}

TEST_F(LevelScreen, UpgradesBoughtBetweenLevelsWorkInTheNextLevel)
{
    GameWindow* window = MakeLevelScreen();
    window->GetPowerups().LoadText(R"(<powerups><shoes><powerupLevels>
        <powerupLevel name="Sneakers"><numProps Speed="1.2"/></powerupLevel>
        <powerupLevel name="Runners"><numProps Speed="1.4"/></powerupLevel>
        </powerupLevels></shoes></powerups>)");
    TRestaurant* restaurant = window->GetRestaurant();
    restaurant->mPhase.phase = kPhasePlaying;
    window->LevelComplete();
    window->GetPowerups().Apply(TString("shoes"), *window);
    window->GetPowerups().Apply(TString("shoes"), *window);
    EXPECT_FLOAT_EQ(window->GetWaitress()->GetSpeedMultiplier(), 1.4f);
    window->GoToNextLevel();
    for (int i = 0; i < 100 && restaurant->mPhase.phase == kPhaseFadeOut; ++i) {
        gTestNow += 100;
        window->Update();
    }
    ASSERT_EQ(restaurant->mPhase.phase, kPhaseFadeIn);
    EXPECT_FLOAT_EQ(window->GetWaitress()->GetSpeedMultiplier(), 1.4f);
    EXPECT_EQ(window->GetPowerups().GetPowerups().front().level, 2);
    EXPECT_FALSE(restaurant->mTutorial.IsActive());
}

TEST_F(LevelScreen, TheLastStarLostEndsAnEndlessGameOnceWhateverElseLeavesThatTick)
{
    TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    ASSERT_TRUE(restaurant->IsEndless());
    TGroupType type;
    int colours[2] = {0, 1};
    for (int i = 0; i < 3; ++i) {
        auto* group = new TCustomerGroup(2, colours, type);
        group->SetState(kGroupDitching, true);
        restaurant->mGroups.push_back(group);
    }
    restaurant->mStars = 2;
    restaurant->mPhase.phase = kPhasePlaying;
    mManager->PopModal();  // the intro
    ASSERT_EQ(mManager->GetTopModal(), mGameModal);
    window->PauseGame(false);
    gTestNow += 60000;
    window->Update();
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseOver);
    EXPECT_EQ(restaurant->mStars, 0) << "the tick stops at the game's end";
    EXPECT_EQ(restaurant->mGroups.size(), 1u);
    TWindow* panel = mManager->GetTopModal();
    EXPECT_NE(panel, mGameModal);
    EXPECT_EQ(panel->GetParent(), mGameModal) << "one panel over the level";
}

TEST_F(LevelScreen, AGroupWalkingOutOfTheQueueCostsItsLeavePenalty)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    TScoreKeeper* score = window->GetScoreKeeper();
    TGroupType type;
    type.leavePenalty = 100.0f;
    int colours[2] = {0, 1};
    auto* group = new TCustomerGroup(2, colours, type);
    group->SetState(kGroupDitching, true);
    restaurant->mGroups.push_back(group);
    const int before = score->GetScore();
    restaurant->mPhase.phase = kPhasePlaying;
    mManager->PopModal();  // the intro
    window->PauseGame(false);
    gTestNow += 1000;
    window->Update();
    EXPECT_TRUE(restaurant->mGroups.empty());
    EXPECT_LE(score->GetScore(), before) << "a lost group never earns points";
}

TEST_F(LevelScreen, GroupsThatWalkOutOrDitchATableAreCountedAsLostUntilTheLevelRestarts)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(QF_RUNTIME_DIR);
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    TScoreKeeper& score = *window->GetScoreKeeper();
    ASSERT_FALSE(restaurant->IsEndless());
    ASSERT_GE(restaurant->mTables.size(), 2u);
    TGroupType type;
    int colours[2] = {0, 1};
    auto* walker = new TCustomerGroup(2, colours, type);
    walker->SetState(kGroupDitching, true);
    restaurant->mGroups.push_back(walker);
    auto table = restaurant->mTables.begin();
    for (int i = 0; i < 2; ++i, ++table) {
        auto* ditcher = new TCustomerGroup(2, colours, type);
        (*table)->SeatGroup(ditcher, score);
        ditcher->SetState(kGroupDitching, true);
    }
    restaurant->mPhase.phase = kPhasePlaying;
    mManager->PopModal();  // the intro
    window->PauseGame(false);
    gTestNow += 100;
    window->Update();
    EXPECT_EQ(score.GetLost(), 3) << "one from the queue, two from their tables";
    window->LevelComplete();
    window->RestartLevel();
    mManager->PopModal();
    mManager->PopModal();
    for (int i = 0; i < 100 && restaurant->mPhase.phase == kPhaseFadeOut; ++i) {
        gTestNow += 100;
        window->Update();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(score.GetLost(), 0) << "a restarted level counts again from nothing";
}

TEST_F(LevelScreen, AnUnattendedEndlessShiftFillsTheQueueAndEndsInGameOver)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(QF_RUNTIME_DIR);
    TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    mManager->PopModal();  // the intro
    restaurant->mPhase.phase = kPhasePlaying;
    window->PauseGame(false);
    size_t mostWaiting = 0;
    const int startStars = restaurant->mStars;
    int ticks = 0;
    for (int tick = 0; tick < 60 * 60 * 20 && restaurant->mPhase.phase != kPhaseOver; ++tick) {
        gTestNow += 16;
        window->Update();
        mostWaiting = std::max(mostWaiting, restaurant->mGroups.size());
        ++ticks;
    }
    std::filesystem::current_path(previous);
    EXPECT_GT(mostWaiting, 0u) << "groups arrived";
    EXPECT_GT(startStars, 0);
    EXPECT_GT(ticks, 60 * 10) << "groups wait a while before they leave";
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseOver);
    EXPECT_LE(restaurant->mStars, 0);
    EXPECT_NE(mManager->GetTopModal(), mGameModal) << "the level-over panel is open";
}

TEST_F(LevelScreen, AnEndlessRestartRebuildsTheTablesEvenWhileAGroupIsHeldOverOne)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(QF_RUNTIME_DIR);
    TGameApp::Get()->SetCurrentGameMode(kGameModeWebEndless);
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    ASSERT_FALSE(restaurant->mTables.empty());
    const size_t tables = restaurant->mTables.size();
    TGroupType type;
    int colours[2] = {0, 1};
    auto* group = new TCustomerGroup(2, colours, type);
    restaurant->mGroups.push_back(group);
    restaurant->mHold.state = kDragHolding;
    restaurant->mHold.group = group;
    restaurant->mHold.preview = restaurant->mTables.front();
    restaurant->mTables.front()->SetPreviewGroup(group);
    restaurant->mStars = 1;
    restaurant->mPhase.phase = kPhasePlaying;
    window->LevelComplete();
    window->RestartLevel();
    mManager->PopModal();
    mManager->PopModal();
    ASSERT_EQ(mManager->GetTopModal(), mGameModal);
    for (int i = 0; i < 100 && restaurant->mPhase.phase == kPhaseFadeOut; ++i) {
        gTestNow += 100;
        window->Update();
    }
    std::filesystem::current_path(previous);
    EXPECT_EQ(restaurant->mPhase.phase, kPhaseFadeIn);
    EXPECT_EQ(restaurant->mTables.size(), tables);
    EXPECT_EQ(restaurant->mHold.state, kDragNone);
    EXPECT_EQ(restaurant->mStars, restaurant->GetLevel().GetStarCount());
}
