// Text windows: TText shows one laid-out text; TTextEdit is a one-line entry field with a
// blinking cursor, a maximum length, refused characters, a password mode, paste and Tab
// navigation between the fields of one dialog.
#pragma once
#include "displayhandler.h"
#include "task.h"
#include "textline.h"
#include "tstring.h"
#include "window.h"

#include <memory>
#include <vector>

class TText : public TWindow {
public:
    static TClassId ClassId();

    TText();
    ~TText() override;

    bool IsKindOf(TClassId id) const override;
    // False (with the assertions "w", "h") for an empty box; else lays out the text.
    virtual bool Init(const TString& text, int width, int height, int flags, const TString& fontName, int fontSize,
                      const TColor& colour);
    using TWindow::Init;
    void Draw() override;
    // Any given rectangle becomes the whole window (a text is always redrawn whole); null
    // records nothing.
    bool AddDirtyRect(TRect* rect) override;
    // The shown text; a change invalidates the window.
    virtual void SetText(const TString& text);
    virtual TString GetText() const;

    // Texts from outside (typed, pasted, downloaded) show their markup as characters.
    void SetLiteral(bool literal);
    void SetScale(float scale) { mScale = scale; }
    float GetScale() const { return mScale; }
    void SetExtraLineSpacing(int spacing) { mExtraLineSpacing = spacing; }
    int GetExtraLineSpacing() const { return mExtraLineSpacing; }
    TTextLine* GetTextLine() const { return mTextLine; }

protected:
    // Shows the text with the edit cursor before the byte index (TTextLine::kNoCursor: none).
    void ShowText(const TString& text, int cursor);

private:
    TTextLine* mTextLine = nullptr;
    float mScale = 1.0f;
    int mExtraLineSpacing = 0;
};

class TTextEdit : public TText {
public:
    static TClassId ClassId();

    static constexpr int kDefaultMaxLength = 10;   // characters
    static constexpr int kAnimationPeriodMs = 200; // blink refresh
    static constexpr int kBlinkPeriodMs = 800;
    static constexpr int kBlinkShownFromMs = 401;  // the cursor shows in the rest of each period

    // What OnEdit is asked about.
    enum TEditKind { kEditInsert = 0, kEditMove = 1, kEditEnter = 2, kEditTab = 3, kEditRefused = 4 };

    TTextEdit();
    ~TTextEdit() override;

    bool IsKindOf(TClassId id) const override;
    // Starts the blinking and joins the tab group of the top modal window's edit fields.
    bool Init() override;
    using TText::Init;
    // Refreshes the display (the blinking cursor); true.
    bool Animate() override;
    bool OnChar(int ch) override;
    bool OnKeyDown(int key, int modifiers) override;
    // The edited value; the cursor moves to its end.
    void SetText(const TString& text) override;
    TString GetText() const override { return mText; }
    // Filter and notification hook; the base allows inserts below the maximum length and
    // cursor moves, and refuses Enter, Tab and what was refused already.
    virtual bool OnEdit(int kind, int ch);

    void SetPassword(bool password);
    void SetMaxLength(int length) { mMaxLength = length; }
    void SetRefusedCharacters(const TString& characters) { mRefused = characters; }
    int GetCursor() const { return mCursor; }
    const std::shared_ptr<std::vector<TTextEdit*>>& GetTabGroup() const { return mTabGroup; }

private:
    void Refresh();
    bool IsRefused(uint32_t code) const;
    // Inserts one code point through the filters; false when OnEdit refused it.
    bool InsertCharacter(uint32_t code);
    bool Paste();
    void PostTextChanged();
    void FocusNextField();

    int mMaxLength = kDefaultMaxLength;
    std::shared_ptr<std::vector<TTextEdit*>> mTabGroup;
    TString mText;
    int mCursor = 0;
    bool mPassword = false;
    bool mBlinkPhase = false;
    TString mRefused;
    TClock mBlinkClock;
};
