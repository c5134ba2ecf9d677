// Display set-up, its fallbacks and messages, recovery after device loss and the frame bracket.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ddutil.h"
#include "debug.h"
#include "displayfakes.h"
#include "platform/display/dxtexturedata.h"
#include "texture.h"

namespace {

using TFixture = TDisplayFixture<TDxDisplayHandler>;

// Runs a display handler against a fake environment and a fake output, and compares what it
// reports, the boxes it shows and the order of its release, reset and restore events. Each test
// builds its own fixture and plants results, desktop data or a clock time before the call that
// meets them. Set-up failures are planted per mode, frame failures as a fault in one step of the
// frame, after which the tests watch Restore, BeginDraw and EndDraw. The event list grows through
// a whole test, so it is cleared after set-up wherever only the later events matter.
const char* const kWindowedFailedText = "Failed to initialize windowed mode. Trying full screen.";
const char* const kFullscreenFailedText =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run in a window.";
const char* const kNoDeviceText =
    "Sorry, but this product isn't compatible with your display. Try using a different display, if you have the "
    "option.";
const char* const kFallbackFailedText =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try changing the "
    "screen resolution and color depth. If that fails, then your video card does not support this game.";

// Reduces the boxes to their texts in the order shown, so one comparison catches a missing, extra
// or swapped box.
std::vector<std::string> Texts(const TFakeDisplayOutput& output)
{
    std::vector<std::string> texts;
    for (const TShownMessage& m : output.messages)
        texts.push_back(m.text);
    return texts;
}

// Draws one frame; false when it was skipped.
bool Frame(TDxDisplayHandler& handler)
{
    // A refused BeginDraw opens no frame, so EndDraw must not follow it.
    if (!handler.BeginDraw(false))
        return false;
    handler.EndDraw(true);
    return true;
}

TEST(DisplayModes, WindowedDisplayWorksAndKeepsTheRequest)
{
    TFixture f;
    EXPECT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    EXPECT_TRUE(f.handler->IsReady());
    int w = 0, h = 0;
    bool full = true;
    f.handler->GetDisplay(&w, &h, &full);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 600);
    EXPECT_FALSE(full);
    // Even the first set-up sends a release, and assets are restored last, after the reset.
    EXPECT_EQ(f.env.events, (std::vector<std::string>{"release", "reset", "restore"}));
    EXPECT_TRUE(Frame(*f.handler));
    EXPECT_EQ(f.output.Presenter()->FrameCount(), 1u);
}

TEST(DisplayModes, SameModeWithoutForceLeavesTheDisplayAlone)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    // Drops the events of the first set-up, so an empty list below proves that the repeated call
    // did nothing.
    f.env.events.clear();
    f.handler->SetDisplay(800, 600, false, false, false, false);
    EXPECT_TRUE(f.env.events.empty());
    // The same size and mode again, but with the fourth argument true: now the set-up runs, which
    // the single release shows.
    f.handler->SetDisplay(800, 600, false, true, false, false);
    EXPECT_EQ(f.env.Count("release"), 1);
}

TEST(DisplayModes, RequestIsKeptWhenAnInactiveApplicationStopsEarly)
{
    TFixture f;
    f.env.active = false;
    EXPECT_FALSE(f.handler->SetDisplay(640, 480, false, false, false, false));
    int w = 0, h = 0;
    // A null pointer is accepted for a value the caller does not want.
    f.handler->GetDisplay(&w, &h, nullptr);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    // The later restore sets up exactly what was asked.
    f.env.active = true;
    // Restore takes no size, so the width of 640 checked below can only come from the request kept
    // by the refused call.
    f.handler->Restore();
    EXPECT_TRUE(f.handler->IsReady());
    EXPECT_EQ(f.Context().GetBackBuffer()->Width(), 640);
}

