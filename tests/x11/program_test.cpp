// Under a real X server: the probe program's window, key and mouse input, leave and close, full
// screen and a second instance.
#include "x11fixture.h"

namespace x11test {

TEST_F(X11Test, ProbeWindowOpensAtTheDisplaySizeAndCloseEndsIt)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    EXPECT_EQ(probe.NextLine(), "15 0 0 0"); // the display mode was set
    XWindowAttributes a{};
    // The window may reach its final size some time after it appears, so it gets about a second.
    for (int i = 0; i < 100 && (a.width != 800 || a.height != 600); ++i) {
        XGetWindowAttributes(mDisplay, window, &a);
        sys::SleepMs(10);
    }
    EXPECT_EQ(a.width, 800);
    EXPECT_EQ(a.height, 600);
    Close(window);
    EXPECT_TRUE(probe.WaitFor("4 0 0 0"));
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
    EXPECT_EQ(probe.Wait(), 0);
}

TEST_F(X11Test, KeysAndTheMouseArriveAsEvents)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    MovePointer(window, 10, 20);
    // Reading up to this line clears the earlier output, so NextLine below starts at the keys.
    ASSERT_TRUE(probe.WaitFor("8 0 10 20"));

    Key(XK_a, true);
    Key(XK_a, false);
    // Key lines carry the key's code, 65 for A in either case; the character line carries what was
    // typed, 97 for a small a.
    EXPECT_EQ(probe.NextLine(), "10 65 0 0");
    EXPECT_EQ(probe.NextLine(), "12 97 0 0");
    EXPECT_EQ(probe.NextLine(), "11 65 0 0");

    Key(XK_Alt_L, true);
    Key(XK_a, true);
    Key(XK_a, false);
    Key(XK_Alt_L, false);
    EXPECT_EQ(probe.NextLine(), "10 18 4 0"); // Alt itself
    EXPECT_EQ(probe.NextLine(), "10 65 4 0");

    Key(XK_Shift_L, true);
    Key(XK_Insert, true);
    Key(XK_Insert, false);
    Key(XK_Shift_L, false);
    EXPECT_TRUE(probe.WaitFor("10 45 9 0")); // Shift, and Insert is an extended key
    EXPECT_TRUE(probe.WaitFor("11 16 0 0")); // Shift released

    MovePointer(window, 30, 40);
    EXPECT_EQ(probe.NextLine(), "8 0 30 40");
    Click(true);
    Click(false);
    EXPECT_EQ(probe.NextLine(), "6 0 30 40");
    EXPECT_EQ(probe.NextLine(), "7 0 30 40");

    MovePointer(window, 900, 700); // outside the 800 x 600 window
    // Outside the window the event number is 9 instead of 8, with the position still counted from
    // the window's corner.
    EXPECT_TRUE(probe.WaitFor("9 0 900 700"));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
}

TEST_F(X11Test, AltEnterSwitchesToTheWholeScreenAndBack)
{
    TProbe probe({}, mHome);
    Window window = FindProbeWindow();
    ASSERT_NE(window, 0u);
    ASSERT_TRUE(probe.WaitFor("15 0 0 0"));
    XSetInputFocus(mDisplay, window, RevertToParent, CurrentTime);
    XSync(mDisplay, False);
    auto altEnter = [&] {
        Key(XK_Alt_L, true);
        Key(XK_Return, true);
        Key(XK_Return, false);
        Key(XK_Alt_L, false);
    };
    // The size is polled for up to about two seconds, as the server may resize the window after
    // the probe has printed its line.
    auto sizeBecomes = [&](int width, int height) {
        XWindowAttributes a{};
        for (int i = 0; i < 200; ++i) {
            XGetWindowAttributes(mDisplay, window, &a);
            if (a.width == width && a.height == height) return true;
            sys::SleepMs(10);
        }
        return false;
    };
    altEnter();
    EXPECT_TRUE(probe.WaitFor("17 1 0 0"));
    Screen* screen = DefaultScreenOfDisplay(mDisplay);
    EXPECT_TRUE(sizeBecomes(WidthOfScreen(screen), HeightOfScreen(screen)));
    altEnter();
    EXPECT_TRUE(probe.WaitFor("17 0 0 0"));
    EXPECT_TRUE(sizeBecomes(800, 600));
    Close(window);
    EXPECT_TRUE(probe.WaitFor("5 0 0 0"));
}

TEST_F(X11Test, SecondStandAloneInstanceEndsWithExitCodeZero)
{
    TProbe first({}, mHome);
    // The first instance must have its window before the second starts; the second then has to end
    // unasked.
    ASSERT_NE(FindProbeWindow(), 0u);
    TProbe second({}, mHome);
    EXPECT_EQ(second.Wait(), 0);
    Close(FindProbeWindow());
    EXPECT_TRUE(first.WaitFor("5 0 0 0"));
}

} // namespace x11test
