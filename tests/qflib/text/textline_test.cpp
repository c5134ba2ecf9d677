#include "textline.h"

#include "textfixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace textfixtures;

const TColor kWhite{1, 1, 1, 1};
const TString kFont = "fonts\\test.mvec";

struct TextLineTest : ::testing::Test {
    TFontFolder fonts;
    std::vector<TTextLine*> made;

    TTextLine& Make(const char* text, int width = 400, int height = 100, int flags = 0, int size = kUnitSize)
    {
        made.push_back(TTextLine::Create(text, width, height, flags, kFont, size, kWhite));
        return *made.back();
    }
    ~TextLineTest() override
    {
        for (TTextLine* line : made)
            DeleteTextLine(line);
    }
    // The text of each line's visible runs, joined.
    static std::vector<std::string> LineTexts(const TTextLine& line)
    {
        std::vector<std::string> out;
        for (const auto& l : line.GetLines()) {
            std::string s;
            for (const auto& run : l->runs)
                s.append(line.GetText().CStr() + run.first, size_t(run.end - run.first));
            out.push_back(s);
        }
        return out;
    }
    // The runs that show something.
    static std::vector<TTextLine::TRun> Visible(const TTextLine::TLine& line)
    {
        std::vector<TTextLine::TRun> out;
        for (const auto& run : line.runs)
            if (run.size > 0)
                out.push_back(run);
        return out;
    }
};

TEST_F(TextLineTest, BreakTagsEndLinesAndPadTheirLine)
{
    TTextLine& line = Make("Hello<br pad=\"4\">World");
    ASSERT_EQ(line.GetLines().size(), 2u);
    EXPECT_EQ(line.GetLines()[0]->height, kUnitSize + 4);
    EXPECT_EQ(line.GetLines()[1]->height, kUnitSize);
    EXPECT_EQ(LineTexts(line), (std::vector<std::string>{"Hello", "World"}));
    EXPECT_EQ(line.GetContentHeight(), 2 * kUnitSize + 4);

    // "br" is tested before "b": a bold tag does not break, a break tag is not bold.
    TTextLine& bold = Make("a<b>b</b>c");
    ASSERT_EQ(bold.GetLines().size(), 1u);
    const auto runs = Visible(*bold.GetLines()[0]);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[0].bold);
    EXPECT_TRUE(runs[1].bold);
    EXPECT_FALSE(runs[2].bold);
    TTextLine& broken = Make("a<br>b</p>c\nd");
    EXPECT_EQ(LineTexts(broken), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_FALSE(Visible(*broken.GetLines()[1])[0].bold);
}

// Each size is capped at 2^24, but 130 such lines sum past the int range: the height saturates,
// and so do the pen and the extents of glyphs that large.
TEST_F(TextLineTest, HugeLinesSumWithoutOverflow)
{
    std::string text;
    for (int i = 0; i < 130; ++i)
        text += "<font size=\"16777216\">W</font><br>";
    TTextLine& line = Make(text.c_str(), 400, 100, TTextLine::kVAlignBottom);
    ASSERT_EQ(line.GetLines().size(), 130u);
    EXPECT_EQ(line.GetLines()[0]->height, 1 << 24);
    EXPECT_EQ(line.GetContentHeight(), INT_MAX);
    EXPECT_GE(line.GetRightExtent(), 0);
}

TEST_F(TextLineTest, FontTagsPushAndPopStyles)
{
    TTextLine& line = Make("<font size=\"24\" color=\"#ff0000\">Big</font> rest", 400, 100, 0, 10);
    ASSERT_EQ(line.GetLines().size(), 1u);
    const auto runs = Visible(*line.GetLines()[0]);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].size, 24);
    EXPECT_FLOAT_EQ(runs[0].colour.r, 1.0f);
    EXPECT_FLOAT_EQ(runs[0].colour.g, 0.0f);
    EXPECT_FLOAT_EQ(runs[0].colour.a, 1.0f);
    EXPECT_EQ(runs[1].size, 10);
    EXPECT_FLOAT_EQ(runs[1].colour.g, 1.0f);
    EXPECT_EQ(line.GetLines()[0]->height, 24);

    // Attributes are name="value" pairs: "xsize" is not "size", order and blanks do not matter.
    TTextLine& pairs = Make("<font xsize=\"99\" color = 'ff0000'  size=\"30\">x");
    EXPECT_EQ(Visible(*pairs.GetLines()[0])[0].size, 30);
    // Malformed attributes change nothing.
    TTextLine& malformed = Make("<font size=30 color=\"12345\">x");
    const auto run = Visible(*malformed.GetLines()[0])[0];
    EXPECT_EQ(run.size, kUnitSize);
    EXPECT_FLOAT_EQ(run.colour.g, 1.0f);
}