// One path through the fallback. The two results are what each mode's set-up returns, with
// kResultOk letting it work, and messages is the full list in order. endsFullscreen is the mode
// tried last, not a sign of success: when both modes fail from a windowed start it is true while
// ready is false.
struct TFallbackCase {
    const char* name;
    bool fullscreen;
    sys::DisplayResult windowedFailure;
    sys::DisplayResult fullscreenFailure;
    bool quiet;
    std::vector<std::string> messages;
    bool ready;
    bool endsFullscreen;
    int quits;
};

class DisplayFallback : public ::testing::TestWithParam<TFallbackCase> {};

TEST_P(DisplayFallback, FollowsTheChainWithItsMessages)
{
    const TFallbackCase& c = GetParam();
    TFixture f;
    f.output.windowedFailure = c.windowedFailure;
    f.output.fullscreenFailure = c.fullscreenFailure;
    // The fallback runs inside this call, so both results are planted before it. Its return value
    // is not compared; IsReady tells whether the chain ended in a working display.
    f.handler->SetDisplay(800, 600, c.fullscreen, false, c.quiet, false);
    EXPECT_EQ(Texts(f.output), c.messages);
    EXPECT_EQ(f.handler->IsReady(), c.ready);
    EXPECT_EQ(f.handler->IsFullscreen(), c.endsFullscreen);
    // The window must have followed the handler, so the two full-screen flags are checked
    // separately.
    EXPECT_EQ(f.output.windowFullscreen, c.endsFullscreen);
    EXPECT_EQ(static_cast<int>(f.output.quitCodes.size()), c.quits);
    // Even a chain that fails completely asks to quit and does not use the exit path.
    EXPECT_TRUE(f.output.exitCodes.empty());
}

// In BothFail the windowed attempt shows the first text, full screen then finds no device and adds
// the second, and the end of the chain adds the third and one quit. The quiet flag removes only
// the announcement of the switch; the switch itself still happens. The name becomes part of the
// test's name, so it must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Chain, DisplayFallback,
    ::testing::Values(
        TFallbackCase{"WindowedFailsFullscreenWorks", false, sys::kErrGeneric, sys::kResultOk, false,
                      {kWindowedFailedText}, true, true, 0},
        TFallbackCase{"FullscreenFailsWindowedWorks", true, sys::kResultOk, sys::kErrGeneric, false,
                      {kNoDeviceText, kFullscreenFailedText}, true, false, 0},
        TFallbackCase{"BothFail", false, sys::kErrGeneric, sys::kErrGeneric, false,
                      {kWindowedFailedText, kNoDeviceText, kFallbackFailedText}, false, true, 1},
        TFallbackCase{"QuietSuppressesTheFirstBox", false, sys::kErrGeneric, sys::kResultOk, true, {}, true,
                      true, 0},
        TFallbackCase{"WindowedOutOfVideoMemory", false, sys::kErrOutOfVideoMemory, sys::kResultOk, false,
                      {"Cannot run in a window: Insufficient video memory. Switching to full screen."}, true, true,
                      0}),
    [](const ::testing::TestParamInfo<TFallbackCase>& info) { return std::string(info.param.name); });

TEST(DisplayModes, FailedFallbackIsBrokenForGood)
{
    TFixture f;
    f.output.windowedFailure = sys::kErrGeneric;
    f.output.fullscreenFailure = sys::kErrGeneric;
    f.handler->SetDisplay(800, 600, false, false, false, false);
    // Exactly one quit, with code 0.
    ASSERT_EQ(f.output.quitCodes, std::vector<int>{0});
    EXPECT_TRUE(f.output.messages.back().owned);
    EXPECT_EQ(f.output.messages.back().icon, kMessageIconStop);
    f.env.events.clear();
    // Windowed mode would work from here on and the next call is forced, yet it returns false
    // without a single event: after a failed fallback the handler refuses before it touches the
    // display.
    f.output.windowedFailure = sys::kResultOk;
    EXPECT_FALSE(f.handler->SetDisplay(800, 600, false, true, false, false));
    EXPECT_TRUE(f.env.events.empty());
}

