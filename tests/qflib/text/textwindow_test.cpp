#include "text.h"

#include "modalwindow.h"
#include "platform/display/dxcontext.h"
#include "platform/display/dxdisplayhandler.h"
#include "windowmanager.h"

#include "../platform/platform_fixture.h"
#include "textfixtures.h"

#include <string>
#include <vector>

namespace {

using namespace textfixtures;

const TColor kWhite{1, 1, 1, 1};

// Takes every untargeted message and keeps its type and text.
class TRecorder : public TMessageListener {
public:
    explicit TRecorder(std::vector<std::pair<int, std::string>>* seen) : mSeen(seen) {}
    bool OnMessage(TMessage* message) override
    {
        mSeen->emplace_back(message->GetType(), message->GetText().CStr());
        return true;
    }

private:
    std::vector<std::pair<int, std::string>>* mSeen;
};

// An edit field that records what it is asked and can answer otherwise than the base.
class TProbeEdit : public TTextEdit {
public:
    bool OnEdit(int kind, int ch) override
    {
        asked.emplace_back(kind, ch);
        if (kind == kEditRefused && refusedAnswer)
            return true;
        return TTextEdit::OnEdit(kind, ch);
    }
    std::vector<std::pair<int, int>> asked;
    bool refusedAnswer = false;
};

class TextWindowTest : public PlatformTest {
protected:
    void SetUp() override
    {
        PlatformTest::SetUp();
        std::filesystem::create_directories(mFonts.Path() + "fonts");
        mFonts.Write("fonts/test.mvec", SquareFont());
        mFontName = (mFonts.Path() + "fonts/test.mvec").c_str();
        mManager = mPlatform->GetWindowManager();
        mRoot = new TModalWindow();
        mManager->SetRoot(mRoot);
        mManager->AddMessageListener(new TRecorder(&mMessages));
    }

    // A field placed in the root and initialised as the script library does it.
    template <typename T = TTextEdit>
    T* AddField(const char* name, const char* text = "")
    {
        auto* field = new T();
        field->SetName(name);
        EXPECT_TRUE(mRoot->AddChild(field, true));
        EXPECT_TRUE(field->TText::Init(text, 200, 30, 0, mFontName, kUnitSize, kWhite));
        return field;
    }
    void Type(TTextEdit* field, const char* text)
    {
        for (const char* p = text; *p; ++p)
            field->OnChar(static_cast<unsigned char>(*p));
    }
    // The messages delivered so far (the queue is drained by an update).
    std::vector<std::pair<int, std::string>> Delivered()
    {
        mManager->Update();
        auto out = mMessages;
        mMessages.clear();
        return out;
    }
    static std::string Shown(TText* text) { return text->GetTextLine()->GetText().CStr(); }

