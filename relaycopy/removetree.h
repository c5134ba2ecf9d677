// Removing a folder tree without ever following a symbolic link.
#pragma once

#include <string>

namespace relaycopy {

// Deepest folder nesting removed (each level holds one open descriptor).
constexpr int kMaxTreeDepth = 256;

// Removes the entry `name` of the folder open as `dirFd`, and everything below it when it is a
// folder. A symbolic link is removed itself, never what it points to. True when it is gone.
bool RemoveTree(int dirFd, const std::string& name);

} // namespace relaycopy
