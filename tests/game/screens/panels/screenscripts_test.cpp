// The shipped screen scripts build the windows that the screens' code looks for by name.
#include <algorithm>

#include "screens/chooseplayer.h"
#include "screens/chooserestaurant.h"
#include "screens/coinjar.h"
#include "screens/gamewindow.h"
#include "screens/hiscoresubmit.h"
#include "screens/hiscorewindow.h"
#include "screens/levelintro.h"
#include "screens/levelover.h"
#include "screens/levelpanels.h"
#include "screens/mainmenu.h"
#include "screens/preloader.h"
#include "screens/screenfade.h"
#include "screens/upgradepicker.h"
#include "screens/windowslidetask.h"
#include "sim/level.h"
#include "sim/powerups.h"
#include "sim/restaurant.h"
#include "sim/scorekeeper.h"

#include "bitmap.h"
#include "button.h"
#include "hostlink.h"
#include "platform/platformdata.h"
#include "script/windowscriptfixture.h"
#include "soundmanager.h"
#include "stringtable.h"
#include "stubdisplayhandler.h"
#include "sys/file.h"
#include "sys/hostchannel.h"
#include "text.h"
#include "texture.h"

#include "app/gameapp.h"
#include "app/portalbuild.h"

#include <cstring>
#include <functional>
#include <vector>

#include <sys/socket.h>
#include <unistd.h>

