// The outside high-score library's seven entry points (zero-terminated 8-bit texts).
#pragma once

extern "C" {
using HiscoreServerCreateLocalServerFn = void* (*)();
using HiscoreServerRequestCategoryInformationFn = void (*)(void* server, const char* game);
// tableId and userName may be null.
using HiscoreServerRequestScoresFn = void (*)(void* server, const char* game, const char* category,
                                              const char* tableId, const char* userName);
using HiscoreServerSubmitScoreFn = void (*)(void* server, const char* game, const char* category, const char* name,
                                            const char* password, const char* guid, const char* ver,
                                            const char* data, int score, const char* keyText);
// 0 pending, 1 complete, anything else failed.
using HiscoreServerGetStatusFn = int (*)(void* server);
// The answer in the service's answer format.
using HiscoreServerGetContentsFn = const char* (*)(void* server);
using HiscoreServerFreeLocalServerFn = void (*)(void* server);
}

constexpr char kHiscoreLibraryName[] = "qfservlet_stub";  // file name without the system's suffix

constexpr int kHiscoreLibraryPending = 0;
constexpr int kHiscoreLibraryComplete = 1;
