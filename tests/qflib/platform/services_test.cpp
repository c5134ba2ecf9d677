// Platform services: file lookup, the 2D bracket, the display scale, the clipboard, web
// addresses, the cursor switch, asset restore, and the diagnostics and movie host.
#include <filesystem>
#include <fstream>

#include "../displayhandler/displayfakes.h"
#include "asset.h"
#include "ddutil.h"
#include "flashhost.h"
#include "platform/display/dxcontext.h"
#include "platform_fixture.h"
#include "screen.h"
#include "windowmanager.h"

namespace {

namespace fs = std::filesystem;

// Runs the platform's services against a temporary folder that is made the current one and has an
// assets folder inside, so relative lookups have known answers. Results are read from return
// values, the counters of the stub display, the in-memory window system and the log file. The
// working folder belongs to the whole process, which is why it is saved and put back around a
// test.
class ServicesTest : public PlatformTest {
protected:
    void SetUp() override
    {
        // Creates mData, which the assets folder is written to below.
        PlatformTest::SetUp();
        mFolder = fs::path("/tmp") / ("qf-services-" + std::to_string(getpid()));
        fs::create_directories(mFolder / "assets");
        std::ofstream(mFolder / "assets" / "only-in-assets.txt") << "x";
        std::ofstream(mFolder / "here.txt") << "y";
        std::snprintf(mData->mAssetsFolder, sizeof mData->mAssetsFolder, "%s/assets/", mFolder.c_str());
        mPreviousFolder = fs::current_path();
        fs::current_path(mFolder);
    }
    void TearDown() override
    {
        // Leaves the folder before it is removed; otherwise later tests would run in a directory
        // that no longer exists.
        fs::current_path(mPreviousFolder);
        fs::remove_all(mFolder);
        PlatformTest::TearDown();
    }
    fs::path mFolder;
    fs::path mPreviousFolder;
};

TEST_F(ServicesTest, FilesAreFoundAsGivenThenUnderTheAssetsFolder)
{
    std::string assets = mFolder.string() + "/assets/";
    EXPECT_EQ(std::string(mPlatform->FindFile("only-in-assets.txt").CStr()), assets + "only-in-assets.txt");
    // A relative name comes back as a full path. A name that is already absolute comes back
    // unchanged, and one that is not found gives an empty string.
    EXPECT_EQ(std::string(mPlatform->FindFile("here.txt").CStr()), mFolder.string() + "/here.txt");
    std::string absolute = mFolder.string() + "/here.txt";
    EXPECT_EQ(std::string(mPlatform->FindFile(absolute.c_str()).CStr()), absolute);
    EXPECT_EQ(std::string(mPlatform->FindFile("c:\\nowhere\\x.txt").CStr()), "");
    EXPECT_EQ(std::string(mPlatform->FindFile("missing.txt").CStr()), "");

    char path[kMaxPathText];
    // The path is filled in even when the open fails, so a caller can report where the file was
    // expected.
    FILE* file = mData->OpenFile("missing.txt", path);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(std::string(path), assets + "missing.txt"); // the place tried last
    // As long as the buffer itself, so the name cannot fit with its terminator even before a
    // folder is put in front.
    std::string longName(kMaxPathText, 'n');
    EXPECT_EQ(mData->OpenFile(longName.c_str(), path), nullptr); // never a cut path
}

TEST_F(ServicesTest, TwoDBracketRefusesNesting)
{
    EXPECT_TRUE(mPlatform->Begin2d());
    EXPECT_TRUE(mPlatform->IsIn2d());
    // The refused call leaves the open bracket alone: the first End2d closes it, and the second
    // one just logs.
    EXPECT_FALSE(mPlatform->Begin2d());
    mPlatform->End2d();
    mPlatform->End2d();
    EXPECT_FALSE(mPlatform->IsIn2d());
    std::string log = Log();
    EXPECT_NE(log.find("Begin2d called when already in Begin2d state"), std::string::npos);
    EXPECT_NE(log.find("End2d called when not in Begin2d state"), std::string::npos);
}

TEST_F(ServicesTest, SetDisplayScalesToTheHostWidthAndMakesTheRootOnce)
{
    // The scale is host width over display width, 400 / 800 = 0.5.
    EXPECT_TRUE(mPlatform->SetDisplay(800, 600, false));
    EXPECT_FLOAT_EQ(mPlatform->GetDisplayScale(), 0.5f); // the host is 400 pixels wide
    EXPECT_TRUE(mDisplay->mLastChildWindow);
    TWindow* root = mPlatform->GetWindowManager()->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetRect().right, 800);
    // A host without a width would give 0 / 800 = 0 and shrink everything to nothing, so the scale
    // falls back to 1.
    mWindows.MoveWindow(kHostWindow, 0, 0, 0, 0);
    mPlatform->SetDisplay(800, 600, false);
    EXPECT_FLOAT_EQ(mPlatform->GetDisplayScale(), 1.0f); // no width: no scaling
    // The same pointer shows that a second SetDisplay keeps the root, and with it the windows
    // below it.
    EXPECT_EQ(mPlatform->GetWindowManager()->GetRoot(), root);
}

