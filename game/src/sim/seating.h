// What a group needs of the table it is placed at: the seats, where customers sit on them, where
// the hearts go, and the chairs' colour bonus.
#pragma once
#include "displayhandler.h"

class TScoreKeeper;

class TSeating {
public:
    virtual ~TSeating() = default;
    // The number of chairs.
    virtual int GetSeatCount() const = 0;
    // The chair whose centre is nearest the point; -1 without chairs.
    virtual int GetNearestSeat(const TIntPoint& point) const = 0;
    virtual void SetSeatTaken(int seat, bool taken) = 0;
    // Where a customer sits on that seat; (0, 0) past the last chair.
    virtual TIntPoint GetSeatPlace(int seat, bool& mirrored) const = 0;
    // Where the seated group's hearts are drawn.
    virtual TIntPoint GetHeartPoint() const = 0;
    // The table's point.
    virtual TIntPoint GetPosition() const = 0;
    virtual int GetNumber() const = 0;
    // The colour chain of the chair at that seat; false past the last chair.
    virtual bool ScoreChair(int seat, int colour, TScoreKeeper& scoreKeeper) = 0;
};