TEST_F(TextLineTest, NestingBeyondTheStacksIsIgnoredAndUnwindsEvenly)
{
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += "<font size=\"" + std::to_string(i + 1) + "\">";
    text += "deep";
    for (int i = 0; i < 9; ++i)
        text += "</font>";
    text += "x";
    for (int i = 0; i < 40; ++i)
        text += "</font>";
    text += "base";
    for (int i = 0; i < 40; ++i)
        text += "<center>";
    TTextLine& line = Make(text.c_str());
    const auto runs = Visible(*line.GetLines()[0]);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size, TTextLine::kMaxStyles - 1);  // the 31st nested font
    EXPECT_EQ(runs[1].size, TTextLine::kMaxStyles - 1);  // still beyond the stack after 9 pops
    EXPECT_EQ(runs[2].size, kUnitSize);
}

TEST_F(TextLineTest, WrapsAtBlanksOrBeforeTheCharacterThatDoesNotFit)
{
    // 10 pixels a character: "abcdef" in 25 pixels breaks before c and before e.
    EXPECT_EQ(LineTexts(Make("abcdef", 25)), (std::vector<std::string>{"ab", "cd", "ef"}));
    // A character wider than the box stays on an otherwise empty line.
    EXPECT_EQ(LineTexts(Make("ab", 5)), (std::vector<std::string>{"a", "b"}));
    // The blank where the line wraps is consumed.
    EXPECT_EQ(LineTexts(Make("aa bb cc", 50)), (std::vector<std::string>{"aa", "bb", "cc"}));
    // A blank at the start of the text is no wrap point.
    EXPECT_EQ(LineTexts(Make(" abc", 40)), (std::vector<std::string>{" a", "bc"}));
}

TEST_F(TextLineTest, WrapRewindRestoresTheStateAtTheBlank)
{
    // The font tag after the blank is read again on the next line, and the second wrap goes
    // back past the closing tag: the last word has the base size again.
    TTextLine& line = Make("aa <font size=\"50\">bb</font> c", 50);
    ASSERT_EQ(LineTexts(line), (std::vector<std::string>{"aa", "bb", "c"}));
    EXPECT_EQ(Visible(*line.GetLines()[1])[0].size, 50);
    EXPECT_EQ(Visible(*line.GetLines()[2])[0].size, kUnitSize);
    EXPECT_EQ(line.GetLines()[0]->height, kUnitSize);  // the dropped runs do not raise the line

    TTextLine& bold = Make("aa <b>bbbb", 50);
    ASSERT_EQ(bold.GetLines().size(), 2u);
    EXPECT_FALSE(Visible(*bold.GetLines()[0])[0].bold);
    EXPECT_TRUE(Visible(*bold.GetLines()[1])[0].bold);
}

TEST_F(TextLineTest, AlignmentTagsOverrideTheFlagsForFollowingLines)
{
    for (int flags : {0, TTextLine::kHAlignRight}) {
        TTextLine& line = Make("a<center>bb</center>c", 100, 100, flags);
        ASSERT_EQ(line.GetLines().size(), 3u) << flags;
        const auto& lines = line.GetLines();
        const int own = flags ? 100 : 0;
        EXPECT_EQ(lines[0]->xOffset, own);
        EXPECT_FLOAT_EQ(lines[0]->xOffsetFactor, flags ? -10.0f : 0.0f);
        EXPECT_EQ(lines[1]->xOffset, 50);
        EXPECT_FLOAT_EQ(lines[1]->xOffsetFactor, -10.0f);
        EXPECT_EQ(lines[2]->xOffset, own);
    }
    TTextLine& nested = Make("<right>a<left>b</left>c</right>d", 100, 100, TTextLine::kHAlignCenter);
    std::vector<int> offsets;
    for (const auto& l : nested.GetLines())
        offsets.push_back(l->xOffset);
    EXPECT_EQ(offsets, (std::vector<int>{50, 100, 0, 100, 50}));
}