TEST_F(ServicesTest, ClipboardRoundTripAndFailures)
{
    EXPECT_TRUE(mPlatform->StringToClipboard(TString("copied text")));
    EXPECT_EQ(std::string(mPlatform->GetClipboardText().CStr()), "copied text");
    // From here the clipboard cannot be opened. Reading gives an empty string, not the text copied
    // before.
    mWindows.SetClipboardAvailable(false);
    EXPECT_FALSE(mPlatform->StringToClipboard(TString("x")));
    EXPECT_EQ(std::string(mPlatform->GetClipboardText().CStr()), "");
}

TEST_F(ServicesTest, OnlyWebAddressesAreOpened)
{
    // Two other schemes, a word that looks like an option, an address with nothing after the
    // scheme, and one with a blank inside. Each has to leave its own line in the log, hence the
    // count of 5.
    for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "-h", "http://", "http://a b"}) {
        mPlatform->OpenBrowser(address);
    }
    std::string log = Log();
    size_t count = 0;
    for (size_t at = log.find("OpenBrowser: refused"); at != std::string::npos;
         at = log.find("OpenBrowser: refused", at + 1)) {
        ++count;
    }
    EXPECT_EQ(count, 5u);
}

TEST_F(ServicesTest, WebAddressGoesToTheBrowserAsOneArgument)
{
    fs::path bin = mFolder / "bin";
    fs::create_directories(bin);
    fs::path seen = mFolder / "seen.txt";
    {
        // The inner scope closes the script before it is used: the text must be flushed, and Linux
        // refuses to execute a file that is still open for writing.
        std::ofstream script(bin / "xdg-open");
        script << "#!/bin/sh\nprintf '%s|%s' \"$1\" \"$#\" > '" << seen.string() << "'\n";
    }
    fs::permissions(bin / "xdg-open", fs::perms::owner_all);
    // Copied, because the pointer from getenv may not survive the setenv below.
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    // Full of characters a shell would act on. Through a shell the address would be split at & and
    // ; and the id commands would run.
    const char* address = "https://example.com/a?b=1&c=$(id)&d=`id`;e|f";
    mPlatform->OpenBrowser(address);
    setenv("PATH", oldPath.c_str(), 1);
    std::string text;
    // The browser is a separate process, so the file is polled for up to 200 * 10 ms = 2 seconds.
    for (int i = 0; i < 200 && text.empty(); ++i) {
        sys::SleepMs(10);
        sys::ReadBinaryFile(seen.string(), text);
    }
    EXPECT_EQ(text, std::string(address) + "|1");  // one argument, nothing expanded
}

