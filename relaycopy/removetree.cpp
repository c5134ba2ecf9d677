#include "removetree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace relaycopy {
namespace {

bool RemoveEntry(int dirFd, const char* name, int depth);

// Empties the folder open as `fd` (taken over and closed here).
bool RemoveContents(int fd, int depth)
{
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    // Names are gathered first: a folder's listing is not stable while it is being emptied.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    bool ok = true;
    for (const std::string& name : names)
        ok = RemoveEntry(dirfd(dir), name.c_str(), depth + 1) && ok;
    closedir(dir);
    return ok;
}

bool RemoveEntry(int dirFd, const char* name, int depth)
{
    if (depth > kMaxTreeDepth)
        return false;
    // O_NOFOLLOW makes a link (or anything that became one meanwhile) fail here and be unlinked.
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return true;
        if (errno != ENOTDIR && errno != ELOOP)
            return false;
        return unlinkat(dirFd, name, 0) == 0 || errno == ENOENT;
    }
    const bool emptied = RemoveContents(fd, depth);
    return emptied && (unlinkat(dirFd, name, AT_REMOVEDIR) == 0 || errno == ENOENT);
}

} // namespace

bool RemoveTree(int dirFd, const std::string& name)
{
    return RemoveEntry(dirFd, name.c_str(), 0);
}

} // namespace relaycopy
