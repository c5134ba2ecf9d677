/*
 * Drives a GameWindow through the phases of a level, with the window tree built by hand instead of
 * by the game script. The tests move time by adding milliseconds to gTestNow and then calling
 * Update, so fades run without real waiting. Player actions are direct calls such as PauseGame,
 * LevelComplete and GoToNextLevel, and the host page's requests go through ServeRestartRequest and
 * ServeMenuRequest. Results are read from two places: the window's TRestaurant, which holds phase,
 * timer, clock, stars and score, and the window manager's stack of modal windows.
 */
#include "screens/gamewindow.h"

#include "bitmap.h"
#include "modalwindow.h"
#include "platform_fixture.h"
#include "texture.h"
#include "windowmanager.h"

#include "app/gameapp.h"
#include "app/gamemain.h"
#include "screens/screenfade.h"

namespace {
// The modal stack starts as mRoot with mGameModal above it, and panels of the level go on top of
// that. The top modal window being mGameModal therefore means that no panel is open.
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
        // Comes last, so that the fade and the stars can already be found by name. A window that
        // was only added to the modal has no restaurant yet; after this call the level stands in
        // its intro, with the panel open.
        window->PostCreate();
        return window;
    }
    // One tick of the level screen after ms of platform time.
    static void Tick(GameWindow* window, uint32_t ms)
    {
        gTestNow += ms;
        window->Update();
    }
    // Uses the child without a null check, so i must be from 0 to kStarWindows - 1 and the window
    // must come from MakeLevelScreen.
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
    EXPECT_EQ(window->GetRestaurant()->GetPhase().phase, kPhaseIntro);
    EXPECT_FLOAT_EQ(window->GetScreenFade()->GetFade(), kDimmedFade);
    EXPECT_TRUE(window->GetRestaurant()->GetClock().IsStopped());
    EXPECT_NE(mManager->GetTopModal(), mGameModal) << "the intro panel lies above the level";
    EXPECT_EQ(mGameModal->GetTaskCount(), 1);
}

TEST_F(LevelScreen, StarsFollowTheLevelAndALostStarStillCountsWithoutItsWindow)
{
    GameWindow* window = MakeLevelScreen();
    const int stars = window->GetRestaurant()->GetStars();
    ASSERT_GT(stars, 0);
    ASSERT_LE(stars, kStarWindows);
    for (int i = 0; i < kStarWindows; ++i)
        EXPECT_EQ(StarShown(window, i), i < stars) << i;
    // Two losses more than there are stars: with 5 stars, 7 losses leave the count at -2. The
    // count is not held at zero, and the last losses have no visible star left to hide.
    for (int i = 0; i < stars + 2; ++i)
        window->LoseStar();
    EXPECT_EQ(window->GetRestaurant()->GetStars(), -2);
    window->InitStars();
    EXPECT_EQ(window->GetRestaurant()->GetStars(), stars);
}

TEST_F(LevelScreen, NextLevelAndRestartActOnlyOnceAndOnlyFromTheLevelOverPanel)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    window->RestartLevel();
    window->GoToNextLevel();
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseIntro) << "nothing happens while the level is not over";

    // The level can be completed straight from the intro; it need not have been played first.
    window->LevelComplete();
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseOver);
    TModalWindow* panel = mManager->GetTopModal();
    window->LevelComplete();
    EXPECT_EQ(mManager->GetTopModal(), panel) << "one level end opens one panel";

    window->RestartLevel();
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseFadeOut);
    EXPECT_TRUE(restaurant->GetPhase().restarting);
    // Two ticks of 100 ms move the fade on, so that the timer has a value worth comparing. Were it
    // still zero, a fade started afresh by the second press could go unnoticed.
    for (int i = 0; i < 2; ++i) {
        gTestNow += 100;
        window->Update();
    }
    const float timer = restaurant->GetPhase().timer;
    ASSERT_GT(timer, 0.0f);
    window->RestartLevel();
    window->GoToNextLevel();
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseFadeOut);
    EXPECT_FLOAT_EQ(restaurant->GetPhase().timer, timer) << "a second press does not start the fade again";
    // Compares two truth values, so the check holds for whichever game mode is current: the
    // tutorial is active in career mode and inactive in the others.
    EXPECT_TRUE(restaurant->GetTutorial().IsActive() == (TGameApp::Get()->GetCurrentGameMode() == kGameModeCareer));
}

TEST_F(LevelScreen, TheTickStandsStillOnceTheLevelIsOver)
{
    GameWindow* window = MakeLevelScreen();
    TRestaurant* restaurant = window->GetRestaurant();
    // Ends the stop that the intro puts on the clock, so that the stopped clock checked at the end
    // comes from the level's completion and not from the intro.
    window->PauseGame(false);
    window->LevelComplete();
    const float fade = window->GetScreenFade()->GetFade();
    gTestNow += 500;
    window->Update();
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseOver);
    EXPECT_FLOAT_EQ(window->GetScreenFade()->GetFade(), fade);
    EXPECT_TRUE(restaurant->GetClock().IsStopped());
}

