// The level screen's side of the intro and level-over panels: opening the intro in its own modal
// window and filling the level-over panel from the level and the score keeper's counts.
#pragma once

class TLevel;
class TModalWindow;
class TWindow;

// What the level-over panel reports of a finished level.
struct TLevelResult {
    int served = 0;
    int lost = 0;
    int levelScore = 0;  // score minus the level's start score
    int score = 0;
};

// Pushes a modal window, builds the tutorial's or the level's intro in it, fills its texts and
// slides "introbackground" in. The caller pauses the host page and stops the level clock.
TModalWindow* OpenLevelIntro(bool tutorialActive, const TLevel& level);

// Fills the "leveloverwin" panel under modal (nothing when the script built none).
void FillLevelOverPanel(TWindow* modal, const TLevel& level, const TLevelResult& result, bool passed, bool gameOver);
