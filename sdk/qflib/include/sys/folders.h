// The folders of the user and of the process.
#pragma once
#include <string>
#include <string_view>

namespace sys {

// The user's data folder: $XDG_DATA_HOME, else $HOME/.local/share; empty when neither is set.
std::string UserDataHome();
// The user's runtime folder ($XDG_RUNTIME_DIR); empty when unset.
std::string RuntimeFolder();
// The current folder, without a trailing '/'; empty when it cannot be read.
std::string CurrentFolder();
bool ChangeFolder(std::string_view path);
// True when a file or folder of that name exists (symbolic links are not followed).
bool EntryExists(std::string_view path);

} // namespace sys
