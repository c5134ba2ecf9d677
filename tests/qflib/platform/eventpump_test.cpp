// The event pump: keys and modifiers, pending flags, activation, page pauses, a display that is
// not ready.
#include <functional>
#include <memory>
#include <vector>

#include "modalwindow.h"
#include "platform_fixture.h"
#include "sys/keys.h"
#include "task.h"
#include "windowmanager.h"

namespace {

using sys::kKeyModAlt;
using sys::kKeyModControl;
using sys::kKeyModShift;

// One key press and the single event expected from it. mods holds the window system's flags, while
// x holds the event's own: 3 is shift with control, 6 control with alt, 12 alt with extended.
struct KeyCase {
    const char* name;
    int vk;
    uint32_t mods;
    bool extended;
    int type; // expected event
    int param;
    int x;
};

class KeyEventTest : public PlatformTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyEventTest, KeyDownGivesTheEventOfTheTable)
{
    const KeyCase& c = GetParam();
    StandAlone();
    // The character argument is 0, so this press brings no typed character and one turn of the
    // pump is enough to see its result.
    mWindows.InjectKey(mWindow, c.vk, true, c.mods, 0, c.extended);
    TEvent event = Next();
    EXPECT_EQ(event.type, c.type) << c.name;
    EXPECT_EQ(event.param, c.param) << c.name;
    EXPECT_EQ(event.x, c.x) << c.name;
}