namespace {

class ScreenScriptTest : public WindowScriptTest {
protected:
    void SetUp() override
    {
        WindowScriptTest::SetUp();
        TGameApp::Create();
        RegisterPortalFunctions(L);
        mManager->RegisterWindowType("MainMenu", &MainMenu::CreateInstance);
        mManager->RegisterWindowType("ChoosePlayerWindow", &ChoosePlayerWindow::CreateInstance);
        mManager->RegisterWindowType("LevelIntro", &LevelIntro::CreateInstance);
        mManager->RegisterWindowType("LevelOver", &LevelOver::CreateInstance);
        mManager->RegisterWindowType("ChooseRestaurant", &ChooseRestaurant::CreateInstance);
        mManager->RegisterWindowType("UpgradePicker", &UpgradePicker::CreateInstance);
        mManager->RegisterWindowType("HiscoreWindow", &HiscoreWindow::CreateInstance);
        // The level screen's functions that the upgrade script calls while it builds.
        Run("function SetupUpgradeScreen() end");
        SetPreloadCheck([] { return true; });
    }
    void TearDown() override
    {
        SetGameCommandLine(nullptr);
        HostLinkReset();
        SetPreloadCheck(nullptr);
        TGameApp::Destroy();
        WindowScriptTest::TearDown();
    }
    // The level screen reads its data files and nested screen scripts below the run-time tree, as
    // the game started from its own folder does; the fixture restores the current folder.
    void EnterRuntimeTree()
    {
        std::filesystem::current_path(std::filesystem::path(QF_ASSETS_DIR).parent_path());
        TPlatformData* data = mPlatform->GetData();
        std::snprintf(data->mAssetsFolder, sizeof data->mAssetsFolder, "%s/", QF_ASSETS_DIR);
    }
    TModalWindow* Build(const char* script)
    {
        auto* modal = new TModalWindow();
        mManager->PushModal(modal);
        mManager->RunWindowScript(modal, script);
        return modal;
    }
    // The shipped level screen of a career game, its intro closed; null when the script failed.
    GameWindow* BuildLevelScreen()
    {
        mManager->RegisterWindowType("GameWindow", &GameWindow::CreateInstance);
        mManager->RegisterWindowType("GameUILayer", &GameUILayer::CreateInstance);
        mManager->RegisterWindowType("CoinJar", &CoinJar::CreateInstance);
        mManager->RegisterWindowType("ScreenFade", &ScreenFade::CreateInstance);
        EnterRuntimeTree();
        mLevelModal = Build("scripts/game.lua");
        auto* game = dynamic_cast<GameWindow*>(mLevelModal->FindChild("gamewindow", -1));
        while (mManager->GetTopModal() != mLevelModal)
            mManager->PopModal();  // the level intro
        return game;
    }
    // Ends the level with or without its goal and plays the level-over panel to its buttons.
    LevelOver* EndLevel(GameWindow* game, bool reachGoal)
    {
        TRestaurant* restaurant = game->GetRestaurant();
        if (reachGoal)
            restaurant->GetScoreKeeper().AddPoints(restaurant->GetLevel().GetGoal(), 0.0f, 0.0f);
        game->LevelComplete();
        auto* panel = dynamic_cast<LevelOver*>(mManager->GetTopModal()->FindChild("leveloverwin", -1));
        for (int i = 0; panel != nullptr && i < 1000 && panel->GetState() < LevelOver::kFinished; ++i)
            Frame();
        Frame(40);  // the slide-in ends
        return panel;
    }
    // A press and release in the middle of a shown window.
    void Click(TWindow* window)
    {
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->IsVisible()) << window->GetName().CStr();
        TRect rect;
        window->GetScreenRect(&rect);
        ClickAt((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
        Frame(3);
    }
    void ClickAt(int x, int y)
    {
        for (int type : {kEventMouseMove, kEventMouseDown, kEventMouseUp})
            mManager->HandleEvent(TEvent{type, 0, x, y});
    }
    void CloseAll()
    {
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }

    TModalWindow* mLevelModal = nullptr;
};

struct TScreenCase {
    const char* script;
    const char* panel;  // the window of the screen's own class
    TClassId (*classId)();
    std::vector<const char*> texts;
    std::vector<const char*> buttons;
};

TEST_F(ScreenScriptTest, ScriptsBuildTheNamedWindows)
{
    const TScreenCase cases[] = {
        {"scripts/levelintro.lua", "levelintrowin", &LevelIntro::ClassId, {"careerintro", "goal", "expert", "endlessshiftintro"},
         {"letsplay"}},
        {"scripts/tutorialintro.lua", "levelintrowin", &LevelIntro::ClassId, {"careerintro", "goal", "expert"}, {"letsplay"}},
        {"scripts/levelover.lua", "leveloverwin", &LevelOver::ClassId,
         {"served", "lost", "level", "levelscore", "score", "levelinfo"}, {"continue", "tryagain", "quit"}},
        {"scripts/mainmenu.lua", "mainmenu", &MainMenu::ClassId, {"welcome"}, {"play", "quit", "highscores"}},
        {"scripts/chooserestaurant.lua", "chooserestaurant", &ChooseRestaurant::ClassId, {}, {"back"}},
        {"scripts/chooseplayer.lua", "chooseplayer", &ChoosePlayerWindow::ClassId, {},
         {"button0", "button9", "newplayer", "delete", "chooseok", "editname"}},
        {"scripts/upgradepicker.lua", "upgradepicker", &UpgradePicker::ClassId,
         {"item1", "item2", "item3", "descrip", "drinks", "podium", "maitred", "stereo", "shoes", "oven"}, {"continue"}},
        {"scripts/highscores.lua", "hiscorewindow", &HiscoreWindow::ClassId,
         {"gamemode", "name1", "score10", "10", "error", "category", "yourrank"},
         {"submit", "view", "viewlocal", "moreinfo", "categoryleft", "categoryright", "scrollup", "scrolldown",
          "gamemodeleft", "gamemoderight"}},
    };
    for (const TScreenCase& c : cases) {
        TModalWindow* modal = Build(c.script);
        TWindow* panel = modal->FindChild(c.panel, -1);
        ASSERT_NE(panel, nullptr) << c.script;
        EXPECT_TRUE(panel->IsKindOf(c.classId())) << c.script;
        for (const char* name : c.texts)
            EXPECT_NE(CastToText(panel->FindChild(name, -1)), nullptr) << c.script << " " << name;
        for (const char* name : c.buttons)
            EXPECT_NE(CastToButton(panel->FindChild(name, -1)), nullptr) << c.script << " " << name;
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }
    EXPECT_FALSE(Logged("Lua error"));
}

TEST_F(ScreenScriptTest, SubmitDialogScriptBuildsTheForm)
{
    auto* dialog = new HiscoreSubmitDialog(nullptr, TGameApp::Get()->GetHiscoreClient());
    mManager->PushModal(dialog);
    mManager->RunWindowScript(dialog, "scripts/hiscoresubmit.lua");
    for (const char* name : {"nameedit", "accountedit", "passedit", "eligiblescore", "submitconnect", "submiterror"})
        EXPECT_NE(CastToText(dialog->FindChild(name, -1)), nullptr) << name;
    for (const char* name : {"submittoserver", "submitcancel", "submiterrorok", "remember"})
        EXPECT_NE(CastToButton(dialog->FindChild(name, -1)), nullptr) << name;
    dialog->Fill();
    dialog->ShowForm();
    // No name and no account yet: nothing to submit under.
    EXPECT_FALSE(dialog->FindChild("submittoserver", -1)->IsVisible());
    EXPECT_TRUE(dialog->FindChild("submitcancel", -1)->IsVisible());
    EXPECT_FALSE(dialog->FindChild("submitconnect", -1)->IsVisible());

    CastToText(dialog->FindChild("nameedit", -1))->SetText(TString("Ada"));
    TMessage changed(kTextChanged, TString("nameedit"));
    EXPECT_TRUE(dialog->OnMessage(&changed));
    EXPECT_TRUE(dialog->FindChild("submittoserver", -1)->IsVisible());
    CastToText(dialog->FindChild("nameedit", -1))->SetText(TString(""));
    EXPECT_TRUE(dialog->OnMessage(&changed));
    EXPECT_FALSE(dialog->FindChild("submittoserver", -1)->IsVisible());
    EXPECT_FALSE(Logged("Lua error"));
}

// The shipped levels, read from the run-time tree.
std::unique_ptr<TLevel> ShippedLevel(int mode)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(QF_ASSETS_DIR).parent_path());
    auto level = std::make_unique<TLevel>(mode, TGameApp::DataFiles());
    std::filesystem::current_path(previous);
    return level;
}

