// Invalidation shared by the game's full-screen windows: any dirty area becomes the whole picture.
#pragma once
#include "rect.h"

#include "sim/gamedraw.h"

class TWindow;

constexpr int kAnyDepth = -1;  // FindChild: the window itself or any descendant

// Replaces the rectangle (when given) by (0, 0, 800, 600), records that area as the window's
// dirty rectangle and returns true.
bool AddWholeScreenDirtyRect(TWindow* window, TRect* rect);

