// The changed area of a picture, kept as rectangles that never overlap.
#include "sys/changedarea.h"

#include <algorithm>

namespace sys {

namespace {

// The comparisons include the borders, so rectangles that share just an edge or a corner also
// count as touching and get merged.
bool Touch(const TIntRect& a, const TIntRect& b)
{
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

TIntRect Union(const TIntRect& a, const TIntRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

} // namespace

// Folds the stored rectangles that touch the new one into it. With 0 to 10 and 20 to 30 stored,
// adding 10 to 20 in the same rows leaves a single 0 to 30.
void TChangedArea::Add(const TIntRect& rect)
{
    if (mAll || rect.IsEmpty())
        return;
    TIntRect grown = rect;
    // A merge grows the rectangle, which may then touch one passed before: start over.
    for (size_t i = 0; i < mRects.size();) {
        if (Touch(mRects[i], grown)) {
            grown = Union(mRects[i], grown);
            mRects.erase(mRects.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
            continue;
        }
        ++i;
    }
    mRects.push_back(grown);
    if (mRects.size() <= kMaxRects)
        return;
    // Too many rectangles collapse into their bounding box, which may take in unchanged parts but
    // keeps the list short.
    TIntRect all = mRects.front();
    for (const TIntRect& r : mRects)
        all = Union(all, r);
    mRects.assign(1, all);
}

// mAll overrides the list. Otherwise parts outside the picture are cut off, and a rectangle wholly
// outside is dropped.
std::vector<TIntRect> TChangedArea::Rects(int width, int height) const
{
    if (mAll)
        return {{0, 0, width, height}};
    std::vector<TIntRect> out;
    for (const TIntRect& r : mRects) {
        const TIntRect clipped{std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width),
                                    std::min(r.bottom, height)};
        if (!clipped.IsEmpty())
            out.push_back(clipped);
    }
    return out;
}

void TChangedArea::Clear()
{
    mRects.clear();
    mAll = false;
}

} // namespace sys