std::string Shown(TWindow* parent, const char* name)
{
    TText* text = CastToText(parent->FindChild(name, -1));
    return text != nullptr ? text->GetText().CStr() : "<none>";
}

TEST_F(ScreenScriptTest, LevelOverPanelIsFilledFromTheLevelAndTheResult)
{
    mPlatform->GetStringTable()->SetEntry(TString("gameover"), TString("Game over"));
    struct Case {
        int mode;
        bool passed, gameOver;
        int levelScore;
        const char* info;
        std::vector<std::string> buttons;
        const char* commandLine;
    };
    const Case cases[] = {
        {kLevelModeCareer, true, false, 700, "Great shift! The customers loved you.", {"continue"}, ""},
        {kLevelModeEndless, false, true, 300, "Game over", {"tryagain", "quit"}, ""},
        // The portal build offers no second try.
        {kLevelModeEndless, false, true, 300, "Game over", {"quit"}, "-orvex"},
    };
    for (const Case& c : cases) {
        SetGameCommandLine(c.commandLine);
        std::unique_ptr<TLevel> level = ShippedLevel(c.mode);
        TModalWindow* modal = Build("scripts/levelover.lua");
        TLevelResult result;
        result.served = 7;
        result.lost = 2;
        result.levelScore = c.levelScore;
        result.score = 5000;
        FillLevelOverPanel(modal, *level, result, c.passed, c.gameOver);
        auto* panel = static_cast<LevelOver*>(modal->FindChild("leveloverwin", -1));
        EXPECT_EQ(Shown(panel, "served"), "7");
        EXPECT_EQ(Shown(panel, "lost"), "2");
        EXPECT_EQ(Shown(panel, "levelscore"), std::to_string(c.levelScore));
        EXPECT_EQ(Shown(panel, "score"), "5000");
        EXPECT_EQ(Shown(panel, "levelinfo"), c.info);
        for (const char* name : {"continue", "tryagain", "quit", "served", "expert"})
            EXPECT_FALSE(panel->FindChild(name, -1)->IsVisible()) << name;
        for (int i = 0; i < 1000 && panel->GetState() < LevelOver::kFinished; ++i)
            panel->Step(TLevelOverTask::kStepSeconds);
        for (const char* name : {"continue", "tryagain", "quit"}) {
            const bool offered = std::find(c.buttons.begin(), c.buttons.end(), name) != c.buttons.end();
            EXPECT_EQ(panel->FindChild(name, -1)->IsVisible(), offered) << c.mode << " " << c.commandLine << " " << name;
        }
        // Career level 1's expert goal is 675: 700 earns the stamp.
        EXPECT_EQ(panel->FindChild("expert", -1)->IsVisible(), c.mode == kLevelModeCareer);
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }
}