TEST(DisplayModes, BackgroundFailureWaitsForRestoreWithoutMessages)
{
    TFixture f;
    // Without the foreground a failed windowed set-up tries no full screen and shows no box,
    // unlike the same failure in the fallback cases above.
    f.output.foreground = false;
    f.output.windowedFailure = sys::kErrGeneric;
    EXPECT_FALSE(f.handler->SetDisplay(800, 600, false, false, false, false));
    EXPECT_TRUE(f.output.messages.empty());
    EXPECT_FALSE(f.handler->IsReady());
    // Drawing is refused while there is no working display, so a caller can go on asking for
    // frames.
    EXPECT_FALSE(f.handler->BeginDraw(false));
}

TEST(DisplayModes, FailedSetUpIsRetriedAtAPace)
{
    TFixture f;
    f.output.foreground = false;
    f.output.windowedFailure = sys::kErrGeneric;
    // The failure is recorded at 1000. A restore at 1100 comes too early and sends no event,
    // although the set-up would now succeed; at 1250, 250 after the failure, it goes through.
    f.env.time = 1000;
    EXPECT_FALSE(f.handler->SetDisplay(800, 600, false, false, false, false));
    f.env.events.clear();
    f.output.windowedFailure = sys::kResultOk;
    f.env.time = 1100;
    f.handler->Restore();
    EXPECT_TRUE(f.env.events.empty());
    EXPECT_FALSE(f.handler->IsReady());
    f.env.time = 1250;
    f.handler->Restore();
    EXPECT_TRUE(f.handler->IsReady());
}

TEST(DisplayModes, DesktopLimitsDecideTheMode)
{
    {
        // A windowed display as large as the desktop cannot be made stand-alone.
        TFixture f;
        // The desktop is exactly the size of the request: equality already rules out a window, and
        // the ordinary fallback to full screen follows with its message.
        f.output.desktop.width = 800;
        f.output.desktop.height = 600;
        f.handler->SetDisplay(800, 600, false, false, false, false);
        EXPECT_EQ(Texts(f.output), std::vector<std::string>{kWindowedFailedText});
        EXPECT_TRUE(f.handler->IsFullscreen());
    }
    {
        // A palettised desktop forces full screen without a message.
        TFixture f;
        f.output.desktop.colorCount = 256;
        // The context is replaced after the colour count is set, so none made under the earlier
        // desktop settings is used.
        f.handler->mData->mDxContext = std::make_unique<TDXContext>();
        EXPECT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
        EXPECT_TRUE(f.handler->IsFullscreen());
        EXPECT_TRUE(f.output.messages.empty());
        // The way back to a window stays closed while the desktop has 256 colours.
        EXPECT_FALSE(f.handler->SetFullscreen(false));
    }
    {
        // Sixteen colours end the program.
        TFixture f;
        f.output.desktop.colorCount = 16;
        f.handler->mData->mDxContext = std::make_unique<TDXContext>();
        f.handler->SetDisplay(800, 600, true, false, false, false);
        EXPECT_EQ(f.output.exitCodes, std::vector<int>{-1});
        ASSERT_EQ(f.output.messages.size(), 1u);
        // Only the part of the text that names the requirement is compared, so the rest of the
        // wording can change.
        EXPECT_NE(f.output.messages[0].text.find("256 color mode or higher"), std::string::npos);
    }
    {
        // Embedded on a palettised desktop: the windowed request ends the program.
        TFixture f;
        // An embedded display has no full screen to escape to, so the desktop that merely forced
        // full screen two blocks above is fatal here.
        f.output.host = 0x99;
        f.env.embedded = true;
        f.output.desktop.colorCount = 256;
        f.handler->mData->mDxContext = std::make_unique<TDXContext>();
        f.handler->SetDisplay(800, 600, false, false, false, true);
        EXPECT_EQ(f.output.exitCodes, std::vector<int>{-1});
        // at() throws when no box was shown, which fails the test instead of reading past the end.
        EXPECT_EQ(f.output.messages.at(0).icon, kMessageIconExclamation);
    }
}

