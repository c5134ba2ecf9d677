// The host page link through the host channel: commands, texts framed 8 bytes a message, the
// page pause and the clocks, the mute rule, and bad records.
#include <sys/socket.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform_fixture.h"
#include "soundmanager.h"
#include "sys/hostchannel.h"

namespace {

// The test plays the control: it keeps one end of a socket pair, while the other end becomes the
// host channel of the in-memory window system. Commands go in as records and reach the game
// through the window procedure; what the game answers is read back from the same socket and joined
// to texts. The link state is global, so the base fixture resets it before and after a test, and
// the link stays off until the test calls HostLinkEnable.
class HostLinkTest : public PlatformTest {
protected:
    void SetUp() override
    {
        // Has to come first: it creates mWindow, which the channel is attached to below.
        PlatformTest::SetUp();
        int fds[2];
        // SOCK_SEQPACKET keeps message boundaries, so one send arrives as one record and a wrong
        // length can be told from a good one.
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
        mControl = fds[1];
        mWindows.AttachHostChannel(std::make_unique<sys::THostChannel>(fds[0]), kHostWindow, mWindow);
    }
    void TearDown() override
    {
        // A test that closes its end early sets mControl to -1, which keeps this from closing the
        // descriptor twice.
        if (mControl >= 0) close(mControl);
        PlatformTest::TearDown();
    }

    // The control posts a command; the pump delivers it.
    void Command(uint32_t code)
    {
        SendRecord(sys::kWmUser, code, 0);
        Pump();
    }
    // Only leaves the record in the socket. It takes effect when Pump or a GetEvent turn reads it,
    // so a test can line up several records first.
    void SendRecord(uint32_t message, uint32_t p1, uint32_t p2)
    {
        uint8_t bytes[hostwire::kRecordSize];
        hostwire::EncodeRecord({message, p1, p2}, bytes);
        ASSERT_EQ(send(mControl, bytes, sizeof bytes, 0), static_cast<ssize_t>(sizeof bytes));
    }
    // Takes every waiting message through the window procedure.
    void Pump()
    {
        sys::TMessage m;
        while (mWindows.PeekMessage(&m, true))
            mWindows.DispatchMessage(m);
    }
    // The records the game sent to the control.
    std::vector<sys::THostRecord> Received()
    {
        std::vector<sys::THostRecord> records;
        // Larger than a record of 12 bytes, so an oversized message shows its wrong length instead
        // of being cut to something that looks valid.
        uint8_t bytes[64];
        for (;;) {
            // Without MSG_DONTWAIT the loop would hang on the empty socket; with it recv returns
            // -1 and the loop ends. Reading consumes the records, so a second call returns just
            // what was sent since.
            ssize_t n = recv(mControl, bytes, sizeof bytes, MSG_DONTWAIT);
            if (n != hostwire::kRecordSize) break;
            records.push_back(hostwire::DecodeRecord(bytes));
        }
        return records;
    }
    // The texts the control would gather from those records.
    std::vector<std::string> ReceivedTexts()
    {
        std::vector<std::string> texts;
        std::string current;
        for (const sys::THostRecord& r : Received()) {
            EXPECT_EQ(r.message, sys::kWmUser);
            uint8_t chunk[8];
            for (int i = 0; i < 4; ++i) {
                // The low byte comes first and param1 before param2: "hello" arrives as 0x6c6c6568
                // and 0x0000006f.
                chunk[i] = static_cast<uint8_t>(r.param1 >> (8 * i));
                chunk[4 + i] = static_cast<uint8_t>(r.param2 >> (8 * i));
            }
            for (uint8_t b : chunk) {
                // The terminator ends the text and the rest of its record is padding; the next
                // text starts in a new record. A text whose terminator has not arrived is left out
                // of the result.
                if (b == 0) {
                    texts.push_back(current);
                    current.clear();
                    break;
                }
                current += static_cast<char>(b);
            }
        }
        return texts;
    }