TEST_F(ScreenScriptTest, RestaurantClickOpensTheDifficultyChoice)
{
    Build("scripts/chooserestaurant.lua");
    int modals = mManager->GetModalCount();
    auto click = [this](int x, int y) {
        mManager->HandleEvent(TEvent{kEventMouseMove, 0, x, y});
        mManager->HandleEvent(TEvent{kEventMouseDown, 0, x, y});
        mManager->HandleEvent(TEvent{kEventMouseUp, 0, x, y});
        Frame(3);
    };
    click(110, 170);  // restaurant 1
    ASSERT_EQ(mManager->GetModalCount(), modals + 1);
    EXPECT_EQ(TGameApp::Get()->GetCurrentRestaurant(), 0);
    TWindow* medium = mManager->GetTopModal()->FindChild("medium", -1);
    ASSERT_NE(medium, nullptr);
    TRect rect;
    medium->GetScreenRect(&rect);
    EXPECT_GT(rect.left, 0) << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    click((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    EXPECT_TRUE(Logged("start with difficulty 1")) << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
}

// A passed career level's "continue" offers the upgrade picker first; the next level starts only
// once the player has bought one and closed the picker.
TEST_F(ScreenScriptTest, APassedCareerLevelOffersTheUpgradePickerBeforeTheNextLevel)
{
    GameWindow* game = BuildLevelScreen();
    ASSERT_NE(game, nullptr);
    TRestaurant* restaurant = game->GetRestaurant();
    LevelOver* panel = EndLevel(game, true);
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetState(), LevelOver::kFinished);
    TModalWindow* over = mManager->GetTopModal();
    EXPECT_FALSE(panel->FindChild("tryagain", -1)->IsVisible());
    Click(panel->FindChild("continue", -1));

    TModalWindow* top = mManager->GetTopModal();
    ASSERT_NE(top, over) << "continue opens the picker";
    auto* picker = dynamic_cast<UpgradePicker*>(top->FindChild("upgradepicker", -1));
    ASSERT_NE(picker, nullptr) << Log().substr(Log().size() > 3000 ? Log().size() - 3000 : 0);
    EXPECT_FALSE(picker->GetOfferName(0).IsEmpty()) << "a first career level has every power-up to buy";
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseOver) << "the next level waits for the choice";

    // Offers without a picture cannot be bought; then "continue" is there at once.
    const TString bought = picker->GetOfferName(0);
    const bool offerShown = picker->HasOfferImage(0);
    EXPECT_EQ(picker->FindChild("continue", -1)->IsVisible(), !offerShown);
    if (offerShown) {
        const TIntPoint offer = picker->LocalToScreen(TIntPoint{UpgradePicker::kFirstOfferX, UpgradePicker::kOfferY});
        ClickAt(offer.x, offer.y);
        EXPECT_EQ(picker->GetState(), UpgradePicker::kChosen);
        Frame(70);
    }
    Click(picker->FindChild("continue", -1));
    EXPECT_EQ(mManager->GetTopModal(), over) << "the picker closed";
    EXPECT_EQ(restaurant->GetPhase().phase, kPhaseFadeOut);
    EXPECT_FALSE(restaurant->GetPhase().restarting);
    int boughtLevel = 0;
    for (const TPowerup& powerup : game->GetRestaurant()->GetPowerups().GetPowerups())
        boughtLevel += powerup.name == bought ? powerup.level : 0;
    EXPECT_EQ(boughtLevel, offerShown ? 1 : 0);
    EXPECT_FALSE(Logged("Lua error")) << Log();
    CloseAll();
}

// A restart takes every upgrade back, so "tryagain" offers none.
TEST_F(ScreenScriptTest, ALostCareerLevelRestartsWithoutOfferingUpgrades)
{
    GameWindow* game = BuildLevelScreen();
    ASSERT_NE(game, nullptr);
    LevelOver* panel = EndLevel(game, false);
    ASSERT_NE(panel, nullptr);
    TModalWindow* over = mManager->GetTopModal();
    EXPECT_FALSE(panel->FindChild("continue", -1)->IsVisible());
    Click(panel->FindChild("tryagain", -1));
    EXPECT_EQ(mManager->GetTopModal(), over) << "no picker";
    EXPECT_EQ(game->GetRestaurant()->GetPhase().phase, kPhaseFadeOut);
    EXPECT_TRUE(game->GetRestaurant()->GetPhase().restarting);
    EXPECT_FALSE(Logged("Lua error")) << Log();
    CloseAll();
}

// The main menu's sound switch shows the player's mute and sets it, one radio group; the version
// label names the build. Both are set up while the menu is the top modal window, also on the
// first run, when the loading screen opens over the menu.
TEST_F(ScreenScriptTest, TheMainMenuSoundSwitchAndVersionLabel)
{
    mPlatform->GetData()->mSoundManager = new TSoundManager({}, false);
    TSoundManager* sound = mPlatform->GetSoundManager();
    mManager->RegisterWindowType("PreLoader", &PreLoader::CreateInstance);
    TButton* on = nullptr;
    TButton* off = nullptr;
    auto buildMenu = [&] {
        TModalWindow* menu = Build("scripts/mainmenu.lua");
        on = CastToButton(menu->FindChild("soundon", -1));
        off = CastToButton(menu->FindChild("soundoff", -1));
        return menu;
    };
    SetPreloadCheck([] { return false; });
    TModalWindow* menu = buildMenu();
    ASSERT_NE(mManager->GetTopModal(), menu) << "the loading screen opened over the menu";
    ASSERT_NE(on, nullptr);
    ASSERT_NE(off, nullptr);
    EXPECT_TRUE(on->IsChecked());
    EXPECT_FALSE(off->IsChecked());
    EXPECT_EQ(Shown(menu, "version"), std::string("v") + mPlatform->GetVersion().CStr());
    CloseAll();
    PreLoader::FreeAll();

    SetPreloadCheck([] { return true; });
    buildMenu();
    Click(off);
    EXPECT_TRUE(TGameApp::Get()->IsMuted());
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
    EXPECT_TRUE(off->IsChecked());
    EXPECT_FALSE(on->IsChecked()) << "one radio group";
    CloseAll();

    buildMenu();
    EXPECT_TRUE(off->IsChecked()) << "a new menu shows the mute";
    EXPECT_FALSE(on->IsChecked());
    Click(on);
    EXPECT_FALSE(TGameApp::Get()->IsMuted());
    EXPECT_FLOAT_EQ(sound->GetVolume(-1), 1.0f);
    CloseAll();
    EXPECT_FALSE(Logged("Lua error")) << Log();
}

