/*
 * Resizes a window from its fixed top-left corner and marks it dirty for redrawing.
 */
#include "window.h"

void TWindow::SetSize(int width, int height)
{
    mRect.right = mRect.left + width;
    mRect.bottom = mRect.top + height;
    Invalidate(nullptr);
}

void TWindow::Invalidate(const TRect* rect)
{
    if (rect != nullptr && (rect->right == 0 || rect->bottom == 0)) return;
    mDirty = true;
}
