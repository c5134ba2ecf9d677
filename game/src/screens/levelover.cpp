/*
 * Fills the result panel and plays its animation as a state machine. The setters fill the texts,
 * hide the counts, stamp and buttons, and store the outcome. The task then calls Step with a fixed
 * time slice: counts fly in one by one, the stamp fades in if earned, and the buttons appear last.
 * The states share mTimer and mMoving, the child in flight. Call the setters before the animation
 * starts, because they hide what it reveals and it reads their flags only near its end.
 */
#include "screens/levelover.h"

#include <cmath>
#include <vector>

#include "bitmap.h"
#include "modalwindow.h"
#include "text.h"
#include "texture.h"
#include "windowmanager.h"

#include "screens/fullscreenwindow.h"
#include "screens/screenwindows.h"

TLevelOverTask::TLevelOverTask(LevelOver* panel) : TWindowTask(panel)
{
    Schedule(kPeriodMs, true, true, true);
}

bool TLevelOverTask::Step()
{
    auto* panel = static_cast<LevelOver*>(GetWindow());
    if (panel == nullptr) return false;
    // Every call advances the animation by the same 0.016 s, however late the timer fires, so a
    // slow frame stretches the animation instead of making a count jump.
    panel->Step(kStepSeconds);
    // This comparison ends the task, so kFinished must stay the largest state.
    return panel->GetState() < LevelOver::kFinished;
}

LevelOver::LevelOver()
{
    TWindowManager* manager = TheWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    // The task joins whichever modal window is on top at construction. Without one no task is
    // made, and the panel stays in kWaiting.
    if (top != nullptr) top->AddTask(new TLevelOverTask(this));
}

LevelOver::~LevelOver() = default;

bool LevelOver::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void LevelOver::Draw() {}

bool LevelOver::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}

void LevelOver::SetValues(const TString& served, const TString& lost, const TString& levelName,
                          const TString& levelScore, const TString& score)
{
    // The two arrays are read by the same index, so their order must match.
    const char* const names[] = {"served", "lost", "levelscore", "score"};
    const TString* const texts[] = {&served, &lost, &levelScore, &score};
    for (int i = 0; i < 4; ++i) {
        ShowNamed(this, names[i], false);
        SetNamedText(this, names[i], *texts[i]);
    }
    SetNamedText(this, "level", levelName);
}

void LevelOver::SetResult(bool passed, bool gameOver, bool tryAgainAllowed)
{
    mPassed = passed;
    mGameOver = gameOver;
    mTryAgainAllowed = tryAgainAllowed;
    // Hides only the figure of the opposite result; the other one stays as it was.
    ShowNamed(this, passed ? "mabolose" : "mabowin", false);
    ShowNamed(this, "continue", false);
    // The visibility has to be read before the button is hidden below. A second call on the same
    // panel would find it already hidden and clear mTryAgainAllowed.
    TWindow* tryAgain = FindNamed(this, "tryagain");
    if (tryAgain != nullptr && !tryAgain->IsVisible()) mTryAgainAllowed = false;
    ShowNamed(this, "tryagain", false);
    ShowNamed(this, "quit", false);
}

void LevelOver::SetExpert(bool expert)
{
    mExpert = expert;
    ShowNamed(this, "expert", false);
}

void LevelOver::SetInfo(const TString& text)
{
    SetNamedText(this, "levelinfo", text);
}

void LevelOver::SetDoodle(const TString& name)
{
    TBitmap* doodle = FindNamedBitmap(this, "napkindoodle");
    if (doodle == nullptr) return;
    std::shared_ptr<TTexture> texture = TTexture::Get(TString("ui/doodles/") + name, 0);
    if (!texture) return;
    doodle->SetTexture(texture, 1.0f);
    doodle->SetAlpha(TBitmap::kOpaqueAlpha);
    int width = texture->GetWidth();
    int height = texture->GetHeight();
    doodle->SetSize(width, height);
    // Halves the size to get from the centre to the top left corner: a 120 x 80 doodle lands at
    // 370 - 60 = 310, 355 - 40 = 315.
    doodle->SetPosition(kDoodleCentreX - width / 2, kDoodleCentreY - height / 2);
}

void LevelOver::ShowButtons()
{
    auto show = [this](const char* name) {
        TWindow* button = FindNamed(this, name);
        if (button == nullptr) return;
        button->SetVisible(true);
        button->Invalidate();
    };
    if (mPassed) {
        show("continue");
    } else if (mGameOver) {
        show("quit");
        if (mTryAgainAllowed) show("tryagain");
    } else {
        show("tryagain");
    }
    // Must come after the buttons are shown, since only visible ones are measured and placed.
    CentreShownButtons();
}

