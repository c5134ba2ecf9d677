// A person's pace: at most one action every 0.7 s of game time, and no reaction to a change
// until it has shown for 0.4 s. A change is known by a key the player gives it (what it is
// and the state it shows); a key unseen for a moment shows anew when it comes back.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

class TPacing {
public:
    static constexpr double kActionGap = 0.7;    // seconds between two actions
    static constexpr double kReactionTime = 0.4; // seconds a change shows before it is answered
    static constexpr double kTimeSlack = 1e-9;   // times are sums of ticks: rounding is no earlier

    // What shows at the time (seconds of game time): keys seen before keep their first sight,
    // new ones start now, and those no longer shown are forgotten.
    void See(double now, const std::vector<uint64_t>& keys);
    // The key has shown long enough to be answered.
    bool HasReacted(double now, uint64_t key) const;
    // The last action was long enough ago for another.
    bool CanAct(double now) const { return !mActed || now - mLastAction >= kActionGap - kTimeSlack; }
    // An action was made at the time.
    void Acted(double now);
    // Everything seen is forgotten (a new screen); the action gap still holds.
    void Forget() { mFirstSeen.clear(); }

private:
    std::map<uint64_t, double> mFirstSeen;
    double mLastAction = 0.0;
    bool mActed = false;
};

// A key of a change from its kind, the thing it concerns and the state it shows.
uint64_t ChangeKey(int kind, uint64_t thing, int state);
