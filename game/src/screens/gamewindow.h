// The level screen: owns the restaurant and drives it with a 16 ms task through the level's
// phases; publishes the level screen's script functions; and the HUD layer drawn over it.
#pragma once
#include <memory>

#include "screens/cursorset.h"
#include "screens/fullscreenwindow.h"
#include "sim/levelphases.h"
#include "sim/powerups.h"
#include "sim/restaurant.h"
#include "task.h"
#include "sim/upgradeowner.h"
#include "window.h"
#include "xml.h"

class ScreenFade;
class TModalWindow;
class TScoreKeeper;
class TSound;
class TGameWindowTask;
class UpgradeAnim;

constexpr int kGameTickMs = 16;
constexpr int kStarWindows = 5;
constexpr int kDirectChild = 1;

// The text that announces a game mode to the host page; null for a mode it is not told about.
const char* GameReadyModeText(int gameMode, int difficulty);

class GameWindow : public TWindow, private TPhaseHost {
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

    // One tick: the phase's work and a full redraw; nothing without a restaurant.
    void Update();
    // The HUD over the layout's lower windows.
    void DrawHud();
    // The level number, goal and score texts.
    void UpdateGoalTexts();

    // Resets the restaurant for the current level and starts its clock.
    void StartLevel();
    // Opens the level intro panel and stops the level clock.
    void ShowLevelIntro() override;
    // Stars from the level; the star windows follow.
    void InitStars();
    // One star less; its window shows the lost star.
    void LoseStar();
    // Opens the level-over panel for a finished level.
    void LevelComplete();
    // Opens the level-over panel for an endless game without stars.
    void EndlessGameOver();
    // The career level's closing, or the endless level's next sub-level.
    void CheckLevelEnd(float dt);

    // --- input ---
    // Picks up a visible waiting group, else sends the waitress to the station under the point.
    bool OnMouseDown(TIntPoint point) override;
    // Drags the held group, or shows what a press would do; always false.
    bool OnMouseMove(TIntPoint point) override;
    // Seats the held group at its preview table or sends it home; always false.
    bool OnMouseUp(TIntPoint point) override;
    // Queues the station (or else the ready plate) under the point for the waitress.
    bool ClickStation(TIntPoint point);
    // A station or a ready plate lies under the point.
    bool IsStationAt(TIntPoint point) const;
    void LayoutQueue();
    void DrawQueue();
    void AddTablesToDrawList();
    // Click order: ticket station, the tables, dish cart, drink station, podium.
    void RebuildStationList();
    // The level's next upgrade table joins the floor.
    void RelayoutTables();

    // --- power-up effects ---
    TWaitress* GetWaitress() const;
    bool HasNewTable() const;
    void ApplyStereo(float multiplier);
    void ApplyMaitred(float multiplier);
    void ApplyOven(float seconds);
    void EnableDrinkStation(float refreshSeconds, int mood);
    void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints);
    TPowerups& GetPowerups() { return mPowerups; }
    TScoreKeeper* GetScoreKeeper() const { return mScoreKeeper.get(); }

    // --- script functions ---
    void QuitGame() {}
    // Pauses or resumes the level (nothing before the first level start).
    void PauseGame(bool paused);
    void SetupUpgradeScreen();
    // From the level-over panel only: the next level, without the tutorial.
    void GoToNextLevel();
    // From the level-over panel only: the same level again.
    void RestartLevel();
    // True when an endless score at least matches the player's earlier one; records it.
    bool LogHighScore();
    void SendScoreInfo();

    TRestaurant* GetRestaurant() const { return mRestaurant.get(); }
    void PlaySeatSound();
    ScreenFade* GetScreenFade() const { return mScreenFade; }

private:
    // TPhaseHost
    void SetFade(float alpha) override;
    void ResumeLevel() override;
    void SwitchLevel(bool restarting) override;
    void ShowNewLook(bool newLook) override;
    void Play(float dt) override;

    // The bought upgrades work again on the restaurant that a level start rebuilt.
    void ReapplyUpgrades();
    // A group or table lost in an endless level costs a star; the last one ends the game.
    void LoseEndlessStar();
    // The first eight groups take their tick; those that gave up leave.
    void UpdateGroups(float dt);
    void DrawStations();
    void RegisterScriptFunctions();
    void UnregisterScriptFunctions();
    // The level-over panel in a new modal window; the level stands still behind it.
    void OpenLevelOver(bool passed, bool gameOver);
    // Slides the open level-over panel out (it closes its modal window when gone).
    void CloseLevelOver();
    // Slides the named window under a panel in or out on the top modal window.
    void SlidePanel(TWindow* under, const char* name, int direction);
    void FillLevelOver(TModalWindow* modal, bool passed, bool gameOver);
    // The star window of the number when it shows a bitmap.
    void ShowStar(int number, const char* image);
    void DrawHudTexture(int which, float x, float y) const;
    // A goal banner shown for time seconds.
    void DrawFlash(int which, float time) const;
    int LevelScore() const;
    int TotalScore() const;

    std::unique_ptr<TRestaurant> mRestaurant;
    std::unique_ptr<TScoreKeeper> mScoreKeeper;
    TXmlNode mSettings;
    UpgradeAnim* mUpgradeAnim = nullptr;
    std::unique_ptr<TUpgradeOwnerOf<GameWindow>> mUpgradeOwner;
    TPowerups mPowerups;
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