TEST_F(ServicesTest, CursorSwitchAppliesTheImageOnlyWhileOn)
{
    // The switch starts on, so setting a cursor reaches the display at once, even with no image.
    mPlatform->SetCursor(nullptr, 1, 2);
    EXPECT_EQ(mDisplay->mCursorSets, 1);
    mPlatform->UpdateCursor(kCursorOn); // already on: nothing
    EXPECT_EQ(mDisplay->mCursorSets, 1);
    mPlatform->UpdateCursor(kCursorOff);
    // Switching off is itself a call to the display, which takes the count to 2. The refresh and
    // the second switch-off add nothing.
    EXPECT_EQ(mDisplay->mCursorSets, 2);
    mPlatform->UpdateCursor(kCursorRefresh); // off: nothing
    mPlatform->UpdateCursor(kCursorOff);
    EXPECT_EQ(mDisplay->mCursorSets, 2);
    mPlatform->UpdateCursor(kCursorOn);
    EXPECT_EQ(mDisplay->mCursorSets, 3);
    EXPECT_FALSE(mWindows.Find(mWindow)->pointerHidden); // no image: the system arrow
}

TEST_F(ServicesTest, RestoreAssetsNeedsAReadyDisplayAndRunsTheRestoreTasksAtTheNextFrame)
{
    struct Flag : TTask {
        bool* ran;
        // The result goes through a pointer to the test's own variable, so the test need not touch
        // the task again after handing it over.
        explicit Flag(bool* r) : ran(r) {}
        bool Run() override
        {
            *ran = true;
            return false;
        }
    };
    bool ran = false;
    mPlatform->AddRestoreTask(new Flag(&ran));
    mDisplay->mReady = false;
    mPlatform->RestoreAssets();
    EXPECT_NE(Log().find("RestoreAssets: DX broken"), std::string::npos);
    // The failed restore asks for no repaint.
    EXPECT_FALSE(mPlatform->TestAndClearRepaint());

    mDisplay->mReady = true;
    mPlatform->RestoreAssets();
    EXPECT_TRUE(mPlatform->TestAndClearRepaint());
    // The first call cleared the request.
    EXPECT_FALSE(mPlatform->TestAndClearRepaint());
    // RestoreAssets does not run the tasks itself; they wait for BeginDraw below.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(mPlatform->BeginDraw(false));
    EXPECT_TRUE(ran);
}

// An asset that counts the passes of the display over it.
class TCountingAsset : public TAsset {
public:
    void ReleaseDeviceObjects() override { ++mReleased; }
    void Restore() override { ++mRestored; }
    int mReleased = 0;
    int mRestored = 0;
};

TEST_F(ServicesTest, TheDisplaysReleaseAndRestoreReachTheAssetsOfTheRegistry)
{
    // The real display handler reports through the platform, which walks the registry every
    // asset class registers in.
    TFakeDisplayOutput output;
    // Set before the handler brings up a display, so that it works on the fake output.
    SetDisplayOutput(&output);
    auto* handler = new TDxDisplayHandler();
    // Deletes the stub display, so mDisplay must not be used in the rest of this test.
    mPlatform->SetDisplayHandler(handler);
    auto asset = std::make_shared<TCountingAsset>();
    GetAssetRegistry()->Register("counting:test", asset);
    // The asset was added to the global registry; the platform must walk the same one or the
    // counts would stay 0.
    EXPECT_EQ(mPlatform->GetAssetRegistry(), GetAssetRegistry());

    ASSERT_TRUE(handler->SetDisplay(800, 600, false, false, false, false));
    // Setting the display mode already takes the assets through one release and one restore.
    EXPECT_EQ(asset->mReleased, 1);
    EXPECT_EQ(asset->mRestored, 1);

    // A lost surface at present, after a few good frames: released and rebuilt once more.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(handler->BeginDraw(false));
        handler->EndDraw(true);
    }
    // The fault waits for the next present, so it strikes in the EndDraw below, and both counts go
    // from 1 to 2.
    handler->mData->mDxContext->InjectFault(TFrameStep::kPresent, sys::kErrSurfaceLost);
    ASSERT_TRUE(handler->BeginDraw(false));
    handler->EndDraw(true);
    EXPECT_EQ(asset->mReleased, 2);
    EXPECT_EQ(asset->mRestored, 2);

    GetAssetRegistry()->Unregister("counting:test");
    // The handler goes while the output it draws to still exists; the output is a local variable,
    // so its pointer is cleared last.
    mPlatform->SetDisplayHandler(nullptr);
    SetDisplayOutput(nullptr);
}

