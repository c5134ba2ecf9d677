// The shared window system: key translation, the queue's order rules, capture and the
// character messages.
#include <gtest/gtest.h>

#include "sys/fakewindow.h"
#include "sys/keys.h"

namespace {

using namespace sys;

// Globals, because the window procedure is a plain function with no test object to write to. The
// winner starts at -1 to differ from the 0 that a release reports.
int64_t gLastCaptureLoser = 0;
int64_t gLastCaptureWinner = -1;
// Notes who lost the capture and, from lParam, who gained it. It does not pass messages on to
// DefWindowProc, so a paint it receives leaves the window invalid.
int64_t RecordingProc(WindowHandle window, uint32_t message, uint64_t, int64_t lParam)
{
    if (message == kWmCaptureChanged) {
        gLastCaptureLoser = static_cast<int64_t>(window);
        gLastCaptureWinner = lParam;
    }
    return 0;
}

// Both cases of a letter give the same key, and a shifted sign such as '&' gives the key it sits
// on. The extended bit separates keys that share a code: the arrow 0xFF51 has it and the keypad's
// 0xFF96 does not, while for Return it is the keypad's that has it. An unknown keysym gives 0.
TEST(KeyTableTest, KeysymsBecomeVirtualKeysWithTheExtendedBit)
{
    struct Case {
        uint32_t keysym;
        int vk;
        bool extended;
    };
    const Case cases[] = {
        {'a', 'A', false},         {'Z', 'Z', false},           {'7', '7', false},
        {'&', '7', false},         {' ', kVkSpace, false},      {0xFF0D, kVkReturn, false},
        {0xFF8D, kVkReturn, true}, {0xFF51, kVkLeft, true},     {0xFF96, kVkLeft, false},
        {0xFF63, kVkInsert, true}, {0xFF9E, kVkInsert, false},  {0xFFFF, kVkDelete, true},
        {0xFFBE, kVkF1, false},    {0xFFC7, kVkF1 + 9, false},  {0xFFB5, kVkNumpad0 + 5, false},
        {0xFFAF, kVkDivide, true}, {0xFFE3, kVkControl, false}, {0xFFE4, kVkControl, true},
        {0xFFE9, kVkMenu, false},  {0xFFEA, kVkMenu, true},     {0xFFE1, kVkShift, false},
        {0xFE03, 0, false}, // AltGr is not Alt
        {';', kVkOem1, false},     {'/', kVkOem2, false},       {0x12345, 0, false},
    };
    for (const Case& c : cases) {
        TKeyCode key = KeyFromKeysym(c.keysym);
        EXPECT_EQ(key.vk, c.vk) << std::hex << c.keysym;
        EXPECT_EQ(key.extended, c.extended) << std::hex << c.keysym;
    }
}

// Control turns a letter into its place in the alphabet, 'a' into 1 and 'z' into 26, but gives
// nothing for a digit. Control with Alt types no character here, and Delete types none although
// the layout offers 0x7F.
TEST(KeyTableTest, CharactersUseTheControlCodes)
{
    struct Case {
        int vk;
        uint32_t mods;
        char32_t layout;
        char32_t typed;
    };
    const Case cases[] = {
        {kVkBack, 0, 8, 8},      {kVkTab, kKeyModShift, 9, 9},   {kVkReturn, 0, 13, 13},
        {kVkEscape, 0, 27, 27},  {'A', kKeyModControl, 'a', 1},  {'Z', kKeyModControl, 'z', 26},
        {'A', 0, 'a', 'a'},      {'A', kKeyModShift, 'A', 'A'},  {'A', kKeyModControl | kKeyModAlt, 'a', 0},
        {kVkDelete, 0, 0x7F, 0}, {'E', 0, U'\u00e9', U'\u00e9'}, {'1', kKeyModControl, '1', 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CharForKey(c.vk, c.mods, c.layout), c.typed) << c.vk;
}

class WindowSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        mFirst = mSystem.CreateWindow(TWindowParams{}, RecordingProc);
        mSecond = mSystem.CreateWindow(TWindowParams{}, RecordingProc);
    }
    // Removes and returns the next message. It uses EXPECT because ASSERT cannot be used in a
    // function that returns a value; on an empty queue the test fails but goes on with a default
    // message.
    TMessage Take()
    {
        TMessage m;
        EXPECT_TRUE(mSystem.PeekMessage(&m, true));
        return m;
    }
    TFakeWindowSystem mSystem;
    WindowHandle mFirst = 0;
    WindowHandle mSecond = 0;
};

TEST_F(WindowSystemTest, PaintComesOnlyWhenNothingElseWaitsAndUntilValidated)
{
    // Invalidated before the post, yet the paint comes out second: its place depends on the queue
    // being empty, not on the order of the calls.
    mSystem.InvalidateWindow(mFirst);
    mSystem.PostMessage(mFirst, kWmUser, 1, 0);
    EXPECT_EQ(Take().message, kWmUser);
    EXPECT_EQ(Take().message, kWmPaint);
    EXPECT_EQ(Take().message, kWmPaint);                 // still invalid
    mSystem.DispatchMessage(TMessage{mFirst, kWmPaint}); // the procedure leaves it to the default
    // This is the step that validates the window and so stops the paints.
    mSystem.DefWindowProc(mFirst, kWmPaint, 0, 0);
    TMessage none;
    EXPECT_FALSE(mSystem.PeekMessage(&none, true));
}

