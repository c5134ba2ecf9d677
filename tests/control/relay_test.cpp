/*
 * Tests the two gates between the game and the page: the relay that joins 8-byte pieces into
 * texts, and the check that decides whether a text is a permitted page call. SendFramed plays the
 * game's part by cutting a text into word pairs and noting when the relay hands one back. The two
 * gates are tested apart, so the relay is fed texts that the check would refuse.
 */
#include "pagerelay.h"
#include "pagescriptcall.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvelctl;

namespace {

// What came of sending one text. Comparing mRunAfter with mMessages shows whether the text came
// out exactly at its last message.
struct TSent {
    int mMessages = 0;
    int mRunAfter = -1; // the message after which a text came out, or -1
    std::string mText;
};

// Sends the text and its terminator as the game frames it: 8 bytes a message.
TSent SendFramed(TPageRelay& relay, const std::string& text)
{
    std::string bytes = text + '\0';
    // Rounds up to whole messages: 1023 characters and the terminator are 1024 bytes, or 128
    // messages, while 1024 characters make 1025 bytes, padded to 1032, or 129.
    bytes.resize((bytes.size() + 7) / 8 * 8, 'Z'); // bytes after the terminator do not count
    TSent sent;
    for (std::size_t at = 0; at < bytes.size(); at += 8) {
        uint32_t words[2];
        // Copying keeps the bytes in memory order, so on a little-endian machine the first
        // character is the lowest byte of the first word.
        std::memcpy(words, bytes.data() + at, 8);
        ++sent.mMessages;
        if (auto ran = relay.OnGameText(words[0], words[1])) {
            sent.mRunAfter = sent.mMessages;
            sent.mText = *ran;
        }
    }
    return sent;
}

TEST(ControlRelay, TextsRunAtTheirTerminator)
{
    struct Case {
        std::size_t length;
        int messages;
        bool runs;
    };
    const Case cases[] = {
        {7, 1, true},     // 8 bytes with the terminator: one message
        {8, 2, true},     // 9 bytes: two
        {9, 2, true},
        {1023, 128, true}, // the longest text that fits
        {1024, 129, false},
        {2000, 251, false}, // over-long texts are dropped, never cut
    };
    // The cases share one relay, so anything left over from one text would spoil the next.
    TPageRelay relay;
    for (const Case& c : cases) {
        const std::string text(c.length, 'a');
        const TSent sent = SendFramed(relay, text);
        EXPECT_EQ(sent.mMessages, c.messages) << c.length;
        EXPECT_EQ(sent.mRunAfter, c.runs ? c.messages : -1) << c.length;
        EXPECT_EQ(sent.mText, c.runs ? text : "") << c.length;
        EXPECT_EQ(relay.Length(), 0u) << "the next text starts empty";
    }
    // After a dropped text, the next one arrives whole.
    EXPECT_EQ(SendFramed(relay, "GameEnd").mText, "GameEnd");
}

TEST(ControlRelay, TerminatorInTheFirstWordIgnoresTheSecond)
{
    TPageRelay relay;
    // Neither word holds a zero byte, so nothing comes out yet and the eight characters wait for
    // the next message.
    EXPECT_FALSE(relay.OnGameText(0x64636261, 0x68676665)); // "abcdefgh"
    const auto text = relay.OnGameText(0x00006a69, 0x41414141); // "ij\0\0" then junk
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "abcdefghij");
}

TEST(ControlRelay, OnlyTheSevenPageCallsRun)
{
    // One sample for each call, among them a negative score and a mode in mixed case.
    const char* good[] = {
        "ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")",
        "ScoreBroadcast(\"<game><score>-5</score><time>0</time></game>\")",
        "GameBreak(\"<data><breakpoint>3</breakpoint></data>\")",
        "GameReady(\"<data><mode>EndlessShiftHard</mode></data>\")",
        "SessionReady(\"<data></data>\")",
        "CustomEvent(\"<gamedata>CustomEvent</gamedata>\")",
        "GameEnd(\"<gamedata></gamedata>\")",
    };
    for (const char* text : good)
        EXPECT_TRUE(IsPageScriptCall(text)) << text;

    // Near misses of the good texts: something added after the call, a missing bracket, wrong
    // case, and fields that are empty, too long or hold characters outside their kind. A check of
    // the beginning alone would let several of them through.
    const char* bad[] = {
        "",
        "alert(1)",
        "GameEnd(\"<gamedata></gamedata>\");alert(1)",
        "GameEnd(\"<gamedata></gamedata>\") ",
        "ScoreSubmit(\"<game><score>12a</score><time>95</time></game>\")",
        "ScoreSubmit(\"<game><score></score><time>95</time></game>\")",
        "ScoreSubmit(\"<game><score>123456789012345678901</score><time>1</time></game>\")",
        "ScoreBroadcast(\"<game><score>1</score><time>-</time></game>\")",
        "GameReady(\"<data><mode>a\\\");alert(1);(\\\"</mode></data>\")",
        "GameReady(\"<data><mode></mode></data>\")",
        "GameReady(\"<data><mode>Easy Mode</mode></data>\")",
        "GameBreak(\"<data><breakpoint>1</breakpoint></data>\"",
        "sessionready(\"<data></data>\")",
    };
    for (const char* text : bad)
        EXPECT_FALSE(IsPageScriptCall(text)) << text;
}

} // namespace
