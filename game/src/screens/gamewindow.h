// The level screen: owns the restaurant, ticks it with a 16 ms task, draws it, turns input into
// its calls and shows what it reports (fade, panels, stars, coin jar); publishes the level
// screen's script functions; and the HUD layer drawn over it.
#pragma once
#include <memory>

#include "task.h"
#include "window.h"
#include "xml.h"

#include "screens/cursorset.h"
#include "screens/fullscreenwindow.h"
#include "sim/restaurant.h"
#include "sim/restauranthost.h"

class CoinJar;
class ScreenFade;
class TModalWindow;
class TSound;
class TGameWindowTask;
class UpgradeAnim;

constexpr int kGameTickMs = 16;
constexpr int kStarWindows = 5;
constexpr int kDirectChild = 1;

// The text that announces a game mode to the host page; null for a mode it is not told about.
const char* GameReadyModeText(int gameMode, int difficulty);

class GameWindow : public TWindow, private TRestaurantHost {
public:
    // Publishes the script functions, starts the 16 ms task on the top modal window, reads the
    // settings and tells the host page the game is ready.
    GameWindow();
    // Takes the task back from the top modal window and frees the restaurant.
    ~GameWindow() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new GameWindow(); }

    // Starts the first level with its intro, once the script built the layout.
    void PostCreate() override;
    // The restaurant back to front.
    void Draw() override;
    bool AddDirtyRect(TRect* rect) override;

    // One tick: the restaurant's and a full redraw; nothing without a restaurant.
    void Update();
    // The HUD over the layout's lower windows.
    void DrawHud();
    // The level number, goal and score texts.
    void UpdateGoalTexts();

    // Stars from the level; the star windows follow.
    void InitStars();
    // One star less; its window shows the lost star.
    void LoseStar();
    // Opens the level-over panel for a finished level.
    void LevelComplete();

    // --- input ---
    // Picks up a visible waiting group, else sends the waitress to the station under the point.
    bool OnMouseDown(TIntPoint point) override;
    // Drags the held group, or shows what a press would do; always false.
    bool OnMouseMove(TIntPoint point) override;
    // Seats the held group at its preview table or sends it home; always false.
    bool OnMouseUp(TIntPoint point) override;

    // --- script functions ---
    void QuitGame() {}
    // Pauses or resumes the level (nothing before the first level start).
    void PauseGame(bool paused);
    void SetupUpgradeScreen();
    // From the level-over panel only: the next level, without the tutorial.
    void GoToNextLevel();
    // From the level-over panel only: the same level again.
    void RestartLevel();
    // The host page may restart the level: it is on screen and no restart or next level is
    // under way.
    bool CanRestartFromHost() const { return mRestaurant && !mRestaurant->IsSwitchingLevel(); }
    // The host page's restart, once the panels above are gone: the same level again through the
    // fade-out, from its intro, play, the new look or the level-over panel alike.
    void RestartFromHost();
    // True when an endless score at least matches the player's earlier one; records it.
    bool LogHighScore();
    void SendScoreInfo();

    // The restaurant of the current level; null before the first level start.
    TRestaurant* GetRestaurant() const { return mRestaurant.get(); }
    ScreenFade* GetScreenFade() const { return mScreenFade; }

private:
    // TRestaurantHost
    void SetFade(float alpha) override;
    void ReportPaused(bool paused) override;
    void SubmitScore(int score) override;
    void ShowLevelIntro() override;
    void ShowLevelOver(bool passed, bool gameOver) override;
    void ShowStars(int stars) override;
    void ShowStarLost(int number) override;
    void SubLevelReached(bool offerUpgrades) override;
    void ShowScore() override { UpdateGoalTexts(); }
    void CapturePointer(bool take) override;
    void SetCursor(int index) override { mCursors.SetCursor(index); }
    void PressClick() override { mCursors.PressClick(); }
    void GroupSeated() override;
    void ResetCoinJar() override;
    void FlashCoinJar() override;
    void UpdateCoinJar(float dt, int levelScore, int goal, int expertGoal, bool endless) override;

    // Makes the restaurant when there is none and starts the current level.
    void StartLevel();
    void RegisterScriptFunctions();
    void UnregisterScriptFunctions();
    // Slides the open level-over panel out (it closes its modal window when gone).
    void CloseLevelOver();
    // Slides the named window under a panel in or out on the top modal window.
    void SlidePanel(TWindow* under, const char* name, int direction);
    void FillLevelOver(TModalWindow* modal, bool passed, bool gameOver);
    // The star window of the number when it shows a bitmap.
    void ShowStar(int number, const char* image);

    TXmlNode mSettings;  // read by the restaurant, so made first
    std::unique_ptr<TRestaurant> mRestaurant;
    UpgradeAnim* mUpgradeAnim = nullptr;
    CoinJar* mCoinJar = nullptr;
    std::shared_ptr<TSound> mSeatSound;
    ScreenFade* mScreenFade = nullptr;
    TGameWindowTask* mTask = nullptr;  // owned by a modal window's task list; cleared when it goes
    TCursorSet mCursors;

    friend class TGameWindowTask;
};

// The 16 ms heartbeat of a level screen; runs only while its modal window is on top.
class TGameWindowTask : public TTimedTask {
public:
    explicit TGameWindowTask(GameWindow* window) : mWindow(window) {}
    // Lets the window know it no longer holds a task (its list may delete it first).
    ~TGameWindowTask() override;
    // Ticks the window; false once the window is gone.
    bool Step() override;
    // The window is going: the next step ends the task.
    void ForgetWindow() { mWindow = nullptr; }

private:
    GameWindow* mWindow;
};

// The layer that the level layout places above the restaurant: draws the level screen's HUD.
class GameUILayer : public TWindow {
public:
    ~GameUILayer() override;
    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new GameUILayer(); }
    // The parent's HUD when the parent is a level screen.
    void Draw() override;
};