TEST(DisplayModes, DeviceWithoutLargeTexturesFails)
{
    TFixture f;
    f.output.caps.maxTextureWidth = 512;
    f.output.foreground = false;  // no fallback: the failure is only recorded
    EXPECT_FALSE(f.handler->SetDisplay(800, 600, false, false, false, false));
    // The failure must also leave no display behind in the context, beyond returning false.
    EXPECT_FALSE(f.Context().HasDisplay());
}

TEST(DisplayModes, OutOfVideoMemorySwitchesTo16BitsOnce)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, true, false, false, false));
    f.handler->TagOutOfVideoMemory();
    EXPECT_FALSE(f.handler->IsReady());
    // The clock moves on so that a stamp taken by the second report would be 50 and differ from
    // the expected 0.
    f.env.time = 50;
    f.handler->TagOutOfVideoMemory();
    EXPECT_EQ(f.handler->mData->mFailureStamp, 0u);  // the second report changed nothing
    // This restore runs at once, without the wait that follows a failed set-up, and brings the
    // display back at the lower depth.
    f.handler->Restore();
    EXPECT_TRUE(f.handler->IsReady());
    EXPECT_EQ(f.Context().GetDisplayBits(), 16);
}

TEST(DisplayModes, RestoreOfADisplayThatNeverWorkedRecreatesIt)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    ASSERT_TRUE(Frame(*f.handler));
    f.env.events.clear();
    f.handler->RequestRestore();
    f.handler->Restore();
    // Released by Restore and again by the new set-up, which then rebuilds.
    EXPECT_EQ(f.env.events, (std::vector<std::string>{"release", "release", "reset", "restore"}));
    EXPECT_TRUE(f.handler->IsReady());
}

TEST(DisplayModes, EndDrawWithoutPresentShowsNothing)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    ASSERT_TRUE(f.handler->BeginDraw(false));
    // The frame is closed, but with false nothing reaches the presenter.
    f.handler->EndDraw(false);
    EXPECT_EQ(f.output.Presenter()->FrameCount(), 0u);
    // An inactive application gets no frame, and BeginDraw sleeps for 200 before returning, so a
    // loop that keeps calling it does not spin.
    f.env.active = false;
    EXPECT_FALSE(f.handler->BeginDraw(false));
    EXPECT_EQ(f.output.slept, 200);
}

TEST(DisplayModes, FailedBeginOrEndSkipsTheFrame)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    // A general error at the start costs this one frame only: the display stays ready and the next
    // BeginDraw succeeds.
    f.Context().InjectFault(TFrameStep::kBegin, sys::kErrGeneric);
    EXPECT_FALSE(f.handler->BeginDraw(false));
    EXPECT_TRUE(f.handler->IsReady());
    // The fault is planted before BeginDraw but waits for the end step. A scene that fails to end
    // is not presented, and it takes the display out of the ready state, which the failed begin
    // above did not.
    f.Context().InjectFault(TFrameStep::kEnd, sys::kErrSceneEndFailed);
    ASSERT_TRUE(f.handler->BeginDraw(false));
    f.handler->EndDraw(true);
    EXPECT_EQ(f.output.Presenter()->FrameCount(), 0u);
    EXPECT_FALSE(f.handler->IsReady());
}

TEST(DisplayModes, FailedFrameCallsLogTheDescriptionOfTheirCode)
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "qf_displaylog_test";
    // Text left by an earlier run could satisfy the search below, so the folder is emptied before
    // logging starts.
    std::filesystem::remove_all(folder);
    StartLog(folder.c_str());
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    f.Context().InjectFault(TFrameStep::kBegin, sys::kErrOutOfVideoMemory);
    EXPECT_FALSE(f.handler->BeginDraw(false));

    // The file is read while the handler still exists, so the error line must have been written
    // out by the time BeginDraw returns.
    std::ifstream in(folder / "logfile.txt");
    std::stringstream log;
    log << in.rdbuf();
    // The ending ", File " fixes where the description stops, so a longer text that merely begins
    // with it does not match.
    EXPECT_NE(log.str().find(std::string("DX Error: ") + DxErrorName(sys::kErrOutOfVideoMemory) + ", File "),
              std::string::npos)
        << log.str();
    std::filesystem::remove_all(folder);
}

