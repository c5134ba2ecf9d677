/*
 * Formats finished games as single lines of text and condenses the floor into one number, so that
 * TStallWatch can tell a change by comparing two numbers instead of the whole floor.
 */
#include "report.h"

#include <cmath>
#include <cstdio>

#include "sim/restaurant.h"

namespace {

uint64_t Mix(uint64_t hash, uint64_t value)
{
    // Each step feeds on the last, so the order of the values counts as well as the values.
    return (hash ^ value) * 0x100000001B3ull;
}

long WholeSeconds(double seconds)
{
    // Rounds down: 59.9 seconds print as 59.
    return static_cast<long>(std::floor(seconds));
}

}  // namespace

std::string CareerLine(const TCareerLevelResult& result)
{
    char line[256];
    std::snprintf(line, sizeof line, "career %d level %d: %s score %d goal %d expert %d served %d lost %d time %ld",
                  result.restaurant, result.level, result.won ? "won" : "lost", result.score, result.goal,
                  result.expert, result.served, result.lost, WholeSeconds(result.seconds));
    return line;
}

std::string EndlessLine(const TEndlessResult& result)
{
    char line[256];
    std::snprintf(line, sizeof line, "endless %s: over score %d served %d lost %d time %ld", result.difficulty.c_str(),
                  result.score, result.served, result.lost, WholeSeconds(result.seconds));
    return line;
}

void TStallWatch::Observe(double now, uint64_t signature)
{
    // An unchanged signature leaves mChanged alone: first seen at 10 s and still the same at 70 s,
    // it counts as stalled.
    if (mSeen && signature == mSignature)
        return;
    mSeen = true;
    mSignature = signature;
    mChanged = now;
}

uint64_t FloorSignature(const TRestaurant& restaurant)
{
    uint64_t hash = 0xCBF29CE484222325ull;
    hash = Mix(hash, static_cast<uint32_t>(restaurant.GetTotalScore()));
    hash = Mix(hash, static_cast<uint32_t>(restaurant.GetPhase().phase));
    for (const auto& group : restaurant.GetGroups())
        hash = Mix(hash, static_cast<uint32_t>(group->GetState()));
    // An empty table adds 0 and a taken one its group's state plus 1, so state 0 at a table
    // differs from no group.
    for (const auto& table : restaurant.GetTables())
        hash = Mix(hash, table->GetGroup() != nullptr ? static_cast<uint32_t>(table->GetGroup()->GetState()) + 1 : 0);
    return hash;
}
