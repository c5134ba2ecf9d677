/*
 * Drives the queue's mouse handling with plain fakes in place of the real groups, tables and host.
 * A press puts a group into the shared hold, moves carry it and choose a preview table, and the
 * release seats it there or sends it back to its place. The functions take the queue, hold and
 * host as arguments, so each test passes the same fixture objects to every step and reads the
 * result from them. LayoutQueue has to run after a test changes the queue, since popping a group
 * moves nobody.
 */
#include "sim/queueinput.h"

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <vector>

namespace {
// Declared early because PlaceAtTable names the table before its definition.
struct TFakeTable;

// A group that occupies the 20 x 20 square below-right of its point.
struct TFakeGroup {
    TIntPoint point;
    int customers = 2;
    bool atTable = false;
    bool highlighted = false;
    int draws = 0;

    bool FindCustomerAt(const TIntPoint& p) const
    {
        // The right and bottom edges are outside: for a group at (50, 500), x 69 hits and x 70
        // misses.
        return p.x >= point.x && p.x < point.x + 20 && p.y >= point.y && p.y < point.y + 20;
    }
    bool HighlightCustomerAt(const TIntPoint& p)
    {
        highlighted = FindCustomerAt(p);
        return highlighted;
    }
    void ClearRollover() { highlighted = false; }
    TIntPoint GetPosition() const { return point; }
    // Any move takes the group off the table, so atTable stays true only while the last placement
    // was at a table.
    void MoveTo(const TIntPoint& p)
    {
        point = p;
        atTable = false;
    }
    void PlaceAtTable(const TIntPoint&, TFakeTable&) { atTable = true; }
    bool IsAtTable() const { return atTable; }
    int GetCustomerCount() const { return customers; }
    void Draw(bool) { ++draws; }
};

// The tests fill number and seats by position, as in {1, 4}, so these two fields must stay first
// and in this order.
struct TFakeTable {
    int number = 0;
    int seats = 4;
    bool dirty = false;
    TFakeGroup* seated = nullptr;
    TFakeGroup* preview = nullptr;
    // Tables share this rectangle by default, so with several of them the point (350, 350) lies
    // over each, and the choice between them falls to the other conditions.
    TRect drop{300, 300, 400, 400};

    TFakeGroup* GetGroup() const { return seated; }
    bool IsDirty() const { return dirty; }
    int GetSeatCount() const { return seats; }
    TRect GetDropRect() const { return drop; }
    int GetNumber() const { return number; }
    void SetPreviewGroup(TFakeGroup* group) { preview = group; }
};

struct TFakeHost {
    bool canDrag = true;
    int seatOnly = -1;  // the only table the tutorial allows; -1 any
    bool stationHit = false;
    int cursor = 0;
    int captures = 0;
    int pickUps = 0;
    int seatedAt = -1;
    int seatings = 0;
    int presses = 0;
    int clicks = 0;

    bool CanDragGroups() const { return canDrag; }
    bool CanSeatAt(int number) const { return seatOnly < 0 || seatOnly == number; }
    void ReportPickUp() { ++pickUps; }
    void ReportSeat(int number) { seatedAt = number; }
    // Counts takes against releases: 1 while the mouse is held, 0 once it has been given back.
    void Capture(bool take) { captures += take ? 1 : -1; }
    void SetCursor(int index) { cursor = index; }
    bool ClickStation(TIntPoint) { return clicks++, stationHit; }
    bool IsStationAt(TIntPoint) { return stationHit; }
    void PressClick() { ++presses; }
    // Leaves the queue alone, so an empty queue after a drop shows that QueueMouseUp itself took
    // the group out.
    void OnSeated(TFakeGroup* group, TFakeTable* table)
    {
        table->seated = group;
        ++seatings;
    }
};

using THold = TQueueHold<TFakeGroup, TFakeTable>;

class QueueInput : public ::testing::Test {
protected:
    // May run twice in a test. The groups made earlier stay in owned, so At counts over every
    // group made, not over those still waiting.
    void MakeQueue(int count)
    {
        for (int i = 0; i < count; ++i) {
            owned.push_back(std::make_unique<TFakeGroup>());
            queue.push_back(owned.back().get());
        }
        LayoutQueue(queue, hold);
    }
    TFakeGroup* At(int index) { return owned[index].get(); }

