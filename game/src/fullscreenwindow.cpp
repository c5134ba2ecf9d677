/*
 * Widens dirty areas to the full screen and pairs Begin2d with End2d through an object's lifetime.
 */
#include "fullscreenwindow.h"

#include "platform.h"
#include "window.h"

bool AddWholeScreenDirtyRect(TWindow* window, TRect* rect)
{
    TRect whole{0, 0, kScreenWidth, kScreenHeight};
    if (rect != nullptr)
        *rect = whole;
    // The qualified call bypasses overrides; a virtual call would re-enter
    // GameWindow::AddDirtyRect endlessly.
    window->TWindow::AddDirtyRect(&whole);
    return true;
}

T2dDrawing::T2dDrawing()
{
    TPlatform* platform = GetPlatform();
    mOpen = platform != nullptr && platform->Begin2d();
}

T2dDrawing::~T2dDrawing()
{
    if (mOpen)
        GetPlatform()->End2d();
}
