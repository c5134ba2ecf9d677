// Everything the waitress can be sent to: tables, food plates and the fixed stations.
#pragma once
#include "displayhandler.h"

class TWaitress;
class TScoreKeeper;
class TTutorial;

constexpr int kWaitressMinY = 190;  // the waitress never walks above this line

// Each station is destroyed through its own class, so the interface has no virtual destructor.
class TStation {
public:
    // The point the waitress walks to.
    virtual void GetPosition(TIntPoint& point) const = 0;
    // Where the waitress's queue checkmark is drawn for this station.
    virtual void GetMarkerPoint(TIntPoint& point) const { GetPosition(point); }
    // Whether a click at the point selects this station now.
    virtual bool HitTest(const TIntPoint& point, const TTutorial& tutorial) const = 0;
    // The station's work when the waitress arrives; false when there was nothing to do.
    virtual bool OnWaitressArrive(TWaitress& waitress, TScoreKeeper& scoreKeeper, TTutorial& tutorial) = 0;

protected:
    ~TStation() = default;
};
