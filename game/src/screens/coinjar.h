// The HUD jar: its picture fills as the level score nears the goal and the expert goal, and a
// dollar sign blinks for a while after money comes in.
#pragma once
#include <memory>

#include "animation.h"
#include "window.h"

class TTexture;

constexpr float kDollarBlinkTime = 2.5f;  // seconds the dollar blinks after money came in
constexpr int kDollarBlinkRate = 4;       // on-off steps a second
constexpr int kJarEmptyFrame = 0;
constexpr int kJarFirstGoalFrame = 1;
constexpr int kJarLastGoalFrame = 4;
constexpr int kJarFirstExpertFrame = 5;
constexpr int kJarLastExpertFrame = 9;
constexpr float kJarX = 70.0f;
constexpr float kJarY = 50.0f;

// The jar frame for a level score. Below the goal the jar fills in fifths of the goal (frames
// 1 to 4); from the goal on, in quarters of the expert goal (frames 5 to 9); an endless level
// keeps its current frame from the goal on. A goal below 5 (or an expert goal below 4), whose
// step would be 0, gives the top frame of its range.
int CoinJarFrame(int levelScore, int goal, int expertGoal, bool endless, int currentFrame);

class CoinJar : public TWindow {
public:
    // Loads the jar animation and the dollar image; the dollar is hidden.
    CoinJar();
    ~CoinJar() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    static TWindow* CreateInstance() { return new CoinJar(); }

    // The jar, then the dollar while it shows.
    void Draw() override;

    // The dollar stops blinking.
    void Reset() { mDollarTimer = kDollarBlinkTime; }
    // The dollar blinks for 2.5 s.
    void FlashDollar() { mDollarTimer = 0.0f; }
    // Advances the blink and shows the frame for the level score (score minus the level's start).
    void Update(float dt, int levelScore, int goal, int expertGoal, bool endless);

    bool IsDollarShown() const { return mDollarShown; }
    int GetFrame() const { return mJar.GetCurrentFrame(); }

private:
    TAnimationPlayer mJar;
    std::shared_ptr<TTexture> mDollar;
    float mDollarTimer = kDollarBlinkTime;
    bool mDollarShown = false;
};
