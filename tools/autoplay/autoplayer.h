// The auto-player: turns the game's main loop on its own clock, plays the games its options
// ask for through the player's input, prints a line for each level or shift played out, and
// stops on a script error, an assertion or a stall with the reason.
#pragma once
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "app/gamemain.h"

#include "gameinput.h"
#include "options.h"
#include "pacing.h"
#include "report.h"
#include "screenpilot.h"
#include "strategy.h"

class TPlatform;
class TRestaurant;
class TWindow;

class TAutoPlayer : public TGameLoopDriver {
public:
    static constexpr uint32_t kFrameMs = 16;          // the game's tick
    // Ticks per drawn frame: the level's tasks run every tick, the screen is drawn on the last
    // (no one watches it, and drawing is most of the cost).
    static constexpr int kTicksPerFrame = 8;
    static constexpr double kMaxShiftSeconds = 1800;  // an endless shift ends after 30 minutes of game time

    explicit TAutoPlayer(const TAutoplayOptions& options);

    // One turn: the clock moves a frame on, the player looks and acts.
    bool Turn(TPlatform* platform) override;
    // After a run of the program: true when it closed with games left to play (the next one is
    // set up); false when the plan is played out or a failure ended it. A run that ended
    // without being left fails.
    bool BeginAnotherRun();
    // 0 when it played to its end; 1 after a failure (its reason went to standard error).
    int ExitCode() const { return mFailed ? 1 : 0; }

private:
    // A new run of the program: its window and log.
    void StartRun(TPlatform* platform);
    // The ticks of a frame but its last, with nothing drawn.
    void TickUnseen(TPlatform* platform);
    // The next game of the plan; false when the plan is played out.
    bool NextGoal();
    // The level and shift results, as the floor and its panels show them.
    void Track(TRestaurant* restaurant, TWindow* top, bool floorOnTop, double dt);
    void FinishGame();
    // The player's look and action for this turn.
    void Act(TRestaurant* restaurant, TWindow* top, bool floorOnTop);
    // New lines of the log that name a script error or an assertion; false after one.
    bool CheckLog();
    // With --memory: each minute of real time, the highest resident memory during it; last:
    // the run ends, so the minute it ends in is reported now.
    void ReportMemory(bool last);
    bool Fail(const std::string& reason);
    // With --trace: the press and the window it lands on, on standard error.
    void TracePress(TWindow* top, const TScreenPress& press) const;
    // With --trace: the action and the floor it answers, on standard error.
    void TraceFloor(const TRestaurant& restaurant, const TFloorAction& action) const;
    double Now() const;

    TAutoplayOptions mOptions;
    TGameGoal mGoal;
    int mGamesStarted = 0;
    TPlatform* mPlatform = nullptr;
    std::unique_ptr<TGameInput> mInput;
    TPacing mPacing;
    TFloorStrategy mStrategy;
    TStallWatch mStall;
    bool mFailed = false;
    bool mDone = false;
    bool mClosing = false;  // the window was asked to close

    // The level under way.
    const void* mFloor = nullptr;  // the restaurant whose floor the strategy knows
    int mFloorLevel = -1;
    size_t mFloorTables = 0;
    bool mLevelOver = false;
    double mPlayed = 0;
    double mPreviousNow = 0;
    double mLogChecked = 0;

    std::string mLogPath;
    long mLogOffset = 0;
    std::chrono::steady_clock::time_point mRealStart;
    int mMinutesReported = 0;
    std::chrono::steady_clock::time_point mLastSample;
    long mMinutePeak = 0;
};
