/*
 * Shows one of five pointer images and keeps the shown index in a single variable for the whole
 * process. A new set shows the arrow through Show, not SetCursor, which would skip an index that
 * is already current.
 */
#include "screens/cursorset.h"

#include "platform.h"
#include "texture.h"

namespace {
// The position in this table is the cursor index, so the order has to match the cursor constants.
constexpr const char* kCursorNames[kCursorCount] = {"cursor/arrow", "cursor/open", "cursor/grab", "cursor/click",
                                                    "cursor/click2"};
// Only the main thread sets it.
int gCurrentCursor = kCursorArrow;
}  // namespace

TCursorSet::TCursorSet()
{
    for (int i = 0; i < kCursorCount; ++i)
        mImages[i] = TTexture::GetSimple(TString(kCursorNames[i]));
    Show(kCursorArrow);
}

TCursorSet::~TCursorSet() = default;

void TCursorSet::SetCursor(int index)
{
    if (index < 0 || index >= kCursorCount || index == gCurrentCursor)
        return;
    Show(index);
}

void TCursorSet::PressClick()
{
    if (gCurrentCursor == kCursorClick)
        SetCursor(kCursorClickPressed);
}

int TCursorSet::GetCurrent()
{
    return gCurrentCursor;
}

void TCursorSet::Show(int index)
{
    if (TPlatform* platform = GetPlatform())
        platform->SetCursor(mImages[index], kCursorHotSpot, kCursorHotSpot);
    gCurrentCursor = index;
}
