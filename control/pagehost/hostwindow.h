// The page's own window: a top-level X11 window the control's window goes into.
#pragma once

#include "comlayer.h"

#include <memory>

namespace pagehost {

// The page's drawing area, in pixels.
constexpr int kPageWidth = 800;
constexpr int kPageHeight = 600;

class THostWindow {
public:
    THostWindow();
    ~THostWindow();
    THostWindow(const THostWindow&) = delete;
    THostWindow& operator=(const THostWindow&) = delete;

    // Opens the window; false without a display (the page then has no window).
    bool Open();
    com::WindowHandle Handle() const;
    int ConnectionFd() const;
    // Handles what arrived; false once the user closed the window.
    bool DispatchEvents();

private:
    struct TXState;
    std::unique_ptr<TXState> mX;
};

} // namespace pagehost
