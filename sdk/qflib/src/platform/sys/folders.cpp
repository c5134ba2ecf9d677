/*
 * Looks up per-user folders from the environment, and wraps the working-folder and existence
 * calls. A variable that is unset or not absolute is ignored, and an empty string means no folder
 * was found.
 */
#include "sys/folders.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sys {

std::string UserDataHome()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') return {};
    return std::string(home) + "/.local/share";
}

std::string RuntimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || runtime[0] != '/') return {};
    return runtime;
}

std::string CurrentFolder()
{
    char buffer[PATH_MAX];
    if (getcwd(buffer, sizeof buffer) == nullptr) return {};
    return buffer;
}

bool ChangeFolder(std::string_view path)
{
    return chdir(std::string(path).c_str()) == 0;
}

bool EntryExists(std::string_view path)
{
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an entry.
    return lstat(std::string(path).c_str(), &st) == 0;
}

} // namespace sys
