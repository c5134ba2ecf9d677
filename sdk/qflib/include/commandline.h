// The command line as whole tokens, and back.
#pragma once
#include <string>
#include <vector>

// The command line split into whole tokens (blanks separate; double quotes group).
std::vector<std::string> SplitCommandLine(const char* commandLine);
// The program's arguments joined into one command line (quoted where they hold blanks).
std::string JoinCommandLine(int argc, const char* const* argv);
