// The root window of the user interface: the bottom of the modal stack, opaque, drawing
// nothing of its own.
#pragma once
#include "modalwindow.h"

class TScreen : public TModalWindow {
public:
    TScreen();
    ~TScreen() override;

    bool IsKindOf(TClassId id) const override;
    static TClassId ClassId();
    // Draws nothing; a screen with a parent is a fault.
    void Draw() override;
};