// The first two moves merge into the later one, at 2. The button press keeps the third move apart,
// since merging across it would change where the press seems to happen. The -4 checks that a
// negative coordinate keeps its sign when packed into lParam.
TEST_F(WindowSystemTest, MovesCoalesceOnlyWhenNothingCameBetween)
{
    mSystem.InjectMouse(mFirst, kWmMouseMove, 1, 1);
    mSystem.InjectMouse(mFirst, kWmMouseMove, 2, 2);
    mSystem.InjectMouse(mFirst, kWmLButtonDown, 2, 2);
    mSystem.InjectMouse(mFirst, kWmMouseMove, 3, -4);
    TMessage move = Take();
    EXPECT_EQ(PointDataX(move.lParam), 2);
    EXPECT_EQ(Take().message, kWmLButtonDown);
    TMessage last = Take();
    EXPECT_EQ(PointDataY(last.lParam), -4);
}

TEST_F(WindowSystemTest, TranslatedCharacterIsTheNextMessage)
{
    mSystem.InjectKey(mFirst, 'A', true, 0, U'a');
    // Already waiting when the key is translated, so the character has to be put in front of it
    // rather than at the end.
    mSystem.PostMessage(mFirst, kWmUser, 7, 0);
    TMessage key = Take();
    ASSERT_EQ(key.message, kWmKeyDown);
    mSystem.TranslateMessage(key);
    TMessage ch = Take();
    EXPECT_EQ(ch.message, kWmChar);
    EXPECT_EQ(ch.wParam, uint64_t{'a'});
    EXPECT_EQ(Take().message, kWmUser);
}

TEST_F(WindowSystemTest, AltMakesSystemKeysAndTheModifiersFollowTheQueue)
{
    mSystem.InjectKey(mFirst, kVkMenu, true, kKeyModAlt);
    mSystem.InjectKey(mFirst, 'A', true, kKeyModAlt);
    mSystem.InjectKey(mFirst, 'A', false, 0);
    mSystem.InjectKey(mFirst, kVkF1 + 9, true, 0); // F10 alone is a system key too
    TMessage alt = Take();
    EXPECT_EQ(alt.message, kWmSysKeyDown);
    // All four keys were injected by now, the last two without Alt, yet Alt still reads as down:
    // the key state belongs to the last message taken, not to the last one injected.
    EXPECT_TRUE(mSystem.IsKeyDown(kVkMenu));
    TMessage a = Take();
    EXPECT_EQ(a.message, kWmSysKeyDown);
    EXPECT_NE(a.lParam & kKeyDataAltHeld, 0);
    TMessage up = Take();
    EXPECT_EQ(up.message, kWmKeyUp);
    EXPECT_NE(up.lParam & kKeyDataReleased, 0);
    // No release of Alt was injected. The state changes because the message just taken came
    // without the Alt modifier.
    EXPECT_FALSE(mSystem.IsKeyDown(kVkMenu));
    TMessage f10 = Take();
    EXPECT_EQ(f10.message, kWmSysKeyDown);
    EXPECT_EQ(f10.lParam & kKeyDataAltHeld, 0);
}

TEST_F(WindowSystemTest, CaptureChangesAreSentToTheLoser)
{
    mSystem.SetCapture(mFirst);
    mSystem.SetCapture(mSecond);
    // No message is taken from the queue before this check: the change reaches the losing window's
    // procedure directly, within SetCapture.
    EXPECT_EQ(gLastCaptureLoser, static_cast<int64_t>(mFirst));
    EXPECT_EQ(gLastCaptureWinner, static_cast<int64_t>(mSecond));
    mSystem.ReleaseCapture();
    EXPECT_EQ(gLastCaptureLoser, static_cast<int64_t>(mSecond));
    EXPECT_EQ(gLastCaptureWinner, 0);
    EXPECT_EQ(mSystem.GetCapture(), kNoWindow);
}

// A request to track the leave serves for one report. A leave during capture gives no message and
// does not use the request up, so the next one after the release is reported without tracking
// again.
TEST_F(WindowSystemTest, LeaveIsReportedOnceAndNotWhileCaptured)
{
    mSystem.InjectLeave(mFirst); // not tracked
    TMessage m;
    EXPECT_FALSE(mSystem.PeekMessage(&m, true));
    mSystem.TrackMouseLeave(mFirst);
    mSystem.SetCapture(mFirst);
    mSystem.InjectLeave(mFirst);
    EXPECT_FALSE(mSystem.PeekMessage(&m, true));
    mSystem.ReleaseCapture();
    mSystem.InjectLeave(mFirst);
    EXPECT_EQ(Take().message, kWmMouseLeave);
    mSystem.InjectLeave(mFirst);
    EXPECT_FALSE(mSystem.PeekMessage(&m, true));
}

TEST_F(WindowSystemTest, DestroyedWindowsTakeTheirMessagesWithThem)
{
    mSystem.PostMessage(mFirst, kWmUser, 1, 0);
    mSystem.PostMessage(mSecond, kWmUser, 2, 0);
    mSystem.SetCapture(mFirst);
    // Drops the window's waiting message and its capture, while the other window's message stays
    // in the queue.
    mSystem.DestroyWindow(mFirst);
    EXPECT_FALSE(mSystem.PostMessage(mFirst, kWmUser, 3, 0));
    EXPECT_EQ(mSystem.GetCapture(), kNoWindow);
    EXPECT_EQ(Take().wParam, 2u);
    EXPECT_FALSE(mSystem.PostMessage(0x4242, kWmUser, 1, 0)); // no such window, no channel
}

} // namespace
