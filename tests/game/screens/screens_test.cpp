/*
 * Feeds the screens' plain functions lists of inputs with the expected result, and drives the jar,
 * preloader, cursor and event loop through short sequences, reading the state after each step. The
 * preload list, the current cursor and the window system outlive the objects that use them. Tests
 * on the preload list and the window system therefore clear them at the end, and the cursor tests
 * start from a newly made listener or set.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform.h"
#include "sys/fakewindow.h"
#include "window.h"

#include "app/gamemain.h"
#include "screens/coinjar.h"
#include "screens/cursorlistener.h"
#include "screens/gamewindow.h"
#include "screens/preloader.h"

TEST(CoinJar, FillsInFifthsOfTheGoalThenInQuartersOfTheExpertGoal)
{
    struct Case {
        int score;
        int frame;
    };
    // Below the goal of 1000 a step is 200, so 199 gives frame 1 and 200 gives 2, while frame 4
    // lasts through 999. From the goal on a step is 500, a quarter of 2000: 1499 stays at 6, 1500
    // gives 7, and 2500 reaches 9, where 90000 stays too. A negative score shows frame 1, not the
    // empty jar.
    const Case cases[] = {{0, 0},      {-50, 1},    {1, 1},      {199, 1},    {200, 2},    {399, 2},
                          {400, 3},    {599, 3},    {600, 4},    {999, 4},    {1000, 6},   {1499, 6},
                          {1500, 7},   {1999, 7},   {2000, 8},   {2499, 8},   {2500, 9},   {90000, 9}};
    for (const Case& c : cases)
        EXPECT_EQ(CoinJarFrame(c.score, 1000, 2000, false, 3), c.frame) << c.score;
    // The last argument is the frame now showing. It comes back unchanged here, where the same
    // score in a normal level gives 7.
    EXPECT_EQ(CoinJarFrame(1500, 1000, 2000, true, 3), 3) << "an endless jar keeps its frame past the goal";
}

TEST(CoinJar, TinyGoalsGiveTheTopFrameInsteadOfDividingByZero)
{
    // In whole numbers 4 / 5 and 3 / 4 are both 0, so neither range has a usable step. A score of
    // 2 is under the goal of 4, and 5 is past it.
    EXPECT_EQ(CoinJarFrame(2, 4, 3, false, 0), kJarLastGoalFrame);
    EXPECT_EQ(CoinJarFrame(5, 4, 3, false, 0), kJarLastExpertFrame);
    EXPECT_EQ(CoinJarFrame(0, 4, 3, false, 7), kJarEmptyFrame);
}

TEST(CoinJar, TheDollarBlinksForTwoAndAHalfSecondsAfterMoney)
{
    CoinJar jar;
    jar.Update(0.1f, 0, 1000, 2000, false);
    EXPECT_FALSE(jar.IsDollarShown());
    jar.FlashDollar();
    // Ten phases of 0.25 s make the 2.5 s, beginning with the dollar shown.
    const bool expected[] = {true, false, true, false, true, false, true, false, true, false};
    for (bool shown : expected) {
        // An update of no time lets the jar set the dollar for the current phase without moving
        // the blink on.
        jar.Update(0.0f, 0, 1000, 2000, false);
        EXPECT_EQ(jar.IsDollarShown(), shown);
        jar.Update(0.25f, 0, 1000, 2000, false);
    }
    EXPECT_FALSE(jar.IsDollarShown());
    jar.FlashDollar();
    jar.Reset();
    jar.Update(0.0f, 0, 1000, 2000, false);
    EXPECT_FALSE(jar.IsDollarShown());
}

TEST(PreLoader, TheTableNamesEachCustomerColourThenTheFixedAnimations)
{
    struct Case {
        int index;
        const char* file;
        const char* image;
    };
    // Each customer kind fills six entries, five colours and then a shared animation with its
    // image, so 5 and 11 end a kind and the fixed animations start at 2 x 6 = 12.
    const Case cases[] = {
        {0, "customers/old_male/red/anim.xml", ""},
        {4, "customers/old_male/purple/anim.xml", ""},
        {5, "customers/old_male/anim.xml", "red/anim"},
        {7, "customers/young_female/blue/anim.xml", ""},
        {11, "customers/young_female/anim.xml", "red/anim"},
        {12, "cook/cook.xml", ""},
        {29, "restaurants/tables/4top.xml", ""},
    };
    for (const Case& c : cases) {
        TString file;
        TString image;
        ASSERT_TRUE(PreloadEntry(c.index, &file, &image));
        EXPECT_STREQ(file.CStr(), c.file);
        EXPECT_STREQ(image.CStr(), c.image);
    }
    TString file;
    TString image;
    EXPECT_FALSE(PreloadEntry(kPreloadCount, &file, &image));
    EXPECT_FALSE(PreloadEntry(-1, &file, &image));
}

TEST(PreLoader, LoadsEveryEntryOnceAndKeepsFailedOnesInTheList)
{
    // The list is shared by all loaders, so entries left from earlier would spoil the count below.
    PreLoader::FreeAll();
    {
        PreLoader loader;
        EXPECT_TRUE(PreLoader::HasLoaded());
        int loads = 0;
        while (loader.LoadNext())
            ++loads;
        EXPECT_EQ(loads, kPreloadCount);
        EXPECT_FALSE(loader.LoadNext());
    }
    // Two entries more than LoadNext reported, and HasLoaded was already true before its first
    // call.
    EXPECT_EQ(PreLoader::LoadedCount(), kPreloadCount + 2) << "the list outlives the loading screen";
    PreLoader::FreeAll();
    EXPECT_FALSE(PreLoader::HasLoaded());
}

TEST(CursorListener, ButtonMessagesPickThePointerAndAreConsumed)
{
    TCursorListener listener;
    struct Case {
        int type;
        bool consumed;
        int cursor;
    };
    // The order matters: the text message is not consumed and must leave the pressed pointer set
    // by the row before it.
    const Case cases[] = {{kButtonHover, true, kCursorClick},    {kButtonPressed, true, kCursorClickPressed},
                          {kTextChanged, false, kCursorClickPressed}, {kButtonNormal, true, kCursorArrow}};
    for (const Case& c : cases) {
        TMessage message(c.type, TString());
        EXPECT_EQ(listener.OnMessage(&message), c.consumed) << c.type;
        EXPECT_EQ(TCursorSet::GetCurrent(), c.cursor) << c.type;
    }
}

TEST(CursorSet, ANewSetShowsTheArrowAndOnlyClickBecomesPressed)
{
    TCursorSet first;
    first.SetCursor(kCursorOpen);
    first.PressClick();
    EXPECT_EQ(TCursorSet::GetCurrent(), kCursorOpen);
    first.SetCursor(kCursorClick);
    first.PressClick();
    EXPECT_EQ(TCursorSet::GetCurrent(), kCursorClickPressed);
    // The current cursor is shared, so making a second set replaces the pressed pointer that the
    // first one chose.
    TCursorSet second;
    EXPECT_EQ(TCursorSet::GetCurrent(), kCursorArrow);
    first.SetCursor(kCursorCount);
    EXPECT_EQ(TCursorSet::GetCurrent(), kCursorArrow);
}

TEST(GameLoop, ACloseAsksForTheQuitAndOnlyTheQuitEndsTheLoop)
{
    sys::TFakeWindowSystem windows;
    sys::SetWindowSystem(&windows);
    TEvent close;
    close.type = kEventClose;
    EXPECT_TRUE(DispatchGameEvent(nullptr, close));
    sys::TMessage posted;
    // The close itself returned true; its only effect looked for here is the quit message it
    // posted, which this call also takes off the queue.
    ASSERT_TRUE(windows.PeekMessage(&posted, true));
    EXPECT_EQ(posted.message, sys::kWmQuit);
    TEvent quit;
    quit.type = kEventQuit;
    EXPECT_FALSE(DispatchGameEvent(nullptr, quit));
    TEvent toggle;
    toggle.type = kEventFullscreenToggled;
    EXPECT_TRUE(DispatchGameEvent(nullptr, toggle));
    // The fake lives on this test's stack, so the global pointer to it must be cleared before the
    // test returns.
    sys::SetWindowSystem(nullptr);
}

TEST(GameWindow, TheHostPageHearsTheModeBeingPlayed)
{
    EXPECT_STREQ(GameReadyModeText(0, 2), "MabosCareer");
    EXPECT_STREQ(GameReadyModeText(1, 0), "EndlessShiftEasy");
    EXPECT_STREQ(GameReadyModeText(1, 1), "EndlessShiftMedium");
    // Any difficulty past medium tried here reads as hard, while an unknown mode, as in the last
    // check, has no text at all.
    EXPECT_STREQ(GameReadyModeText(1, 7), "EndlessShiftHard");
    EXPECT_STREQ(GameReadyModeText(2, 0), "DownloadEndless");
    EXPECT_EQ(GameReadyModeText(3, 0), nullptr);
}
