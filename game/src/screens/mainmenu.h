// The main menu: plays the menu music while it lives and greets the current player.
#pragma once
#include <memory>

#include "window.h"

class TSound;

constexpr char kMenuMusicName[] = "audio/music/mainmenumusic.ogg";

// Whether the pre-loader's animations are loaded; the pre-loader installs its own check.
using PreloadCheck = bool (*)();
void SetPreloadCheck(PreloadCheck check);

class MainMenu : public TWindow {
public:
    // Starts the music looping; registers SetWelcomeName.
    MainMenu();
    // Stops every playing instance of the music.
    ~MainMenu() override;
    bool IsKindOf(TClassId id) const override;
    static TWindow* CreateInstance() { return new MainMenu(); }
    static TClassId ClassId() { return ClassIdOf(&MainMenu::CreateInstance); }

    // Greets the player; opens the loading screen while nothing is preloaded.
    void PostCreate() override;
    bool AddDirtyRect(TRect* rect) override;

    // Hides the greeting without players, else shows the current player's name in it.
    void SetWelcomeName();

private:
    std::shared_ptr<TSound> mMusic;
};
