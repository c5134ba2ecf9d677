// A careful player's choices on the restaurant floor: seat the longest-waiting group at the
// table that fits it best, collect checks, carry ready plates to their tables, take orders to
// the ticket station, clear tables and take the dishes away. It reads the floor to decide; what
// it decides is a point to click or a drag, made as a player makes it.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "displayhandler.h"

class TRestaurant;
class TStation;
class TTable;

enum TFloorActionKind {
    kFloorClick = 1,  // press and release at one point
    kFloorDrag = 2,   // press at one point, move to another, release there
};

struct TFloorAction {
    int kind = kFloorClick;
    TIntPoint from;
    TIntPoint to;
    uint64_t key = 0;  // the change it answers (see TPacing)
};

// What the waitress will hold once she has served the stations queued for her.
struct THandsPlan {
    int orders = 0;
    int dishes = 0;
    int drinks = 0;
    std::vector<int> food;  // table numbers
    int Free() const;
    bool HasFood(int table) const;
};

class TFloorStrategy {
public:
    // The waitress gets no more than this many stations queued ahead (her plan stays fresh).
    static constexpr size_t kMaxQueued = 2;

    // The worthwhile actions on the floor now, the most urgent first.
    std::vector<TFloorAction> Choose(const TRestaurant& restaurant);
    // The floor was rebuilt (a new level): the stations' click points are found again.
    void Reset() { mPoints.clear(); }

private:
    // Seating for the first waiting group that has a table; false when none.
    bool SeatAction(const TRestaurant& restaurant, TFloorAction* action) const;
    // A point where a click selects the station now; false when there is none (the station is
    // covered, or the tutorial does not allow it yet).
    bool ClickPoint(const TRestaurant& restaurant, const TStation* station, TIntPoint hint, TIntPoint* point);
    // Adds a click on the station unless it is queued already or cannot be clicked.
    void AddClick(const TRestaurant& restaurant, const TStation* station, TIntPoint hint, int kind, uint64_t thing,
                  int state, std::vector<TFloorAction>& actions);

    std::map<const TStation*, TIntPoint> mPoints;
};

// The waitress's hands once her queue is served, as the stations will find the floor.
THandsPlan PlanHands(const TRestaurant& restaurant);
// The free table with the fewest seats that takes the group of count customers, preferring
// chairs of the customers' colours; null when none. The tutorial's table rule is kept.
const TTable* BestTable(const TRestaurant& restaurant, const std::vector<int>& colours);
