// The restaurant of a mode's first level over the shipped data, started, for the tests that play
// on a real floor (with a TShippedPlatform alive around it).
#pragma once
#include <memory>

#include "data/datafiles.h"
#include "sim/restaurant.h"

namespace fixtures {

// The first level of restaurant 1 in the mode, started (its tables laid out, its clock at 0).
inline std::unique_ptr<TRestaurant> StartShippedRestaurant(int mode, const TDataFiles& files, const TXmlNode& settings,
                                                           TRestaurantHost& host)
{
    auto level = std::make_unique<TLevel>(mode, files);
    level->Load(0, 0);
    auto restaurant = std::make_unique<TRestaurant>(settings, std::move(level), files, host);
    restaurant->StartLevel();
    return restaurant;
}

}  // namespace fixtures
