// The cut-off check on texts of a tiny square font (10 px a character, 22.5 px a line): where a
// text's laid-out lines leave its window or a window around it, and where they do not.
#include "clipcheck.h"

#include "screenfixture.h"

namespace {

class ClipCheck : public screens::ScreenTest {
protected:
    // A shown text window on the parent at (x, y), w x h, laid out with the flags.
    TText* Laid(TWindow* parent, const char* name, const char* text, TRect rect, int flags = 0)
    {
        TText* window = Text(parent, name);
        EXPECT_TRUE(window->Init(TString(text), rect.right - rect.left, rect.bottom - rect.top, flags, mFontName,
                                 textfixtures::kUnitSize, TColor{1, 1, 1, 1}));
        window->SetPosition(rect.left, rect.top);
        return window;
    }
    static bool Names(const std::vector<std::string>& found, const std::string& name)
    {
        for (const std::string& entry : found)
            if (entry.rfind("text " + name + ":", 0) == 0)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(ClipCheck, TextsThatLeaveTheirWindowsAreFoundAndTextsThatFitAreNot)
{
    TModalWindow* modal = PushPanel();
    TWindow* panel = Plain(modal, "panel", {0, 0, 300, 200});
    struct TCase {
        const char* name;
        const char* text;
        TRect rect;
        int flags;
        bool cut;
    };
    const TCase cases[] = {
        {"fits", "ABC", {0, 0, 200, 30}, 0, false},
        {"onewordtoowide", "ABCDEFGHIJKLMNOPQRST", {0, 40, 100, 70}, 0, true},
        {"centredtoowide", "ABCDEFGHIJKLMNOPQRST", {0, 80, 100, 110}, TTextLine::kHAlignCenter, true},
        {"linesleftout", "AB<br>CD<br>EF", {100, 40, 300, 70}, 0, true},
        {"linesthatfit", "AB<br>CD", {100, 80, 300, 130}, 0, false},
        // The window reaches past its panel; only a text that reaches there is cut.
        {"shortpastpanel", "AB", {250, 150, 450, 180}, 0, false},
        {"longpastpanel", "ABCDEFGH", {250, 0, 450, 30}, 0, true},
    };
    for (const TCase& c : cases)
        Laid(panel, c.name, c.text, c.rect, c.flags);
    const std::vector<std::string> found = FindClipped(modal);
    for (const TCase& c : cases)
        EXPECT_EQ(Names(found, c.name), c.cut) << c.name;
    EXPECT_EQ(found.size(), 4u);
}

TEST_F(ClipCheck, HiddenWindowsAndEmptyTextsAreLeftOut)
{
    TModalWindow* modal = PushPanel();
    TWindow* panel = Plain(modal, "panel", {0, 0, 100, 100});
    Laid(panel, "hidden", "ABCDEFGHIJKLMNOPQRST", {0, 0, 50, 30})->SetVisible(false);
    Laid(panel, "empty", "", {90, 90, 190, 120});
    TWindow* hiddenParent = Plain(panel, "hiddenparent", {0, 50, 100, 100});
    Laid(hiddenParent, "underhidden", "ABCDEFGHIJKLMNOPQRST", {0, 0, 50, 30});
    hiddenParent->SetVisible(false);
    EXPECT_TRUE(FindClipped(modal).empty());
}
