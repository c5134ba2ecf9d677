// What the upgrade picker needs of the level screen whose power-ups it offers.
#pragma once
#include "sim/powerups.h"
#include "tstring.h"

class TWindow;

class TUpgradeOwner {
public:
    virtual ~TUpgradeOwner() = default;
    // The level has a table upgrade left.
    virtual bool HasNewTable() = 0;
    virtual TPowerups& GetPowerups() = 0;
    // Buys the power-up (or "table") for the level screen.
    virtual void ApplyPowerup(const TString& name) = 0;
    // The level screen's own "upgrade" window, or null.
    virtual TWindow* GetUpgradeWindow() = 0;
};

// The owner interface over a level screen class with HasNewTable, GetPowerups and FindChild.
template <typename Window>
class TUpgradeOwnerOf : public TUpgradeOwner {
public:
    explicit TUpgradeOwnerOf(Window& window) : mWindow(window) {}
    bool HasNewTable() override { return mWindow.HasNewTable(); }
    TPowerups& GetPowerups() override { return mWindow.GetPowerups(); }
    void ApplyPowerup(const TString& name) override { mWindow.GetPowerups().Apply(name, mWindow); }
    TWindow* GetUpgradeWindow() override { return mWindow.FindChild("upgrade", -1); }

private:
    Window& mWindow;
};