TEST_F(ScreenScriptTest, TheMainMenuOffersTheDownloadOnlyWhereTheCommandLineAllows)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"-url=disable", false}, {"-url=disabled", true}, {"-orvex -url=https://example.org/get", true}};
    for (const auto& [line, offered] : cases) {
        SetGameCommandLine(line);
        TModalWindow* menu = Build("scripts/mainmenu.lua");
        TWindow* download = menu->FindChild("download", -1);
        ASSERT_NE(CastToButton(download), nullptr);
        EXPECT_EQ(download->IsVisible(), offered) << line;
        CloseAll();
    }
    EXPECT_FALSE(Logged("Lua error")) << Log();
}

// The texts the game sent to the page over the host channel.
std::vector<std::string> TextsSent(int control)
{
    std::vector<std::string> texts(1);
    uint8_t bytes[hostwire::kRecordSize];
    while (recv(control, bytes, sizeof bytes, MSG_DONTWAIT) == hostwire::kRecordSize) {
        const hostwire::TRecord record = hostwire::DecodeRecord(bytes);
        uint8_t chunk[8];
        std::memcpy(chunk, &record.param1, 4);  // both little-endian, as on the wire
        std::memcpy(chunk + 4, &record.param2, 4);
        for (uint8_t byte : chunk) {
            if (byte == 0) {
                texts.emplace_back();
                break;
            }
            texts.back() += static_cast<char>(byte);
        }
    }
    texts.pop_back();
    return texts;
}

// Quit from the main menu tells the page that the game is done, then the last screen goes.
TEST_F(ScreenScriptTest, QuitFromTheMainMenuSendsTheGameDoneMessage)
{
    constexpr sys::WindowHandle kPage = 0x5a5a;
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    mWindows.AttachHostChannel(std::make_unique<sys::THostChannel>(fds[0]), kPage, sys::kNoWindow);
    mPlatform->GetData()->mParentWindow = kPage;
    HostLinkEnable();
    HostOnCommand(kGameStart, 0);

    EnterRuntimeTree();
    mManager->PushModal(new TModalWindow());  // the screen the main loop runs in
    ASSERT_TRUE(mScript->RunScript("scripts/mainloop.lua"));
    Frame(3);
    Click(mManager->GetTopModal()->FindChild("quit", -1));
    Frame(3);
    EXPECT_EQ(TextsSent(fds[1]), std::vector<std::string>{"GameEnd(\"<gamedata></gamedata>\")"});
    EXPECT_TRUE(HostIsPaused()) << "the page has the game";
    EXPECT_EQ(mManager->GetModalCount(), 1) << "the screen went";
    mPlatform->GetData()->mParentWindow = 0;
    close(fds[1]);
    EXPECT_FALSE(Logged("Lua error")) << Log();
}

TEST_F(ScreenScriptTest, TheChooserBackgroundIsDrawnBeforeThePicturesTheChooserDraws)
{
    TModalWindow* modal = Build("scripts/chooserestaurant.lua");
    TWindow* chooser = modal->FindChild("chooserestaurant", -1);
    ASSERT_NE(chooser, nullptr);
    // Children drawn after the chooser's own Draw would cover the pictures it draws.
    EXPECT_EQ(chooser->FindChild("menubackground", -1), nullptr);
    TWindow* background = modal->FindChild("menubackground", 1);
    ASSERT_NE(background, nullptr);
    const auto& children = modal->GetChildren();  // newest first: drawn last
    auto at = [&](TWindow* w) { return std::find(children.begin(), children.end(), w); };
    EXPECT_TRUE(std::distance(at(chooser), at(background)) > 0);
}

// The level screen's upgrade button opens the picker script, whose window the level screen fills
// through SetupUpgradeScreen: it finds the picker by its name and hides "continue" until a choice.
TEST_F(ScreenScriptTest, TheUpgradePickerScriptIsFilledByTheLevelScreen)
{
    GameWindow* game = BuildLevelScreen();
    ASSERT_NE(game, nullptr);
    TModalWindow* level = mLevelModal;
    // A career level keeps the script's career HUD board only.
    EXPECT_EQ(game->FindChild("levelbackground", 1), nullptr);
    EXPECT_NE(dynamic_cast<TBitmap*>(game->FindChild("careerlevelbackground", 1)), nullptr);
    TModalWindow* modal = Build("scripts/upgradepicker.lua");
    TWindow* picker = modal->FindChild("upgradepicker", -1);
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->IsKindOf(UpgradePicker::ClassId()));
    EXPECT_FALSE(static_cast<UpgradePicker*>(picker)->GetOfferName(0).IsEmpty()) << "the offers were set up";
    EXPECT_FALSE(level->FindChild("upgrade", -1)->IsVisible());
    EXPECT_FALSE(Logged("Lua error")) << Log();
    CloseAll();
}

}  // namespace

