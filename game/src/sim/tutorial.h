// The first career level's guided tour: a fixed table of steps, each waiting for one game event
// (optionally at one table), shown as a text box with arrows; while it runs it restricts what
// the player may do.
#pragma once
#include "tstring.h"

#include <memory>

class TTexture;
class TTextLine;

enum TutorialEvent {
    kTutorialGroupArrived = 0,
    kTutorialPickUpGroup = 1,
    kTutorialSeatGroup = 2,
    kTutorialReadyToOrder = 3,
    kTutorialOrderHandedIn = 4,
    kTutorialFoodReady = 5,
    kTutorialFoodPickedUp = 6,
    kTutorialFinishedEating = 7,
    kTutorialDishesToCart = 8,
    kTutorialTakeOrder = 9,
    kTutorialServeFood = 10,
    kTutorialTakeCheck = 11,
    kTutorialClearTable = 12,
    kTutorialGroupLeft = 13,
    kTutorialTimed = 14,
};

constexpr int kTutorialAnyKey = -1;
constexpr int kTutorialStepCount = 37;
constexpr int kTutorialArrows = 3;
constexpr int kTutorialTextKeyChars = 32;
constexpr float kTutorialTimedSeconds = 2.0f;  // a timed step passes by itself after this

struct TTutorialArrow {
    float x = -1.0f;  // -1: no arrow
    float y = 0.0f;
    float angle = 0.0f;
};

struct TTutorialStep {
    int kind = 0;
    int key = kTutorialAnyKey;
    float boxX = -1.0f;  // -1: the step shows nothing
    float boxY = 0.0f;
    TTutorialArrow arrows[kTutorialArrows];
    char textKey[kTutorialTextKeyChars] = {};
    bool done = false;
};

class TTutorial {
public:
    // Loads the pictures and the text line; step 0, not active, every step not done.
    TTutorial();
    virtual ~TTutorial();
    TTutorial(const TTutorial&) = delete;
    TTutorial& operator=(const TTutorial&) = delete;

    // Reports a game event (key: a table number or -1).
    void OnEvent(int kind, int key);
    // Whether the station action of this event kind may be made now.
    bool Allows(int kind, int key) const;
    // Whether a group may be picked up now.
    bool CanDragGroups() const;
    // Whether a group may be seated at this table now.
    bool CanSeatAt(int table) const;
    // Whether a due group must wait outside: the steps from the current one on seat no more
    // groups than the queue holds already (waiting, the held one included).
    bool HoldsArrivals(int waiting) const;
    // Passes timed steps.
    void Update(float dt);
    // The current step's box, arrows and text.
    void Draw();

    bool IsActive() const { return mActive; }
    void SetActive(bool active) { mActive = active; }
    int GetCurrentStep() const { return mCurrentStep; }
    const TTutorialStep& GetStep(int index) const { return mSteps[index]; }

private:
    static bool Matches(const TTutorialStep& step, int kind, int key);
    // Shows the text of the current step and restarts its timer.
    void EnterCurrentStep();

    std::shared_ptr<TTexture> mBoxTexture;
    std::shared_ptr<TTexture> mArrowTexture;
    TTextLine* mText = nullptr;  // owned
    TTutorialStep mSteps[kTutorialStepCount];
    int mCurrentStep = 0;
    bool mActive = false;
    float mStepTimer = 0.0f;
};
