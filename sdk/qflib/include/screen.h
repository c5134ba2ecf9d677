// The root window of the user interface. Known gap: it derives from the modal window once
// that class exists; for now it is a plain window.
#pragma once
#include "window.h"

class TScreen : public TWindow {
public:
    TScreen() = default;
    ~TScreen() override = default;
};
