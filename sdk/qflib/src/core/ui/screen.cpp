/*
 * A screen is an opaque modal window that must have no parent by the time it is drawn.
 */
#include "screen.h"

#include "debug.h"

TScreen::TScreen()
{
    AddFlags(kWindowOpaque);
}

TScreen::~TScreen() = default;

TClassId TScreen::ClassId()
{
    return ClassIdOf(&TScreen::ClassId);
}

bool TScreen::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TModalWindow::ClassId() || id == TWindow::ClassId();
}

void TScreen::Draw()
{
    ASSERT(!GetParent());
}
