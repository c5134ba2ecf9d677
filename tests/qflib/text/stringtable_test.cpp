/*
 * Checks a table that maps labels to text templates, filled either entry by entry with SetEntry or
 * from an XML file with Load. GetString looks up the label, replaces numbered places with its
 * arguments and named places with other entries, and does so in a single pass over the template.
 * If any part cannot be resolved the whole result is "#####", and the requested label goes to the
 * log.
 */
#include "stringtable.h"

#include "debug.h"

#include "../display/imagefixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

struct StringTableTest : ::testing::Test {
    TStringTable table;
    void SetUp() override
    {
        table.SetEntry("score", "You scored %1% points");
        table.SetEntry("a", "x %b% y");
        // No entry c exists, so expanding this text a second time would spoil the result; the
        // tests rely on it being inserted as it stands.
        table.SetEntry("b", "[%c%]");
        table.SetEntry("percent", "100%%");
        // A reference without its closing sign, ended by the end of the text.
        table.SetEntry("tail", "see %b");
        table.SetEntry("tailmissing", "see %nothing");
        table.SetEntry("all", "%1%-%2%-%3%-%4%-%5%");
        // Numbered places run from 1 to 5, so 6 and 0 lie just outside; 01 is read as 1.
        table.SetEntry("six", "%6%");
        table.SetEntry("zero", "%0%");
        table.SetEntry("zeroone", "%01%");
        table.SetEntry("missing", "a %nothing% b");
    }
};

TEST_F(StringTableTest, ExpandsTemplates)
{
    struct TCase {
        const char* label;
        const char* first;
        const char* expected;
    } cases[] = {
        {"score", "120", "You scored 120 points"},
        {"a", "", "x [%c%] y"},  // references inside a referenced entry stay as they are
        {"percent", "", "100%"},
        {"tail", "", "see [%c%]"},
        {"zeroone", "7", "7"},
        {"six", "", "#####"},
        {"zero", "", "#####"},
        {"tailmissing", "", "#####"},
        {"missing", "", "#####"},  // never a partial text
        {"nolabel", "", "#####"},
    };
    for (const TCase& c : cases)
        EXPECT_STREQ(table.GetString(c.label, c.first).CStr(), c.expected) << c.label;
    EXPECT_STREQ(table.GetString("all", "1", "2", "3", "4", "5").CStr(), "1-2-3-4-5");
    // An argument that is not given counts as empty text and is no error, unlike a number out of
    // range.
    EXPECT_STREQ(table.GetString("all", "1").CStr(), "1----");
}

// Inserted text is not scanned again. Otherwise "%nothing%" would turn the whole result into
// "#####" and "%%" would shrink to one sign.
TEST_F(StringTableTest, ArgumentsAreInsertedLiterally)
{
    for (const char* argument : {"%b%", "%%", "%1%", "%nothing%", "%"})
        EXPECT_STREQ(table.GetString("score", argument).CStr(),
                     (std::string("You scored ") + argument + " points").c_str())
            << argument;
}

TEST_F(StringTableTest, MissingLookupsAreLogged)
{
    fixtures::TTempFolder folder;
    StartLog(folder.Path().c_str());
    table.GetString("nolabel");
    // This label exists, but its text cannot be expanded. The log names the label asked for, not
    // the place that failed.
    table.GetString("six");
    std::ifstream log(GetLogPath().CStr());
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find(" ##### : Missing string for label 'nolabel'"), std::string::npos);
    EXPECT_NE(text.str().find(" ##### : Missing string for label 'six'"), std::string::npos);
}

TEST(StringTableLoad, ReadsEntriesVerbatim)
{
    fixtures::TTempFolder folder;
    // Covers markup inside a text, which is kept as written, a repeated id, where the later entry
    // wins, and a foreign element, which is skipped.
    const std::string path = folder.Write("strings.xml",
                                          "<stringtable>\r\n"
                                          "  <string id=\"hello\">Hello <b>there</b><br>friend</string>\r\n"
                                          "  <string id=\"dup\">first</string>\r\n"
                                          "  <other id=\"skip\">no</other>\r\n"
                                          "  <string id=\"dup\">second</string>\r\n"
                                          "  <string>unnamed</string>\r\n"
                                          "</stringtable>\r\n");
    TStringTable table;
    table.SetEntry("old", "gone");
    ASSERT_TRUE(table.Load(path.c_str()));
    EXPECT_STREQ(table.GetString("hello").CStr(), "Hello <b>there</b><br>friend");
    EXPECT_STREQ(table.GetString("dup").CStr(), "second");
    EXPECT_STREQ(table.GetString("").CStr(), "unnamed");
    EXPECT_EQ(table.FindEntry("skip"), nullptr);
    EXPECT_EQ(table.FindEntry("old"), nullptr);  // a load replaces the whole content

    // A readable file with another root element loads successfully but adds no entries; Load
    // returns false for an absent file.
    const std::string other = folder.Write("other.xml", "<root><string id=\"x\">y</string></root>");
    EXPECT_TRUE(table.Load(other.c_str()));
    EXPECT_EQ(table.FindEntry("x"), nullptr);
    EXPECT_FALSE(table.Load((folder.Path() + "absent.xml").c_str()));
    EXPECT_EQ(table.FindEntry("hello"), nullptr);
}

} // namespace
