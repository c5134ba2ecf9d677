/*
 * Checks TString, a handle to a counted text buffer that copies share until one of them is
 * changed. A default handle has no buffer at all and still has to behave as an empty string
 * throughout. Besides the resulting text, the tests look at RefCount and Capacity, which show when
 * a buffer is shared, newly made or left alone. Searching and replacing run from tables of cases
 * that share one set of flags.
 */
#include "tstring.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(TString, NullHandleIsTheEmptyString)
{
    const TString null;
    EXPECT_EQ(null.Length(), 0);
    EXPECT_STREQ(null.CStr(), "");
    EXPECT_EQ(null.CharAt(0), 0);
    EXPECT_EQ(null.Compare(TString("")), 0);
    EXPECT_EQ(TString("").Compare(null), 0);
    EXPECT_EQ(null.Compare(TString("a")), -1);
    EXPECT_EQ(TString("a").Compare(null), 1);
    EXPECT_EQ(null.Capacity(), 0);
    // Built from a null pointer, the string gets a buffer of the smallest size, unlike the default
    // handle, whose capacity is 0.
    EXPECT_EQ(TString(static_cast<const char*>(nullptr)).Capacity(), TStringBuffer::kMinCapacity);
}

TEST(TString, CopyOnWriteLeavesTheOriginal)
{
    TString original("abc");
    TString copy(original);
    EXPECT_EQ(original.RefCount(), 2);
    copy += TString("d");
    EXPECT_STREQ(original.CStr(), "abc");
    EXPECT_STREQ(copy.CStr(), "abcd");
    // The append moved the copy to a buffer of its own and gave up its share of this one.
    EXPECT_EQ(original.RefCount(), 1);

    TString shared = original;
    shared.Erase(0, 1);
    EXPECT_STREQ(original.CStr(), "abc");
    shared = original;
    shared.Replace(TString("a"), TString("x"));
    EXPECT_STREQ(original.CStr(), "abc");
    EXPECT_STREQ(shared.CStr(), "xbc");
}

TEST(TString, ConstructionCapacities)
{
    const TString cut("abcdef", 3);
    EXPECT_STREQ(cut.CStr(), "abc");
    EXPECT_EQ(cut.Capacity(), 16);
    // 20 characters and the terminator exceed the minimum of 16, so the buffer is made to measure.
    EXPECT_EQ(TString("0123456789abcdefghij").Capacity(), 21);
    EXPECT_STREQ(TString("abc", -4).CStr(), "");

    // Length bytes are taken as they are, without looking for a terminator.
    const char bytes[4] = {'x', 'y', 'z', 'w'};
    EXPECT_STREQ(TString(bytes, 3).CStr(), "xyz");
}

TEST(TString, SelfAssignmentAndSelfAppend)
{
    TString s("ab");
    const TString& alias = s;
    s = alias;
    EXPECT_STREQ(s.CStr(), "ab");
    // Source and target are the same buffer here, so the old text must still be readable while the
    // longer one is built.
    s += s;
    EXPECT_STREQ(s.CStr(), "abab");
    // The new text has to be copied before the old buffer is released or overwritten.
    s = s.CStr() + 1;  // text from our own buffer
    EXPECT_STREQ(s.CStr(), "bab");

    TString null;
    null += TString();
    // Even appending nothing to nothing gives the handle a real buffer.
    EXPECT_EQ(null.Capacity(), 16);
    EXPECT_STREQ(null.CStr(), "");
}

TEST(TString, CharAtOutsideTheTextIsZero)
{
    const TString s("abc");
    EXPECT_EQ(s.CharAt(0), 'a');
    EXPECT_EQ(s.CharAt(2), 'c');
    EXPECT_EQ(s.CharAt(3), 0);
    EXPECT_EQ(s.CharAt(-1), 0);
}

struct FindCase {
    const char* text;
    const char* sub;
    int flags;
    int start;
    int expected;
};

TEST(TString, Find)
{
    // An empty text to find matches at 0, except in an empty string. A negative start counts as 0,
    // and a start at the end finds nothing. Ignoring case covers ASCII letters only, so the bytes
    // e9 and c9 stay different.
    const FindCase cases[] = {
        {"abc", "", 0, 0, 0},      {"", "", 0, 0, -1},        {"abc", "BC", 1, 0, 1},
        {"abc", "BC", 0, 0, -1},   {"abcabc", "bc", 0, 2, 4}, {"abc", "c", 0, 3, -1},
        {"abc", "abcd", 0, 0, -1}, {"abc", "a", 0, -5, 0},    {"ab\xe9", "\xc9", 1, 0, -1},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(TString(c.text).Find(TString(c.sub), c.flags, c.start), c.expected)
            << c.text << " / " << c.sub << " flags " << c.flags << " start " << c.start;
    EXPECT_EQ(TString().Find(TString("a")), -1);
    EXPECT_EQ(TString().Find(TString()), -1);
}

TEST(TString, FindChar)
{
    const TString s("aXbx\xff");
    EXPECT_EQ(s.FindChar('x'), 3);
    EXPECT_EQ(s.FindChar('x', TString::kIgnoreCase), 1);
    EXPECT_EQ(s.FindChar('x', 0, 4), -1);
    EXPECT_EQ(s.FindChar('\xff'), 4);  // bytes above 127 fold safely
    EXPECT_EQ(s.FindChar('\xff', TString::kIgnoreCase), 4);
    EXPECT_EQ(TString().FindChar('a'), -1);
}

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    // 1 ignores case and 2 replaces every match, so 3 does both. With 0 only the first match at or
    // after start is replaced.
    int flags;
    int start;
    const char* expected;
};