    int mControl = -1;
};

TEST_F(HostLinkTest, WithoutTheOptionNothingMovesOrIsSent)
{
    // The record is still delivered and dispatched; with the link off it must change nothing.
    Command(kPauseOn);
    EXPECT_FALSE(HostIsPaused());
    HostSendGameEnd();
    EXPECT_FALSE(HostSendText("abc", false));
    EXPECT_TRUE(Received().empty());
}

TEST_F(HostLinkTest, TextsGoOutEightBytesAMessageWithTheTerminator)
{
    HostLinkEnable();
    struct Case {
        std::string text;
        size_t messages;
    };
    // The terminator counts as a byte: 13 + 1 = 14 bytes take two messages, 16 + 1 = 17 take
    // three, and an empty text still takes one.
    for (const Case& c : {Case{"abcdefghijklm", 2}, Case{"abcdefghijklmnop", 3}, Case{"", 1}}) {
        EXPECT_TRUE(HostSendText(c.text.c_str(), false));
        std::vector<sys::THostRecord> records = Received();
        ASSERT_EQ(records.size(), c.messages) << c.text;
        if (c.text.size() == 16) {
            EXPECT_EQ(records.back().param1 & 0xFF, 0u); // only the terminator
        }
    }
    HostSendText("hello", false);
    EXPECT_EQ(ReceivedTexts(), std::vector<std::string>{"hello"});
}

TEST_F(HostLinkTest, TextsThatDoNotFitTheControlsBufferAreRefused)
{
    HostLinkEnable();
    // With its terminator this text fills the buffer of 1024 bytes exactly, which makes 1024 / 8 =
    // 128 messages.
    std::string fits(kTextRelayBufferSize - 1, 'x');
    EXPECT_TRUE(HostSendText(fits.c_str(), false));
    EXPECT_EQ(Received().size(), static_cast<size_t>(kTextRelayBufferSize / kTextRelayChunk));
    // One character more leaves no room for the terminator. The refusal comes before the first
    // record, so the control is not left with half a text.
    std::string tooLong(kTextRelayBufferSize, 'x');
    EXPECT_FALSE(HostSendText(tooLong.c_str(), false));
    EXPECT_TRUE(Received().empty());
    EXPECT_NE(Log().find("HostSendText: text of 1024 bytes refused"), std::string::npos);
}

TEST_F(HostLinkTest, SessionReadyGoesOutOnceAndHoldsTheGameUntilACommandEndsThePause)
{
    HostLinkEnable();
    Command(kGameMenu); // something for the first turn to find
    // Sent without pumping, because Next holds inside the pause and this thread could not send the
    // command afterwards.
    SendRecord(sys::kWmUser, kSessionStart, 0);
    TEvent first = Next(); // waits out the pause the SessionReady started, then runs
    EXPECT_NE(first.type, kEventQuit);
    EXPECT_FALSE(HostIsPaused());
    // A second turn gives SessionReady the chance to go out again; the single expected text shows
    // that it does not.
    Next();
    EXPECT_EQ(ReceivedTexts(), std::vector<std::string>{"SessionReady(\"<data></data>\")"});
}

TEST_F(HostLinkTest, PausesDoNotNestAndStopThePlatformClock)
{
    HostLinkEnable();
    int32_t before = mPlatform->GetTime();
    Command(kPauseOn);
    // Adds no depth: the one kPauseOff below has to end the pause.
    Command(kPauseOn);
    // The source clock moves on by 5000 while the platform clock stands still. After the pause the
    // platform clock continues from where it stopped, and the 5000 show up as paused time.
    gTestNow += 5000;
    EXPECT_EQ(mPlatform->GetTime(), before);
    Command(kPauseOff);
    EXPECT_FALSE(HostIsPaused());
    gTestNow += 10;
    EXPECT_EQ(mPlatform->GetTime(), before + 10);
    EXPECT_EQ(HostGetPausedTime(), 5000u);
}

TEST_F(HostLinkTest, ScoreTimeIsUnpausedPlayTime)
{
    HostLinkEnable();
    Command(kGameStart);
    // Play time is 50000 + 45000 = 95000 ms, sent as 95 seconds; the 30000 ms of pause between
    // them are left out.
    gTestNow += 50000;
    Command(kPauseOn);
    gTestNow += 30000;
    Command(kPauseOff);
    gTestNow += 45000;
    HostSendScoreSubmit(120);
    EXPECT_EQ(ReceivedTexts(),
              std::vector<std::string>{"ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")"});
    EXPECT_FALSE(HostIsPaused()); // a score submit starts no pause
}

TEST_F(HostLinkTest, ScoreBroadcastsAreThrottled)
{
    HostLinkEnable();
    Command(kGameStart);
    gTestNow += 2000;
    HostSendScoreBroadcast(10);
    gTestNow += 500;
    HostSendScoreBroadcast(20); // too soon
    gTestNow += 2000;
    HostSendScoreBroadcast(10); // unchanged
    EXPECT_EQ(ReceivedTexts().size(), 1u);
    // The clock has not moved since the unchanged score, so that call did not restart the wait.
    // The count is again one because the check above drained the socket.
    HostSendScoreBroadcast(30);
    EXPECT_EQ(ReceivedTexts().size(), 1u);
}

TEST_F(HostLinkTest, NotificationsThatHandControlBackStartAPause)
{
    HostLinkEnable();
    Command(kGameStart);
    HostSendGameBreak();
    EXPECT_TRUE(HostIsPaused());
    // Control has to come back before the next notification, here by kGameContinue, then
    // kCustomReturn, then kPauseOff.
    Command(kGameContinue);
    HostSendGameBreak();
    Command(kCustomReturn);
    HostSendGameReady("career");
    Command(kPauseOff);
    // Unlike the break and ready notifications, a custom event leaves the game running.
    HostSendCustomEvent();
    EXPECT_FALSE(HostIsPaused());
    // The breakpoint number counts the breaks, so the second one carries 2.
    std::vector<std::string> expected = {"GameBreak(\"<data><breakpoint>1</breakpoint></data>\")",
                                         "GameBreak(\"<data><breakpoint>2</breakpoint></data>\")",
                                         "GameReady(\"<data><mode>career</mode></data>\")",
                                         "CustomEvent(\"<gamedata>CustomEvent</gamedata>\")"};
    EXPECT_EQ(ReceivedTexts(), expected);
}

TEST_F(HostLinkTest, MenuAndRestartRequestsAreReadOnce)
{
    HostLinkEnable();
    Command(kGameMenu);
    Command(kRestartGame);
    // Reading a request clears it, and the two are kept apart: taking the menu request leaves the
    // restart request waiting.
    EXPECT_TRUE(HostMenuRequested());
    EXPECT_FALSE(HostMenuRequested());
    EXPECT_TRUE(HostRestartRequested());
    EXPECT_FALSE(HostRestartRequested());
}

TEST_F(HostLinkTest, MuteRuleHoldsTheVolumeUntilStartAndUnmute)
{
    HostLinkEnable();
    mData->mSoundManager = new TSoundManager({}, false);
    TSoundManager* sound = mData->mSoundManager;
    // This is the wanted volume. The mute rule keeps it aside while the audible one is 0, and
    // brings it back at the game start.
    sound->SetMasterVolume(0.8f);
    Command(kMuteOff); // not started yet: stays silent
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
    Command(kGameStart);
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.8f);
    Command(kMuteOn);
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
    HostSetMasterVolume(0.5f); // the player's change waits for the unmute
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
    Command(kMuteOff);
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.5f);
    HostSendGameEnd(); // game over: silent again
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
}

