// The restaurant of a level: its level and level clock, the waiting groups, the tables and
// stations, cook, waitress, tutorial, score and power-ups; the phases of the level and its tick.
// It keeps its own rules and tells the screen that shows it what happened through its host.
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "animation.h"
#include "task.h"
#include "xml.h"

#include "data/globalsettings.h"
#include "sim/cook.h"
#include "sim/customergroup.h"
#include "sim/dishcart.h"
#include "sim/drinkstation.h"
#include "sim/foodplate.h"
#include "sim/level.h"
#include "sim/levelphases.h"
#include "sim/podium.h"
#include "sim/powerups.h"
#include "sim/queueinput.h"
#include "sim/restauranthost.h"
#include "sim/scorekeeper.h"
#include "sim/table.h"
#include "sim/ticketstation.h"
#include "sim/tutorial.h"
#include "sim/upgradeowner.h"
#include "sim/upgradesequence.h"
#include "sim/waitress.h"

class TTexture;

// The HUD pictures of the level screen.
enum THudTexture {
    kHudGoalCompleted,
    kHudExpertScore,
    kHudForkTimer,
    kHudClock,
    kHudClosed,
    kHudClosingTime,
    kHudTextureCount
};

// One entry of the depth-sorted draw list: a table or the waitress at its y.
struct TDrawEntry {
    int key = 0;
    TWaitress* waitress = nullptr;
    TTable* table = nullptr;
};

using TTableList = std::list<std::unique_ptr<TTable>>;
using TGroupHold = TQueueHold<TCustomerGroup, TTable>;

class TRestaurant : public TGroupQueue, public TUpgradeOwner, private TPhaseHost, private TPowerupTarget {
public:
    // The level (career levels come with the tutorial on) with the waitress, score keeper and
    // level timings from the settings (not owned, they outlive it) and the power-ups read through
    // files; host (not owned) hears what happens.
    TRestaurant(const TXmlNode& settings, std::unique_ptr<TLevel> level, const TDataFiles& files, TRestaurantHost& host);
    ~TRestaurant() override;
    TRestaurant(const TRestaurant&) = delete;
    TRestaurant& operator=(const TRestaurant&) = delete;

    // --- the course of the level ---
    // Resets the floor, plates, queue and stations for a new start of play of the level, starts
    // the score's level and the level clock; ends any hold.
    void StartLevel();
    // The level's start: its intro, dimmed, with the clock stopped.
    void EnterIntro();
    // One tick: the level-clock time since the previous one through the phase machine; nothing
    // once the level is over.
    void Tick();
    // One tick of play with dt seconds: arrivals, actors, lost groups, the level end, the score.
    void Play(float dt) override;
    // The career level's close: a missed goal costs a star (the last one ends the game), then the
    // level-over panel.
    void CompleteLevel();
    // An endless game without stars is over (once).
    void EndEndlessGame();
    // Every star of the level back.
    void ResetStars();
    // One star less; its window shows it lost.
    void LoseStar();
    // Pauses or resumes the level clock, telling the host page.
    void Pause(bool paused);
    // From the level-over panel only: the next level, without the tutorial; false otherwise.
    bool GoToNextLevel();
    // From the level-over panel only: the same level again; false otherwise.
    bool RestartLevel();
    // A restart or the next level is under way: the level fades out or in.
    bool IsSwitchingLevel() const { return mPhase.phase == kPhaseFadeOut || mPhase.phase == kPhaseFadeIn; }
    // The host page's restart: the same level again through the fade-out from any phase but a
    // switch under way (false then), so a level in its intro or in play restarts too.
    bool RestartFromHost();

    // --- input ---
    // Picks up a visible waiting group, else sends the waitress to the station under the point.
    bool MouseDown(TIntPoint point);
    // Drags the held group, or shows what a press would do; always false.
    bool MouseMove(TIntPoint point);
    // Seats the held group at its preview table or sends it home; always false.
    bool MouseUp();
    // Queues the station (or else the ready plate) under the point for the waitress.
    bool ClickStation(TIntPoint point);
    // A station or a ready plate lies under the point.
    bool IsStationAt(TIntPoint point) const;
    // Places the waiting groups along the queue.
    void LayoutQueue();
    // A group joins the end of the queue (multipliers as given); it is the restaurant's now.
    TCustomerGroup& AddWaitingGroup(std::unique_ptr<TCustomerGroup> group);

    // TGroupQueue
    void AddGroup(const TGroupArrival& arrival) override;
    void SetTimeMultiplier(float multiplier) override;
    // The tutorial lets a group in only when one of its next steps seats it.
    bool HoldsArrivals() const override;

    // TUpgradeOwner
    bool HasNewTable() override { return mLevel->HasTableUpgrade(); }
    TPowerups& GetPowerups() override { return mPowerups; }
    void ApplyPowerup(const TString& name) override { mPowerups.Apply(name, *this); }

    // Busy: groups not seated, or a table with a group seated or on its way.
    bool IsBusy() const;
    // Clean: no seated group, no dirty table, and no dishes in the waitress's hands.
    bool IsClean() const;

    // --- drawing ---
    // The look, then the floor.
    void Draw();
    // The restaurant's look (its upgrade sequence).
    void DrawLook();
    // The fork timer, the stations, the tables and the waitress by depth, the queue, the podium
    // and the mime.
    void DrawFloor();
    // The goal flashes, the closing banner, the score pop-ups and the tutorial.
    void DrawHud();

