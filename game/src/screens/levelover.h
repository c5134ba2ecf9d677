// The panel shown after a level: the counts fly in one after another, the expert stamp fades
// in, then the buttons that fit the result appear.
#pragma once
#include "screens/windowtask.h"
#include "tstring.h"
#include "window.h"

class LevelOver;

// Drives the result animation every 16 ms until it has finished; ends with the panel.
class TLevelOverTask : public TWindowTask {
public:
    static constexpr int32_t kPeriodMs = 16;
    static constexpr float kStepSeconds = 0.016f;

    explicit TLevelOverTask(LevelOver* panel);
    bool Step() override;
};

class LevelOver : public TWindow {
public:
    // The result animation's states.
    static constexpr int kWaiting = 0;
    static constexpr int kFlyServed = 1;
    static constexpr int kFlyLost = 2;
    static constexpr int kFlyLevelScore = 3;
    static constexpr int kFlyScore = 4;
    static constexpr int kStamp = 5;
    static constexpr int kShowButtons = 6;
    static constexpr int kFinished = 7;

    static constexpr float kStartDelaySeconds = 1.0f;
    static constexpr float kStampSeconds = 0.5f;
    static constexpr float kFlightSpeed = 800.0f;  // pixels a second
    static constexpr float kFlightStartY = 250.0f;
    static constexpr float kCountsStartX = 400.0f;
    static constexpr float kScoresStartX = 50.0f;
    static constexpr int kDoodleCentreX = 370;
    static constexpr int kDoodleCentreY = 355;
    static constexpr int kButtonGap = 24;  // between the shown buttons of the centred row

    // Adds its animation task to the modal window on top now (the level-over modal window).
    LevelOver();
    ~LevelOver() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new LevelOver(); }
    static TClassId ClassId() { return ClassIdOf(&LevelOver::CreateInstance); }

    // Draws nothing itself: the script's children make the panel.
    void Draw() override;
    bool AddDirtyRect(TRect* rect) override;

    // Hides the four counts (they fly in later) and fills them and the level name.
    void SetValues(const TString& served, const TString& lost, const TString& levelName, const TString& levelScore,
                   const TString& score);
    // Hides the buttons until the animation ends; a "tryagain" hidden before is never offered.
    void SetResult(bool passed, bool gameOver, bool tryAgainAllowed);
    void SetExpert(bool expert);
    void SetInfo(const TString& text);
    // Shows "ui/doodles/<name>" in "napkindoodle", centred on the napkin.
    void SetDoodle(const TString& name);
    // One step of the result animation.
    void Step(float dt);

    int GetState() const { return mState; }
    bool IsTryAgainAllowed() const { return mTryAgainAllowed; }
    // The expert stamp's alpha while it fades in.
    float GetStampAlpha() const { return mStampAlpha; }

private:
    void FlyIn(const char* name, float startX, float startY);
    bool AdvanceFlight(float dt);
    void ShowButtons();
    // Centres the shown buttons side by side in their parent, each keeping its own top.
    void CentreShownButtons();

    int mState = kWaiting;
    bool mExpert = false;
    bool mPassed = false;
    bool mGameOver = false;
    bool mTryAgainAllowed = false;
    float mTimer = 0.0f;
    TWindow* mMoving = nullptr;
    float mX = 0.0f;
    float mY = 0.0f;
    float mTargetX = 0.0f;
    float mTargetY = 0.0f;
    float mDirectionX = 0.0f;
    float mDirectionY = 0.0f;
    float mStampAlpha = 0.0f;
};