namespace {

// Where sprites landed on the screen: each one's point moved by the viewport it was drawn in.
std::vector<TIntPoint> gDrawnSprites;

// Texture data that knows only the size of the shipped PNG it names (read from the header),
// so that pictures size their windows as on a real display; it notes where sprites land.
class TPictureSizeData : public TTextureData {
public:
    explicit TPictureSizeData(TDisplayHandler* display) : mDisplay(display) {}
    void ReleaseSurface() override {}
    bool Restore() override { return true; }
    bool Load(const TString& colorFile, const TString&) override
    {
        std::string png;
        // Named by a path from the program folder (the scripts' pictures) or from the assets
        // folder (the code's own, such as the upgrade offers).
        const std::string name = std::string(colorFile.CStr()) + ".png";
        if (!sys::ReadBinaryFile(name, png) && !sys::ReadBinaryFile("assets/" + name, png)) return false;
        constexpr size_t kHeaderSize = 24;  // signature, chunk length and type, width, height
        if (png.size() < kHeaderSize) return false;
        mColorFile = colorFile;
        mWidth = BigEndian(png, 16);
        mHeight = BigEndian(png, 20);
        return true;
    }
    bool CreateSurface(int width, int height) override
    {
        mWidth = width;
        mHeight = height;
        return true;
    }
    void DrawFast(int, int, const TRect*, const std::shared_ptr<TTexture>&) override {}
    void Draw(float, float, float, float, const TRect*) override {}
    void DrawSprite(const TVector2& position, float, float, float, const TVector2*, int, const TMatrix2*) override
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        mDisplay->GetViewport(&left, &top, &right, &bottom);
        gDrawnSprites.push_back({left + static_cast<int>(position.x), top + static_cast<int>(position.y)});
    }
    void Clear() override {}

private:
    TDisplayHandler* mDisplay;
    static int32_t BigEndian(const std::string& bytes, size_t at)
    {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
        return static_cast<int32_t>(value);
    }
};

class TPictureSizeDisplay : public TStubDisplayHandler {
public:
    TTextureData* CreateTextureData() override { return new TPictureSizeData(this); }
};

class PictureLayoutTest : public ScreenScriptTest {
protected:
    void SetUp() override
    {
        ScreenScriptTest::SetUp();
        mPlatform->SetDisplayHandler(new TPictureSizeDisplay());
    }
};

// Every picture shows whole: a bitmap (and a button around its layers) is at least as large as
// its picture, and the windows placed on a picture stay on it.
void ExpectPicturesWhole(TWindow* window, const std::string& where)
{
    for (TWindow* child : window->GetChildren())
        ExpectPicturesWhole(child, where);
    if (!window->IsKindOf(TBitmap::ClassId())) return;
    const auto* bitmap = static_cast<TBitmap*>(window);
    if (bitmap->GetTexture() == nullptr) return;
    const int width = static_cast<int>(static_cast<float>(bitmap->GetTexture()->GetWidth()) * bitmap->GetScale() + 0.5f);
    const int height = static_cast<int>(static_cast<float>(bitmap->GetTexture()->GetHeight()) * bitmap->GetScale() + 0.5f);
    const std::string name = where + " " + window->GetName().CStr();
    EXPECT_GE(window->GetWidth(), width) << name;
    EXPECT_GE(window->GetHeight(), height) << name;
    TWindow* parent = window->GetParent();
    if (parent != nullptr && CastToButton(parent) != nullptr) {
        EXPECT_GE(parent->GetWidth(), width) << name << " in " << parent->GetName().CStr();
        EXPECT_GE(parent->GetHeight(), height) << name << " in " << parent->GetName().CStr();
    }
    for (TWindow* child : window->GetChildren()) {
        const TRect placed = child->GetRect();
        EXPECT_LE(placed.right, width) << name << " holds " << child->GetName().CStr();
        EXPECT_LE(placed.bottom, height) << name << " holds " << child->GetName().CStr();
    }
}

}  // namespace

