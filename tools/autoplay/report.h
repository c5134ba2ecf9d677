// What the auto-player prints and how it knows the game is stuck.
#pragma once
#include <cstdint>
#include <string>

class TRestaurant;

// One career level played to its end.
struct TCareerLevelResult {
    int restaurant = 1;  // counted from 1, as the chooser shows them
    int level = 1;       // counted from 1
    bool won = false;
    int score = 0;       // the level's score
    int goal = 0;
    int expert = 0;
    int served = 0;
    int lost = 0;
    double seconds = 0;  // game time played in the level
};

// One endless shift played to its end.
struct TEndlessResult {
    std::string difficulty;  // easy, medium or hard
    int score = 0;           // the shift's score
    int served = 0;
    int lost = 0;
    double seconds = 0;
};

// "career R level N: won|lost score S goal G expert E served A lost B time T"
std::string CareerLine(const TCareerLevelResult& result);
// "endless D: over score S served A lost B time T"
std::string EndlessLine(const TEndlessResult& result);

// A stall: what the player watches (score, every group's state, the level phase, the screen)
// has not changed for a minute of game time.
class TStallWatch {
public:
    static constexpr double kStallSeconds = 60.0;

    // The signature of what shows at the time; a new one restarts the minute.
    void Observe(double now, uint64_t signature);
    bool IsStalled(double now) const { return mSeen && now - mChanged >= kStallSeconds; }

private:
    uint64_t mSignature = 0;
    double mChanged = 0;
    bool mSeen = false;
};

// The signature of the floor: the score, each group's state (queue and tables) and the phase.
uint64_t FloorSignature(const TRestaurant& restaurant);
