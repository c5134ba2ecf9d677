// A timed task that drives one window and never outlives it. The engine's window animation task
// is deleted by its window's destructor; the windows the screens drive are often made by the
// scripts (plain bitmaps), so the tie here is an invisible child of the window instead: its
// destruction, which the window's own brings, deletes the task.
#pragma once
#include "task.h"

class TWindow;
class TWindowTaskTie;

class TWindowTask : public TTimedTask {
public:
    // Lets go of the window (and its tie) when the task goes first.
    ~TWindowTask() override;

protected:
    // Tied to the window from now on; a null window gives a task without one.
    explicit TWindowTask(TWindow* window);
    // The window the task drives, or null when it was made without one. A task in a list is
    // deleted with its window, so it never sees a dead one; one held elsewhere sees null.
    TWindow* GetWindow() const { return mWindow; }

private:
    friend class TWindowTaskTie;
    TWindow* mWindow;
    TWindowTaskTie* mTie = nullptr;
};
