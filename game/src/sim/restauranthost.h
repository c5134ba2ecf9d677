// What the restaurant tells the screen that shows it: fades, panels, stars, the pointer, the coin
// jar and the host page's news. Every handler does nothing here, so a view overrides only what
// it shows.
#pragma once

class TRestaurantHost {
public:
    virtual ~TRestaurantHost() = default;

    // Alpha of the screen fade (0 clear, 1 black).
    virtual void SetFade(float) {}
    // The game paused (or runs again): the host page hears of it.
    virtual void ReportPaused(bool) {}
    // The game is over with this total score: the host page hears of it.
    virtual void SubmitScore(int) {}
    // Opens the level intro panel for the restaurant's level.
    virtual void ShowLevelIntro() {}
    // Opens the level-over panel; called once per level end.
    virtual void ShowLevelOver(bool /*passed*/, bool /*gameOver*/) {}
    // Every star window up to the count shows a lit star, the others hide.
    virtual void ShowStars(int /*stars*/) {}
    // The star window of that number shows the lost star.
    virtual void ShowStarLost(int /*number*/) {}
    // Endless: the goal was reached and the next sub-level began; upgrades are on offer or not.
    virtual void SubLevelReached(bool /*offerUpgrades*/) {}
    // The level number, goal or score may have changed.
    virtual void ShowScore() {}
    // The pointer is held for a dragged group (take) or given back.
    virtual void CapturePointer(bool /*take*/) {}
    // The pointer image of that cursor index.
    virtual void SetCursor(int) {}
    // The click pointer shows pressed.
    virtual void PressClick() {}
    // A group sat down at a table.
    virtual void GroupSeated() {}
    // The coin jar's dollar stops blinking.
    virtual void ResetCoinJar() {}
    // Money came in: the coin jar's dollar blinks.
    virtual void FlashCoinJar() {}
    // The coin jar follows the level score.
    virtual void UpdateCoinJar(float /*dt*/, int /*levelScore*/, int /*goal*/, int /*expertGoal*/, bool /*endless*/) {}
};
