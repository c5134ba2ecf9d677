// Moves a panel down into place from above its parent's top edge, or back up out of sight; the
// end of a slide-out pops the top modal window (the panel's own).
#pragma once
#include "screens/windowtask.h"

class TWindowSlideTask : public TWindowTask {
public:
    static constexpr int kSlideIn = 1;
    static constexpr int kSlideOut = -1;
    static constexpr int kStepPixels = 20;
    static constexpr int32_t kPeriodMs = 16;

    // Reads the window's place; a slide-in first moves it just above the top. Scheduled at once;
    // ends with the window.
    TWindowSlideTask(TWindow* window, int direction);
    // One move of 20 pixels; false once the target is reached (a slide-out then pops the top modal).
    bool Step() override;
    int GetTargetTop() const { return mTargetTop; }

private:
    int mDirection;
    int mTargetTop = 0;
};

// Makes a slide task for the window and adds it to the top modal window's task list.
void StartWindowSlide(TWindow* window, int direction);
