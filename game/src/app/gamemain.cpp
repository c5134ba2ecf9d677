/*
 * Runs the game from set-up to shutdown. GameMain creates the application object and registers the
 * script functions and window types before it starts the main loop script, which needs them to
 * build screens. Each turn of the loop then asks the optional driver, serves the host page's
 * requests, takes one event and hands it on, and checks that the script's coroutine is still
 * alive. A failure text ends the loop and decides the exit code.
 */
#include "app/gamemain.h"

#include <memory>
#include <string>

#include "debug.h"
#include "hostlink.h"
#include "modalwindow.h"
#include "platform.h"
#include "sound.h"
#include "stringtable.h"
#include "sys/clock.h"
#include "sys/window.h"
#include "textline.h"
#include "windowmanager.h"
#include "windowscript.h"

#include "app/gameapp.h"
#include "app/portalbuild.h"
#include "screens/chooseplayer.h"
#include "screens/chooserestaurant.h"
#include "screens/coinjar.h"
#include "screens/cursorlistener.h"
#include "screens/cursorset.h"
#include "screens/gamewindow.h"
#include "screens/hiscorewindow.h"
#include "screens/levelintro.h"
#include "screens/levelover.h"
#include "screens/mainmenu.h"
#include "screens/preloader.h"
#include "screens/screenfade.h"
#include "screens/upgradeanim.h"
#include "screens/upgradepicker.h"

namespace {
constexpr const char kMenuMusic[] = "audio/music/mainmenumusic.ogg";
constexpr const char kMainFont[] = "assets/fonts/komikaaxis.mvec";
constexpr int kMainFontSize = 20;
constexpr int kFontWarmWidth = 400;
constexpr int kFontWarmHeight = 200;
constexpr int kFontWarmFlags = 5;
constexpr const char kMainLoopScript[] = "scripts/mainloop.lua";
constexpr const char kGameScript[] = "scripts/game.lua";
constexpr int kExitCannotGoOn = 1;  // the process's exit code when the game's flow broke
constexpr const char kCannotGoOnTitle[] = "The game cannot go on";
constexpr const char kCannotGoOnAdvice[] =
    "A file of the game is missing or damaged. Installing the game again should mend it.";

// The game's flow stopped for good: say why in the log and a message box, then the program
// ends (a screen that never changes again would report nothing).
int CannotGoOn(TPlatform* platform, const TString& reason)
{
    DebugLog("The game cannot go on: %s", reason.CStr());
    const std::string text = std::string(reason.CStr()) + "\n\n" + kCannotGoOnAdvice;
    // Without a window system the log line is the only report; the exit code is the same.
    if (sys::TWindowSystem* windows = sys::GetWindowSystem())
        windows->ShowMessageBox(platform->GetWindow(), kCannotGoOnTitle, text);
    return kExitCannotGoOn;
}

// Why the main loop's script cannot carry the game, or "" when it can: it must run and leave
// its coroutine waiting or a screen up, since nothing else drives the screens.
TString MainLoopFailure(TWindowManager* manager)
{
    TWindowScript* script = manager->GetScript();
    if (!script->RunScript(kMainLoopScript))
        return script->GetLastError();
    // The script can run without error and still leave a failed coroutine behind, so this is asked
    // separately.
    if (script->CoroutineFailed())
        return script->GetCoroutineError();
    // A coroutine that is not waiting is still fine if a modal window is up. With neither, the
    // event loop would turn on a screen that never changes.
    if (!script->IsSuspended() && manager->GetTopModal() == manager->GetRoot())
        return TString::FormatString("%s started no screen", kMainLoopScript);
    return TString();
}

TGameLoopDriver* gLoopDriver = nullptr;

bool IsTopAbove(TWindowManager* manager, TWindow* stop)
{
    TWindow* top = manager->GetTopModal();
    // The root test also bounds the popping when stop is not among the modal windows: everything
    // above the root then goes, but never the root.
    return top != nullptr && top != manager->GetRoot() && top != stop;
}

// Pops the modal windows above stop (every one above the root when stop is null).
void PopModalsAbove(TWindowManager* manager, TWindow* stop)
{
    while (IsTopAbove(manager, stop))
        manager->PopModal();
}
}  // namespace

void SetGameLoopDriver(TGameLoopDriver* driver)
{
    gLoopDriver = driver;
}

void RegisterGameWindowTypes(TWindowManager* manager)
{
    manager->RegisterWindowType("GameWindow", &GameWindow::CreateInstance);
    manager->RegisterWindowType("GameUILayer", &GameUILayer::CreateInstance);
    manager->RegisterWindowType("MainMenu", &MainMenu::CreateInstance);
    manager->RegisterWindowType("ChoosePlayerWindow", &ChoosePlayerWindow::CreateInstance);
    manager->RegisterWindowType("LevelIntro", &LevelIntro::CreateInstance);
    manager->RegisterWindowType("LevelOver", &LevelOver::CreateInstance);
    manager->RegisterWindowType("ChooseRestaurant", &ChooseRestaurant::CreateInstance);
    manager->RegisterWindowType("UpgradePicker", &UpgradePicker::CreateInstance);
    manager->RegisterWindowType("UpgradeAnim", &UpgradeAnim::CreateInstance);
    manager->RegisterWindowType("CoinJar", &CoinJar::CreateInstance);
    manager->RegisterWindowType("PreLoader", &PreLoader::CreateInstance);
    manager->RegisterWindowType("ScreenFade", &ScreenFade::CreateInstance);
    manager->RegisterWindowType("HiscoreWindow", &HiscoreWindow::CreateInstance);
    SetPreloadCheck(&PreLoader::HasLoaded);
}

