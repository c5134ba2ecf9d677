// The folder-copy helper: replaces <target>/<name> by <source>/game.
#pragma once

#include <string>

namespace relaycopy {

// Exit codes: 0 only when the new folder is in place and the old one is gone.
constexpr int kExitOk = 0;
constexpr int kExitUsage = 2;        // arguments refused; nothing touched
constexpr int kExitNoGame = 3;       // the source holds no "game" folder; nothing touched
constexpr int kExitFailed = 4;       // the move failed; the old folder is back in place
constexpr int kExitCleanupFailed = 5; // the new folder is in place, part of the old one is left aside
constexpr int kExitNotAFolder = 6;    // the name in the target is something else than a folder; nothing touched

// Longest path the helper accepts (the Linux PATH_MAX, terminator excluded).
constexpr std::size_t kMaxPathLength = 4095;

struct TRelayArgs {
    std::string mName;   // one path component inside the target
    std::string mSource; // the folder that holds "game"
    std::string mTarget; // the folder that holds the old game folder; may contain blanks
};

// Joins the program's arguments (after its name) with single blanks: the command-line text.
std::string JoinArguments(int argc, const char* const* argv);

// Splits "name source target..." as the installer writes it: the name and the source are
// single words, the target is the rest of the text. False when a piece is missing or empty.
bool ParseCommandLine(const std::string& text, TRelayArgs& args);

// True for a name that stays inside its folder: one component, not "." or "..".
bool IsSafeFolderName(const std::string& name);

// Replaces the old folder by the new one; returns one of the exit codes above.
int ReplaceGameFolder(const TRelayArgs& args);

// The whole program: arguments in, exit code out.
int RunRelayCopy(int argc, const char* const* argv);

} // namespace relaycopy
