// A rectangle in integer pixels. Edges are inclusive for Contains.
#pragma once
#include <algorithm>

struct TRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // left <= x <= right and top <= y <= bottom.
    bool Contains(int x, int y) const { return left <= x && x <= right && top <= y && y <= bottom; }

    // This becomes the bounding box of a and b.
    void Union(const TRect& a, const TRect& b)
    {
        *this = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
    }

    // This becomes the overlap of a and b; the result is not tested for emptiness.
    void Intersect(const TRect& a, const TRect& b)
    {
        *this = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom)};
    }

    bool operator==(const TRect&) const = default;
};
