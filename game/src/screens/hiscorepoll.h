// What the high-score screen and its submit dialog share in following the high-score client.
#pragma once
#include <cstdint>

constexpr int32_t kHiscorePollPeriodMs = 20;
constexpr int kHiscoreMessageSize = 512;  // the client's message buffer
