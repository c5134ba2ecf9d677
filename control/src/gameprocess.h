// The game's process: started once, polled, and ended by force when it will not stop.
#pragma once

#include <mutex>
#include <string>
#include <sys/types.h>
#include <vector>

namespace quorvelctl {

class TGameProcess {
public:
    // Starts `program` (an absolute path) with `args`, in the program's own folder, with
    // `channelFd` as its descriptor 3 and QUORVEL_HOST_FD=3, its input empty and its output
    // on the host's error output. False when it could not start.
    bool Start(const std::string& program, const std::vector<std::string>& args, int channelFd);
    // True while the process runs; reaps it once it has ended.
    bool IsRunning();
    // Ends a running process at once.
    void Kill();

private:
    std::mutex mMutex;
    pid_t mPid = 0; // 0 once reaped (or never started), so a reused id is never signalled
};

// The folder part of a path ("/a/b/c" gives "/a/b"); empty when it has none.
std::string FolderOf(const std::string& path);

} // namespace quorvelctl
