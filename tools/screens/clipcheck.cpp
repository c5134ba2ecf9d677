/*
 * Walks a window tree from the top and collects a line of text for each way a shown picture or
 * text is cut off. On the way down it carries the part of the screen that the windows above leave
 * visible, and each window narrows it for its children. Pictures are measured by their scaled
 * texture, not by their window, and texts by their laid-out lines, so both must be loaded and laid
 * out before the check. The tree is only read, and comparisons are made in screen pixels except
 * where a child is measured against its parent's picture.
 */
#include "clipcheck.h"

#include <algorithm>
#include <cmath>

#include "bitmap.h"
#include "button.h"
#include "text.h"
#include "textline.h"
#include "texture.h"
#include "window.h"

namespace {

constexpr TRect kScreen{0, 0, 800, 600};
constexpr int kTextMargin = 2;  // the window manager lets a text draw this far outside its window

std::string Name(const TWindow* window)
{
    return window->GetName().IsEmpty() ? std::string("(unnamed)") : std::string(window->GetName().CStr());
}

// Touching edges count as inside, so a picture that exactly fills its window passes.
bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// Rectangles that do not meet give an inverted result, such as left 20 and right 10 for 0-10 and
// 20-30. Callers compare the edges, and nothing of positive size lies inside such a result.
TRect Intersection(const TRect& a, const TRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

TRect Widened(const TRect& rect, int by)
{
    return {rect.left - by, rect.top - by, rect.right + by, rect.bottom + by};
}

std::string Describe(const TRect& rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "-" + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Where the laid-out text paints, in screen pixels, as its line drawing places it; lines that
// the drawing leaves out for want of height make the text reach below its window.
TRect TextExtent(const TText& text, const TRect& screen)
{
    const TTextLine* line = text.GetTextLine();
    const float scale = text.GetScale();
    const int height = screen.bottom - screen.top;
    float y = scale * line->GetOffsetFactor() + static_cast<float>(line->GetTopOffset());
    // Starts inverted so that the first painted line sets all four edges. If no line paints, right
    // stays below left, which CheckText takes as nothing to check.
    TRect extent{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    const auto& lines = line->GetLines();
    // Lines scrolled off above the first line do not count, and y starts at the first one shown.
    for (size_t i = static_cast<size_t>(line->GetFirstLine()); i < lines.size(); ++i) {
        int width = 0;
        int size = 0;
        for (const TTextLine::TRun& run : lines[i]->runs) {
            if (run.first >= run.end)
                continue;
            // The line is as wide as its farthest run end and as tall as its largest run; runs
            // without characters add nothing.
            width = std::max(width, run.endX);
            size = std::max(size, run.size);
        }
        if (width > 0) {
            const float left = static_cast<float>(lines[i]->xOffset) + scale * lines[i]->xOffsetFactor;
            // The left edge is rounded down and the right edge up, so a partly covered pixel
            // counts as painted.
            extent.left = std::min(extent.left, screen.left + static_cast<int>(std::floor(left)));
            extent.right = std::max(extent.right, screen.left + static_cast<int>(std::ceil(left + scale * width)));
            extent.top = std::min(extent.top, screen.top + static_cast<int>(std::floor(y)));
            // A line too low to fit is put one pixel beyond the margin: with the window's bottom
            // at 100 the extent reaches 103 while 102 is allowed, so the check must fail.
            const float bottom = y + scale * static_cast<float>(size);
            // Drawn only when it fits: a line left out counts as reaching past the bottom.
            extent.bottom = std::max(extent.bottom, bottom > static_cast<float>(height)
                                                        ? screen.bottom + kTextMargin + 1
                                                        : screen.top + static_cast<int>(std::ceil(bottom)));
        }
        // Lines without visible characters move y too, as they still take up their height.
        y += static_cast<float>(lines[i]->height + text.GetExtraLineSpacing()) * scale;
    }
    return extent;
}

// Gathers the findings in tree order, a window before its children. One window can add several,
// since the checks do not exclude each other.
class TClipFinder {
public:
    std::vector<std::string> found;

    // The second argument is the area that the windows above leave visible, in screen pixels. A
    // hidden window ends its branch, since nothing below it shows.
    void Visit(TWindow* window, const TRect& around)
    {
        if (!window->IsVisible())
            return;
        TRect screen;
        window->GetScreenRect(&screen);
        if (auto* bitmap = window->IsKindOf(TBitmap::ClassId()) ? static_cast<TBitmap*>(window) : nullptr)
            CheckPicture(*bitmap, around);
        if (TText* text = CastToText(window))
            CheckText(*text, screen, around);
        // A window from 700 to 900 on the 800 pixel wide screen leaves 700 to 800 to its children.
        const TRect inner = Intersection(around, screen);
        for (TWindow* child : window->GetChildren()) {
            // A modal child is passed over together with everything below it.
            if (!child->IsModal())
                Visit(child, inner);
        }
    }

private:
    void Report(const char* kind, const TWindow& window, const std::string& why)
    {
        found.push_back(std::string(kind) + " " + Name(&window) + ": " + why);
    }

    void CheckPicture(const TBitmap& bitmap, const TRect& around)
    {
        if (bitmap.GetTexture() == nullptr)
            return;
        const TRect drawn = PictureRect(&bitmap);
        const int width = drawn.right - drawn.left;
        const int height = drawn.bottom - drawn.top;
        // The size drawn includes the bitmap's scale, so a window matching the unscaled texture is
        // still too small for an enlarged picture.
        if (bitmap.GetWidth() < width || bitmap.GetHeight() < height)
            Report("picture", bitmap, "window smaller than its picture");
        // A picture in a button must fit the button as well, even where its own window is large
        // enough.
        const TWindow* parent = bitmap.GetParent();
        if (parent != nullptr && CastToButton(const_cast<TWindow*>(parent)) != nullptr &&
            (parent->GetWidth() < width || parent->GetHeight() < height))
            Report("picture", bitmap, "button " + Name(parent) + " smaller than its picture");
        // Child rectangles are relative to the bitmap, so they compare with the picture's size
        // directly. Only the right and bottom edges are tested here.
        for (const TWindow* child : bitmap.GetChildren()) {
            const TRect placed = child->GetRect();
            if (child->IsVisible() && (placed.right > width || placed.bottom > height))
                Report("picture", bitmap, "holds " + Name(child) + " beyond its picture");
        }
        if (!Inside(drawn, around))
            Report("picture", bitmap, "at " + Describe(drawn) + " outside " + Describe(around));
    }

    void CheckText(const TText& text, const TRect& screen, const TRect& around)
    {
        if (text.GetTextLine() == nullptr || text.GetText().IsEmpty())
            return;
        const TRect extent = TextExtent(text, screen);
        if (extent.right < extent.left)
            return;  // nothing to paint
        const std::string shown = "\"" + std::string(text.GetText().CStr()) + "\" at " + Describe(extent);
        // The margin is added before the cut to the surrounding area, so it never reaches past a
        // window above: a text window filling its parent gets no margin.
        const TRect allowed = Intersection(Widened(screen, kTextMargin), around);
        if (!Inside(extent, allowed))
            Report("text", text, shown + " outside " + Describe(allowed));
        // A text laid on a panel picture beside it shows whole on that picture or off it.
        const TWindow* parent = text.GetParent();
        if (parent == nullptr)
            return;
        // Needs a look at all siblings before it reports: a text that spills off one picture is
        // fine if another holds it whole. Of several overlapped pictures the last is named.
        const TBitmap* overlapped = nullptr;
        for (const TWindow* sibling : parent->GetChildren()) {
            // Empty for anything but a shown bitmap with a texture, which is also what makes the
            // cast to a bitmap below valid.
            const TRect picture = PictureRect(sibling);
            if (picture.right <= picture.left)
                continue;
            // With a picture from 100 to 300, a text from 250 to 302 still counts as on it, while
            // one ending at 310 spills off.
            if (Inside(extent, Widened(picture, kTextMargin)))
                return;
            // Both directions must overlap by at least a pixel; a text that merely touches the
            // picture's edge is beside it.
            if (Intersection(extent, picture).right > Intersection(extent, picture).left &&
                Intersection(extent, picture).bottom > Intersection(extent, picture).top)
                overlapped = static_cast<const TBitmap*>(sibling);
        }
        if (overlapped != nullptr)
            Report("text", text, shown + " spills off the picture " + Name(overlapped));
    }

    // The screen rectangle a shown bitmap's picture covers; empty for any other window.
    static TRect PictureRect(const TWindow* window)
    {
        if (!window->IsVisible() || !window->IsKindOf(TBitmap::ClassId()))
            return {};
        const auto* bitmap = static_cast<const TBitmap*>(window);
        if (bitmap->GetTexture() == nullptr)
            return {};
        TRect screen;
        window->GetScreenRect(&screen);
        // Adding a half before the cut rounds to the nearest pixel: a texture 101 wide at scale
        // 0.5 covers 51.
        return {screen.left, screen.top,
                screen.left + static_cast<int>(static_cast<float>(bitmap->GetTexture()->GetWidth()) * bitmap->GetScale() + 0.5f),
                screen.top + static_cast<int>(static_cast<float>(bitmap->GetTexture()->GetHeight()) * bitmap->GetScale() + 0.5f)};
    }
};

}  // namespace

// The search starts with the whole screen as the visible area; a null window gives an empty list.
std::vector<std::string> FindClipped(TWindow* window)
{
    TClipFinder finder;
    if (window != nullptr)
        finder.Visit(window, kScreen);
    return finder.found;
}
