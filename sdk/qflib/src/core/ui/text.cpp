/*
 * Shows text in a window by leaving layout and drawing to a text line that Init creates. Before a
 * successful Init there is no line: drawing and setting then do nothing, and reading gives an
 * empty string. Changes of text or cursor go through ShowText, which invalidates the window only
 * if one of the two differs.
 */
#include "text.h"

#include "debug.h"
#include "enginehub.h"
#include "windowmanager.h"

TClassId TText::ClassId()
{
    return reinterpret_cast<TClassId>(&TText::ClassId);
}

TText::TText() = default;

TText::~TText()
{
    DeleteTextLine(mTextLine);
}

bool TText::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TWindow::ClassId();
}

bool TText::Init(const TString& text, int w, int h, int flags, const TString& fontName, int fontSize,
                 const TColor& colour)
{
    ASSERT(w);
    ASSERT(h);
    if (w == 0 || h == 0)
        return false;
    // A repeated Init replaces the line, so the old one is freed first.
    DeleteTextLine(mTextLine);
    mTextLine = TTextLine::Create(text, w, h, flags, fontName, fontSize, colour);
    SetSize(w, h);
    SetText(text);
    return true;
}

void TText::Draw()
{
    TEngineHub* platform = GetHub();
    if (mTextLine == nullptr || platform == nullptr || !platform->Begin2d())
        return;
    TRect screen;
    GetScreenRect(&screen);
    mTextLine->Draw(screen, mScale, mExtraLineSpacing);
    // Reached only after a successful Begin2d, so the two calls stay paired.
    platform->End2d();
}

bool TText::AddDirtyRect(TRect* rect)
{
    if (rect == nullptr)
        return false;
    GetClientRect(rect);
    TWindow::AddDirtyRect(rect);
    return true;
}

void TText::SetText(const TString& text)
{
    ShowText(text, mTextLine ? mTextLine->GetCursor() : TTextLine::kNoCursor);
}

void TText::ShowText(const TString& text, int cursor)
{
    if (mTextLine == nullptr)
        return;
    if (text == mTextLine->GetText() && cursor == mTextLine->GetCursor())
        return;
    // Every change shows at once, also the first text of an empty window.
    Invalidate();
    mTextLine->SetCursor(cursor);
    mTextLine->SetText(text);
}

TString TText::GetText() const
{
    return mTextLine ? mTextLine->GetText() : TString();
}

void TText::SetLiteral(bool literal)
{
    if (mTextLine == nullptr || mTextLine->IsLiteral() == literal)
        return;
    Invalidate();
    mTextLine->SetLiteral(literal);
}
