// What the upgrade picker needs of the restaurant whose power-ups it offers.
#pragma once
#include "tstring.h"

#include "sim/powerups.h"

class TUpgradeOwner {
public:
    virtual ~TUpgradeOwner() = default;
    // The level has a table upgrade left.
    virtual bool HasNewTable() = 0;
    virtual TPowerups& GetPowerups() = 0;
    // Buys the power-up (or "table") for the restaurant.
    virtual void ApplyPowerup(const TString& name) = 0;
};
