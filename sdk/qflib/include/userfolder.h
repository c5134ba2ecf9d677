// The per-user data folder of a game.
#pragma once

// 0 on success with buffer holding the folder (trailing '/'), the size needed when the buffer
// is too small, -1 on failure (null name or buffer, no data folder).
int GetUserDataFolder(bool allUsers, const char* gameName, char* buffer, int bufferSize);