// Lays the row out from left to right in the order of the name list, measured against the first
// button's parent. Buttons 100 and 120 wide take 244 with the gap; in a parent 600 wide the first
// starts at (600 - 244) / 2 = 178 and the second at 178 + 100 + 24 = 302.
void LevelOver::CentreShownButtons()
{
    std::vector<TWindow*> shown;
    for (const char* name : {"tryagain", "continue", "quit"}) {
        TWindow* button = FindNamed(this, name);
        if (button != nullptr && button->IsVisible() && button->GetParent() != nullptr) shown.push_back(button);
    }
    // With no button, size() - 1 would wrap around and front() would have nothing to return.
    if (shown.empty()) return;
    int width = kButtonGap * static_cast<int>(shown.size() - 1);
    for (TWindow* button : shown) width += button->GetWidth();
    int left = (shown.front()->GetParent()->GetWidth() - width) / 2;
    for (TWindow* button : shown) {
        button->SetPosition(left, button->GetRect().top);
        button->Invalidate();
        left += button->GetWidth() + kButtonGap;
    }
}

void LevelOver::FlyIn(const char* name, float startX, float startY)
{
    (void)startY;  // every count starts on the same line
    mTimer = 0.0f;
    mMoving = FindNamed(this, name);
    if (mMoving == nullptr) return;
    mMoving->SetVisible(true);
    // The child's present position is the end of its flight, so it must be read before SetPosition
    // moves the child to the start.
    TRect rect = mMoving->GetRect();
    mTargetX = static_cast<float>(rect.left);
    mTargetY = static_cast<float>(rect.top);
    mX = startX;
    mY = kFlightStartY;
    mMoving->SetPosition(static_cast<int>(mX), static_cast<int>(mY));
    float dx = mTargetX - mX;
    float dy = mTargetY - mY;
    float distance = std::sqrt(dx * dx + dy * dy);
    // Dividing by the distance gives a direction of length 1, so each count flies equally fast
    // whatever its path: an offset of -300, -400 becomes -0.6, -0.8. A child already at its target
    // gets a zero direction instead of a division by zero.
    mDirectionX = distance > 0.0f ? dx / distance : 0.0f;
    mDirectionY = distance > 0.0f ? dy / distance : 0.0f;
}

// Moves one axis toward its target, stopping on it when the step reaches or passes it.
static float Approach(float position, float target, float step)
{
    if (position == target) return position;
    float next = position + step;
    // The test depends on the side it comes from: going from 400 to 390 with a step of -12.8, next
    // is 387.2, which is past the target, so 390 is returned.
    bool passed = position < target ? next >= target : next <= target;
    // A zero step on an axis that is off target would never arrive: snap it.
    if (passed || step == 0.0f) return target;
    return next;
}

bool LevelOver::AdvanceFlight(float dt)
{
    // A count missing from the panel counts as arrived, so the sequence goes on to the next one.
    if (mMoving == nullptr) return true;
    mX = Approach(mX, mTargetX, dt * mDirectionX * kFlightSpeed);
    mY = Approach(mY, mTargetY, dt * mDirectionY * kFlightSpeed);
    // mX and mY keep the fractions that whole-pixel window positions drop; reading the position
    // back from the window would lose them at each step.
    mMoving->SetPosition(static_cast<int>(mX), static_cast<int>(mY));
    // Exact comparison works because Approach returns the target itself on arrival.
    return mX == mTargetX && mY == mTargetY;
}

void LevelOver::Step(float dt)
{
    mTimer += dt;
    switch (mState) {
    case kWaiting:
        // At 0.016 s a step, the 63rd step is the first past the delay, at 1.008 s.
        if (mTimer > kStartDelaySeconds) {
            FlyIn("served", kCountsStartX, kFlightStartY);
            mState = kFlyServed;
        }
        break;
    case kFlyServed:
        if (AdvanceFlight(dt)) {
            FlyIn("lost", kCountsStartX, kFlightStartY);
            mState = kFlyLost;
        }
        break;
    case kFlyLost:
        if (AdvanceFlight(dt)) {
            FlyIn("levelscore", kScoresStartX, kFlightStartY);
            mState = kFlyLevelScore;
        }
        break;
    case kFlyLevelScore:
        if (AdvanceFlight(dt)) {
            FlyIn("score", kScoresStartX, kFlightStartY);
            mState = kFlyScore;
        }
        break;
    case kFlyScore:
        if (AdvanceFlight(dt)) {
            mMoving = nullptr;
            // The stamp's fade is timed from zero, so the time spent on the last flight must be
            // dropped.
            mTimer = 0.0f;
            mState = mExpert ? kStamp : kShowButtons;
        }
        break;
    case kStamp: {
        mTimer += dt;  // the stamp runs at double speed
        TWindow* stamp = FindNamed(this, "expert");
        if (stamp != nullptr) stamp->SetVisible(true);
        if (TBitmap* bitmap = FindNamedBitmap(this, "expert")) {
            // The timer gains 0.032 a step here, so alpha starts at 0.064 and turns opaque on the
            // 16th step, at 0.512, after about a quarter of a second.
            mStampAlpha = mTimer < kStampSeconds ? mTimer * 2.0f : TBitmap::kOpaqueAlpha;
            bitmap->SetAlpha(mStampAlpha);
        }
        if (mTimer >= kStampSeconds) {
            mState = kShowButtons;
            mTimer = 0.0f;
        }
        break;
    }
    case kShowButtons:
        ShowButtons();
        mState = kFinished;
        break;
    default:
        break;
    }
}
