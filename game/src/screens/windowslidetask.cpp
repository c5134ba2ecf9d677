/*
 * Slides a window vertically in fixed steps: the constructor settles the target top,
 * StartWindowSlide hands the task to the top modal window, and each Step moves the window until it
 * arrives.
 */
#include "screens/windowslidetask.h"

#include "modalwindow.h"
#include "window.h"
#include "windowmanager.h"

TWindowSlideTask::TWindowSlideTask(TWindow* window, int direction) : TWindowTask(window), mDirection(direction)
{
    Schedule(kPeriodMs, true, true, true);
    if (window == nullptr) return;
    TRect rect;
    window->GetScreenRect(&rect);
    TRect local = window->GetRect();
    // One window height above zero: a rect from 100 to 300 gives -200, which puts the bottom edge
    // at 0.
    int hiddenTop = rect.top - rect.bottom;
    if (mDirection == kSlideOut) {
        mTargetTop = hiddenTop;
        return;
    }
    mTargetTop = rect.top;
    window->SetPosition(local.left, hiddenTop);
}

bool TWindowSlideTask::Step()
{
    TWindow* window = GetWindow();
    if (window == nullptr) {
        // A panel the script never built: a slide-out still closes its modal window.
        if (mDirection == kSlideOut) TheWindowManager()->PopModal();
        return false;
    }
    TRect rect = window->GetRect();
    int top = rect.top + mDirection * kStepPixels;
    // The direction's sign picks the comparison. Clamping then absorbs an overshoot: with the
    // target at 200, a step from 190 stops at 200, not 210.
    bool done = mDirection > 0 ? top >= mTargetTop : top <= mTargetTop;
    if (done) top = mTargetTop;
    window->SetPosition(rect.left, top);
    if (!done) return true;
    if (mDirection == kSlideOut) TheWindowManager()->PopModal();
    return false;
}

void StartWindowSlide(TWindow* window, int direction)
{
    TWindowManager* manager = TheWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    if (top == nullptr) return;
    top->AddTask(new TWindowSlideTask(window, direction));
}
