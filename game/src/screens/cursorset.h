// The five mouse-pointer images and the process-wide current pointer.
#pragma once
#include <memory>

#include "sim/cursors.h"

class TTexture;

constexpr int kCursorHotSpot = 1;  // both coordinates

class TCursorSet {
public:
    // Loads the five images and shows the arrow, whatever another set had chosen.
    TCursorSet();
    // Releases the five images.
    virtual ~TCursorSet();
    TCursorSet(const TCursorSet&) = delete;
    TCursorSet& operator=(const TCursorSet&) = delete;

    // Shows the image unless it is already the current one; an index outside 0..4 is ignored.
    void SetCursor(int index);
    // The pressed click pointer when the click pointer shows; otherwise nothing.
    void PressClick();
    // The index shared by every cursor set.
    static int GetCurrent();

private:
    void Show(int index);

    std::shared_ptr<TTexture> mImages[kCursorCount];
};
