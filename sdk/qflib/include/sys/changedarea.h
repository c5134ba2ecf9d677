// The part of a picture that changed since it was last shown: a few rectangles that never
// overlap, or the whole picture.
#pragma once
#include <vector>

#include "sys/softdevice.h"

namespace sys {

class TChangedArea {
public:
    // Beyond this many separate rectangles they are shown as one that holds them all (more
    // puts cost more than the pixels between them).
    static constexpr size_t kMaxRects = 16;

    // Adds a rectangle; it is merged with every one it overlaps or touches.
    void Add(const TIntRect& rect);
    // The whole picture changed.
    void AddAll() { mAll = true; }
    bool IsAll() const { return mAll; }
    bool IsEmpty() const { return !mAll && mRects.empty(); }
    // The rectangles clipped to a width x height picture (the whole of it when all changed).
    std::vector<TIntRect> Rects(int width, int height) const;
    void Clear();

private:
    std::vector<TIntRect> mRects;
    bool mAll = false;
};

} // namespace sys
