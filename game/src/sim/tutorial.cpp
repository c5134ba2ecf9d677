/*
 * Leads the player through a fixed list of steps by matching reported game events against the
 * current one. The constructor copies the step table into mSteps, where each step also gets a done
 * flag; OnEvent sets the flags and moves mCurrentStep past finished steps, and Update feeds timed
 * steps through the same path. The permission queries and Draw only read the current position and
 * change nothing. While the tour is inactive events are ignored, nothing is drawn and every action
 * is permitted, so SetActive has to switch it on first.
 */
#include "sim/tutorial.h"

#include "textline.h"
#include "texture.h"

#include "sim/gamedraw.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr int kBoxMargin = 40;  // the text keeps this far inside the box
constexpr int kTextSize = 20;
constexpr const char* kTextFont = "assets/fonts/arial.mvec";

// Table rows fill these fields by position, so their order must match the rows. For example {9, 1,
// 495, 485, ...} waits for an order taken at table 1 and puts the box at (495, 485).
struct TStepSource {
    int kind;
    int key;
    float boxX, boxY;
    TTutorialArrow arrows[kTutorialArrows];
    const char* textKey;
};

// Its x keeps the default of -1, which makes Draw skip the slot.
constexpr TTutorialArrow kNone{};

// The tour: first group seated at table 1 and served end to end, then two tables at once.
const TStepSource kStepTable[kTutorialStepCount] = {
    {0, -1, -1, 0, {kNone, kNone, kNone}, ""},
    {1, -1, 280, 250, {{45, 360, 0}, {570, 210, 0}, kNone}, "tutorial_0"},
    {2, 1, 320, 190, {{570, 210, 0}, kNone, kNone}, "tutorial_1"},
    {3, 1, 320, 300, {kNone, kNone, kNone}, "tutorial_2"},
    {9, 1, 495, 485, {{570, 390, kPi}, kNone, kNone}, "tutorial_3"},
    {4, -1, 570, 110, {{390, 125, kHalfPi}, kNone, kNone}, "tutorial_4"},
    {5, 1, 475, 475, {kNone, kNone, kNone}, "tutorial_5"},
    {6, 1, 655, 150, {{480, 165, kHalfPi}, kNone, kNone}, "tutorial_6"},
    {10, 1, 475, 475, {{570, 390, kPi}, kNone, kNone}, "tutorial_7"},
    {7, 1, 460, 460, {kNone, kNone, kNone}, "tutorial_8"},
    {11, 1, 475, 475, {{570, 380, kPi}, kNone, kNone}, "tutorial_9"},
    {13, 1, 460, 460, {kNone, kNone, kNone}, "tutorial_10"},
    {12, 1, 310, 360, {{480, 320, kThreeHalfPi}, kNone, kNone}, "tutorial_11"},
    {8, -1, 425, 130, {{595, 170, kThreeHalfPi}, kNone, kNone}, "tutorial_12"},
    {14, -1, 240, 390, {kNone, kNone, kNone}, "tutorial_13"},
    {2, -1, 150, 170, {{65, 300, 0}, kNone, kNone}, "tutorial_14"},
    {2, -1, 150, 170, {{65, 300, 0}, kNone, kNone}, "tutorial_14"},
    {3, 0, 500, 450, {{310, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_15"},
    {9, 0, 500, 450, {{310, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_15"},
    {4, -1, 500, 450, {{310, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_15"},
    {3, 1, 500, 460, {{570, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_16"},
    {9, 1, 500, 460, {{570, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_16"},
    {4, -1, 500, 460, {{570, 380, kPi}, {210, 120, kThreeHalfPi}, kNone}, "tutorial_16"},
    {5, 1, 410, 460, {kNone, kNone, kNone}, "tutorial_17"},
    {6, -1, 440, 350, {{440, 200, kPi}, kNone, kNone}, "tutorial_18"},
    {6, -1, 440, 350, {{440, 200, kPi}, kNone, kNone}, "tutorial_18"},
    {10, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, kNone}, "tutorial_19"},
    {10, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, kNone}, "tutorial_19"},
    {7, -1, 445, 120, {kNone, kNone, kNone}, "tutorial_20"},
    {7, -1, 445, 120, {kNone, kNone, kNone}, "tutorial_20"},
    {11, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, kNone}, "tutorial_21"},
    {11, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, kNone}, "tutorial_21"},
    {12, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, {670, 80, 0}}, "tutorial_22"},
    {12, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, {670, 80, 0}}, "tutorial_22"},
    {8, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, {670, 80, 0}}, "tutorial_22"},
    {8, -1, 440, 470, {{325, 380, kPi}, {550, 380, kPi}, {670, 80, 0}}, "tutorial_22"},
    {14, -1, 445, 120, {kNone, kNone, kNone}, "tutorial_23"},
};

} // namespace

TTutorial::TTutorial()
{
    mBoxTexture = TTexture::Get("ui/tutorialbox", 0);
    mArrowTexture = TTexture::Get("ui/tutorialarrow", 0);
    // A picture smaller than the margin, or one that did not load, gives a text size of 0 instead
    // of a negative one.
    const int width = mBoxTexture ? std::max(mBoxTexture->GetWidth() - kBoxMargin, 0) : 0;
    const int height = mBoxTexture ? std::max(mBoxTexture->GetHeight() - kBoxMargin, 0) : 0;
    mText = TTextLine::Create(TString(), width, height,
                              TTextLine::kHAlignCenter | TTextLine::kVAlignCenter, kTextFont, kTextSize,
                              TColor{0.0f, 0.0f, 0.0f, 1.0f});
    for (int i = 0; i < kTutorialStepCount; ++i) {
        const TStepSource& source = kStepTable[i];
        TTutorialStep& step = mSteps[i];
        step.kind = source.kind;
        step.key = source.key;
        step.boxX = source.boxX;
        step.boxY = source.boxY;
        for (int a = 0; a < kTutorialArrows; ++a)
            step.arrows[a] = source.arrows[a];
        // At most 31 characters are copied, and strncpy adds no terminator to a key that long; the
        // last character is still zero from the field's initializer.
        std::strncpy(step.textKey, source.textKey, kTutorialTextKeyChars - 1);
        step.done = false;
    }
    EnterCurrentStep();
}

TTutorial::~TTutorial()
{
    DeleteTextLine(mText);
}

bool TTutorial::Matches(const TTutorialStep& step, int kind, int key)
{
    // The wildcard works on the step's side only: a step with key -1 accepts table 3, but an event
    // reported with key -1 does not pass a step that names table 1.
    return step.kind == kind && (step.key == key || step.key == kTutorialAnyKey);
}

void TTutorial::EnterCurrentStep()
{
    const char* key = mSteps[mCurrentStep].textKey;
    if (mText)
        mText->SetText(key[0] ? LookUpString(key) : TString());
    // Update adds to this timer in every step, so without the reset a timed step would inherit the
    // time spent on the one before it.
    mStepTimer = 0.0f;
}

void TTutorial::OnEvent(int kind, int key)
{
    if (!mActive)
        return;
    if (Matches(mSteps[mCurrentStep], kind, key)) {
        mSteps[mCurrentStep].done = true;
        // Walks over steps that were marked early. If table 1 is ready to order while step 17
        // waits for table 0, step 20 is marked; when step 19 later passes, the loop goes straight
        // on to step 21.
        while (mActive && mSteps[mCurrentStep].done) {
            ++mCurrentStep;
            // After the last step the index stays at 37, one past the array, so mActive must be
            // tested before mSteps[mCurrentStep] is read, as the loop condition does.
            if (mCurrentStep >= kTutorialStepCount)
                mActive = false;
        }
        if (mActive)
            EnterCurrentStep();
        return;
    }
    // An event that came early passes its step as soon as the steps before it are done; only
    // the first later step of its kind is marked.
    for (int i = mCurrentStep + 1; i < kTutorialStepCount; ++i) {
        if (Matches(mSteps[i], kind, key)) {
            mSteps[i].done = true;
            return;
        }
    }
}

bool TTutorial::Allows(int kind, int key) const
{
    if (!mActive)
        return true;
    const TTutorialStep& current = mSteps[mCurrentStep];
    // Serving and taking a check look only at the kind of the current step, not at the table.
    // Kinds without a case are permitted in every step.
    switch (kind) {
    case kTutorialServeFood:
    case kTutorialTakeCheck:
        return current.kind == kind;
    case kTutorialClearTable:
        // The step before clearing waits for the group to leave. Clearing is open then too, and an
        // early clearing event marks the next step done, so the tour does not stall.
        return current.kind == kTutorialClearTable || current.kind == kTutorialGroupLeft;
    case kTutorialTakeOrder:
        // The key is compared exactly, without the wildcard, so each take-order row in the table
        // has to name its table. At step 18 table 0 is permitted and table 1 is not.
        return current.kind == kTutorialTakeOrder && current.key == key;
    default:
        return true;
    }
}

bool TTutorial::CanDragGroups() const
{
    if (!mActive)
        return true;
    const int kind = mSteps[mCurrentStep].kind;
    // Seat steps need dragging as well: steps 15 and 16 ask for a group to be seated with no
    // pick-up step before them.
    return kind == kTutorialPickUpGroup || kind == kTutorialSeatGroup;
}

bool TTutorial::CanSeatAt(int table) const
{
    if (!mActive)
        return true;
    const TTutorialStep& current = mSteps[mCurrentStep];
    // Only a seat step that names a table restricts the choice. Step 2 accepts table 1 alone,
    // while steps 15 and 16 accept any table.
    return !(current.kind == kTutorialSeatGroup && current.key != kTutorialAnyKey && table != current.key);
}

bool TTutorial::HoldsArrivals(int waiting) const
{
    if (!mActive)
        return false;
    // The run of arrival, pick-up and seat steps ahead; each seat step wants a group of its own.
    int wanted = 0;
    // At step 0 the run covers steps 0 to 2 and wants one group; at step 15 it wants two. At any
    // other kind of step it ends at once with 0 wanted, so even an empty queue holds arrivals
    // back.
    for (int i = mCurrentStep; i < kTutorialStepCount; ++i) {
        const TTutorialStep& step = mSteps[i];
        if (step.kind != kTutorialGroupArrived && step.kind != kTutorialPickUpGroup && step.kind != kTutorialSeatGroup)
            break;
        if (step.kind == kTutorialSeatGroup && !step.done)
            ++wanted;
    }
    return waiting >= wanted;
}

void TTutorial::Update(float dt)
{
    if (!mActive)
        return;
    mStepTimer += dt;
    // Going through OnEvent gives a timed step the same skipping and ending as the others; passing
    // step 36 this way ends the tour.
    if (mSteps[mCurrentStep].kind == kTutorialTimed && mStepTimer > kTutorialTimedSeconds)
        OnEvent(kTutorialTimed, kTutorialAnyKey);
}

void TTutorial::Draw()
{
    if (!mActive)
        return;
    const TTutorialStep& step = mSteps[mCurrentStep];
    // Step 0 has no box, so the tour can be active with nothing on screen.
    if (step.boxX < 0.0f)
        return;
    TDraw2d pass;
    if (!pass.CanDraw())
        return;
    DrawSpriteAt(mBoxTexture, step.boxX, step.boxY, 1.0f, 1.0f);
    for (const TTutorialArrow& arrow : step.arrows) {
        if (arrow.x >= 0.0f)
            DrawSpriteAt(mArrowTexture, arrow.x, arrow.y, 1.0f, 1.0f, arrow.angle);
    }
    if (!mText || !mBoxTexture)
        return;
    // Half the margin falls on each side. A 300 by 200 box at (280, 250) gives half sizes 130 and
    // 80, and the text rectangle {150, 170, 410, 330}.
    const int halfWidth = (mBoxTexture->GetWidth() - kBoxMargin) / 2;
    const int halfHeight = (mBoxTexture->GetHeight() - kBoxMargin) / 2;
    const TRect rect{static_cast<int>(step.boxX - halfWidth), static_cast<int>(step.boxY - halfHeight),
                     static_cast<int>(step.boxX + halfWidth), static_cast<int>(step.boxY + halfHeight)};
    mText->Draw(rect, 1.0f, 0);
}
