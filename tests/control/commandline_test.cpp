/*
 * Compares the whole argument list that BuildGameArguments makes from a set of parameters, a
 * window id and the second-portal flag, so order, splitting and left-out pieces are checked
 * together. NarrowParam, which turns 16-bit text into bytes, is tested on its own. No game is
 * started here.
 */
#include "gamecommandline.h"

#include <gtest/gtest.h>

using namespace quorvelctl;

namespace {

using TArgs = std::vector<std::string>;

TEST(ControlCommandLine, PiecesFollowTheParameters)
{
    struct Case {
        const char* what;
        TControlParams params;
        bool secondPortal;
        TArgs expected;
    };
    // The five texts fill the parameters by position: address, -orvex switch, -anon value,
    // -hidelogo value, game data. The switch's own text is not passed on: "1" and "on" both give a
    // bare -orvex.
    const Case cases[] = {
        {"only an address: no -host= piece ever", {u"http://example.com/a", u"", u"", u"", u""}, false,
         {"-wnd=3a0002f", "-url=http://example.com/a"}},
        {"game data and -orvex come last", {u"", u"1", u"", u"", u"abc"}, false, {"-wnd=3a0002f", "abc", "-orvex"}},
        {"every piece in order",
         {u"https://x/y", u"on", u"yes", u"1", u"-level 3"},
         true,
         {"-wnd=3a0002f", "-url=https://x/y", "-anon", "yes", "-hidelogo", "1", "-level 3", "-orvex", "-kintra"}},
        {"nothing set", {}, false, {"-wnd=3a0002f"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildGameArguments(c.params, 0x3a0002f, c.secondPortal), c.expected) << c.what;
}

TEST(ControlCommandLine, HostileParametersStayWhole)
{
    // Each parameter is one argument: blanks or options inside it never become options.
    TControlParams params;
    params.mGameData = u"x -orvex -wnd=1 ; /bin/sh -c 'rm -rf ~'";
    params.mAnonymousScores = u"a -kintra";
    EXPECT_EQ(BuildGameArguments(params, 1, false),
              (TArgs{"-wnd=1", "-anon", "a -kintra", "x -orvex -wnd=1 ; /bin/sh -c 'rm -rf ~'"}));

    // Addresses other than http and https, or with blanks, are not passed at all.
    for (const char16_t* url : {u"file:///etc/passwd", u"javascript:alert(1)", u"http://a -orvex", u"ftp://x",
                                u"http://a\nb", u"http:"})
    {
        // Starts from empty parameters again, so the single -wnd argument can only mean that the
        // address was dropped.
        params = {};
        params.mDownloadUrl = url;
        EXPECT_EQ(BuildGameArguments(params, 1, false), TArgs{"-wnd=1"});
    }
    params = {};
    params.mDownloadUrl = u"HTTPS://Example.com/Q?a=1&b=2";
    EXPECT_EQ(BuildGameArguments(params, 1, false), (TArgs{"-wnd=1", "-url=HTTPS://Example.com/Q?a=1&b=2"}));
}

TEST(ControlCommandLine, NarrowingKeepsLowBytes)
{
    // U+0141 loses its high byte and becomes 0x41, the letter A; U+00E9 becomes the single byte
    // 0xE9, not two bytes of UTF-8.
    EXPECT_EQ(NarrowParam(u"ab\u0141\u00e9"), std::string("abA\xe9"));
    EXPECT_EQ(NarrowParam(std::u16string(kMaxParamUnits - 1, u'x')).size(), kMaxParamUnits - 1);
    // Text that reaches the limit gives an empty result, not a shortened one.
    EXPECT_EQ(NarrowParam(std::u16string(kMaxParamUnits, u'x')), "");
}

} // namespace