// Insert gets through only with Shift and without Ctrl; the other Insert rows expect no event at
// all. The two Shift+Insert rows differ only in the extended flag, which must turn up in x.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyEventTest,
    ::testing::Values(KeyCase{"Insert alone", sys::kVkInsert, 0, false, kEventNone, 0, 0},
                      KeyCase{"Shift+Insert", sys::kVkInsert, kKeyModShift, false, kEventKeyDown, 45, kModShift},
                      KeyCase{"Shift+Insert (extended)", sys::kVkInsert, kKeyModShift, true, kEventKeyDown, 45,
                              kModShift | kModExtended},
                      KeyCase{"Ctrl+Insert", sys::kVkInsert, kKeyModControl, true, kEventNone, 0, 0},
                      KeyCase{"Ctrl+Shift+Insert", sys::kVkInsert, kKeyModControl | kKeyModShift, true, kEventNone, 0,
                              0},
                      KeyCase{"A", 'A', 0, false, kEventKeyDown, 65, 0},
                      KeyCase{"Ctrl+Shift+A", 'A', kKeyModControl | kKeyModShift, false, kEventKeyDown, 65, 3},
                      KeyCase{"Alt+A", 'A', kKeyModAlt, false, kEventKeyDown, 65, kModAlt},
                      KeyCase{"Ctrl+Alt+A", 'A', kKeyModAlt | kKeyModControl, false, kEventKeyDown, 65, 6},
                      KeyCase{"Alt+Left", sys::kVkLeft, kKeyModAlt, true, kEventKeyDown, sys::kVkLeft, 12},
                      KeyCase{"Right arrow", sys::kVkRight, 0, true, kEventKeyDown, sys::kVkRight, kModExtended}),
    [](const ::testing::TestParamInfo<KeyCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "Shift+Insert
        // (extended)" becomes "Shift_Insert__extended_". Names must also stay distinct, so two
        // rows may not differ in punctuation alone.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST_F(PlatformTest, TypedCharactersFollowTheirKeyDown)
{
    mWindows.InjectKey(mWindow, 'A', true, 0, U'a');
    mWindows.InjectKey(mWindow, 'A', true, kKeyModControl, U'a');
    mWindows.InjectKey(mWindow, 'A', true, kKeyModAlt, U'a');
    mWindows.InjectKey(mWindow, sys::kVkBack, true, 0, 0);
    std::vector<std::pair<int, int>> seen;
    // Two turns for each of the four keys: one for the key itself, one for its character. Ctrl
    // turns 'a' into character 1, and the sixth turn is the one used up by the system character.
    // Backspace yields character 8 although it was injected without one.
    for (int i = 0; i < 8; ++i) {
        TEvent e = Next();
        seen.emplace_back(e.type, e.param);
    }
    // With Alt held the character is a system character: no character event.
    std::vector<std::pair<int, int>> expected = {{kEventKeyDown, 65}, {kEventChar, 'a'},   {kEventKeyDown, 65},
                                                 {kEventChar, 1},     {kEventKeyDown, 65}, {kEventNone, 0},
                                                 {kEventKeyDown, 8},  {kEventChar, 8}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PlatformTest, AltEnterTogglesFullScreenOnlyStandAlone)
{
    mWindows.InjectKey(mWindow, sys::kVkReturn, true, kKeyModAlt);
    EXPECT_EQ(Next().type, kEventNone); // embedded: nothing changes
    EXPECT_FALSE(mDisplay->IsFullscreen());

    StandAlone();
    mWindows.InjectKey(mWindow, sys::kVkReturn, true, kKeyModAlt);
    TEvent on = NextReal();
    EXPECT_EQ(on.type, kEventFullscreenToggled);
    EXPECT_EQ(on.param, 1);
    EXPECT_TRUE(mDisplay->IsFullscreen());
    mWindows.InjectKey(mWindow, sys::kVkReturn, true, kKeyModAlt);
    // Has to be taken out first, or the check below would look at the reset instead of the second
    // toggle.
    NextReal(); // the display reset of the first switch
    TEvent off = NextReal();
    EXPECT_EQ(off.type, kEventFullscreenToggled);
    EXPECT_EQ(off.param, 0);
}

TEST_F(PlatformTest, MinimiseAndRestoreBeforeThePumpCancelOut)
{
    // The system sends size changes straight to the procedure, between two turns of the pump.
    mWindows.SendMessage(mWindow, sys::kWmSize, sys::kSizeMinimized, 0);
    // Restoring before the pump has run withdraws the activation change that minimising left
    // pending, so none of the next turns may report one.
    mWindows.SendMessage(mWindow, sys::kWmSize, sys::kSizeRestored, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(Next().type, kEventActivate);
    EXPECT_NE(Log().find("HandleActivation: Cancelling last ACTIVATE message prior to handling"), std::string::npos);

    // The counterpart: minimising with no restore after it does come out, as an activation event
    // with param 0. This shows that the silence above was due to the cancelling.
    mWindows.SendMessage(mWindow, sys::kWmSize, sys::kSizeMinimized, 0);
    TEvent e = NextReal();
    EXPECT_EQ(e.type, kEventActivate);
    EXPECT_EQ(e.param, 0);
}

TEST_F(PlatformTest, PendingFlagsComeOutInPriorityOrder)
{
    // The flags are set in the reverse of the order expected below, so the result cannot simply
    // follow the order of setting. Two of them, mActivationChanged and
    // mApplicationActivationChanged, share one event type, which is why it appears twice.
    mData->mMouseLeft = true;
    mData->mCloseRequested = true;
    mData->mApplicationActivationChanged = true;
    mData->mApplicationActive = false;
    mData->mForceRedraw = true;
    mData->mActivationChanged = true;
    mData->mDisplayResetPending = true;
    std::vector<int> types;
    // Each turn reports one flag and clears it, so six flags take six turns and the seventh is
    // idle.
    for (int i = 0; i < 7; ++i)
        types.push_back(Next().type);
    std::vector<int> expected = {kEventDisplayReset, kEventActivate,   kEventRedraw, kEventActivate,
                                 kEventClose,        kEventMouseLeave, kEventIdle};
    EXPECT_EQ(types, expected);
}

TEST_F(PlatformTest, ClickInTheEmbeddedWindowTakesFocusThenReportsTheButton)
{
    mWindows.InjectMouse(mWindow, sys::kWmLButtonDown, 30, 40);
    TEvent down = Next();
    EXPECT_EQ(down.type, kEventMouseDown);
    EXPECT_EQ(down.x, 30);
    EXPECT_EQ(down.y, 40);
    // The click has to give the embedded window the focus as well as the mouse capture. The
    // capture lasts until the button comes up, so that the release is delivered even if the
    // pointer has left the window by then.
    EXPECT_EQ(mWindows.GetFocus(), mWindow);
    EXPECT_EQ(mWindows.GetCapture(), mWindow);
    mWindows.InjectMouse(mWindow, sys::kWmLButtonUp, 31, 41);
    EXPECT_EQ(Next().type, kEventMouseUp);
    EXPECT_EQ(mWindows.GetCapture(), sys::kNoWindow);
}

TEST_F(PlatformTest, MouseLeavesAfterTrackedMoveAndCaptureLossToAnotherWindow)
{
    mWindows.InjectMouse(mWindow, sys::kWmMouseMove, 5, 6);
    mWindows.InjectMouse(mWindow, sys::kWmMouseMove, 7, 8); // coalesced with the first
    TEvent move = Next();
    EXPECT_EQ(move.type, kEventMouseMove);
    EXPECT_EQ(move.x, 7);
    mWindows.InjectLeave(mWindow);
    EXPECT_EQ(Next().type, kEventNone); // the leave message sets the flag...
    TEvent leave = Next();              // ...which the next turn reports
    EXPECT_EQ(leave.type, kEventMouseLeave);

    // The last argument names the window that gains the capture. Losing it to the host counts as
    // the mouse leaving; a message that names the window itself does not.
    Post(sys::kWmCaptureChanged, 0, static_cast<int64_t>(kHostWindow));
    EXPECT_EQ(Next().type, kEventMouseLeave);
    Post(sys::kWmCaptureChanged, 0, static_cast<int64_t>(mWindow));
    EXPECT_EQ(Next().type, kEventNone);
}

TEST_F(PlatformTest, PagePauseLetsOnlyQuitOut)
{
    HostLinkEnable();
    // Four kinds of message are queued ahead of the pause: a menu request, a key, a click and a
    // quit. One call of the pump has to work through them all and return only the quit.
    Post(sys::kWmUser, kGameMenu);
    mWindows.InjectKey(mWindow, 'A', true, 0, U'a');
    mWindows.InjectMouse(mWindow, sys::kWmLButtonDown, 1, 1);
    mWindows.PostQuitMessage(0);
    // The first call sends SessionReady, which starts a page pause.
    EXPECT_EQ(Next().type, kEventQuit);
    EXPECT_TRUE(HostIsPaused());
    EXPECT_TRUE(HostMenuRequested()); // messages were dispatched during the pause
    // An empty queue shows that the key and the click were used up during the pause rather than
    // kept for later.
    sys::TMessage left;
    EXPECT_FALSE(mWindows.PeekMessage(&left, false));
}

TEST_F(PlatformTest, DisplayNotReadyStillLetsCloseAndQuitThrough)
{
    mDisplay->mReady = false;
    EXPECT_EQ(Next().type, kEventNone);
    // Each turn with the display not ready asks for one restore, as long as the application is
    // active.
    EXPECT_EQ(mDisplay->mRestoreCalls, 1);

    Post(sys::kWmClose);
    EXPECT_EQ(Next().type, kEventClose);
    mWindows.PostQuitMessage(0);
    EXPECT_EQ(Next().type, kEventQuit);

    // Inactive: no restore is asked for.
    mData->mActive = false;
    Next();
    // The three active turns above, the first one, the close and the quit, asked for one restore
    // each. The inactive turn adds none, so the count stays at 3.
    EXPECT_EQ(mDisplay->mRestoreCalls, 3);
}

TEST_F(PlatformTest, IdleTurnRunsTheFrameTasks)
{
    struct CountingTask : TTask {
        int* runs;
        explicit CountingTask(int* r) : runs(r) {}
        // True keeps the task queued. The first run returns true and the second false, so the
        // third idle turn finds nothing to run.
        bool Run() override { return ++*runs < 2; }
    };
    int runs = 0;
    mPlatform->AddTask(new CountingTask(&runs));
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(runs, 2); // finished after the second run and deleted
}

// An idle turn sleeps until the soonest work falls due (or input comes): a frame at most while
// the picture moves, longer on a still one, and the old millisecond while a redraw waits.
TEST_F(PlatformTest, IdleTurnWaitsUntilTheSoonestWorkIsDue)
{
    // Due after the delay; a polling task waits 0 again each run (a script waiting for messages).
    struct TDueTask : TTimedTask {
        TDueTask(int32_t delay, bool polls) : mPolls(polls) { Schedule(delay, false, true, false); }
        bool Step() override
        {
            // Due again as soon as it has run, so this task always has work waiting.
            if (mPolls) Schedule(0, false, false, false);
            return true;
        }
        bool mPolls;
    };
    TWindowManager* manager = mPlatform->GetWindowManager();
    auto* modal = new TModalWindow();
    manager->PushModal(modal);
    manager->HandleEvent(Next());  // the push's redraw goes
    // With the test clock moved on, the push no longer counts as a recent change, and the first
    // case can expect the long wait of a still picture.
    gTestNow += 100;               // and nothing moved since

    std::vector<std::unique_ptr<TTask>> made;
    // The tasks belong to made, and only a plain pointer is handed on, so clearing made after each
    // case destroys them and their due times cannot shorten the next wait.
    const auto add = [&made](int32_t delay, bool polls = false) {
        return made.emplace_back(new TDueTask(delay, polls)).get();
    };
    struct Case {
        const char* name;
        std::function<void()> setUp;
        uint32_t expected;
    };
    // The test clock stands still from here: the first case's picture is still, the message of
    // the second makes the rest moving.
    const Case cases[] = {
        {"nothing timed, a still picture", [] {}, 100},
        {"nothing timed, just after a message",
         [&] {
             Post(sys::kWmKeyUp, 'A');
             // A failed ASSERT leaves only this lambda, not the test, so the loop would still go
             // on to the checks of the case.
             ASSERT_EQ(Next().type, kEventKeyUp);
         },
         16},
        {"a platform task", [&] { mPlatform->AddTask(add(7)); }, 7},
        {"a platform task that polls", [&] { mPlatform->AddTask(add(0, true)); }, 16},
        {"the soonest of the platform and the top modal window",
         [&] {
             mPlatform->AddTask(add(9));
             modal->AddTask(add(5));
         },
         5},
        {"a task of the top modal window due now", [&] { modal->AddTask(add(0)); }, 0},
        {"a redraw waits", [&] { modal->Invalidate(nullptr); }, 1},
    };
    for (const Case& c : cases) {
        // Run just before its own turn and not when the table is built, because the rows depend on
        // one another: the message posted by the second affects all that follow.
        c.setUp();
        EXPECT_EQ(Next().type, kEventIdle) << c.name;
        EXPECT_EQ(mWindows.LastWaitMs(), c.expected) << c.name;
        manager->HandleEvent(TEvent{kEventIdle, 0, 0, 0});
        made.clear();
    }
}

TEST_F(PlatformTest, PaintAndQuitAreReportedAndStillReachTheProcedure)
{
    mWindows.InvalidateWindow(mWindow);
    EXPECT_EQ(Next().type, kEventRedraw);
    // The flag shows that the paint message also reached the window procedure, although the pump
    // had already reported it as an event.
    EXPECT_TRUE(mPlatform->TestAndClearRepaint());
    EXPECT_EQ(Next().type, kEventRedraw); // the forced redraw the paint message asked for
    EXPECT_EQ(Next().type, kEventIdle);   // painted: no further paint message
    mWindows.PostQuitMessage(0);
    EXPECT_EQ(Next().type, kEventQuit);
    EXPECT_NE(Log().find("TRACE:TPlatform::GetEvent"), std::string::npos);
}

TEST_F(PlatformTest, CloseRequestDoesNotDestroyTheWindow)
{
    Post(sys::kWmClose);
    EXPECT_EQ(NextReal().type, kEventClose);
    // A close message is only a request, passed on as an event. The window lives until something
    // destroys it, and that is what leads to the quit event below.
    EXPECT_TRUE(mWindows.IsOwnWindow(mWindow));
    mWindows.DestroyWindow(mWindow); // destroying posts quit
    // The handle names a window that no longer exists, so it must not stay behind in the
    // platform's data.
    mData->mOwnWindow = 0;
    EXPECT_EQ(NextReal().type, kEventQuit);
}

} // namespace

namespace {

TEST_F(PlatformTest, IdleTurnInFullScreenTakesTheForegroundAndTheTop)
{
    StandAlone();
    mDisplay->SetDisplay(800, 600, true, false, false, false);
    NextReal(); // the display reset
    // Puts the host in front in both senses, foreground and stacking order, so the idle turn has
    // to win back each of them.
    mWindows.SetForeground(kHostWindow);
    mWindows.SetTopOfZOrder(kHostWindow);
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(mWindows.GetForegroundWindow(), mWindow);
    EXPECT_TRUE(mWindows.IsTopOfZOrder(mWindow));
    std::string log = Log();
    // 1a2b is how the log writes the host window, which was brought to the front above.
    EXPECT_NE(log.find("Forcing foreground. Previous foreground window: 1a2b"), std::string::npos);
    // Placed as the full-screen window it is: the whole screen, not the 800 x 600 viewport.
    const sys::TWindowBox screen = mWindows.GetScreenSize();
    EXPECT_NE(log.find("SetWindowPos " + std::to_string(screen.right) + ", " + std::to_string(screen.bottom)),
              std::string::npos);

    // Inactive (minimised): the window is left where it is.
    mWindows.SetForeground(kHostWindow);
    // Only the active flag changes here; the display is still full screen, so it is this flag that
    // keeps the idle turn from taking the foreground again.
    mData->mActive = false;
    EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(mWindows.GetForegroundWindow(), kHostWindow);
}

TEST_F(PlatformTest, UnderAWindowManagerFullScreenLeavesTheFocusToTheWindowTheUserChose)
{
    StandAlone();
    // The set-up is otherwise that of the test before, so this switch alone accounts for the
    // opposite result.
    mWindows.SetWindowManager(true);
    mDisplay->SetDisplay(800, 600, true, false, false, false);
    NextReal(); // the display reset
    mWindows.SetForeground(kHostWindow);
    mWindows.SetTopOfZOrder(kHostWindow);
    // Measured after the display reset, so that the switch to full screen is not taken for a
    // change made by the idle turns.
    const sys::TWindowBox before = mWindows.GetScreenBox(mWindow);
    // Several turns, because taking the focus on any later one would be just as wrong as on the
    // first.
    for (int turn = 0; turn < 3; ++turn)
        EXPECT_EQ(Next().type, kEventIdle);
    EXPECT_EQ(mWindows.GetForegroundWindow(), kHostWindow);
    const sys::TWindowBox after = mWindows.GetScreenBox(mWindow);
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(after.bottom - after.top, before.bottom - before.top);
    std::string log = Log();
    // The final state alone could hide a window that was moved and put back; the missing log lines
    // show that neither step was attempted.
    EXPECT_EQ(log.find("Forcing foreground"), std::string::npos);
    EXPECT_EQ(log.find("SetWindowPos"), std::string::npos);
}

} // namespace
