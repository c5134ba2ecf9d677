/*
 * Builds real windows from Lua tables and checks where they land, how parents grow, and what
 * happens when a window cannot be made. A test runs a script, then looks the result up by name
 * below mRoot or the parent it set up. The script host's current window is the shared state: new
 * windows go into it, a window's children are built while it is current, and it must be the old
 * one again afterwards, even after a failure. FindChild is called with 1 for direct children and
 * with -1 to search deeper levels as well.
 */
#include <gtest/gtest.h>

#include "button.h"
#include "stringtable.h"
#include "text.h"
#include "windowscriptfixture.h"

namespace {

// Creation succeeds but Init refuses, which is a different failure from a creator that returns
// null.
class RefusingWindow : public TWindow {
public:
    static TWindow* Create() { return new RefusingWindow(); }
    bool IsKindOf(TClassId id) const override { return id == ClassIdOf(&Create) || TWindow::IsKindOf(id); }
    bool Init() override { return false; }
};

class CountingWindow : public TWindow {
public:
    static TWindow* Create() { return new CountingWindow(); }
    bool IsKindOf(TClassId id) const override { return id == ClassIdOf(&Create) || TWindow::IsKindOf(id); }
    void OnCreate() override { sCalls += "create;"; }
    void PostCreate() override { sCalls += "post;"; }
    // The record is static because the script creates the window and the test has no object to ask
    // beforehand. It outlives a test, so it must be cleared before use.
    static inline std::string sCalls;
};

class WindowCreateTest : public WindowScriptTest {
protected:
    // A plain parent of the given size as the current window.
    TWindow* Parent(int width, int height)
    {
        // The new window stays current until it is popped, so a test that calls this in a loop has
        // to pop it at the end of each pass.
        auto* parent = new TWindow();
        parent->SetSize(width, height);
        mRoot->AddChild(parent, true);
        mScript->PushWindow(parent);
        return parent;
    }
};

TEST_F(WindowCreateTest, PlacementCodes)
{
    // The parent is 800 by 600. Centring gives (800 - 200) / 2 = 300 across and (600 - 100) / 2 =
    // 250 down. An x of kMax - 10 is 790, and a child 50 wide then ends at 840, so the parent
    // grows to 840. With a width of -50 the 790 is the right edge and the left is 740. An x of -20
    // counts from the right edge and starts at 780, and a width of kMax from x = 10 fills up to
    // 800.
    struct Case {
        const char* table;
        TRect expected;
        int parentWidth;
    } cases[] = {
        {"x = kCenter, y = kCenter, w = 200, h = 100", {300, 250, 500, 350}, 800},
        {"x = kMax - 10, w = 50, h = 10", {790, 0, 840, 10}, 840},
        {"x = kMax - 10, w = -50, h = 10", {740, 0, 790, 10}, 800},
        {"x = -20, w = 100, h = 10", {780, 0, 880, 10}, 880},
        {"x = 10, w = kMax, h = 10", {10, 0, 800, 10}, 800},
        {"x = kCenter, w = kMax, h = 10", {0, 0, 800, 10}, 800},
        {"x = kCenter + 50, w = kMax - 20, h = 10", {100, 0, 780, 10}, 800},
        {"x = 5, y = kMax, w = 10, h = -30", {5, 570, 15, 600}, 800},
    };
    for (const Case& c : cases) {
        TWindow* parent = Parent(800, 600);
        Run(std::string("Bitmap { name = 'placed', ") + c.table + " }()");
        TWindow* child = parent->FindChild("placed", 1);
        ASSERT_NE(child, nullptr) << c.table;
        const TRect rect = child->GetRect();
        EXPECT_EQ(rect.left, c.expected.left) << c.table;
        EXPECT_EQ(rect.top, c.expected.top) << c.table;
        EXPECT_EQ(rect.right, c.expected.right) << c.table;
        EXPECT_EQ(rect.bottom, c.expected.bottom) << c.table;
        EXPECT_EQ(parent->GetWidth(), c.parentWidth) << c.table;
        // After the run the two globals hold the size of the window just placed, not that of its
        // parent.
        EXPECT_EQ(Eval("gDialogWidth .. 'x' .. gDialogHeight"),
                  std::to_string(rect.right - rect.left) + "x" + std::to_string(rect.bottom - rect.top));
        EXPECT_EQ(mScript->GetCurrentWindow(), parent);
        mScript->PopWindow();
    }
}

TEST_F(WindowCreateTest, AnEmptyParentTakesItsSizeFromItsFirstChild)
{
    TWindow* parent = Parent(0, 0);
    // The width is x plus w, 20 + 300 = 320. For the height, (45 - 40) / 2 is cut to 2, and the
    // offset of 5 puts the top at 7.
    Run("Bitmap { name = 'first', x = 20, y = kCenter + 5, w = 300, h = 40 }()");
    EXPECT_EQ(parent->GetWidth(), 320);
    // 45 high first; the centred child (7 to 47) then grows it to cover.
    EXPECT_EQ(parent->GetHeight(), 47);
    EXPECT_EQ(parent->FindChild("first", 1)->GetRect().left, 20);
}

TEST_F(WindowCreateTest, RegisteredTypesAreCreatedAndTold)
{
    // Registering the type also gives scripts a constructor of that name, which the next script
    // calls.
    mManager->RegisterWindowType("Counting", &CountingWindow::Create);
    CountingWindow::sCalls.clear();
    Run("Counting { name = 'c', w = 10, h = 10, Bitmap { name = 'inside', w = 5, h = 5 } }()");
    TWindow* made = mRoot->FindChild("c", 1);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(ClassIdOf(&CountingWindow::Create)));
    EXPECT_NE(made->FindChild("inside", 1), nullptr);
    // Each hook ran exactly once, and OnCreate came before PostCreate.
    EXPECT_EQ(CountingWindow::sCalls, "create;post;");
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);
}

