// The auto-player's command line:
//   autoplay --career R [--seed S]        every career level of restaurant R (from 1)
//   autoplay --endless easy|medium|hard [--seed S]   one endless shift
//   autoplay --minutes M [--seed S]       career and endless in turn for M minutes of real time
// and with any of them --memory (the resident memory once a minute of real time, on stderr) and
// --trace (what the player sees and does, every turn, on stderr).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum TAutoplayMode {
    kAutoplayCareer,
    kAutoplayEndless,
    kAutoplayMinutes,
};

struct TAutoplayOptions {
    int mode = kAutoplayCareer;
    int restaurant = 1;    // counted from 1
    int difficulty = 0;    // 0 easy, 1 medium, 2 hard
    uint32_t seed = 1;
    double minutes = 0;
    bool memory = false;
    bool trace = false;
};

// The options of the arguments (without the program name); false with the reason in error.
bool ParseAutoplayOptions(const std::vector<std::string>& arguments, TAutoplayOptions* options, std::string* error);

// The difficulty's name: easy, medium or hard.
const char* DifficultyName(int difficulty);

constexpr int kAutoplayRestaurants = 5;  // the chooser's pictures
