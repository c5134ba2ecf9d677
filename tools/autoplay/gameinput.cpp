/*
 * Queues whole gestures as window messages and hands them over one at a time through Step, so
 * gestures asked for in succession play one after another.
 */
#include "gameinput.h"

#include "sys/fakewindow.h"

void TGameInput::Click(TIntPoint point)
{
    mSteps.push_back({sys::kWmMouseMove, point});
    mSteps.push_back({sys::kWmLButtonDown, point});
    mSteps.push_back({sys::kWmLButtonUp, point});
}

void TGameInput::Drag(TIntPoint from, TIntPoint to)
{
    mSteps.push_back({sys::kWmMouseMove, from});
    mSteps.push_back({sys::kWmLButtonDown, from});
    // Halves are whole numbers: a drag from (100, 40) to (201, 80) passes through (150, 60).
    mSteps.push_back({sys::kWmMouseMove, TIntPoint{(from.x + to.x) / 2, (from.y + to.y) / 2}});
    mSteps.push_back({sys::kWmMouseMove, to});
    mSteps.push_back({sys::kWmLButtonUp, to});
}

void TGameInput::Close()
{
    mSteps.push_back({sys::kWmClose, TIntPoint{}});
}

bool TGameInput::Step()
{
    if (mSteps.empty())
        return false;
    const TStep step = mSteps.front();
    // Popped before the message goes out, so IsBusy already speaks of what is left.
    mSteps.pop_front();
    if (step.message == sys::kWmClose) {
        sys::TMessage message;
        message.window = mWindow;
        message.message = sys::kWmClose;
        mWindows.InjectMessage(message);
    } else {
        mWindows.InjectMouse(mWindow, step.message, step.point.x, step.point.y);
    }
    return true;
}
