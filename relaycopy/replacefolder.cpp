#include "relaycopy.h"
#include "removetree.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace relaycopy {
namespace {

// Tries before giving up on finding a free name to put the old folder aside.
constexpr int kMaxAsideAttempts = 100;

// Renames without ever replacing what is at the destination.
bool RenameNoReplace(int fromDir, const std::string& from, int toDir, const std::string& to)
{
    if (renameat2(fromDir, from.c_str(), toDir, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace flag: check, then rename.
    struct stat st;
    if (fstatat(toDir, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return renameat(fromDir, from.c_str(), toDir, to.c_str()) == 0;
}

bool EntryExists(int dirFd, const std::string& name)
{
    struct stat st;
    return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// A folder, or a link to one: what an installed game folder may be. Files are not replaced.
bool IsFolderEntry(int dirFd, const std::string& name)
{
    struct stat st;
    return fstatat(dirFd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// A real folder, not a link to one: only that is moved into the target.
bool IsRealFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Moves `name` of the target to a fresh hidden name; returns that name, or empty on failure.
std::string PutAside(int targetFd, const std::string& name)
{
    const std::string stem = ".relaycopy-old-" + std::to_string(getpid()) + "-";
    for (int attempt = 0; attempt < kMaxAsideAttempts; ++attempt) {
        const std::string aside = stem + std::to_string(attempt);
        if (RenameNoReplace(targetFd, name, targetFd, aside))
            return aside;
        if (errno != EEXIST && errno != ENOTEMPTY)
            return {};
    }
    return {};
}

class TDirHandle {
public:
    explicit TDirHandle(const std::string& path)
        : mFd(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~TDirHandle() { if (mFd >= 0) close(mFd); }
    TDirHandle(const TDirHandle&) = delete;
    TDirHandle& operator=(const TDirHandle&) = delete;
    int Fd() const { return mFd; }
private:
    int mFd;
};

} // namespace

int ReplaceGameFolder(const TRelayArgs& args)
{
    if (!IsSafeFolderName(args.mName))
        return kExitUsage;
    const std::string newFolder = args.mSource + "/game";
    if (newFolder.size() > kMaxPathLength || args.mTarget.size() + 1 + args.mName.size() > kMaxPathLength)
        return kExitUsage;
    // Without a new game there is nothing to replace the old one by: keep it.
    if (!IsRealFolder(newFolder))
        return kExitNoGame;

    TDirHandle target(args.mTarget);
    if (target.Fd() < 0)
        return kExitFailed;

    std::string aside;
    if (EntryExists(target.Fd(), args.mName)) {
        if (!IsFolderEntry(target.Fd(), args.mName))
            return kExitNotAFolder;
        aside = PutAside(target.Fd(), args.mName);
        if (aside.empty())
            return kExitFailed;
    }
    if (!RenameNoReplace(AT_FDCWD, newFolder, target.Fd(), args.mName)) {
        if (!aside.empty())
            RenameNoReplace(target.Fd(), aside, target.Fd(), args.mName);
        return kExitFailed;
    }
    if (!aside.empty() && !RemoveTree(target.Fd(), aside))
        return kExitCleanupFailed;
    return kExitOk;
}

} // namespace relaycopy