TEST_F(WindowCreateTest, AMissingWindowKeepsTheStackBalanced)
{
    // No creator under the name, or a creator that makes nothing: the table's children go
    // nowhere and the next sibling still lands in the same parent.
    mManager->RegisterWindowType("Nothing", [](void) -> TWindow* { return nullptr; });
    // Both pieces leave their table open for the text added below. The first names a type that was
    // never registered, the second uses the creator that returns null.
    for (const char* table : {"Window{create = GenericCreate, typename = 'Nope',", "Nothing{"}) {
        TWindow* parent = Parent(100, 100);
        Run(std::string("Bitmap{ name = 'outer', w = 50, h = 50,") + table +
            " name = 'missing', Bitmap { name = 'orphan', w = 5, h = 5 } },"
            " Bitmap { name = 'sibling', w = 5, h = 5 } }()");
        TWindow* outer = parent->FindChild("outer", 1);
        ASSERT_NE(outer, nullptr) << table;
        EXPECT_NE(outer->FindChild("sibling", 1), nullptr) << table;
        // The deep search from the parent finds the very window that is a direct child of outer,
        // so the sibling did not land beside it.
        EXPECT_EQ(parent->FindChild("sibling", -1), outer->FindChild("sibling", 1)) << table;
        EXPECT_EQ(mRoot->FindChild("orphan", -1), nullptr) << table;
        EXPECT_EQ(mScript->GetCurrentWindow(), parent) << table;
        mScript->PopWindow();
    }
}

TEST_F(WindowCreateTest, ARefusedWindowKeepsTheStackBalanced)
{
    mManager->RegisterWindowType("Refusing", &RefusingWindow::Create);
    // The children of the refused window must not slip into the root, and the second statement
    // shows that later windows still go there.
    Run("Refusing { name = 'no', w = 10, h = 10, Bitmap { name = 'orphan', w = 5, h = 5 } }();"
        "Bitmap { name = 'after', w = 5, h = 5 }()");
    EXPECT_EQ(mRoot->FindChild("no", -1), nullptr);
    EXPECT_EQ(mRoot->FindChild("orphan", -1), nullptr);
    EXPECT_NE(mRoot->FindChild("after", 1), nullptr);
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);
}

