/*
 * Maps three button messages to pointer images through its own cursor set and reports them as
 * handled; a null message or one of another type gives false.
 */
#include "screens/cursorlistener.h"

#include "window.h"

TCursorListener::~TCursorListener() = default;

bool TCursorListener::OnMessage(TMessage* message)
{
    if (message == nullptr)
        return false;
    switch (message->GetType()) {
    case kButtonHover:
        mCursors.SetCursor(kCursorClick);
        return true;
    case kButtonPressed:
        mCursors.SetCursor(kCursorClickPressed);
        return true;
    case kButtonNormal:
        mCursors.SetCursor(kCursorArrow);
        return true;
    default:
        return false;
    }
}
