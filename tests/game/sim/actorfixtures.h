// Small fixtures of the actor tests: parsed settings, a group type with known times, table
// shapes with chairs where a test wants them, and a station that records the waitress's visits.
#pragma once
#include "sim/chair.h"
#include "sim/customergroup.h"
#include "sim/scorekeeper.h"
#include "sim/station.h"
#include "sim/table.h"
#include "sim/tutorial.h"
#include "sim/waitress.h"

#include <cstring>
#include <memory>
#include <vector>

namespace fixtures {

// Parsed global settings.
struct TSettings {
    explicit TSettings(const char* text) { document.ParseString(text); }
    operator const TXmlNode&() const { return document; }
    TXmlNode document;
};

constexpr const char* kGlobalSettings =
    "<globalConfig waiterSpeed=\"300\" maxChairBonusMultiplier=\"3\" baseChairBonus=\"100\">"
    "<actionPoints ticket=\"5\" food=\"10\" dishes=\"3\" check=\"20\"/></globalConfig>";

// Passive states cost a heart every second; deciding 1 s, eating 2 s, scoring, leaving and
// ditching 0.5 s each; leaving state 2 (ready) within 0.5 s earns two hearts.
inline TGroupType GroupType()
{
    TGroupType type;
    std::strcpy(type.graphicType, "test");
    type.timeMood = 2.0f;
    type.colorMood = 1.0f;
    type.baseTip = 5.0f;
    type.moodTip = 2.5f;
    type.leavePenalty = 50.0f;
    for (int state : {kGroupWaiting, kGroupReady, kGroupOrdered, kGroupCheck})
        type.states[state] = {true, 500.0f, 1000.0f, 0.0f};
    type.states[kGroupDeciding] = {false, 0.0f, 0.0f, 1000.0f};
    type.states[kGroupEating] = {false, 0.0f, 0.0f, 2000.0f};
    for (int state : {kGroupScoring, kGroupLeaving, kGroupDitching})
        type.states[state] = {false, 0.0f, 0.0f, 500.0f};
    return type;
}

inline std::unique_ptr<TCustomerGroup> MakeGroup(std::vector<int> colours, const TGroupType& type = GroupType())
{
    auto group = std::make_unique<TCustomerGroup>(static_cast<int>(colours.size()), colours.data(), type);
    group->SetTimeMultiplier(1.0f);
    group->SetStereoMultiplier(1.0f);
    group->SetMaitredMultiplier(1.0f);
    group->RecomputeInterval();
    return group;
}

// A table picture 80 x 60 about its point with chairs at its corners (left ones mirrored),
// clockwise from the top left, and the heart and plate anchors.
inline TTableShape TableShape(int chairs)
{
    TTableShape shape;
    shape.frame = {-40, -30, 40, 30};
    const TIntPoint places[] = {{-50, -20}, {50, -20}, {50, 20}, {-50, 20}, {0, -40}, {0, 40}};
    for (int i = 0; i < chairs; ++i) {
        shape.anchors.push_back({TString::FormatString("chair%d", i + 1), places[i].x, places[i].y});
        shape.anchors.push_back({TString::FormatString("plate%d", i + 1), places[i].x / 2, places[i].y / 2});
    }
    shape.anchors.push_back({"heart", -30, -60});
    return shape;
}

inline std::unique_ptr<TTable> MakeTable(int number, int chairs, std::vector<int> colours, int x = 400, int y = 400)
{
    const TTableShape shape = TableShape(chairs);
    return std::make_unique<TTable>(number, chairs, colours, x, y, &shape);
}

// A station at a point that counts the waitress's visits and answers with result.
class TRecordingStation : public TStation {
public:
    TRecordingStation(int x, int y, bool result = true) : mPoint{x, y}, mResult(result) {}
    void GetPosition(TIntPoint& point) const override { point = mPoint; }
    bool HitTest(const TIntPoint&, const TTutorial&) const override { return true; }
    bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper&, TTutorial&) override
    {
        ++visits;
        arrivals.push_back({waitress.GetX(), waitress.GetY()});
        return mResult;
    }

    int visits = 0;
    std::vector<TVector2> arrivals;

private:
    TIntPoint mPoint;
    bool mResult;
};

// The game objects every actor test needs.
struct TRestaurantPieces {
    TSettings settings{kGlobalSettings};
    TScoreKeeper scoreKeeper{settings};
    TTutorial tutorial;
    TWaitress waitress{settings};
};

} // namespace fixtures
