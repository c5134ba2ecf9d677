// Invalidation shared by the game's full-screen windows: any dirty area becomes the whole picture.
#pragma once
#include "rect.h"

class TWindow;

constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;
constexpr int kAnyDepth = -1;  // FindChild: the window itself or any descendant

// Replaces the rectangle (when given) by (0, 0, 800, 600), records that area as the window's
// dirty rectangle and returns true.
bool AddWholeScreenDirtyRect(TWindow* window, TRect* rect);

// One 2D drawing bracket for a window's Draw; closed again when it goes out of scope.
class T2dDrawing {
public:
    T2dDrawing();
    ~T2dDrawing();
    T2dDrawing(const T2dDrawing&) = delete;
    T2dDrawing& operator=(const T2dDrawing&) = delete;
    // False when the bracket could not open: nothing may be drawn.
    bool IsOpen() const { return mOpen; }

private:
    bool mOpen = false;
};