    // Owns the groups, while queue, hold and tables keep plain pointers. A group popped from the
    // queue therefore stays alive and can still be checked.
    std::vector<std::unique_ptr<TFakeGroup>> owned;
    std::list<TFakeGroup*> queue;
    std::list<TFakeTable*> tables;
    THold hold;
    TFakeHost host;
};
}  // namespace

TEST_F(QueueInput, OnlyTheFrontEightAreDrawnAndClickableAndTheQueueMovesUp)
{
    MakeQueue(10);
    // The front place is y 500 and each further one is 40 px higher, so the tenth is at 500 - 9 *
    // 40 = 140.
    EXPECT_EQ(At(0)->point.y, 500);
    EXPECT_EQ(At(9)->point.y, 140);
    DrawQueue(queue);
    EXPECT_EQ(At(7)->draws, 1);
    EXPECT_EQ(At(8)->draws, 0);
    EXPECT_EQ(At(9)->draws, 0);

    // The point lies inside the ninth group's square, so only its place in the queue can make the
    // press miss.
    const TIntPoint ninth{At(8)->point.x + 5, At(8)->point.y + 5};
    EXPECT_FALSE(QueueMouseDown(ninth, queue, hold, host));
    EXPECT_EQ(hold.state, kDragNone);

    queue.pop_front();
    LayoutQueue(queue, hold);
    // The ninth group is now eighth: 500 - 7 * 40 = 220, the last place that is drawn.
    EXPECT_EQ(At(8)->point.y, 220);
    DrawQueue(queue);
    EXPECT_EQ(At(8)->draws, 1);
}

TEST_F(QueueInput, APreviewNeedsAFreeCleanTableWithEnoughSeats)
{
    MakeQueue(1);
    // Five customers rule out the four seats of small, and dirty has seats enough but is not
    // clean, so only big is left.
    At(0)->customers = 5;
    TFakeTable small{1, 4};
    TFakeTable dirty{2, 6};
    dirty.dirty = true;
    TFakeTable big{3, 6};
    tables = {&small, &dirty, &big};
    ASSERT_TRUE(QueueMouseDown(TIntPoint{55, 505}, queue, hold, host));
    EXPECT_EQ(host.captures, 1);
    EXPECT_EQ(host.cursor, kCursorGrab);

    QueueMouseMove(TIntPoint{350, 350}, queue, tables, hold, host);
    EXPECT_EQ(hold.preview, &big);
    EXPECT_EQ(small.preview, nullptr);
    EXPECT_EQ(dirty.preview, nullptr);
    EXPECT_TRUE(At(0)->atTable);

    // The release takes no point: it seats the group at the preview chosen by the last move.
    QueueMouseUp(queue, hold, host);
    EXPECT_EQ(host.seatings, 1);
    EXPECT_EQ(host.seatedAt, 3);
    EXPECT_EQ(big.seated, At(0));
    EXPECT_TRUE(queue.empty());
    EXPECT_EQ(host.captures, 0) << "the capture is given back";
}

TEST_F(QueueInput, ADropOutsideAnyTableReturnsHomeEvenAfterTheQueueMoved)
{
    MakeQueue(3);
    TFakeTable taken{1, 4};
    TFakeGroup other;
    taken.seated = &other;
    tables = {&taken};
    // The second group stands at (50, 460), so this press grabs it 2 px in from its corner, and
    // the drag keeps that offset.
    ASSERT_TRUE(QueueMouseDown(TIntPoint{52, 462}, queue, hold, host));
    EXPECT_EQ(hold.group, At(1));
    QueueMouseMove(TIntPoint{350, 350}, queue, tables, hold, host);
    EXPECT_EQ(hold.preview, nullptr) << "a table with a group takes no other";
    EXPECT_EQ(At(1)->point.x, 350 - 2);
    EXPECT_EQ(At(1)->point.y, 350 - 2);

    queue.pop_front();
    LayoutQueue(queue, hold);
    EXPECT_EQ(At(1)->point.x, 348) << "the held group stays under the pointer";
    QueueMouseUp(queue, hold, host);
    // Home is the place the group has now, the front, not y 460 where it was picked up.
    EXPECT_EQ(At(1)->point.y, 500);
    EXPECT_EQ(host.seatings, 0);
    EXPECT_GE(host.pickUps, 1);
}

