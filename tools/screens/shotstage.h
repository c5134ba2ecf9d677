// The game's screens on the engine's in-memory platform: the fake window system, the software
// display with the null presenter and a clock that moves only when told, over the shipped
// run-time tree. Screens are built from the shipped scripts, played frame by frame, and taken as
// pictures with what they cover and what they cut off.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "displayhandler.h"
#include "rect.h"
#include "sys/fakewindow.h"
#include "sys/softdevice.h"

class GameWindow;
class TModalWindow;
class TPlatform;
class TRestaurant;
class TWindow;
class TWindowManager;
namespace sys {
class TSurface;
}

// What one picture shows of its own screen.
struct TShotReport {
    std::string name;
    int uncovered = 0;     // pixels where an earlier screen shows through
    bool dimmed = false;   // a panel over the dimmed level (the level shows through on purpose)
    std::vector<std::string> clipped;  // pictures and texts cut off by their windows
};

// The middle of a rectangle, where a pointer takes hold of what it shows.
inline TIntPoint Middle(const TRect& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

class TShotStage {
public:
    // The platform over the run-time tree in runtimeDir, its pictures written below outDir.
    TShotStage(const std::string& runtimeDir, const std::string& outDir);
    ~TShotStage();
    TShotStage(const TShotStage&) = delete;
    TShotStage& operator=(const TShotStage&) = delete;

    TWindowManager* Manager() const;
    // A new modal window on top, filled by the screen script.
    TModalWindow* Open(const char* script);
    // Pushes the modal window (owned by the manager) and fills it from the script.
    void OpenIn(TModalWindow* modal, const char* script);
    // Pops every modal window above the root.
    void CloseAll();
    // Frames of 16 ms: the platform's and the top modal window's tasks, then the drawing.
    void Frames(int count);
    // Frames of 16 ms that run the tasks only (a level plays on unseen, much faster).
    void Ticks(int count);
    // One mouse event at the screen point, as the platform delivers it.
    void Mouse(int type, int x, int y);
    // The first window of that name on the top modal window, or null.
    TWindow* Find(const char* name) const;
    // Sends the button's press to the window that handles it.
    void Press(TWindow* window, const char* button);

    // The level screen of the current game mode, just opened with its intro over it; null when
    // it was not made.
    GameWindow* OpenLevel();
    // Closes what lies over the level screen and plays on until the level is playing.
    void PlayLevel(GameWindow* game);
    // Drags the waiting groups one by one onto every free table that takes them.
    void SeatWaitingGroups(TRestaurant& restaurant);

    // Writes outDir/name.png of the whole stack and reports its top screen.
    TShotReport Take(const std::string& name);
    // One frame as the game draws it: what is dirty is drawn and presented.
    void DrawFrame();
    // Draws everything again and returns the presented frame.
    const sys::TSurface* Render();
    // The frame presented last, or null before the first.
    const sys::TSurface* Presented() const;
    TPlatform* Platform() const { return mPlatform; }
    // The display's drawing device and back buffer.
    sys::TSoftDevice* Device() const;
    sys::TSurfacePtr BackBuffer() const;

private:
    // The top modal window alone over a fill of the colour.
    std::vector<uint32_t> TopOver(uint32_t fill);

    sys::TFakeWindowSystem mWindows;
    TPlatform* mPlatform = nullptr;
    std::string mOutDir;
};
