// The portal options of the command line: whole tokens, so an address never switches a mode.
#include "app/portalbuild.h"

#include <gtest/gtest.h>

#include <string>

TEST(PortalBuild, CommandLineOptionsAreWholeTokens)
{
    struct Case {
        const char* line;
        int mode;
        bool hasUrl;
        const char* url;
        bool orvex, kintra;
    };
    // The last valid -anon wins, so 2 then 1 gives 1. A value of 12 or no value at all leaves the
    // default 0 passed in below. "-url=" counts as present with empty text, unlike a line without
    // the option.
    const Case cases[] = {
        {"-anon 2 -anon 1", 1, false, "", false, false},
        {"-anon 2", 2, false, "", false, false},
        {"-anon 12 -xanon 1", 0, false, "", false, false},
        {"-anon", 0, false, "", false, false},
        {"-url=http://example.org/get more", 0, true, "http://example.org/get", false, false},
        {"-url=disable", 0, true, "disable", false, false},
        {"-url=disabled -orvex", 0, true, "disabled", true, false},
        {"-url=", 0, true, "", false, false},
        {"-url=https://example.org/get-orvex-kintra-anon 1", 0, true, "https://example.org/get-orvex-kintra-anon", false,
         false},
        {"-wnd=1a2b -orvexx -kintra2 x-url=http://a", 0, false, "", false, false},
        {"-game -kintra -orvex", 0, false, "", true, true},
        {"", 0, false, "", false, false},
    };
    for (const Case& c : cases) {
        SetGameCommandLine(c.line);
        EXPECT_EQ(HiscoreModeFromCommandLine(0), c.mode) << c.line;
        // Fresh for each case, so a line without the option must leave it empty rather than show
        // the previous address.
        std::string url;
        EXPECT_EQ(CommandLineUrl(&url), c.hasUrl) << c.line;
        EXPECT_EQ(url, c.url) << c.line;
        EXPECT_EQ(OrvexBuild(), c.orvex) << c.line;
        EXPECT_EQ(KintraBuild(), c.kintra) << c.line;
    }
    // A null line is accepted and behaves as one without options.
    SetGameCommandLine(nullptr);
    EXPECT_FALSE(KintraBuild());
    // An empty option name is never found, here on a line that holds nothing.
    EXPECT_FALSE(CommandLineHas(""));
}
