// The player's hold on a waiting customer group: picking it up from the visible front of the
// queue, previewing it on a table that can take it, seating it or sending it home; and the
// queue's layout. Written over the group and table classes (held by plain or owning pointers)
// so that it is testable on its own.
#pragma once
#include <utility>

#include "displayhandler.h"
#include "rect.h"

#include "sim/cursors.h"

constexpr int kVisibleQueueGroups = 8;  // only these can be picked up, highlighted and are drawn
constexpr int kQueueX = 50;
constexpr int kQueueFrontY = 500;
constexpr int kQueueSpacing = 40;
constexpr int kDragNone = 0;
constexpr int kDragHolding = 1;

// The host (the level screen) answers: CanDragGroups(), CanSeatAt(number), ReportPickUp() on
// every move while a group is held, ReportSeat(number), Capture(take), SetCursor(index),
// ClickStation(point) (queues the station under the point, false when none), IsStationAt(point)
// (a station or ready plate), PressClick(), and OnSeated(entry, table) (the group, taken out of
// the queue as its entry, sits down: scores, its deciding state, the seating sound).

// The drag state kept by the restaurant.
template <class Group, class Table>
struct TQueueHold {
    int state = kDragNone;
    Group* group = nullptr;
    Table* preview = nullptr;
    TIntPoint home;
    TIntPoint grab;

    // Ends any hold at once (a level reset); the caller releases the capture.
    void Clear()
    {
        if (preview != nullptr)
            preview->SetPreviewGroup(nullptr);
        *this = TQueueHold();
    }
};

// Places the waiting groups from the front (50, 500) up in steps of 40; the held group keeps
// hanging under the pointer and only its home point moves.
// Takes the group's entry out of the queue; an empty entry when it is not there.
template <class Queue, class Group>
typename Queue::value_type TakeFromQueue(Queue& queue, Group* group)
{
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (&**it != group)
            continue;
        typename Queue::value_type entry = std::move(*it);
        queue.erase(it);
        return entry;
    }
    return typename Queue::value_type();
}

template <class Queue, class Group, class Table>
void LayoutQueue(Queue& queue, TQueueHold<Group, Table>& hold)
{
    int y = kQueueFrontY;
    for (auto& entry : queue) {
        Group* group = &*entry;
        if (hold.state == kDragHolding && hold.group == group)
            hold.home = TIntPoint{kQueueX, y};
        else
            group->MoveTo(TIntPoint{kQueueX, y});
        y -= kQueueSpacing;
    }
}

// The first eight groups that are not at a table, the eighth first and the front last.
template <class Queue>
void DrawQueue(const Queue& queue)
{
    const int count = static_cast<int>(queue.size());
    int skip = count - kVisibleQueueGroups;
    for (auto it = queue.rbegin(); it != queue.rend(); ++it) {
        if (skip-- > 0)
            continue;
        if (!(*it)->IsAtTable())
            (*it)->Draw(false);
    }
}

template <class Queue, class Group, class Table, class Host>
bool QueueMouseDown(TIntPoint point, Queue& queue, TQueueHold<Group, Table>& hold, Host& host)
{
    hold.state = kDragNone;
    for (auto& entry : queue)
        entry->ClearRollover();
    if (host.CanDragGroups()) {
        int visited = 0;
        for (auto& entry : queue) {
            Group* group = &*entry;
            if (visited++ >= kVisibleQueueGroups)
                break;
            if (!group->FindCustomerAt(point))
                continue;
            hold.state = kDragHolding;
            hold.group = group;
            hold.home = group->GetPosition();
            hold.grab = TIntPoint{point.x - hold.home.x, point.y - hold.home.y};
            host.Capture(true);
            host.SetCursor(kCursorGrab);
            return true;
        }
    }
    if (!host.ClickStation(point))
        return false;
    host.PressClick();
    return true;
}

template <class Group, class Table, class Host>
bool TableAccepts(const Table& table, const Group& group, TIntPoint point, Host& host)
{
    if (table.GetGroup() != nullptr || table.IsDirty() || table.GetSeatCount() < group.GetCustomerCount())
        return false;
    return table.GetDropRect().Contains(point.x, point.y) && host.CanSeatAt(table.GetNumber());
}

template <class Queue, class Tables, class Group, class Table, class Host>
bool QueueMouseMove(TIntPoint point, Queue& queue, Tables& tables, TQueueHold<Group, Table>& hold, Host& host)
{
    if (hold.state == kDragHolding && hold.group != nullptr) {
        host.ReportPickUp();
        for (auto& entry : tables) {
            Table* table = &*entry;
            if (!TableAccepts(*table, *hold.group, point, host))
                continue;
            if (hold.preview != nullptr && hold.preview != table)
                hold.preview->SetPreviewGroup(nullptr);
            hold.preview = table;
            table->SetPreviewGroup(hold.group);
            hold.group->PlaceAtTable(point, *table);
            return false;
        }
        if (hold.preview != nullptr)
            hold.preview->SetPreviewGroup(nullptr);
        hold.group->MoveTo(TIntPoint{point.x - hold.grab.x, point.y - hold.grab.y});
        hold.preview = nullptr;
        return false;
    }
    for (auto& entry : queue)
        entry->ClearRollover();
    if (host.CanDragGroups()) {
        int visited = 0;
        for (auto& entry : queue) {
            if (visited++ >= kVisibleQueueGroups)
                break;
            if (entry->HighlightCustomerAt(point)) {
                host.SetCursor(kCursorOpen);
                return false;
            }
        }
    }
    host.SetCursor(host.IsStationAt(point) ? kCursorClick : kCursorArrow);
    return false;
}

template <class Queue, class Group, class Table, class Host>
bool QueueMouseUp(Queue& queue, TQueueHold<Group, Table>& hold, Host& host)
{
    if (hold.state == kDragHolding && hold.group != nullptr) {
        Group* group = hold.group;
        if (group->IsAtTable() && hold.preview != nullptr) {
            Table* table = hold.preview;
            host.ReportSeat(table->GetNumber());
            auto entry = TakeFromQueue(queue, group);
            hold.group = nullptr;
            LayoutQueue(queue, hold);
            host.OnSeated(std::move(entry), table);
        } else {
            if (hold.preview != nullptr)
                hold.preview->SetPreviewGroup(nullptr);
            group->MoveTo(hold.home);
        }
        hold.preview = nullptr;
        hold.group = nullptr;
        host.Capture(false);
    }
    hold.state = kDragNone;
    return false;
}