TEST_F(TextLineTest, VerticalAlignment)
{
    // Two lines of 20: 40 high in a box of 100.
    EXPECT_FLOAT_EQ(Make("x<br>y", 100, 100, TTextLine::kVAlignCenter, 20).GetOffsetFactor(), -20.0f);
    EXPECT_EQ(made.back()->GetTopOffset(), 50);
    EXPECT_FLOAT_EQ(Make("x<br>y", 100, 100, TTextLine::kVAlignBottom, 20).GetOffsetFactor(), -40.0f);
    EXPECT_EQ(made.back()->GetTopOffset(), 100);
    EXPECT_EQ(Make("x<br>y", 100, 100, 0, 20).GetTopOffset(), 0);
}

TEST_F(TextLineTest, PlainTextCases)
{
    // A less-than sign without a greater-than sign is text; unknown tags vanish.
    EXPECT_EQ(LineTexts(Make("a<b")), (std::vector<std::string>{"a<b"}));
    EXPECT_EQ(LineTexts(Make("a<blink x=\"1\"><nothing>b")), (std::vector<std::string>{"ab"}));
    // Literal texts show markup as characters.
    TTextLine& literal = Make("");
    literal.SetLiteral(true);
    literal.SetText("<b>x</b><br>");
    EXPECT_EQ(LineTexts(literal), (std::vector<std::string>{"<b>x</b><br>"}));
    EXPECT_FALSE(Visible(*literal.GetLines()[0])[0].bold);
    // A sequence cut short by the end of the text never leads a run past it.
    literal.SetText("ab\xE2");
    literal.SetCursor(3);
    for (const auto& run : literal.GetLines()[0]->runs) {
        EXPECT_LE(run.first, run.end);
        EXPECT_LE(run.end, 3);
    }
    // An empty text has no lines.
    EXPECT_TRUE(Make("").GetLines().empty());
}

TEST_F(TextLineTest, FacesResolveOnlyInsideTheFontsFolder)
{
    const int tallHeight = 2 * kLineHeight;
    EXPECT_EQ(Visible(*Make("<font face=\"tall.mvec\">x").GetLines()[0])[0].runHeight, tallHeight);
    EXPECT_EQ(Visible(*Make("<font face=\"fonts\\tall.mvec\">x").GetLines()[0])[0].runHeight, tallHeight);
    for (const char* text : {"<font face=\"..\\outside.mvec\">x", "<font face=\"/etc/outside.mvec\">x",
                             "<font face=\"fonts\\..\\outside.mvec\">x"})
        EXPECT_EQ(Visible(*Make(text).GetLines()[0])[0].runHeight, kLineHeight) << text;
}

TEST_F(TextLineTest, MissingFontMeasuresAndDrawsNothing)
{
    made.push_back(TTextLine::Create("abc", 100, 100, 0, "fonts\\none.mvec", kUnitSize, kWhite));
    const auto& run = made.back()->GetLines()[0]->runs[0];
    EXPECT_EQ(run.font, nullptr);
    EXPECT_EQ(run.endX, 0);
}

TEST_F(TextLineTest, SetTextAndColourLayOutAgain)
{
    TTextLine& line = Make("a");
    line.SetText("a<br>b");
    EXPECT_EQ(line.GetLines().size(), 2u);
    line.SetColour(TColor{0, 0, 1, 1});
    EXPECT_FLOAT_EQ(Visible(*line.GetLines()[1])[0].colour.b, 1.0f);
    EXPECT_FLOAT_EQ(Visible(*line.GetLines()[1])[0].colour.r, 0.0f);
}

TEST(Utf8, DecodesWithoutValidation)
{
    struct TCase {
        const char* text;
        uint32_t code;
        int bytes;
    } cases[] = {
        {"A", 65, 1},
        {"\xC3\xA9", 0xE9, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\x9F", 0x9F, 1},     // a continuation byte stands for itself
        {"\xE2", 0x2000, 3},   // bytes past the end count as 0
    };
    for (const TCase& c : cases) {
        int bytes = 0;
        EXPECT_EQ(DecodeUtf8(c.text, int(std::strlen(c.text)), 0, bytes), c.code) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

} // namespace
