// The player's hand on the game window: pointer moves, presses and releases, given to the
// in-memory window system as the X server would give them, so the game treats them as a
// person's. A click or a drag spreads over the next turns of the loop, one step a turn.
#pragma once
#include <deque>

#include "displayhandler.h"

namespace sys {
class TFakeWindowSystem;
}

class TGameInput {
public:
    // The window system (not owned) and the game window's handle.
    TGameInput(sys::TFakeWindowSystem& windows, uint64_t window) : mWindows(windows), mWindow(window) {}

    // Move there, press, release.
    void Click(TIntPoint point);
    // Move to from, press, move halfway and on to to, release there.
    void Drag(TIntPoint from, TIntPoint to);
    // Asks the window to close, as its close box does.
    void Close();
    // Gives the next step of the gesture under way; false when none is left.
    bool Step();
    // A gesture is under way.
    bool IsBusy() const { return !mSteps.empty(); }

private:
    struct TStep {
        uint32_t message;
        TIntPoint point;
    };

    sys::TFakeWindowSystem& mWindows;
    uint64_t mWindow;
    std::deque<TStep> mSteps;
};