    // --- what the screen and the tests read ---
    TLevel& GetLevel() { return *mLevel; }
    const TLevel& GetLevel() const { return *mLevel; }
    bool IsEndless() const { return mLevel->GetMode() != kLevelModeCareer; }
    TClock& GetClock() { return mClock; }
    const TPhaseState& GetPhase() const { return mPhase; }
    int GetStars() const { return mStars; }
    TScoreKeeper& GetScoreKeeper() { return *mScore; }
    const TScoreKeeper& GetScoreKeeper() const { return *mScore; }
    // The score since the level's start, and in all.
    int GetLevelScore() const { return mScore->GetScore() - mScore->GetLevelStartScore(); }
    int GetTotalScore() const { return mScore->GetScore(); }
    TWaitress& GetWaitress() { return *mWaitress; }
    const TWaitress& GetWaitress() const { return *mWaitress; }
    TTutorial& GetTutorial() { return mTutorial; }
    const TTutorial& GetTutorial() const { return mTutorial; }
    const TGroupList& GetGroups() const { return mGroups; }
    const TTableList& GetTables() const { return mTables; }
    const TFoodPlateList& GetPlates() const { return mPlates; }
    // Click order: ticket station, the tables, dish cart, drink station, podium.
    const std::vector<TStation*>& GetStations() const { return mStations; }
    const TTicketStation& GetTicketStation() const { return mTicketStation; }
    const TDishCart& GetDishCart() const { return *mDishCart; }
    const TDrinkStation& GetDrinkStation() const { return mDrinkStation; }
    const TPodium& GetPodium() const { return mPodium; }
    const TGroupHold& GetHold() const { return mHold; }
    const TUpgradeSequence& GetLook() const { return mUpgrades; }
    const std::shared_ptr<TTexture>& GetHudTexture(THudTexture which) const { return mHud[which]; }

    static constexpr float kClosingSignY = 180.0f;

private:
    // TPhaseHost
    void SetFade(float alpha) override { mHost.SetFade(alpha); }
    void ResumeLevel() override;
    void SwitchLevel(bool restarting) override;
    void ShowNewLook(bool newLook) override;
    void ShowLevelIntro() override;

    // TPowerupTarget
    void SetWaitressSpeed(float multiplier) override { mWaitress->SetSpeedMultiplier(multiplier); }
    void ApplyStereo(float multiplier) override;
    void ApplyMaitred(float multiplier) override;
    void ApplyOven(float seconds) override;
    void EnableDrinkStation(float refreshSeconds, int mood) override;
    void EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints) override;
    void AddUpgradeTable() override;

    // Makes the level's floor, plates and times current for a new start of play; ends any hold.
    void ResetForLevel();
    // The fade-out that rebuilds the restaurant for the same level or the next one.
    void BeginSwitch(bool restarting);
    // Level-clock milliseconds since the previous call, as seconds (0 while the clock stands).
    float TakeTimeStep();
    // The level clock from 0, running.
    void RestartClock();
    void DeleteGroupsAndPlates();
    // Every table goes (a held group may be previewed on one of them).
    void DeleteTables();
    // Replaces the tables by those of the level's layout; those not there before are new.
    void ApplyLayout();
    // Click order: ticket station, the tables, dish cart, drink station, podium.
    void RebuildStationList();
    // The bought upgrades work again on the restaurant that a level start rebuilt.
    void ReapplyUpgrades();
    // A group or table lost in an endless level costs a star; the last one ends the game.
    void LoseEndlessStar();
    // The first eight groups take their tick; those that gave up leave.
    void UpdateGroups(float dt);
    // The career level's closing, or the endless level's next sub-level.
    void CheckLevelEnd(float dt);
    // The level-over panel once per level end; the level stands still behind it.
    void EndLevel(bool passed, bool gameOver);
    // The held group sits down at the table.
    void Seat(std::unique_ptr<TCustomerGroup> group, TTable* table);
    TStation* StationAt(TIntPoint point) const;
    void DrawStations();
    void DrawHudTexture(THudTexture which, float x, float y) const;
    // A goal banner shown for time seconds.
    void DrawFlash(THudTexture which, float time) const;

    friend class TRestaurantInput;

    TRestaurantHost& mHost;
    std::unique_ptr<TScoreKeeper> mScore;
    TPowerups mPowerups;
    TGroupList mGroups;
    TTableList mTables;
    std::unique_ptr<TWaitress> mWaitress;
    TTicketStation mTicketStation;
    TDrinkStation mDrinkStation;
    TPodium mPodium;
    TCook mCook;
    std::unique_ptr<TDishCart> mDishCart;
    TUpgradeSequence mUpgrades;  // its state selects the restaurant's look
    TTutorial mTutorial;
    TGroupHold mHold;
    TAnimationPlayer mMime;
    std::vector<TStation*> mStations;
    TFoodPlateList mPlates;
    std::vector<TDrawEntry> mDrawList;

    const TXmlNode& mSettings;  // not owned; outlives the restaurant
    TPhaseState mPhase;
    TLevelEndState mLevelEnd;
    bool mMaitred = false;
    int mStars = 0;
    float mGoalFlashTime = 0.0f;
    float mExpertFlashTime = 0.0f;
    float mClosingTime = kInitialClosingSeconds;
    float mFoodReadyTime = kDefaultFoodReadySeconds;
    float mHandAngle = 0.0f;
    float mClosingSignY = kClosingSignY;
    int mPreviousBackgroundState = 0;
    bool mDrinks = false;  // the floor of the level that just ended had a drink station

    std::unique_ptr<TLevel> mLevel;
    std::shared_ptr<TTexture> mHud[kHudTextureCount];
    std::shared_ptr<TTexture> mSign;  // the branch's sign; career levels only
    TClock mClock;
    uint32_t mLastReading = 0;
};