TEST(TString, Replace)
{
    const ReplaceCase cases[] = {
        {"aaa", "a", "bb", 2, 0, "bbbbbb"},
        {"aaa", "a", "b", 0, 1, "aba"},
        {"aaa", "", "x", 2, 0, "aaa"},
        {"abcabc", "bc", "", 2, 0, "aa"},
        {"Hello hello", "HELLO", "bye", 3, 0, "bye bye"},
        {"xax", "a", "aa", 2, 0, "xaax"},  // never matches inside inserted text
        {"abc", "z", "y", 2, 0, "abc"},
    };
    for (const ReplaceCase& c : cases) {
        TString s(c.text);
        s.Replace(TString(c.find), TString(c.replacement), c.flags, c.start);
        EXPECT_STREQ(s.CStr(), c.expected) << c.text << " / " << c.find << " -> " << c.replacement;
    }
    TString null;
    null.Replace(TString("a"), TString("b"), 2);
    // With nothing to replace, the handle stays without a buffer.
    EXPECT_EQ(null.Capacity(), 0);

    TString self("ab");
    // The text to find is the very string being changed, so it must survive until the search is
    // done.
    self.Replace(self, TString("xyz"));
    EXPECT_STREQ(self.CStr(), "xyz");
}

TEST(TString, EraseAndSubString)
{
    // A count of -1 erases up to the end, and a start beyond the end erases nothing. A negative
    // start becomes 0 without shortening the count, so -2 with 1 removes just the "a".
    const struct {
        int start;
        int count;
        const char* expected;
    } erases[] = {{1, -1, "a"}, {1, 1, "ac"}, {5, 1, "abc"}, {1, 100, "a"}, {0, 3, ""}, {-2, 1, "bc"}};
    for (const auto& c : erases) {
        TString s("abc");
        s.Erase(c.start, c.count);
        EXPECT_STREQ(s.CStr(), c.expected) << c.start << "," << c.count;
    }

    const TString s("abc");
    EXPECT_STREQ(s.SubString(1, 100).CStr(), "bc");
    EXPECT_STREQ(s.SubString(1, 1).CStr(), "b");
    EXPECT_STREQ(s.SubString(-3, 2).CStr(), "ab");
    EXPECT_STREQ(s.SubString(1, -7).CStr(), "");
    const TString end = s.SubString(3, -1);
    EXPECT_STREQ(end.CStr(), "");
    EXPECT_GT(end.Capacity(), 0);  // a buffer of its own, never the null handle
    EXPECT_GT(TString().SubString(0).Capacity(), 0);
}

TEST(TString, Concatenation)
{
    const TString ab = TString("a") + TString("b");
    EXPECT_STREQ(ab.CStr(), "ab");
    EXPECT_EQ(ab.Capacity(), 16);
    EXPECT_STREQ((ab + 'c').CStr(), "abc");
    EXPECT_STREQ((TString() + 'c').CStr(), "c");
    const std::string longText(30, 'x');
    // 30 + 2 characters and the terminator.
    EXPECT_EQ((TString(longText.c_str()) + TString("yy")).Capacity(), 33);
}

TEST(TString, FormatKeepsAtMost4095Characters)
{
    EXPECT_STREQ(TString::FormatString("%d-%s", 42, "x").CStr(), "42-x");
    const std::string big(5000, 'q');
    const TString cut = TString::FormatString("%s", big.c_str());
    EXPECT_EQ(cut.Length(), 4095);
    TString s("old");
    s.Format("%05d", 7);
    EXPECT_STREQ(s.CStr(), "00007");
}

TEST(TString, OrdersMapKeysByBytes)
{
    std::map<TString, int> map;
    map[TString("b")] = 2;
    map[TString("\xe0")] = 3;  // above every ASCII byte
    map[TString("a")] = 1;
    map[TString()] = 0;
    // The default handle and "" compare equal, so the lookup below finds the entry stored under
    // the default handle.
    EXPECT_EQ(map.size(), 4u);
    EXPECT_EQ(map[TString("")], 0);
    std::string order;
    for (const auto& [key, value] : map)
        order += std::to_string(value);
    // The values were numbered in the expected key order, which makes the empty key first and the
    // byte e0 last. Comparing as signed characters would put e0 before "a".
    EXPECT_EQ(order, "0123");
}

TEST(TString, ReserveGrowsExactly)
{
    TString s("abc");
    s.Reserve(100);
    EXPECT_EQ(s.Capacity(), 100);
    EXPECT_STREQ(s.CStr(), "abc");
    s.Reserve(50);
    // Asking for less than is there never shrinks the buffer.
    EXPECT_EQ(s.Capacity(), 100);
    TString null;
    null.Reserve(3);
    // A new buffer is not made smaller than 16, even when 3 is asked for.
    EXPECT_EQ(null.Capacity(), 16);
}

} // namespace