TEST_F(HostLinkTest, BadRecordsAndUnknownCommandsAreLoggedAndIgnored)
{
    HostLinkEnable();
    // Records of 5 and 20 bytes stand on either side of the valid 12. They come before the good
    // record, which shows that they neither end the channel nor shift what follows.
    uint8_t shortRecord[5] = {1, 2, 3, 4, 5};
    ASSERT_EQ(send(mControl, shortRecord, sizeof shortRecord, 0), 5);
    uint8_t longRecord[20] = {};
    ASSERT_EQ(send(mControl, longRecord, sizeof longRecord, 0), 20);
    SendRecord(0x0111, 1, 0);        // not a message the control sends
    SendRecord(sys::kWmUser, 99, 0); // not a command
    SendRecord(sys::kWmUser, kPauseOn, 0);
    Pump();
    EXPECT_TRUE(HostIsPaused()); // the good record still arrived
    std::string log = Log();
    EXPECT_NE(log.find("Host channel: dropped 2 malformed record(s)"), std::string::npos);
    EXPECT_NE(log.find("Host channel: ignored record with message 0x111"), std::string::npos);
    EXPECT_NE(log.find("HostOnCommand: unknown command 99 ignored"), std::string::npos);
}

TEST_F(HostLinkTest, QuitRecordAndTheChannelsEndBothQuit)
{
    // The link is not enabled here, so a quit record works without it.
    SendRecord(sys::kWmQuit, 0, 0);
    EXPECT_EQ(NextReal().type, kEventQuit);
    // Closing the control's end is the other way to quit: the channel reports its end as a quit
    // event and is then detached.
    close(mControl);
    mControl = -1;
    EXPECT_EQ(NextReal().type, kEventQuit);
    EXPECT_FALSE(mWindows.HasHostChannel());
}

} // namespace

// The record both programs read: three little-endian words, whatever the host's byte order.
TEST(HostRecord, IsThreeLittleEndianWords)
{
    const hostwire::TRecord record{hostwire::kMessageUser, 0x11223344u, 0xA0B0C0D0u};
    // Written out by hand, with different bytes within each parameter, so a swapped byte or word
    // shows: 0x11223344 has to become 44 33 22 11.
    const uint8_t expected[hostwire::kRecordSize] = {0x00, 0x04, 0x00, 0x00, 0x44, 0x33,
                                                     0x22, 0x11, 0xD0, 0xC0, 0xB0, 0xA0};
    uint8_t bytes[hostwire::kRecordSize] = {};
    hostwire::EncodeRecord(record, bytes);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
    // Decodes the handwritten bytes and not the encoder's output, so that the same mistake in both
    // directions cannot cancel out.
    EXPECT_EQ(hostwire::DecodeRecord(expected), record);
}
