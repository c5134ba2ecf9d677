// The pictures the screens tool takes, in the order a player meets them.
#pragma once
#include <vector>

#include "shotstage.h"

// Builds every screen, dialog and level state on the stage and takes its picture.
std::vector<TShotReport> TakeAllShots(TShotStage& stage);