TEST_F(ServicesTest, ErrorDescriptionsAndTheErrorLine)
{
    EXPECT_STREQ(DxErrorName(sys::kErrSceneEndFailed), "Scene rendering could not be completed. ");
    EXPECT_STREQ(DxErrorName(sys::MakeResult(0x12345678u)), "Unknown Error Code");
    for (sys::DisplayResult code : {sys::kErrSurfaceLost, sys::kErrOutOfVideoMemory, sys::kErrWasStillDrawing,
                                    sys::kErrGeneric, sys::kResultOk, sys::kErrSoundBufferLost}) {
        std::string text = DxErrorName(code);
        // A shorter text would make size() - 2 wrap around and substr throw, so this check has to
        // stop the test first.
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(text.substr(text.size() - 2), ". ") << code;
    }
    DxLogError(sys::kErrOutOfVideoMemory, "display.cpp", 42);
    // Running out of video memory is also reported to the display; a lost surface is just logged,
    // so the count stays at 1.
    EXPECT_EQ(mDisplay->mOutOfVideoMemoryTags, 1);
    DxLogError(sys::kErrSurfaceLost, "display.cpp", 43);
    EXPECT_EQ(mDisplay->mOutOfVideoMemoryTags, 1);
    // The odd ". ," is the ending of the error name followed by the comma of the log line.
    EXPECT_NE(Log().find("DX Error: There was not enough display memory for the surface. , File display.cpp, Line 42"),
              std::string::npos);
}

TEST_F(ServicesTest, DescriptionTexts)
{
    TDxPixelFormat format;
    format.flags = kDxPixelRgb | kDxPixelAlphaPixels;
    format.bitCount = 32;
    format.redMask = 0xFF0000;
    format.greenMask = 0xFF00;
    format.blueMask = 0xFF;
    format.alphaMask = 0xFF000000;
    EXPECT_STREQ(DxPixelFormatText(format).CStr(),
                 "DDPF_RGB: Bits: 32 (R:00ff0000) (G:0000ff00) (B:000000ff) (A:ff000000)\n");
    // The colour masks from above are still set but do not appear, since the RGB flag is gone.
    format.flags = kDxPixelPalette8;
    format.bitCount = 8;
    EXPECT_STREQ(DxPixelFormatText(format).CStr(),
                 "Bits: 8 \nDDPF_PALETTEINDEXED8: Pixels are 8-bit indices into a palette.\n");
    TDxSurface surface;
    // The height is set below without its valid flag. The heading still prints 640x480, but the
    // list of members must leave out dwHeight.
    surface.valid = kDxSurfaceHasWidth | kDxSurfaceHasCaps;
    surface.width = 640;
    surface.height = 480;
    surface.caps = kDxSurfaceTexture;
    std::string text = DxSurfaceText(surface).CStr();
    // Searching backwards from position 0 can match just at the start, so this tests how the text
    // begins.
    EXPECT_EQ(text.rfind("DDSURFACE: (640x480) Format: Bits: 0 ", 0), 0u);
    EXPECT_NE(text.find("The dwWidth member is valid. dwWidth: 640\n"), std::string::npos);
    EXPECT_EQ(text.find("dwHeight"), std::string::npos);
    EXPECT_NE(text.find("DDSCAPS_TEXTURE: "), std::string::npos);
}

TEST_F(ServicesTest, MoviesFailCleanlyAndAreReportedOnce)
{
    // The file exists, so the failures below do not come from a missing file.
    TFlashHost movie("only-in-assets.txt");
    EXPECT_FALSE(movie.Play(false));
    EXPECT_FALSE(movie.Play(true));
    EXPECT_FALSE(mPlatform->GetWindowManager()->IsMoviePlaying());
    EXPECT_FALSE(movie.SetProperty("Loop", true));
    bool playing = true;
    EXPECT_FALSE(movie.GetProperty("Playing", &playing, nullptr));
    movie.Stop();
    EXPECT_FALSE(movie.IsPlaying());
    std::string log = Log();
    size_t first = log.find("movies are not supported");
    EXPECT_NE(first, std::string::npos);
    // Two calls to Play, one line in the log.
    EXPECT_EQ(log.find("movies are not supported", first + 1), std::string::npos);
}

} // namespace
