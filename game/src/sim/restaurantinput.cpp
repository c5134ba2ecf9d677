// The restaurant's input: the hold on a waiting group and the clicks that send the waitress.
#include "sim/restaurant.h"

// The restaurant as the queue input's host: the tutorial's rules, the pointer through the view.
class TRestaurantInput {
public:
    // Keeps just a reference, so an adapter is made on the stack for each mouse call. It is a
    // friend of TRestaurant, which lets it reach the tutorial, the host and Seat.
    explicit TRestaurantInput(TRestaurant& restaurant) : mRestaurant(restaurant) {}
    bool CanDragGroups() const { return mRestaurant.mTutorial.CanDragGroups(); }
    bool CanSeatAt(int number) const { return mRestaurant.mTutorial.CanSeatAt(number); }
    void ReportPickUp() { mRestaurant.mTutorial.OnEvent(kTutorialPickUpGroup, kTutorialAnyKey); }
    void ReportSeat(int number) { mRestaurant.mTutorial.OnEvent(kTutorialSeatGroup, number); }
    void Capture(bool take) { mRestaurant.mHost.CapturePointer(take); }
    void SetCursor(int index) { mRestaurant.mHost.SetCursor(index); }
    bool ClickStation(TIntPoint point) { return mRestaurant.ClickStation(point); }
    bool IsStationAt(TIntPoint point) const { return mRestaurant.IsStationAt(point); }
    void PressClick() { mRestaurant.mHost.PressClick(); }
    void OnSeated(std::unique_ptr<TCustomerGroup> group, TTable* table) { mRestaurant.Seat(std::move(group), table); }

private:
    TRestaurant& mRestaurant;
};

// A hold can begin only during play. MouseMove and MouseUp do not test the phase, so a drag that
// began in play can still be finished after the phase changes.
bool TRestaurant::MouseDown(TIntPoint point)
{
    if (mPhase.phase != kPhasePlaying)
        return false;
    TRestaurantInput input(*this);
    return QueueMouseDown(point, mGroups, mHold, input);
}

bool TRestaurant::MouseMove(TIntPoint point)
{
    TRestaurantInput input(*this);
    return QueueMouseMove(point, mGroups, mTables, mHold, input);
}

bool TRestaurant::MouseUp()
{
    TRestaurantInput input(*this);
    return QueueMouseUp(mGroups, mHold, input);
}

void TRestaurant::Seat(std::unique_ptr<TCustomerGroup> group, TTable* table)
{
    // Kept because the move leaves group empty, while the state is set only after the table has
    // taken the group over.
    TCustomerGroup* seated = group.get();
    table->SeatGroup(std::move(group), *mScore);
    seated->SetState(kGroupDeciding, !mTutorial.IsActive());
    mHost.GroupSeated();
}

// Stations win over plates, and among stations the first in mStations wins. Plates that are not
// ready are passed over; null means that nothing was hit.
TStation* TRestaurant::StationAt(TIntPoint point) const
{
    for (TStation* station : mStations) {
        if (station->HitTest(point, mTutorial))
            return station;
    }
    for (const auto& plate : mPlates) {
        if (plate->IsReady() && plate->HitTest(point, mTutorial))
            return plate.get();
    }
    return nullptr;
}

bool TRestaurant::ClickStation(TIntPoint point)
{
    TStation* station = StationAt(point);
    if (station == nullptr)
        return false;
    // A click that hits nothing returns earlier and leaves the podium's effect running.
    mPodium.StopEffect();
    mWaitress->QueueStation(station);
    return true;
}

bool TRestaurant::IsStationAt(TIntPoint point) const
{
    return StationAt(point) != nullptr;
}