TEST_F(WindowCreateTest, ButtonsReadTheirGraphicsAndOptions)
{
    // The nil in the middle keeps its place: the third graphic is still image2, and there is no
    // image1.
    Run("SetBeginGroup(); Button { name = 'b', type = kToggle, close = true, w = 30, h = 20,"
        "graphics = {'missing0.png', nil, 'missing2.png'} }()");
    TButton* button = CastToButton(mRoot->FindChild("b", 1));
    ASSERT_NE(button, nullptr);
    EXPECT_NE(button->FindChild("image0", 1), nullptr);
    EXPECT_EQ(button->FindChild("image1", 1), nullptr);
    EXPECT_NE(button->FindChild("image2", 1), nullptr);
    EXPECT_EQ(button->GetNumberOfLayers(), 4);
    EXPECT_NE(button->GetFlags() & kWindowBeginGroup, 0);
    EXPECT_EQ(button->GetWidth(), 30);
}

}  // namespace

namespace {

TEST_F(WindowCreateTest, TextLabelsAndFonts)
{
    mPlatform->GetStringTable()->SetEntry(TString("greeting"), TString("Hello"));
    mManager->SetTranslateLabels(true);
    // With translation on, a leading # is removed and the rest is shown as it stands, a number is
    // left alone, and other text is looked up in the string table, so greeting becomes Hello.
    Run("Text { name = 'hash', label = '#greeting', w = 100, h = 20 }();"
        "Text { name = 'number', label = '1.25', w = 100, h = 20 }();"
        "Text { name = 'word', label = 'greeting', w = 100, h = 20 }()");
    EXPECT_EQ(Eval("GetLabel('hash')"), "greeting");
    EXPECT_EQ(Eval("GetLabel('number')"), "1.25");
    EXPECT_EQ(Eval("GetLabel('word')"), "Hello");

    // CreateText raises a Lua error for a bad font, so pcall is needed to keep the script going
    // and capture the message.
    Run("ok, err = pcall(CreateText, {name = 'zero', font = {'font.mvec', 0}, w = 10, h = 10})");
    EXPECT_NE(Eval("err").find("Font error: Font has zero height!"), std::string::npos);
    Run("ok, err = pcall(CreateText, {name = 'unnamed', font = {'', 12}, w = 10, h = 10})");
    EXPECT_NE(Eval("err").find("Font error: Font has no name!"), std::string::npos);
    // The error must leave neither a half-made window in the tree nor a changed current window.
    EXPECT_EQ(mRoot->FindChild("zero", -1), nullptr);
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);

    Run("Text { name = 'empty', label = '#x', w = 0, h = 10 }()");
    EXPECT_TRUE(Logged("ERROR: Attempting to create text window of size(0,0): named 'empty', label 'x'"));
}

TEST_F(WindowCreateTest, ButtonLabelsAndEditFields)
{
    // The fractional length and the string for ignore are accepted without an error.
    Run("Button { name = 'b', label = 'Go', w = 60, h = 20 }();"
        "TextEdit { name = 'e', label = 'abc', password = true, length = 4.9, ignore = 'x', w = 80, h = 20 }()");
    EXPECT_EQ(Eval("GetLabel('b')"), "Go");
    TText* edit = CastToText(mRoot->FindChild("e", 1));
    ASSERT_NE(edit, nullptr);
    // CastToText also accepts an edit field, so the exact kind is checked separately.
    EXPECT_TRUE(edit->IsKindOf(TTextEdit::ClassId()));
    // Password mode does not change what GetLabel returns: the script still reads the real text.
    EXPECT_EQ(Eval("GetLabel('e')"), "abc");
    EXPECT_EQ(mScript->GetCurrentWindow(), mRoot);
}

}  // namespace