TEST(DisplayModes, EmbeddedRetriesArePacedButTheFirstSetUpIsNot)
{
    TFixture f;
    f.output.host = 0x99;
    f.env.embedded = true;
    // The clock stands at 10, less than the retry pause, and the first set-up still goes ahead:
    // its release is counted even though it fails.
    f.env.time = 10;
    f.output.windowedFailure = sys::kErrGeneric;
    EXPECT_FALSE(f.handler->SetDisplay(800, 600, false, false, false, true));
    EXPECT_EQ(f.env.Count("release"), 1);
    f.output.windowedFailure = sys::kResultOk;
    f.env.time = 500;
    f.handler->SetDisplay(800, 600, false, true, true, true);
    EXPECT_EQ(f.env.Count("release"), 1);  // within a second of the failure
    // Exactly 1000 after the failure at 10, and the retry is let through; at 500 only 490 had
    // passed.
    f.env.time = 1010;
    EXPECT_TRUE(f.handler->SetDisplay(800, 600, false, true, true, true));
    EXPECT_TRUE(f.handler->IsReady());
}

TEST(FullscreenCreation, TriesTheDevicesInTurnAndShowsTheBoxUntilMadeOnce)
{
    TFixture f;
    f.output.foreground = false;  // keep the handler's fallback out of the way
    // One result per device in turn: devices 0 and 1 fail and device 2 works. A failure that a
    // later device makes good shows no box.
    f.output.deviceResults = {sys::kErrGeneric, sys::kErrGeneric, sys::kResultOk};
    EXPECT_TRUE(f.handler->SetDisplay(800, 600, true, false, false, false));
    EXPECT_EQ(f.output.opened, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(f.output.messages.empty());

    CDisplay display;
    // With a single failing result each call fails as a whole, and each shows its own box, two in
    // all.
    f.output.deviceResults = {sys::kErrGeneric};
    EXPECT_EQ(display.CreateFullScreenDisplay(0, 800, 600, 32, 0), sys::kErrGeneric);
    EXPECT_EQ(display.CreateFullScreenDisplay(0, 800, 600, 32, 0), sys::kErrGeneric);
    EXPECT_EQ(f.output.messages.size(), 2u);
    f.output.deviceResults = {sys::kResultOk};
    EXPECT_EQ(display.CreateFullScreenDisplay(0, 800, 600, 32, 0), sys::kResultOk);
    // This display has succeeded once by now, so the new failure adds no box and the count stays
    // at 2.
    f.output.deviceResults = {sys::kErrGeneric};
    display.CreateFullScreenDisplay(0, 800, 600, 32, 0);
    EXPECT_EQ(f.output.messages.size(), 2u);
}

TEST(FullscreenCreation, LowVideoMemoryAsksFor16Bits)
{
    TFixture f;
    f.output.desktop.freeVideoMemory = 8u << 20;
    // Both depths are offered at this size, so the 16 bits come from the low free memory and not
    // from a lack of modes.
    f.output.modes = {{800, 600, 32}, {800, 600, 16}};
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, true, false, false, false));
    EXPECT_EQ(f.Context().GetDisplayBits(), 16);
}

