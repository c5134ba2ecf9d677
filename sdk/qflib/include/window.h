// The window base class. Known gap: only what the platform calls exists so far (a size and
// invalidation); the window tree, drawing and input come with the window classes.
#pragma once
#include "rect.h"

class TWindow {
public:
    TWindow() = default;
    virtual ~TWindow() = default;
    TWindow(const TWindow&) = delete;
    TWindow& operator=(const TWindow&) = delete;

    // Right = left + width, bottom = top + height; the whole window becomes dirty.
    void SetSize(int width, int height);
    // Marks the rectangle (null: the whole window) for drawing.
    void Invalidate(const TRect* rect = nullptr);

    const TRect& GetRect() const { return mRect; }
    bool IsDirty() const { return mDirty; }

protected:
    TRect mRect;
    bool mDirty = false;
};
