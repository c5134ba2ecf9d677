/*
 * Runs the main menu window: it loops the music from construction to destruction, lets the script
 * refresh the greeting, and opens the loading screen after creation if the preload check does not
 * report success.
 */
#include "screens/mainmenu.h"

#include "sound.h"

#include "app/gameapp.h"
#include "screens/fullscreenwindow.h"
#include "screens/menuscript.h"
#include "screens/screenwindows.h"

namespace {
PreloadCheck gPreloadCheck = nullptr;
constexpr int kAllInstances = -1;
}  // namespace

void SetPreloadCheck(PreloadCheck check)
{
    gPreloadCheck = check;
}

MainMenu::MainMenu() : mMusic(TSound::Get(TString(kMenuMusicName), false, kSoundGroupMusic))
{
    if (mMusic) mMusic->Play(true);
    BindMenuGlobal("SetWelcomeName", this, &MainMenu::SetWelcomeName);
}

MainMenu::~MainMenu()
{
    // The script global holds a pointer to this window, so it must be released before the window
    // is gone.
    UnbindMenuGlobal("SetWelcomeName", this);
    if (mMusic) mMusic->Stop(kAllInstances);
}

bool MainMenu::IsKindOf(TClassId id) const
{
    return id == ClassId() || TWindow::IsKindOf(id);
}

void MainMenu::PostCreate()
{
    SetWelcomeName();
    // With no check installed the animations count as not loaded, so the loading screen opens.
    bool loaded = gPreloadCheck != nullptr && gPreloadCheck();
    if (!loaded) PushModalScript("scripts/loading.lua");
}

bool MainMenu::AddDirtyRect(TRect* rect)
{
    return AddWholeScreenDirtyRect(this, rect);
}

void MainMenu::SetWelcomeName()
{
    TGameApp* app = TGameApp::Get();
    // Without a user there is no name to greet with and no player to change from.
    if (app == nullptr || app->GetNumUsers() == 0) {
        ShowNamed(this, "welcome", false);
        ShowNamed(this, "changeplayer", false);
        return;
    }
    SetNamedText(this, "welcome", GameString("welcome", app->GetCurrentUserName()));
}
