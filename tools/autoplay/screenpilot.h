// The auto-player on the game's screens other than the floor: the main menu, the restaurant and
// difficulty choice, the level intro, the level-over panel and the upgrade picker. It finds the
// button a player would press for the game under way and gives its middle to click.
#pragma once
#include <cstdint>

#include "displayhandler.h"

class TWindow;

// The game the player is after.
struct TGameGoal {
    bool career = true;
    int restaurant = 1;  // counted from 1
    int difficulty = 0;  // the endless difficulty
    bool finished = false;  // the game is played out: leave it
};

// What the pilot would press.
struct TScreenPress {
    TIntPoint point;
    uint64_t key = 0;    // the window that shows (see TPacing)
    bool close = false;  // nothing to press: the window's close box ends the game
};

// The press on the top screen (the modal window given) for the goal; false while there is
// nothing to press (a panel still sliding, the loading screen, the floor).
bool ChooseScreenPress(TWindow* top, const TGameGoal& goal, TScreenPress* press);

// The pacing key of a window showing.
uint64_t ChangeKeyOfWindow(const TWindow* window);
