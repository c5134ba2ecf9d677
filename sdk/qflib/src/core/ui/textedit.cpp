/*
 * An edit field keeps its text in mText and the cursor as a byte index in mCursor, and shows both
 * through the text line of its TText base. Keys, characters and pastes change these two and then
 * call Refresh, which derives what is shown. OnEdit is asked before an insertion or a move and can
 * turn it down. Fields of one dialog share a vector of pointers, which they join in Init and leave
 * in the destructor, and Tab walks through it.
 */
#include "text.h"

#include "modalwindow.h"
#include "enginehub.h"
#include "windowmanager.h"

#include <algorithm>
#include <string>

namespace {

// Virtual keys, modifier bits and the control characters the field handles.
constexpr int kKeyLeft = 37;
constexpr int kKeyRight = 39;
constexpr int kKeyInsert = 45;
constexpr int kKeyPaste = 'V';
constexpr int kModifierControl = 2;
constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kEnter = 13;
constexpr int kFirstPrintable = 32;
constexpr int kLastCodePoint = 0x10FFFF;
constexpr int kFirstSurrogate = 0xD800, kLastSurrogate = 0xDFFF;

// UTF-8 continuation bytes have the form 10xxxxxx: 0xA9 masks to 0x80 and counts, 0x41 masks to
// 0x40 and does not.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The byte index of the code point before (after) index.
int PreviousCharacter(const TString& text, int index)
{
    // Goes back over at most three continuation bytes, so malformed text moves the cursor by four
    // bytes at the most. With the bytes 61 C3 A9 and index 3, at starts at 2, moves to 1 and stops
    // on the lead byte.
    int at = index - 1;
    while (at > 0 && index - at < 4 && IsContinuation(text.CharAt(at)))
        --at;
    return at < 0 ? 0 : at;
}

int NextCharacter(const TString& text, int index)
{
    int bytes = 1;
    DecodeUtf8(text.CStr(), text.Length(), index, bytes);
    return std::min(text.Length(), index + bytes);
}

int CountCharacters(const TString& text)
{
    int count = 0;
    for (int at = 0; at < text.Length(); at = NextCharacter(text, at))
        ++count;
    return count;
}

TWindowManager* Manager() { return TheWindowManager(); }

// The first edit field other than self in the subtree, depth first, front child first.
TTextEdit* FindOtherField(TWindow* window, const TTextEdit* self)
{
    if (window == nullptr)
        return nullptr;
    if (window != self && window->IsKindOf(TTextEdit::ClassId()))
        return static_cast<TTextEdit*>(window);
    for (TWindow* child : window->GetChildren())
        if (TTextEdit* found = FindOtherField(child, self))
            return found;
    return nullptr;
}

} // namespace

TClassId TTextEdit::ClassId()
{
    return reinterpret_cast<TClassId>(&TTextEdit::ClassId);
}

TTextEdit::TTextEdit()
{
    AddFlags(kWindowTakesFocus);
    mBlinkClock.Start();
}

TTextEdit::~TTextEdit()
{
    // The group holds bare pointers, so a field has to leave it before it dies, or Tab in another
    // field would reach a deleted one.
    if (mTabGroup)
        std::erase(*mTabGroup, this);
    mTabGroup.reset();
    mBlinkClock.Stop();
}

bool TTextEdit::IsKindOf(TClassId id) const
{
    return id == ClassId() || id == TText::ClassId() || id == TWindow::ClassId();
}

bool TTextEdit::Init()
{
    StartWindowAnimation(kAnimationPeriodMs, true, false, false);
    // A second Init keeps the group already joined, so the field is not listed twice.
    if (mTabGroup)
        return true;
    TWindowManager* manager = Manager();
    TTextEdit* other = FindOtherField(manager ? manager->GetTopModal() : nullptr, this);
    if (other && other->mTabGroup)
        mTabGroup = other->mTabGroup;
    else
        mTabGroup = std::make_shared<std::vector<TTextEdit*>>();
    mTabGroup->push_back(this);
    return true;
}

bool TTextEdit::Animate()
{
    Refresh();
    return true;
}

void TTextEdit::Refresh()
{
    // One star per byte, not per character, so that the byte index in mCursor also fits the shown
    // text: a two-byte letter gives two stars.
    const TString shown = mPassword ? TString(std::string(static_cast<size_t>(mText.Length()), '*').c_str()) : mText;
    TWindowManager* manager = Manager();
    const bool focused = manager && manager->GetFocus() == this;
    // The cursor shows only in the later part of each blink period, and only while this field has
    // the focus.
    const bool phase = focused && mBlinkClock.GetTime() % kBlinkPeriodMs >= kBlinkShownFromMs;
    if (phase != mBlinkPhase) {
        mBlinkPhase = phase;
        Invalidate();
    }
    // What was typed is shown as it stands, never read as markup.
    if (TTextLine* line = GetTextLine())
        line->SetLiteral(true);
    ShowText(shown, phase ? mCursor : TTextLine::kNoCursor);
}

