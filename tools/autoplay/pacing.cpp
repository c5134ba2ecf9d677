/*
 * Keeps the time each showing key was first seen and measures reaction from it, with the last
 * action's time kept apart for the gap between actions.
 */
#include "pacing.h"

#include <algorithm>

void TPacing::See(double now, const std::vector<uint64_t>& keys)
{
    // Built afresh so that keys missing from this call drop out; a key listed twice keeps one
    // entry.
    std::map<uint64_t, double> seen;
    for (uint64_t key : keys) {
        auto known = mFirstSeen.find(key);
        seen.emplace(key, known != mFirstSeen.end() ? known->second : now);
    }
    mFirstSeen.swap(seen);
}

bool TPacing::HasReacted(double now, uint64_t key) const
{
    auto known = mFirstSeen.find(key);
    // A key shown since 2.0 s is ready at 2.4 s; one not showing never is.
    return known != mFirstSeen.end() && now - known->second >= kReactionTime - kTimeSlack;
}

void TPacing::Acted(double now)
{
    mLastAction = now;
    mActed = true;
}

uint64_t ChangeKey(int kind, uint64_t thing, int state)
{
    // Mixed so that neighbouring things and states never share a key in practice.
    uint64_t key = thing * 0x9E3779B97F4A7C15ull;
    key ^= static_cast<uint64_t>(kind) << 56;
    key ^= static_cast<uint64_t>(static_cast<uint32_t>(state)) << 40;
    return key;
}
