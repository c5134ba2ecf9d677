// The phases of a level on the level screen: play, the fades between levels with the
// restaurant's new look, the intro and the level-over panel; and the small rules of time that the
// level screen shows (level end, clock hand, goal flashes).
#pragma once

constexpr int kPhasePlaying = 0;
constexpr int kPhaseFadeOut = 1;
constexpr int kPhaseFadeIn = 2;
constexpr int kPhaseNewLook = 3;
constexpr int kPhaseDim = 4;
constexpr int kPhaseIntro = 5;
constexpr int kPhaseBrighten = 6;
constexpr int kPhaseOver = 7;

constexpr float kFadeOutTime = 1.0f;
constexpr float kRestartFadeInLimit = 0.5f;
constexpr float kFadeInLimit = 1.0f;
constexpr float kNewLookTime = 2.0f;
constexpr int kNewLookBlinkRate = 5;  // look changes a second
constexpr float kDimTime = 0.5f;
constexpr float kDimmedFade = 0.5f;
constexpr float kBrightenTime = 0.5f;

// What the phase machine drives on the level screen.
class TPhaseHost {
public:
    virtual ~TPhaseHost() = default;
    // Alpha of the screen fade (0 clear, 1 black).
    virtual void SetFade(float alpha) = 0;
    // The game's own pause off and the level clock running.
    virtual void ResumeLevel() = 0;
    // Rebuilds the restaurant for the same level (restarting) or the next one.
    virtual void SwitchLevel(bool restarting) = 0;
    // The restaurant shows the new level's look, or the one of the level that just ended.
    virtual void ShowNewLook(bool newLook) = 0;
    virtual void ShowLevelIntro() = 0;
    // One tick of play.
    virtual void Play(float dt) = 0;
};

struct TPhaseState {
    int phase = kPhasePlaying;
    float timer = 0.0f;   // time in the phase; while playing, the time played in the level
    bool restarting = false;
    bool blink = false;   // the new look shows during the reveal
};

// One tick of the phase machine with dt seconds of level time; nothing in phase 7.
void StepPhase(TPhaseState& state, float dt, TPhaseHost& host);

constexpr float kClosingSignStart = -30.0f;
constexpr float kClosingSignEnd = 105.0f;
constexpr float kClosingSignSpeed = 200.0f;  // pixels a second
constexpr float kCleanCloseTime = 1.0f;      // seconds empty before a clean restaurant closes

// Time that leads to the end of a career level.
struct TLevelEndState {
    float idleTime = 0.0f;
    float closingSignX = kClosingSignStart;
};

// What the restaurant looks like this tick, for the career level end.
struct TLevelEndView {
    bool queueEmpty = false;  // the level sends no more groups
    bool busy = false;        // groups waiting or walking, or a table with a group seated or on its way
    bool clean = false;       // no seated group, no dirty table, no dishes in hand (read only when not busy)
    bool tutorialActive = false;
    float closingTime = 10.0f;
};

// Advances the closing sign and the idle time; true when the career level is over.
bool AdvanceCareerLevelEnd(TLevelEndState& state, float dt, const TLevelEndView& view);

constexpr int kClockSteps = 12;
constexpr float kClockStepFraction = 0.083333336f;
constexpr float kClockHandSweep = -1.4835299f;  // 85 degrees counter-clockwise

// The fork timer's hand: 12 steps from 0 to the full sweep over the queue time; 0 without one.
float ClockHandAngle(float played, float queueTime);

constexpr float kFlashBlinkTime = 1.5f;
constexpr float kFlashRiseEnd = 2.0f;
constexpr int kFlashBlinkRate = 5;
constexpr float kFlashY = 200.0f;

// Where a goal flash shown for t seconds stands: blinking at y 200, then rising to 0; false
// while it is not drawn.
bool FlashPosition(float t, float* y);