void TTextEdit::SetText(const TString& text)
{
    mText = text;
    mCursor = mText.Length();
    Refresh();
}

void TTextEdit::SetPassword(bool password)
{
    mPassword = password;
    Refresh();
}

bool TTextEdit::OnEdit(int kind, int ch)
{
    switch (kind) {
    case kEditInsert:
        // The limit counts code points, so a two-byte letter uses up one place, not two.
        if (CountCharacters(mText) < mMaxLength)
            return true;
        OnEdit(kEditRefused, ch);
        return false;
    case kEditMove:
        return true;
    default:
        return false;
    }
}

bool TTextEdit::IsRefused(uint32_t code) const
{
    for (int at = 0; at < mRefused.Length();) {
        int bytes = 1;
        if (DecodeUtf8(mRefused.CStr(), mRefused.Length(), at, bytes) == code)
            return true;
        at += bytes;
    }
    return false;
}

bool TTextEdit::InsertCharacter(uint32_t code)
{
    if (!OnEdit(kEditInsert, static_cast<int>(code)))
        return false;
    const std::string bytes = EncodeUtf8(code);
    const std::string text = mText.CStr();
    // substr throws if its start lies past the end, so mCursor must stay between 0 and the text
    // length.
    const std::string edited = text.substr(0, static_cast<size_t>(mCursor)) + bytes + text.substr(static_cast<size_t>(mCursor));
    mText = TString(edited.c_str(), static_cast<int>(edited.size()));
    mCursor += static_cast<int>(bytes.size());
    Refresh();
    return true;
}

bool TTextEdit::Paste()
{
    TEngineHub* platform = GetHub();
    const TString clipboard = platform ? platform->GetClipboardText() : TString();
    if (clipboard.IsEmpty())
        return false;
    for (int at = 0; at < clipboard.Length();) {
        int bytes = 1;
        const uint32_t code = DecodeUtf8(clipboard.CStr(), clipboard.Length(), at, bytes);
        // Moved on before the checks, so that a skipped character is not read again.
        at += bytes;
        if (code < kFirstPrintable || IsRefused(code))
            continue;
        // A refused insertion, for instance at the length limit, ends the paste; the characters
        // already inserted stay.
        if (!InsertCharacter(code))
            break;
    }
    // One message covers the whole paste, however many characters went in.
    PostTextChanged();
    return true;
}

void TTextEdit::PostTextChanged()
{
    if (TWindowManager* manager = Manager())
        manager->PostMessage(new TMessage(kTextChanged, GetName(), nullptr));
}

bool TTextEdit::OnKeyDown(int key, int modifiers)
{
    if (key == kKeyLeft || key == kKeyRight) {
        const bool left = key == kKeyLeft;
        if (left ? mCursor <= 0 : mCursor >= mText.Length()) {
            OnEdit(kEditRefused, key);
            return true;
        }
        if (!OnEdit(kEditMove, key))
            return false;
        mCursor = left ? PreviousCharacter(mText, mCursor) : NextCharacter(mText, mCursor);
        Refresh();
        return true;
    }
    if ((key == kKeyPaste && (modifiers & kModifierControl)) || key == kKeyInsert)
        return Paste();
    return false;
}

bool TTextEdit::OnChar(int ch)
{
    bool result = false;
    if (ch == kBackspace) {
        if (mCursor <= 0) {
            result = OnEdit(kEditRefused, ch);
        } else {
            if (!OnEdit(kEditMove, ch))
                return false;
            const int start = PreviousCharacter(mText, mCursor);
            TString edited = mText;
            edited.Erase(start, mCursor - start);
            mText = edited;
            mCursor = start;
            Refresh();
            result = true;
        }
    } else if (ch == kTab) {
        // OnEdit above returns false for a Tab, which leads to the move of the focus.
        result = OnEdit(kEditTab, ch);
        if (!result) {
            // The focus moves on to the next field of the dialog; that is the whole answer.
            FocusNextField();
            return true;
        }
    } else if (ch == kEnter) {
        result = OnEdit(kEditEnter, ch);
    } else if (ch < kFirstPrintable || ch > kLastCodePoint || (ch >= kFirstSurrogate && ch <= kLastSurrogate)) {
        return false;
    } else if (!IsRefused(static_cast<uint32_t>(ch))) {
        if (!InsertCharacter(static_cast<uint32_t>(ch)))
            return false;
        result = true;
    } else {
        result = true;  // a refused character is swallowed
    }
    if (result)
        PostTextChanged();
    return result;
}

void TTextEdit::FocusNextField()
{
    TWindowManager* manager = Manager();
    if (manager == nullptr || !mTabGroup || mTabGroup->empty())
        return;
    auto self = std::find(mTabGroup->begin(), mTabGroup->end(), this);
    // Fields follow each other in the order of their Init, and the last leads back to the first:
    // in a group of three, index 2 goes on to index 0.
    auto next = self == mTabGroup->end() || self + 1 == mTabGroup->end() ? mTabGroup->begin() : self + 1;
    manager->SetFocus(*next);
}
