/*
 * Reads the restaurant's state and ranks the clicks and drags worth making now. Choose leads:
 * PlanHands works out what the waitress will hold once her queue is done, the rules ask that plan
 * whether a click makes sense, and AddClick drops stations already queued and finds a point that
 * selects the rest. SeatAction adds at most one drag, from a waiting group that can be grabbed to
 * the table BestTable or the tutorial picks. Points found are kept in mPoints between calls.
 */
#include "strategy.h"

#include "pacing.h"

#include <algorithm>

#include "sim/chair.h"
#include "sim/customer.h"
#include "sim/restaurant.h"

namespace {

// The kinds of change an action answers, for its pacing key.
enum TChange {
    kChangeSeat = 1,
    kChangeCheck,
    kChangeServe,
    kChangeHandIn,
    kChangePickUp,
    kChangeOrder,
    kChangeClear,
    kChangeCart,
    kChangeDrinks,
    kChangeGiveDrinks,
};

constexpr int kSearchRadius = 160;  // a station's click area lies this close to its walk point
constexpr int kSearchStep = 4;
constexpr int kThirstyHearts = 3;   // a seated group this unhappy is worth a drink

TIntPoint Middle(const TRect& rect)
{
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// The station a click at the point selects: the restaurant's own order, stations, then plates.
const TStation* StationAt(const TRestaurant& restaurant, TIntPoint point)
{
    const TTutorial& tutorial = restaurant.GetTutorial();
    for (const TStation* station : restaurant.GetStations()) {
        if (station->HitTest(point, tutorial))
            return station;
    }
    // Reached only when no station takes the point. A plate that is not ready is never hit, so
    // ClickPoint gives no point for it.
    for (const auto& plate : restaurant.GetPlates()) {
        if (plate->IsReady() && plate->HitTest(point, tutorial))
            return plate.get();
    }
    return nullptr;
}

// Tells by address whether a station is one of the tables; null for another kind. PlateOf does the
// same for plates, and PlanHands uses both to sort the stops in her queue.
const TTable* TableOf(const TRestaurant& restaurant, const TStation* station)
{
    for (const auto& table : restaurant.GetTables()) {
        if (table.get() == station)
            return table.get();
    }
    return nullptr;
}

const TFoodPlate* PlateOf(const TRestaurant& restaurant, const TStation* station)
{
    for (const auto& plate : restaurant.GetPlates()) {
        if (plate.get() == station)
            return plate.get();
    }
    return nullptr;
}

const TTable* TableNumbered(const TRestaurant& restaurant, int number)
{
    for (const auto& table : restaurant.GetTables()) {
        if (table->GetNumber() == number)
            return table.get();
    }
    return nullptr;
}

int GroupState(const TTable& table)
{
    // -1 stands for an empty table, so callers can compare states without a null check first.
    return table.GetGroup() != nullptr ? table.GetGroup()->GetState() : -1;
}

bool AnyFreePlate(const TRestaurant& restaurant)
{
    for (const auto& plate : restaurant.GetPlates()) {
        if (!plate->IsBusy())
            return true;
    }
    return false;
}

// A plate the waitress has been sent for already: its food is in the plan.
bool IsQueued(const TRestaurant& restaurant, const TStation* station)
{
    const auto& queue = restaurant.GetWaitress().GetQueue();
    return std::find(queue.begin(), queue.end(), station) != queue.end();
}

// A point on one of the group's customers that no group before it in the queue covers (a press
// picks up the first group under it); false when the group is hidden.
bool GrabPoint(const TRestaurant& restaurant, const TCustomerGroup& group, TIntPoint* point)
{
    std::vector<TRect> before;
    for (const auto& other : restaurant.GetGroups()) {
        if (other.get() == &group)
            break;
        for (const auto& customer : other->GetCustomers())
            before.push_back(customer->GetRect());
    }
    for (const auto& customer : group.GetCustomers()) {
        const TRect rect = customer->GetRect();
        const TIntPoint middle = Middle(rect);
        // From the middle outwards, so the press lands well inside the picture.
        for (int radius = 0; radius <= std::max(rect.right - rect.left, rect.bottom - rect.top) / 2; radius += 2) {
            // Only points straight above, below, left and right of the middle are tried. For a
            // picture 40 wide and 60 tall the radius runs to 30, and Contains turns away the
            // sideways points that fall outside.
            for (const TIntPoint candidate : {TIntPoint{middle.x, middle.y - radius}, TIntPoint{middle.x, middle.y + radius},
                                              TIntPoint{middle.x - radius, middle.y}, TIntPoint{middle.x + radius, middle.y}}) {
                if (!rect.Contains(candidate.x, candidate.y))
                    continue;
                bool covered = false;
                for (const TRect& other : before)
                    covered = covered || other.Contains(candidate.x, candidate.y);
                if (!covered) {
                    *point = candidate;
                    return true;
                }
            }
        }
    }
    return false;
}

}  // namespace

int THandsPlan::Free() const
{
    return kWaitressHands - orders - dishes - drinks - static_cast<int>(food.size());
}

bool THandsPlan::HasFood(int table) const
{
    return std::find(food.begin(), food.end(), table) != food.end();
}

// Starts from what the hands hold now and replays the queue in order, changing the plan at each
// stop as the visit would. With empty hands, a queue of a ready table and then the ticket station
// takes orders to 1 and, if a plate is free, back to 0. Tables and plates are read as they are
// now, not as they will be when she arrives.
THandsPlan PlanHands(const TRestaurant& restaurant)
{
    THandsPlan plan;
    const TWaitress& waitress = restaurant.GetWaitress();
    for (int i = 0; i < kWaitressHands; ++i) {
        const TWaitressHand& hand = waitress.GetHand(i);
        if (hand.kind == kItemOrder)
            ++plan.orders;
        else if (hand.kind == kItemDishes)
            ++plan.dishes;
        else if (hand.kind == kItemDrinks)
            ++plan.drinks;
        else if (hand.kind == kItemFood)
            plan.food.push_back(hand.value);
    }
    for (const TStation* station : waitress.GetQueue()) {
        if (station == &restaurant.GetTicketStation()) {
            if (AnyFreePlate(restaurant))
                plan.orders = 0;
        } else if (station == &restaurant.GetDishCart()) {
            // The cart is reckoned to take dishes, drinks and food alike, but orders stay in hand.
            plan.dishes = plan.drinks = 0;
            plan.food.clear();
        } else if (station == &restaurant.GetDrinkStation()) {
            if (plan.Free() > 0)
                ++plan.drinks;
        } else if (const TFoodPlate* plate = PlateOf(restaurant, station)) {
            if (plan.Free() > 0)
                plan.food.push_back(plate->GetTableNumber());
        } else if (const TTable* table = TableOf(restaurant, station)) {
            // One visit does one thing, the first that fits. An ordered group whose food is not in
            // the plan falls through to the later cases and may be given a drink instead.
            const int state = GroupState(*table);
            if (state == kGroupReady && plan.Free() > 0) {
                ++plan.orders;
            } else if (state == kGroupOrdered && plan.HasFood(table->GetNumber())) {
                plan.food.erase(std::find(plan.food.begin(), plan.food.end(), table->GetNumber()));
            } else if (table->IsDirty() && plan.Free() > 0) {
                ++plan.dishes;
            } else if (table->GetGroup() != nullptr && plan.drinks > 0) {
                --plan.drinks;
            }
        }
    }
    return plan;
}

// Fewest seats first, then most chairs in the customers' colours, then the earlier table; null
// when no table can take them. For two customers a free two-seater with no match beats a
// four-seater with two.
const TTable* BestTable(const TRestaurant& restaurant, const std::vector<int>& colours)
{
    const TTutorial& tutorial = restaurant.GetTutorial();
    const int count = static_cast<int>(colours.size());
    const TTable* best = nullptr;
    int bestSeats = 0;
    int bestMatches = -1;
    for (const auto& entry : restaurant.GetTables()) {
        const TTable& table = *entry;
        if (table.GetGroup() != nullptr || table.IsDirty() || table.GetSeatCount() < count ||
            !tutorial.CanSeatAt(table.GetNumber()))
            continue;
        // A copy, so that each customer is struck off once matched: colours 2 and 2 against three
        // chairs of colour 2 make 2 matches, not 3.
        std::vector<int> left = colours;
        int matches = 0;
        for (const auto& chair : table.GetChairs()) {
            auto same = std::find(left.begin(), left.end(), chair->GetColour());
            if (same == left.end())
                continue;
            left.erase(same);
            ++matches;
        }
        const int seats = table.GetSeatCount();
        if (best == nullptr || seats < bestSeats || (seats == bestSeats && matches > bestMatches)) {
            best = &table;
            bestSeats = seats;
            bestMatches = matches;
        }
    }
    return best;
}

bool TFloorStrategy::SeatAction(const TRestaurant& restaurant, TFloorAction* action) const
{
    const TTutorial& tutorial = restaurant.GetTutorial();
    if (!tutorial.CanDragGroups() || restaurant.GetHold().group != nullptr)
        return false;
    // The tutorial names the table of the seating step that follows the pick-up.
    int tutorialTable = kTutorialAnyKey;
    // The bound keeps the look ahead within the tutorial's steps. Unless a pick-up is followed by
    // seating, the choice stays with BestTable.
    if (tutorial.IsActive() && tutorial.GetCurrentStep() + 1 < kTutorialStepCount) {
        const TTutorialStep& next = tutorial.GetStep(tutorial.GetCurrentStep() + 1);
        if (tutorial.GetStep(tutorial.GetCurrentStep()).kind == kTutorialPickUpGroup && next.kind == kTutorialSeatGroup)
            tutorialTable = next.key;
    }
    int visited = 0;
    for (const auto& group : restaurant.GetGroups()) {
        // Counts skipped groups too, so only the first kVisibleQueueGroups entries are looked at.
        if (visited++ >= kVisibleQueueGroups)
            break;
        if (group->IsAtTable() || group->GetState() != kGroupWaiting || group->GetCustomers().empty())
            continue;
        std::vector<int> colours;
        for (const auto& customer : group->GetCustomers())
            colours.push_back(customer->GetColour());
        const TTable* table = BestTable(restaurant, colours);
        if (tutorialTable != kTutorialAnyKey) {
            // The named table replaces the best one, so the tests for empty, clean and large
            // enough are made again here; if it fails them the group waits.
            table = TableNumbered(restaurant, tutorialTable);
            if (table != nullptr && (table->GetGroup() != nullptr || table->IsDirty() ||
                                     table->GetSeatCount() < static_cast<int>(colours.size())))
                table = nullptr;
        }
        // The longest-waiting group that a table takes goes first; one no free table takes waits.
        if (table == nullptr || !GrabPoint(restaurant, *group, &action->from))
            continue;
        action->kind = kFloorDrag;
        action->to = Middle(table->GetDropRect());
        // The table is part of the key: if the choice moves from table 3 to table 5, the key is
        // new and its reaction time starts again.
        action->key = ChangeKey(kChangeSeat, reinterpret_cast<uintptr_t>(group.get()), table->GetNumber());
        return true;
    }
    return false;
}

bool TFloorStrategy::ClickPoint(const TRestaurant& restaurant, const TStation* station, TIntPoint hint,
                                TIntPoint* point)
{
    auto known = mPoints.find(station);
    if (known != mPoints.end()) {
        *point = known->second;
        // A kept point is tested on each use, as another station may take the click or a plate may
        // not be ready; then there is no click for now.
        return StationAt(restaurant, *point) == station;
    }
    // Rings around the hint, nearest first, until a point selects the station.
    for (int radius = 0; radius <= kSearchRadius; radius += kSearchStep) {
        for (int dy = -radius; dy <= radius; dy += kSearchStep) {
            for (int dx = -radius; dx <= radius; dx += kSearchStep) {
                // Leaves only the edge of the square, since the inside was tried at smaller radii:
                // radius 8 visits 25 offsets and tests 16.
                if (std::max(std::abs(dx), std::abs(dy)) != radius)
                    continue;
                const TIntPoint candidate{hint.x + dx, hint.y + dy};
                if (StationAt(restaurant, candidate) != station)
                    continue;
                // Kept only on success, so a station not found is searched for again on the next
                // call.
                mPoints[station] = candidate;
                *point = candidate;
                return true;
            }
        }
    }
    return false;
}

void TFloorStrategy::AddClick(const TRestaurant& restaurant, const TStation* station, TIntPoint hint, int kind,
                              uint64_t thing, int state, std::vector<TFloorAction>& actions)
{
    TFloorAction action;
    if (IsQueued(restaurant, station) || !ClickPoint(restaurant, station, hint, &action.from))
        return;
    action.kind = kFloorClick;
    action.to = action.from;
    action.key = ChangeKey(kind, thing, state);
    actions.push_back(action);
}

std::vector<TFloorAction> TFloorStrategy::Choose(const TRestaurant& restaurant)
{
    std::vector<TFloorAction> actions;
    TFloorAction seat;
    const bool seating = SeatAction(restaurant, &seat);
    const TWaitress& waitress = restaurant.GetWaitress();
    // While she walks to what she has to do, seating comes first: it costs her nothing.
    if (seating && !waitress.GetQueue().empty())
        actions.push_back(seat);
    // A full queue allows no more clicks, but seating is still offered because it takes no place
    // in the queue.
    if (waitress.GetQueue().size() < kMaxQueued) {
        // Not updated as clicks are added, so with one free hand two plates, an order and a dirty
        // table can all be listed. The list is a ranking, not a set that fits together.
        const THandsPlan plan = PlanHands(restaurant);
        const TStation* ticket = &restaurant.GetTicketStation();
        const TStation* cart = &restaurant.GetDishCart();
        TIntPoint at;
        for (const auto& table : restaurant.GetTables()) {
            if (GroupState(*table) == kGroupCheck)
                AddClick(restaurant, table.get(), Middle(table->GetRect()), kChangeCheck, table->GetNumber(), 0, actions);
        }
        for (const auto& table : restaurant.GetTables()) {
            if (GroupState(*table) == kGroupOrdered && plan.HasFood(table->GetNumber()))
                AddClick(restaurant, table.get(), Middle(table->GetRect()), kChangeServe, table->GetNumber(), 0, actions);
        }
        if (plan.orders > 0 && AnyFreePlate(restaurant)) {
            ticket->GetPosition(at);
            // The number of orders goes into the key, so one more order in the plan shows as a new
            // change.
            AddClick(restaurant, ticket, at, kChangeHandIn, 0, plan.orders, actions);
        }
        if (plan.Free() > 0) {
            for (const auto& plate : restaurant.GetPlates()) {
                const TTable* table = TableNumbered(restaurant, plate->GetTableNumber());
                // Passes over food whose group is not in the ordered state, and food for a table
                // the plan already has food for, which would fill a second hand for one group.
                if (!plate->IsReady() || table == nullptr || GroupState(*table) != kGroupOrdered ||
                    plan.HasFood(plate->GetTableNumber()))
                    continue;
                plate->GetPosition(at);
                AddClick(restaurant, plate.get(), at, kChangePickUp, reinterpret_cast<uintptr_t>(plate.get()), 0,
                         actions);
            }
            for (const auto& table : restaurant.GetTables()) {
                if (GroupState(*table) == kGroupReady)
                    AddClick(restaurant, table.get(), Middle(table->GetRect()), kChangeOrder, table->GetNumber(), 0,
                             actions);
            }
            for (const auto& table : restaurant.GetTables()) {
                if (table->IsDirty())
                    AddClick(restaurant, table.get(), Middle(table->GetRect()), kChangeClear, table->GetNumber(), 0,
                             actions);
            }
        }
        // Either there are dishes to drop, or the hands are full with food among the load and no
        // order to hand in, and emptying them is the way to free one. It ranks below serving
        // because the cart would take the food as well.
        if (plan.dishes > 0 || (plan.Free() == 0 && plan.orders == 0 && !plan.food.empty())) {
            cart->GetPosition(at);
            AddClick(restaurant, cart, at, kChangeCart, 0, plan.dishes, actions);
        }
        const TDrinkStation& drinks = restaurant.GetDrinkStation();
        if (drinks.IsEnabled()) {
            // The unhappiest seated group gets a drink in hand; one is fetched only for a group
            // that needs cheering up.
            const TTable* unhappiest = nullptr;
            for (const auto& table : restaurant.GetTables()) {
                const TCustomerGroup* group = table->GetGroup();
                // Relies on the order of the states: from kGroupScoring on, a group gets no drink.
                if (group == nullptr || group->AreDrinksPending() || GroupState(*table) >= kGroupScoring)
                    continue;
                if (unhappiest == nullptr || group->GetHearts() < unhappiest->GetGroup()->GetHearts())
                    unhappiest = table.get();
            }
            // A drink in the plan goes to the unhappiest group whatever its hearts. Fetching one
            // needs 3 hearts or fewer, a ready station, a free hand and no drink in the plan, so
            // if the lowest group has 4 none is fetched.
            if (unhappiest != nullptr && plan.drinks > 0) {
                AddClick(restaurant, unhappiest, Middle(unhappiest->GetRect()), kChangeGiveDrinks,
                         unhappiest->GetNumber(), 0, actions);
            } else if (unhappiest != nullptr && unhappiest->GetGroup()->GetHearts() <= kThirstyHearts &&
                       drinks.IsReady() && plan.Free() > 0 && plan.drinks == 0) {
                drinks.GetPosition(at);
                AddClick(restaurant, &drinks, at, kChangeDrinks, 0, 0, actions);
            }
        }
    }
    // With an empty queue she is idle, so work for her ranks above seating. This test and the
    // earlier one exclude each other, so the drag is listed once at most.
    if (seating && waitress.GetQueue().empty())
        actions.push_back(seat);
    return actions;
}