// The picker stands off the screen's corner, over its panel: its offers are drawn at its own
// points, on the panel.
TEST_F(PictureLayoutTest, TheUpgradePickersOffersStandOnItsPanel)
{
    ASSERT_NE(BuildLevelScreen(), nullptr);
    TModalWindow* modal = Build("scripts/upgradepicker.lua");
    auto* picker = dynamic_cast<UpgradePicker*>(modal->FindChild("upgradepicker", -1));
    TWindow* panel = modal->FindChild("upgradebackground", -1);
    ASSERT_NE(picker, nullptr);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(picker->GetRect().left, 0) << "the case needs a picker away from the corner";
    TRect onScreen;
    panel->GetScreenRect(&onScreen);
    gDrawnSprites.clear();
    mPlatform->GetDisplayHandler()->SetViewport(0, 0, 800, 600);  // the whole screen, as a real display's
    mManager->GetRoot()->Invalidate(nullptr);
    mManager->SetForceRedraw();
    mManager->Update();
    int offers = 0;
    for (int i = 0; i < UpgradePicker::kOfferCount; ++i) {
        if (!picker->HasOfferImage(i)) continue;
        ++offers;
        const TIntPoint centre = picker->LocalToScreen(
            TIntPoint{UpgradePicker::kFirstOfferX + UpgradePicker::kOfferSpacing * i, UpgradePicker::kOfferY});
        auto at = [&](const TIntPoint& p) { return p.x == centre.x && p.y == centre.y; };
        EXPECT_NE(std::find_if(gDrawnSprites.begin(), gDrawnSprites.end(), at), gDrawnSprites.end())
            << "offer " << i << " at " << centre.x << "," << centre.y;
        EXPECT_TRUE(centre.x > onScreen.left && centre.x < onScreen.right && centre.y > onScreen.top &&
                    centre.y < onScreen.bottom);
    }
    EXPECT_GT(offers, 0);
    CloseAll();
}

// Every panel's title sits in its title band, which the art generator draws across the middle
// 80% of the panel's width from its top down to 38 pixels.
TEST_F(PictureLayoutTest, PanelTitlesSitInTheirTitleBands)
{
    constexpr int kBandHeight = 38;
    struct Case {
        const char* script;
        const char* panel;
        const char* title;
    };
    const Case cases[] = {
        {"scripts/levelintro.lua", "introbackground", "introtitle"},
        {"scripts/tutorialintro.lua", "introbackground", "introtitle"},
        {"scripts/levelover.lua", "leveloverbackground", "levelovertitle"},
        {"scripts/choosedifficulty.lua", "difficultybackground", "difficultytitle"},
        {"scripts/chooseplayer.lua", "playerbackground", "playertitle"},
        {"scripts/upgradepicker.lua", "upgradebackground", "upgradetitle"},
        {"scripts/highscores.lua", "hiscorebackground", "hiscoretitle"},
        {"scripts/hiscoresubmit.lua", "submitbackground", "header"},
    };
    for (const Case& c : cases) {
        TModalWindow* modal = Build(c.script);
        TWindow* panel = modal->FindChild(c.panel, -1);
        TWindow* title = modal->FindChild(c.title, -1);
        ASSERT_NE(panel, nullptr) << c.script;
        ASSERT_NE(title, nullptr) << c.script;
        TRect band, text;
        panel->GetScreenRect(&band);
        title->GetScreenRect(&text);
        const int width = band.right - band.left;
        band = {band.left + width / 10, band.top, band.left + width * 9 / 10, band.top + kBandHeight};
        EXPECT_TRUE(text.left >= band.left && text.right <= band.right && text.top >= band.top &&
                    text.bottom <= band.bottom)
            << c.script << ": " << c.title << " at " << text.left << "," << text.top << "-" << text.right << ","
            << text.bottom;
        CloseAll();
        Frame();
    }
}

TEST_F(PictureLayoutTest, PicturesAreNotClipped)
{
    for (const char* script : {"scripts/levelintro.lua", "scripts/tutorialintro.lua", "scripts/levelover.lua",
                               "scripts/mainmenu.lua", "scripts/chooserestaurant.lua", "scripts/choosedifficulty.lua",
                               "scripts/chooseplayer.lua", "scripts/upgradepicker.lua", "scripts/highscores.lua"}) {
        TModalWindow* modal = Build(script);
        ExpectPicturesWhole(modal, script);
        while (mManager->GetModalCount() > 1)
            mManager->PopModal();
        Frame();
    }
    auto* dialog = new HiscoreSubmitDialog(nullptr, TGameApp::Get()->GetHiscoreClient());
    mManager->PushModal(dialog);
    mManager->RunWindowScript(dialog, "scripts/hiscoresubmit.lua");
    ExpectPicturesWhole(dialog, "scripts/hiscoresubmit.lua");
    // The fake display really sized the pictures (else nothing above was checked).
    auto* background = dialog->FindChild("submitbackground", -1);
    ASSERT_NE(background, nullptr);
    EXPECT_GT(background->GetWidth(), 0);
    EXPECT_FALSE(Logged("Lua error"));
}

