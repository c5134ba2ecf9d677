/*
 * Widens a window's dirty area to the whole screen.
 */
#include "screens/fullscreenwindow.h"

#include "window.h"

bool AddWholeScreenDirtyRect(TWindow* window, TRect* rect)
{
    TRect whole{0, 0, kScreenWidth, kScreenHeight};
    if (rect != nullptr)
        *rect = whole;
    // The qualified call bypasses the window's own override, which may call this function and
    // would then recurse without end.
    window->TWindow::AddDirtyRect(&whole);
    return true;
}
