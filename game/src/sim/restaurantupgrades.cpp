// What the bought upgrades do to the restaurant, and their return after a level start.
#include "sim/restaurant.h"

#include <algorithm>

void TRestaurant::ApplyStereo(float multiplier)
{
    for (auto& group : mGroups)
        group->SetStereoMultiplier(multiplier);
    // A seated group is owned by its table, so it has to be reached through the tables as well as
    // through mGroups.
    for (auto& table : mTables) {
        if (table->GetGroup() != nullptr)
            table->GetGroup()->SetStereoMultiplier(multiplier);
    }
    mLevel->SetStereoMultiplier(multiplier);
}

void TRestaurant::ApplyMaitred(float multiplier)
{
    for (auto& group : mGroups)
        group->SetMaitredMultiplier(multiplier);
    mLevel->SetMaitredMultiplier(multiplier);
    mMaitred = true;
}

void TRestaurant::ApplyOven(float seconds)
{
    for (const auto& plate : mPlates)
        plate->SetReadyTime(seconds);
}

void TRestaurant::EnableDrinkStation(float refreshSeconds, int mood)
{
    mDrinkStation.Enable(refreshSeconds, mood);
}

void TRestaurant::EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds, int moodPoints)
{
    mPodium.Enable(chargeSeconds, activeSeconds, delaySeconds, moodPoints);
}

void TRestaurant::AddUpgradeTable()
{
    // Compares the layout point, not the current one, because a table may move up to meet the path
    // grid when it is built.
    const auto exists = [this](int x, int y) {
        for (const auto& table : mTables) {
            if (table->GetLayoutX() == x && table->GetLayoutY() == y)
                return true;
        }
        return false;
    };
    for (const TTablePlacement& p : mLevel->NextUpgradeTables(exists)) {
        // The size is read before the new table joins the list, so the number equals its index: a
        // sixth table gets number 5.
        mTables.push_back(
            std::make_unique<TTable>(static_cast<int>(mTables.size()), p.seatCount, p.colours, p.x, p.y));
    }
    // Runs after the loop so that the waitress and the station list take in the complete set of
    // tables.
    mWaitress->BlockTables(mTables);
    RebuildStationList();
}

void TRestaurant::ReapplyUpgrades()
{
    // Buying again at the level already reached applies that level's numbers once more.
    std::vector<TString> bought;
    // Names are collected first, without duplicates, so a name shared by several entries is
    // applied once below.
    for (TPowerup& powerup : mPowerups.GetPowerups()) {
        if (powerup.level <= 0 || std::find(bought.begin(), bought.end(), powerup.name) != bought.end())
            continue;
        bought.push_back(powerup.name);
    }
    for (const TString& name : bought) {
        for (TPowerup& powerup : mPowerups.GetPowerups()) {
            // An entry at level 2 drops to 1, so that Apply buys level 2 again rather than level
            // 3.
            if (powerup.name == name)
                --powerup.level;
        }
        mPowerups.Apply(name, *this);
    }
}