    fixtures::TTempFolder mFonts;
    TString mFontName;
    TWindowManager* mManager = nullptr;
    TModalWindow* mRoot = nullptr;
    std::vector<std::pair<int, std::string>> mMessages;
};

using Messages = std::vector<std::pair<int, std::string>>;

TEST_F(TextWindowTest, TextInitNeedsABoxAndShowsItsText)
{
    auto* text = new TText();
    mRoot->AddChild(text, true);
    EXPECT_FALSE(text->Init("x", 0, 10, 0, mFontName, kUnitSize, kWhite));
    EXPECT_FALSE(text->Init("x", 10, 0, 0, mFontName, kUnitSize, kWhite));
    EXPECT_EQ(text->GetTextLine(), nullptr);
    EXPECT_NE(Log().find("ASSERT(w) FAILED!!"), std::string::npos);
    EXPECT_NE(Log().find("ASSERT(h) FAILED!!"), std::string::npos);
    text->SetText("ignored");  // no line yet: nothing happens
    EXPECT_STREQ(text->GetText().CStr(), "");

    ASSERT_TRUE(text->Init("<b>hello</b>", 120, 40, 0, mFontName, kUnitSize, kWhite));
    EXPECT_EQ(text->GetWidth(), 120);
    EXPECT_EQ(text->GetHeight(), 40);
    EXPECT_STREQ(text->GetText().CStr(), "<b>hello</b>");
    EXPECT_EQ(CastToText(text), text);
}

TEST_F(TextWindowTest, EveryTextChangeInvalidatesAndTheWholeWindowIsRedrawn)
{
    auto* text = new TText();
    mRoot->AddChild(text, true);
    ASSERT_TRUE(text->Init("", 100, 20, 0, mFontName, kUnitSize, kWhite));
    text->ClearFlags(kWindowNeedsRedraw);  // as drawing it would
    text->SetText("now");  // also from an empty text
    EXPECT_TRUE(text->NeedsRedraw());
    text->ClearFlags(kWindowNeedsRedraw);
    text->SetText("now");
    EXPECT_FALSE(text->NeedsRedraw());

    // A partial invalidation is widened to the whole window; null records nothing.
    const TRect part{10, 5, 20, 10};
    text->Invalidate(&part);
    ASSERT_NE(text->GetDirtyRect(), nullptr);
    EXPECT_EQ(*text->GetDirtyRect(), (TRect{0, 0, 100, 20}));
    EXPECT_FALSE(text->AddDirtyRect(nullptr));
}

TEST_F(TextWindowTest, TypingRespectsTheMaximumLengthInCharacters)
{
    auto* field = AddField<TProbeEdit>("name");
    Type(field, "abcdefghij");
    EXPECT_EQ(Delivered().size(), 10u);
    field->asked.clear();
    EXPECT_FALSE(field->OnChar('k'));
    EXPECT_EQ(field->asked, (std::vector<std::pair<int, int>>{{0, 'k'}, {4, 'k'}}));
    EXPECT_STREQ(field->GetText().CStr(), "abcdefghij");
    EXPECT_TRUE(Delivered().empty());

    // Characters are code points kept as UTF-8: two-byte characters count once.
    auto* wide = AddField("wide");
    wide->SetMaxLength(2);
    EXPECT_TRUE(wide->OnChar(0xE9));
    EXPECT_TRUE(wide->OnChar(0x20AC));
    EXPECT_FALSE(wide->OnChar('x'));
    EXPECT_STREQ(wide->GetText().CStr(), "\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(wide->GetCursor(), 5);
    EXPECT_FALSE(wide->OnChar(0xD800));  // no surrogate halves
    EXPECT_FALSE(wide->OnChar(0x110000));
}

TEST_F(TextWindowTest, RefusedCharactersAreSwallowedAndReported)
{
    auto* field = AddField("code");
    field->SetRefusedCharacters("0123456789");
    EXPECT_TRUE(field->OnChar('5'));
    EXPECT_STREQ(field->GetText().CStr(), "");
    EXPECT_EQ(Delivered(), (Messages{{kTextChanged, "code"}}));
    EXPECT_FALSE(field->OnChar(3));  // other control characters are not taken
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(TextWindowTest, CursorKeysAndBackspaceWorkByCodePoint)
{
    auto* field = AddField<TProbeEdit>("f", "a\xC3\xA9z");
    EXPECT_EQ(field->GetCursor(), 4);
    EXPECT_TRUE(field->OnKeyDown(37, 0));  // left over z
    EXPECT_TRUE(field->OnKeyDown(37, 0));  // left over the two-byte character
    EXPECT_EQ(field->GetCursor(), 1);
    EXPECT_TRUE(field->OnKeyDown(39, 0));
    EXPECT_EQ(field->GetCursor(), 3);
    EXPECT_TRUE(field->OnChar(8));  // removes the whole character
    EXPECT_STREQ(field->GetText().CStr(), "az");
    EXPECT_EQ(field->GetCursor(), 1);
    EXPECT_TRUE(field->OnChar('b'));
    EXPECT_STREQ(field->GetText().CStr(), "abz");
    EXPECT_FALSE(field->OnKeyDown(40, 0));  // other keys are not taken

    // Backspace at the start answers what OnEdit(4) answers.
    field->SetText("");
    field->asked.clear();
    EXPECT_FALSE(field->OnChar(8));
    EXPECT_EQ(field->asked, (std::vector<std::pair<int, int>>{{4, 8}}));
    field->refusedAnswer = true;
    Delivered();
    EXPECT_TRUE(field->OnChar(8));
    EXPECT_EQ(Delivered(), (Messages{{kTextChanged, "f"}}));
    // Left at the start and Right at the end are taken without a move.
    EXPECT_TRUE(field->OnKeyDown(37, 0));
    EXPECT_TRUE(field->OnKeyDown(39, 0));
}

TEST_F(TextWindowTest, PasteInsertsAtTheCursorThroughTheFilters)
{
    auto* field = AddField("p", "ab");
    field->SetRefusedCharacters("1");
    field->SetMaxLength(5);
    field->OnKeyDown(37, 0);
    mWindows.SetClipboardText(mWindow, "x1\ny<z");
    Delivered();
    EXPECT_TRUE(field->OnKeyDown('V', 2));
    EXPECT_STREQ(field->GetText().CStr(), "axy<b");  // "z" no longer fits
    EXPECT_EQ(field->GetCursor(), 4);
    EXPECT_EQ(Delivered(), (Messages{{kTextChanged, "p"}}));
    EXPECT_FALSE(field->OnKeyDown('V', 0));  // without Control it is only a key

    mWindows.SetClipboardText(mWindow, "");
    EXPECT_FALSE(field->OnKeyDown(45, 0));
    EXPECT_TRUE(Delivered().empty());
}

TEST_F(TextWindowTest, PasswordShowsOneStarPerByteAndTextStaysLiteral)
{
    auto* field = AddField("pw", "\xC3\xA9z");
    field->SetPassword(true);
    EXPECT_EQ(Shown(field), "***");
    field->SetPassword(false);
    field->SetText("<b>x</b>");
    EXPECT_EQ(Shown(field), "<b>x</b>");
    EXPECT_TRUE(field->GetTextLine()->IsLiteral());
}

TEST_F(TextWindowTest, TheCursorBlinksOnlyInTheFocusedField)
{
    auto* field = AddField("blink", "ab");
    const uint32_t start = gTestNow;
    auto at = [&](uint32_t ms) {
        gTestNow = start + ms;
        field->Animate();
    };
    at(500);
    EXPECT_EQ(field->GetTextLine()->GetCursor(), TTextLine::kNoCursor);  // not the focus
    mManager->SetFocus(field);
    at(100);
    EXPECT_EQ(field->GetTextLine()->GetCursor(), TTextLine::kNoCursor);
    Delivered();
    at(500);
    EXPECT_EQ(field->GetTextLine()->GetCursor(), 2);
    EXPECT_TRUE(field->NeedsRedraw());
    field->OnKeyDown(37, 0);  // a move while shown moves the bar at once
    EXPECT_EQ(field->GetTextLine()->GetCursor(), 1);
    at(900);
    EXPECT_EQ(field->GetTextLine()->GetCursor(), TTextLine::kNoCursor);
    gTestNow = start;
}

TEST_F(TextWindowTest, TabMovesAlongTheDialogsFields)
{
    auto* first = AddField("first");
    auto* second = AddField("second");
    auto* third = AddField("third");
    ASSERT_EQ(first->GetTabGroup(), third->GetTabGroup());
    EXPECT_EQ(*first->GetTabGroup(), (std::vector<TTextEdit*>{first, second, third}));
    mManager->SetFocus(second);
    Delivered();
    EXPECT_TRUE(second->OnChar(9));
    EXPECT_EQ(mManager->GetFocus(), third);
    EXPECT_TRUE(third->OnChar(9));
    EXPECT_EQ(mManager->GetFocus(), first);
    EXPECT_TRUE(Delivered().empty());  // moving the focus posts nothing
    EXPECT_FALSE(first->OnChar(13));   // Enter is left to the dialog

    // A field that dies leaves its group.
    mRoot->RemoveChild(second);
    delete second;
    EXPECT_EQ(*first->GetTabGroup(), (std::vector<TTextEdit*>{first, third}));
}

} // namespace

namespace {

// The whole way: the window manager's drawing pass draws the text at the window's place.
TEST_F(TextWindowTest, DrawsItsTextAtItsScreenPosition)
{
    StandAlone();
    auto* handler = new TDxDisplayHandler();
    mPlatform->SetDisplayHandler(handler);
    ASSERT_TRUE(handler->SetDisplay(800, 600, false, false, false, false));
    mRoot->SetSize(800, 600);
    auto* panel = new TWindow();
    panel->SetPosition(60, 30);
    panel->SetSize(300, 200);
    mRoot->AddChild(panel, true);
    auto* text = new TText();
    text->SetPosition(40, 20);
    panel->AddChild(text, true);
    ASSERT_TRUE(text->Init("<font color=\"ff0000\">X</font>", 100, 40, 0, mFontName, kUnitSize, kWhite));
    mManager->Update();
    const sys::TSurface& back = *handler->mData->mDxContext->GetBackBuffer();
    auto pixel = [&](int x, int y) { return back.Row(y)[x] & 0xFFFFFFu; };
    EXPECT_GE(pixel(102, 52) >> 16, 0xE0u);
    EXPECT_EQ(pixel(102, 52) & 0xFFFFu, 0u);
    EXPECT_EQ(pixel(97, 52) >> 16, 0u);
    EXPECT_EQ(pixel(102, 47) >> 16, 0u);
}

} // namespace