TEST_F(QueueInput, LeavingATableClearsItsPreview)
{
    MakeQueue(1);
    TFakeTable table{1, 4};
    tables = {&table};
    QueueMouseDown(TIntPoint{55, 505}, queue, hold, host);
    QueueMouseMove(TIntPoint{350, 350}, queue, tables, hold, host);
    EXPECT_EQ(table.preview, At(0));
    // The table holds a pointer to the group, so it has to be cleared as soon as the pointer
    // leaves its rectangle.
    QueueMouseMove(TIntPoint{600, 100}, queue, tables, hold, host);
    EXPECT_EQ(table.preview, nullptr);
    EXPECT_FALSE(At(0)->atTable);
}

TEST_F(QueueInput, TheTutorialDecidesWhatMayBeDraggedAndWhere)
{
    MakeQueue(1);
    TFakeTable wrong{1, 4};
    TFakeTable right{2, 4};
    // Both tables lie under the pointer and the forbidden one is first in the list, so the search
    // has to go on past it.
    right.drop = wrong.drop;
    tables = {&wrong, &right};
    host.seatOnly = 2;
    QueueMouseDown(TIntPoint{55, 505}, queue, hold, host);
    QueueMouseMove(TIntPoint{350, 350}, queue, tables, hold, host);
    EXPECT_EQ(hold.preview, &right);
    QueueMouseUp(queue, hold, host);

    // The first group was seated and left the queue, so the new one stands at the front, under the
    // same point.
    MakeQueue(1);
    host.canDrag = false;
    host.stationHit = true;
    EXPECT_TRUE(QueueMouseDown(TIntPoint{55, 505}, queue, hold, host)) << "the press goes to the stations";
    EXPECT_EQ(hold.state, kDragNone);
    // The count runs over the whole test, so 1 also shows that picking up the first group made no
    // press click.
    EXPECT_EQ(host.presses, 1);
}

TEST_F(QueueInput, MovingWithoutAGroupShowsWhatAPressWouldDo)
{
    MakeQueue(1);
    QueueMouseMove(TIntPoint{55, 505}, queue, tables, hold, host);
    EXPECT_EQ(host.cursor, kCursorOpen);
    EXPECT_TRUE(At(0)->highlighted);
    host.stationHit = true;
    QueueMouseMove(TIntPoint{600, 100}, queue, tables, hold, host);
    EXPECT_EQ(host.cursor, kCursorClick);
    EXPECT_FALSE(At(0)->highlighted);
    // With neither a group nor a station under the pointer the cursor falls back to the arrow.
    host.stationHit = false;
    QueueMouseMove(TIntPoint{600, 100}, queue, tables, hold, host);
    EXPECT_EQ(host.cursor, kCursorArrow);
}

TEST_F(QueueInput, AResetEndsTheHoldAndClearsThePreview)
{
    MakeQueue(1);
    TFakeTable table{1, 4};
    tables = {&table};
    QueueMouseDown(TIntPoint{55, 505}, queue, hold, host);
    QueueMouseMove(TIntPoint{350, 350}, queue, tables, hold, host);
    // The table's pointer to the group has to go together with the hold's own, or the table would
    // go on showing a group nobody holds.
    hold.Clear();
    EXPECT_EQ(hold.state, kDragNone);
    EXPECT_EQ(hold.group, nullptr);
    EXPECT_EQ(table.preview, nullptr);
}