TEST_F(LevelScreen, PausingBeforeTheFirstLevelDoesNothing)
{
    // Built without PostCreate on purpose, which leaves the window without a restaurant.
    auto* window = new GameWindow();
    ASSERT_TRUE(mGameModal->AddChild(window, true));
    window->PauseGame(true);
    EXPECT_EQ(window->GetRestaurant(), nullptr);
    EXPECT_FALSE(window->LogHighScore()) << "no level, no score to log";
}

TEST_F(LevelScreen, AMenuRequestPopsEveryModalWindowAboveTheRoot)
{
    MakeLevelScreen();
    // Now three modal windows lie above the root: the game's own, the intro panel and this one.
    mManager->PushModal(new TModalWindow());
    ServeMenuRequest(mManager);
    EXPECT_EQ(mManager->GetTopModal(), mRoot);
}

// The host page's restart from every phase of a level, with a panel of its own above whatever the
// phase opened: the same level again through the fade-out and back to its intro, or nothing while
// a restart or the next level is already under way.
TEST_F(LevelScreen, TheHostPageRestartsTheLevelFromEveryPhaseButASwitchUnderWay)
{
    // The course of a level as a player takes it: intro, brighten, play, level over, then the
    // next level's fades, new look and dim.
    const int course[] = {kPhaseIntro, kPhaseBrighten, kPhasePlaying, kPhaseOver,
                          kPhaseFadeOut, kPhaseFadeIn,  kPhaseNewLook, kPhaseDim};
    for (int target : course) {
        SCOPED_TRACE(target);
        // A round may leave panels open, such as the test's own after an ignored request. They go
        // first, then the old level screen, so that each target starts from a new level in its
        // intro.
        while (mManager->GetTopModal() != mGameModal)
            mManager->PopModal();
        mGameModal->DestroyChildren();
        GameWindow* window = MakeLevelScreen();
        TRestaurant* restaurant = window->GetRestaurant();
        // Only intro, playing and over wait for the player and need an action here; the other
        // phases pass with time alone. The target is tested before the switch, so a phase once
        // reached is not left again. The limit of 200 ticks, 20 seconds of platform time, ends the
        // loop if the target never comes.
        for (int step = 0; step < 200 && restaurant->GetPhase().phase != target; ++step) {
            switch (restaurant->GetPhase().phase) {
            case kPhaseIntro:
                mManager->PopModal();  // as "letsplay" does, once the panel has slid out
                window->PauseGame(false);
                break;
            case kPhasePlaying:
                window->LevelComplete();
                break;
            case kPhaseOver:
                window->GoToNextLevel();
                mManager->PopModal();
                break;
            default:
                break;
            }
            Tick(window, 100);
        }
        ASSERT_EQ(restaurant->GetPhase().phase, target);
        // Read here and not at the start of the round, because the later targets lie beyond
        // GoToNextLevel and the level may have changed by then.
        const TString level = restaurant->GetLevel().GetLevelNumberText();
        const float timer = restaurant->GetPhase().timer;
        auto* panel = new TModalWindow();
        mManager->PushModal(panel);

        ServeRestartRequest(mManager);
        // A switch is already under way in these two phases, so the request must leave the panel,
        // the phase and the timer as they were.
        if (target == kPhaseFadeOut || target == kPhaseFadeIn) {
            EXPECT_EQ(mManager->GetTopModal(), panel);
            EXPECT_EQ(restaurant->GetPhase().phase, target);
            EXPECT_FLOAT_EQ(restaurant->GetPhase().timer, timer);
            continue;
        }
        EXPECT_EQ(mManager->GetTopModal(), mGameModal) << "the panels above the level are gone";
        EXPECT_EQ(restaurant->GetPhase().phase, kPhaseFadeOut);
        EXPECT_TRUE(restaurant->GetPhase().restarting);
        // Gives the score something to lose, so that the zero expected at the end shows a real
        // reset even when no points were made on the way to the target.
        restaurant->GetScoreKeeper().AddPoints(50, 0.0f, 0.0f);
        // Nothing calls PauseGame(false) here, although intro and level over are reached with the
        // clock stopped, so the restart itself has to get the fades running. At most 50 ticks, 5
        // seconds of platform time, are allowed.
        for (int step = 0; step < 50 && restaurant->GetPhase().phase != kPhaseIntro; ++step)
            Tick(window, 100);
        EXPECT_EQ(restaurant->GetPhase().phase, kPhaseIntro) << "the fades ran on the level clock";
        EXPECT_NE(mManager->GetTopModal(), mGameModal) << "the intro shows again";
        EXPECT_TRUE(restaurant->GetClock().IsStopped()) << "until the player starts the level";
        EXPECT_EQ(restaurant->GetLevel().GetLevelNumberText(), level) << "the same level";
        EXPECT_EQ(restaurant->GetLevelScore(), 0);
    }
}
