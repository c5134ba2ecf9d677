// The control's window: an X11 child window of the page's window showing a status text.
#pragma once

#include "comlayer.h"

#include <memory>
#include <string>

namespace quorvelctl {

class TControlWindow {
public:
    TControlWindow();
    ~TControlWindow();
    TControlWindow(const TControlWindow&) = delete;
    TControlWindow& operator=(const TControlWindow&) = delete;

    // Creates the window inside `parent` at `rect` (in the parent's pixels). False without a
    // display or a parent; the control then works without a visible window.
    bool Create(com::WindowHandle parent, const com::TRect& rect);
    // Destroys the window and closes its display connection.
    void Destroy();
    bool Exists() const;
    // The window's X11 id, or 0 without a window.
    com::WindowHandle Handle() const;
    // The display connection's descriptor to wait on, or -1.
    int ConnectionFd() const;
    // Sets the text drawn in the middle and repaints the whole window.
    void SetStatusText(const std::string& text);
    // Handles every event that arrived (exposure, size changes).
    void DispatchEvents();

private:
    struct TXState;
    void Paint();
    std::unique_ptr<TXState> mX;
    std::string mText;
};

} // namespace quorvelctl