void ServeMenuRequest(TWindowManager* manager)
{
    if (manager == nullptr)
        return;
    // Null as stop leaves just the root. No menu window is pushed here.
    PopModalsAbove(manager, nullptr);
}

void ServeRestartRequest(TWindowManager* manager)
{
    if (manager == nullptr)
        return;
    TWindow* root = manager->GetRoot();
    // Searched at any depth from the root, so a level is found even while other modal windows
    // cover it.
    TWindow* level = root != nullptr ? root->FindChild("gamewindow", kAnyDepth) : nullptr;
    if (level != nullptr) {
        // The class is checked before the cast. A window of this name but another class leaves
        // game null: the modals above its parent are popped and nothing is restarted.
        auto* game = level->IsKindOf(GameWindow::ClassId()) ? static_cast<GameWindow*>(level) : nullptr;
        // A restart or next level already under way keeps its course.
        if (game != nullptr && !game->CanRestartFromHost())
            return;
        // Stopping at the level's parent keeps the window that holds the level. If dialogs A and B
        // lie over that parent, both are popped and the level stays in place to be restarted.
        PopModalsAbove(manager, level->GetParent());
        if (game != nullptr)
            game->RestartFromHost();
        return;
    }
    // With no level, popping stops at the first modal window that is a direct child of the root,
    // and that window is reused for the new game. If none is left, a fresh modal window takes its
    // place below.
    while (IsTopAbove(manager, nullptr) && manager->GetTopModal()->GetParent() != root)
        manager->PopModal();
    TWindow* top = manager->GetTopModal();
    if (top == nullptr || top == root) {
        top = new TModalWindow();
        manager->PushModal(top);
    }
    // The old contents go first, so that the game script starts in an empty window.
    top->DestroyChildren();
    manager->RunWindowScript(top, kGameScript);
}

bool DispatchGameEvent(TWindowManager* manager, const TEvent& event)
{
    if (event.type == kEventQuit)
        return false;
    // A close does not end the loop by itself. It posts a quit and is still passed to the window
    // manager; the loop stops when the quit event arrives.
    if (event.type == kEventClose) {
        if (sys::TWindowSystem* windows = sys::GetWindowSystem())
            windows->PostQuitMessage(0);
    }
    // A full-screen toggle changes nothing here: the game always runs windowed.
    if (manager != nullptr)
        manager->HandleEvent(event);
    return true;
}

int GameMain(TPlatform* platform, const char* commandLine)
{
    if (platform == nullptr)
        return 0;
    // Comes before everything that reads options: the high-score mode below and the portal
    // functions that scripts call later.
    SetGameCommandLine(commandLine);
    if (platform->GetStringTable() != nullptr)
        platform->SetWindowTitle(platform->GetStringTable()->GetString(TString("windowtitle")).CStr());
    TGameApp::Create();
    TGameApp::Get()->InitDisplayAndSound();
    // The application object has already read a mode from the string table; an -anon option
    // overrides it, and without one the same mode is stored back.
    if (commandLine != nullptr)
        TGameApp::Get()->SetHiscoreMode(HiscoreModeFromCommandLine(TGameApp::Get()->GetHiscoreMode()));

    TWindowManager* manager = platform->GetWindowManager();
    if (manager != nullptr && manager->GetScript() != nullptr)
        RegisterPortalFunctions(manager->GetScript()->GetState());
    if (manager != nullptr)
        RegisterGameWindowTypes(manager);

    std::shared_ptr<TSound> music = TSound::Get(TString(kMenuMusic), false, kSoundGroupMusic);
    // This text line is never shown: it is made with the main font and deleted at once, before the
    // first screen exists.
    delete TTextLine::Create(TString(), kFontWarmWidth, kFontWarmHeight, kFontWarmFlags, TString(kMainFont),
                             kMainFontSize, TColor{});
    auto cursors = std::make_unique<TCursorSet>();
    // Empty means the game can go on. Any text keeps the loop from starting or ends it, and turns
    // the exit code into 1.
    TString failure;
    if (manager != nullptr) {
        manager->AddMessageListener(new TCursorListener());
        if (manager->GetScript() != nullptr)
            failure = MainLoopFailure(manager);
    }

    TEvent event;
    event.x = 0;
    event.y = 0;
    // The pump waits when there is nothing to do, so the loop itself never sleeps.
    while (failure.IsEmpty()) {
        // A driver that returns false leaves failure empty, so the game ends with exit code 0, as
        // after a quit.
        if (gLoopDriver != nullptr && !gLoopDriver->Turn(platform))
            break;
        manager = platform->GetWindowManager();
        // The menu request is served before the restart, so when both are pending the modal
        // windows have been popped by the time the restart looks for a level.
        if (HostMenuRequested())
            ServeMenuRequest(manager);
        if (HostRestartRequested())
            ServeRestartRequest(manager);
        platform->GetEvent(&event);
        if (!DispatchGameEvent(platform->GetWindowManager(), event))
            break;
        // Every screen runs on the user interface's coroutine: once it died, nothing moves again.
        manager = platform->GetWindowManager();
        if (manager != nullptr && manager->GetScript() != nullptr && manager->GetScript()->CoroutineFailed())
            failure = manager->GetScript()->GetCoroutineError();
    }
    // Reported before the teardown below, while the platform's window is there to own the message
    // box.
    const int exitCode = failure.IsEmpty() ? 0 : CannotGoOn(platform, failure);

    // Done here, while the platform still exists, because the application object's destructor
    // unbinds its functions from the script state.
    TGameApp::Destroy();
    PreLoader::FreeAll();
    cursors.reset();
    music.reset();
    return exitCode;
}