TEST(FullscreenCreation, ModeDepthChoice)
{
    struct TCase {
        std::vector<TDisplayModeDesc> modes;
        int asked;
        int chosen;
    };
    // In the third case 24 is noted first, then 32 equals the asked depth and ends the search
    // before 16 is seen; without that exact match 16 would replace 24, as in the second case.
    const TCase cases[] = {
        {{{640, 480, 32}, {640, 480, 16}}, 32, 32},                  // no match: the asked depth
        {{{800, 600, 24}, {800, 600, 16}}, 32, 16},                  // a later 16-bit mode wins
        {{{800, 600, 24}, {800, 600, 32}, {800, 600, 16}}, 32, 32},  // an exact later match stops
        {{{800, 600, 8}, {800, 600, 24}}, 32, 24},                   // below 15 bits is skipped
        {{{800, 600, 16}}, 16, 16},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(ChooseModeDepth(c.modes, 800, 600, c.asked), c.chosen);
}

// Device loss end to end: the frame whose present fails is not shown, every live asset is
// released and then restored once, one display reset is reported, and the cursor image is
// set again from its rebuilt surface.
TEST(DeviceLoss, PresentFailureRestoresEverythingOnce)
{
    TFixture f;
    // The picture starts at 100, 100 on the desktop, so the pointer at 150, 160 set below lies at
    // 50, 60 inside it, the position given to UpdateMouseCursor.
    f.output.pictureRect = {100, 100, 900, 700};
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    std::shared_ptr<TTexture> cursor = TTexture::Create(8, 8, true);
    ASSERT_TRUE(cursor);
    auto* data = static_cast<TDxTextureData*>(cursor->mData);
    sys::ColorFill(*data->mSurface, nullptr, 0xFF00FF00u);
    ASSERT_TRUE(f.handler->SetCursor(cursor, 0, 0));
    f.output.pointerX = 150;
    f.output.pointerY = 160;
    f.handler->UpdateMouseCursor(50, 60);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame(*f.handler));
    const uint32_t shown = f.output.Presenter()->FrameCount();
    // Kept only to compare addresses: the surface is released during the recovery, so it must not
    // be read through this pointer.
    const sys::TSurface* before = data->mSurface.get();

    f.env.events.clear();
    f.Context().InjectFault(TFrameStep::kPresent, sys::kErrSurfaceLost);
    ASSERT_TRUE(f.handler->BeginDraw(false));
    f.handler->EndDraw(true);
    EXPECT_EQ(f.output.Presenter()->FrameCount(), shown);
    EXPECT_EQ(f.env.events, (std::vector<std::string>{"release", "restore", "reset"}));
    EXPECT_NE(data->mSurface.get(), before);
    EXPECT_TRUE(f.handler->IsReady());

    // Shown again by hand, so that finding it hidden proves the cursor was set anew. That work
    // waits in restoreTasks and happens only when the tasks run, not inside EndDraw.
    f.output.pointerHidden = false;
    f.output.restoreTasks.RunTasks(0);
    EXPECT_TRUE(f.output.pointerHidden);
    f.handler->UpdateMouseCursor(50, 60);
    ASSERT_TRUE(Frame(*f.handler));
    const sys::TSurface* frame = f.output.Presenter()->Frame();
    ASSERT_NE(frame, nullptr);
    // The 8 x 8 cursor at 50, 60 covers 52, 62 but not 40, 40. Green there shows that the rebuilt
    // surface got its pixels back.
    EXPECT_EQ(frame->GetPixel(52, 62), 0xFF00FF00u);
    EXPECT_EQ(frame->GetPixel(40, 40), 0xFF000000u);
}

TEST(DeviceLoss, LostSceneAtBeginRecoversWithinTheFrame)
{
    TFixture f;
    ASSERT_TRUE(f.handler->SetDisplay(800, 600, false, false, false, false));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(Frame(*f.handler));
    f.env.events.clear();
    // A lost surface is repaired inside BeginDraw, which still returns true, while a general error
    // at the same step gives the frame up.
    f.Context().InjectFault(TFrameStep::kBegin, sys::kErrSurfaceLost);
    EXPECT_TRUE(f.handler->BeginDraw(false));
    f.handler->EndDraw(true);
    EXPECT_EQ(f.env.Count("release"), 1);
    EXPECT_EQ(f.env.Count("restore"), 1);
}

} // namespace