// Every screen task drives a window of its screen. A panel destroyed before its modal window
// takes its tasks with it; the frames that follow would step the dead panel otherwise (the
// sanitizer build stops there).
TEST_F(ScreenScriptTest, APanelDestroyedBeforeItsModalWindowEndsItsTasks)
{
    mManager->RegisterWindowType("PreLoader", &PreLoader::CreateInstance);
    struct Case {
        const char* what;
        const char* panel;  // the window destroyed
        int tasks;          // the tasks that drive it or its children
        std::function<TModalWindow*()> open;
    };
    const Case cases[] = {
        {"level over and its slide", "leveloverwin", 2,
         [this] {
             GameWindow* game = BuildLevelScreen();
             if (game == nullptr) return static_cast<TModalWindow*>(nullptr);
             game->LevelComplete();
             return mManager->GetTopModal();
         }},
        {"intro slide", "introbackground", 1,
         [this] {
             TModalWindow* modal = Build("scripts/levelintro.lua");
             StartWindowSlide(modal->FindChild("introbackground", -1), TWindowSlideTask::kSlideIn);
             return modal;
         }},
        {"pre-loader", "preloader", 1, [this] { return Build("scripts/loading.lua"); }},
        // The pause a bought offer starts (the stub display draws no offer a click could hit).
        {"upgrade picker's pause", "upgradepicker", 1,
         [this] {
             TModalWindow* modal = Build("scripts/upgradepicker.lua");
             auto* picker = dynamic_cast<UpgradePicker*>(modal->FindChild("upgradepicker", -1));
             if (picker != nullptr) modal->AddTask(new TUpgradePickerTask(picker));
             return modal;
         }},
        {"high-score poll", "hiscorewindow", 1, [this] { return Build("scripts/highscores.lua"); }},
    };
    for (const Case& c : cases) {
        TModalWindow* modal = c.open();
        ASSERT_NE(modal, nullptr) << c.what;
        ASSERT_EQ(mManager->GetTopModal(), modal) << c.what;
        TWindow* panel = modal->FindChild(c.panel, -1);
        ASSERT_NE(panel, nullptr) << c.what;
        const int tasks = modal->GetTaskCount();
        ASSERT_GE(tasks, c.tasks) << c.what;
        const int modals = mManager->GetModalCount();

        panel->GetParent()->RemoveChild(panel);
        delete panel;
        EXPECT_EQ(modal->GetTaskCount(), tasks - c.tasks) << c.what;
        Frame(100);
        EXPECT_EQ(mManager->GetModalCount(), modals) << c.what << ": a cancelled task closes nothing";
        CloseAll();
    }
    EXPECT_FALSE(Logged("Lua error")) << Log();
}

// A task that ends, or whose modal window goes first, takes nothing of its window with it; one
// held outside any task list outlives its window without it.
TEST_F(ScreenScriptTest, ScreenTasksLeaveTheirWindowAsTheyFoundIt)
{
    TModalWindow* modal = Build("scripts/levelintro.lua");
    auto* picker = new UpgradePicker();
    modal->AddChild(picker, false);
    TUpgradePickerTask held(picker);
    modal->RemoveChild(picker);
    delete picker;
    EXPECT_FALSE(held.Step());

    TWindow* background = modal->FindChild("introbackground", -1);
    ASSERT_NE(background, nullptr);
    const size_t children = background->GetChildren().size();
    const TRect place = background->GetRect();
    StartWindowSlide(background, TWindowSlideTask::kSlideIn);
    const int tasks = modal->GetTaskCount();
    Frame(40);
    EXPECT_EQ(modal->GetTaskCount(), tasks - 1) << "the slide ended";
    EXPECT_EQ(background->GetChildren().size(), children);
    EXPECT_EQ(background->GetRect().top, place.top);

    // Popped halfway through a slide-out: the modal window deletes the task, then the panel.
    StartWindowSlide(background, TWindowSlideTask::kSlideOut);
    Frame(3);
    mManager->PopModal();
    Frame(3);
    EXPECT_FALSE(Logged("Lua error")) << Log();
    CloseAll();
}

namespace {

// The HUD's values read with their labels from the string table, like the goal; a table without
// the labels shows the bare values.
TEST_F(ScreenScriptTest, TheHudLabelsEveryValueThroughTheStringTable)
{
    GameWindow* game = BuildLevelScreen();
    ASSERT_NE(game, nullptr);
    TRestaurant* restaurant = game->GetRestaurant();
    ASSERT_NE(restaurant, nullptr);
    TStringTable* strings = mPlatform->GetStringTable();
    strings->SetEntry(TString("goal"), TString("Goal: %1%"));
    game->UpdateGoalTexts();
    EXPECT_EQ(Shown(game, "levelval"), "1");
    EXPECT_EQ(Shown(game, "scoreval"), "0");

    strings->SetEntry(TString("hudlevel"), TString("Level: %1%"));
    strings->SetEntry(TString("hudscore"), TString("Score: %1%"));
    restaurant->GetScoreKeeper().AddPoints(120, 0.0f, 0.0f);
    game->UpdateGoalTexts();
    EXPECT_EQ(Shown(game, "levelval"), "Level: 1");
    EXPECT_EQ(Shown(game, "scoreval"), "Score: 120");
    EXPECT_EQ(Shown(game, "goal"), "Goal: " + std::to_string(restaurant->GetLevel().GetGoal()));
    CloseAll();
}

}  // namespace
