// The game's main callback: set-up, the event loop and the host page's menu and restart
// requests, and shutdown.
#pragma once

class TPlatform;
class TWindowManager;
struct TEvent;

// Runs the whole game inside the engine; returns the exit code when the loop ends: 0, or 1 after
// a message box when the game's flow broke (its main loop or a screen script missing or failing).
int GameMain(TPlatform* platform, const char* commandLine);

// What turns the main loop in place of waiting for time to pass: a program that plays the game
// on a clock of its own sets one.
class TGameLoopDriver {
public:
    virtual ~TGameLoopDriver() = default;
    // Before each event of the loop; false ends the game as a quit would.
    virtual bool Turn(TPlatform* platform) = 0;
};
// The driver of every later GameMain (not owned); null: the loop sleeps between events.
void SetGameLoopDriver(TGameLoopDriver* driver);

// The window types the game's screens are built from, and the pre-loader's check.
void RegisterGameWindowTypes(TWindowManager* manager);
// The host page asked for the menu: pops every modal window above the root.
void ServeMenuRequest(TWindowManager* manager);
// The host page asked for a restart: restarts the level on screen from any phase but a switch
// of levels under way, or starts a new game.
void ServeRestartRequest(TWindowManager* manager);
// One event of the loop: false on quit (not passed on); a close also posts the quit.
bool DispatchGameEvent(TWindowManager* manager, const TEvent& event);
