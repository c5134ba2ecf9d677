// Paths as the engine writes them ('\' separators) turned into paths of this system.
#pragma once
#include <string>
#include <string_view>

namespace sys {

// Every '\' becomes '/'.
std::string NativePath(std::string_view path);

// Folder of the running program, with a trailing '/'.
std::string ProgramFolder();

// Full path of the running program.
std::string ProgramPath();

} // namespace sys
