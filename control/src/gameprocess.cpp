/*
 * Starts the game as a child process, watches it and ends it by force. Start prepares arguments,
 * environment and descriptors, and keeps the process id; IsRunning must then be called until it
 * returns false, as it also collects the ended child. The id is shared under one mutex, so Kill
 * may come from another thread than the one polling.
 */
#include "gameprocess.h"
#include "hostchannel.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace quorvelctl {
namespace {

// The host's environment with the channel's variable set (an inherited one is replaced).
std::vector<std::string> GameEnvironment()
{
    // With the '=' in the prefix, variables whose names merely begin the same way are kept.
    const std::string prefix = std::string(hostwire::kFdVariable) + "=";
    std::vector<std::string> env;
    for (char** entry = environ; entry && *entry; ++entry)
        if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0)
            env.emplace_back(*entry);
    env.push_back(prefix + std::to_string(hostwire::kGameFd));
    return env;
}

// The pointers lead into the given strings, which must stay alive and unchanged until the spawn is
// done. The closing null ends the list, as exec requires.
std::vector<char*> PointersTo(std::vector<std::string>& texts)
{
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

// "/a/b/game" gives "/a/b", "/game" gives "/", and a path without a slash gives an empty text.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool TGameProcess::Start(const std::string& program, const std::vector<std::string>& args, int channelFd)
{
    std::lock_guard<std::mutex> lock(mMutex);
    // One game at a time. The path must be absolute because the child changes its folder before
    // the program is opened.
    if (mPid != 0 || program.empty() || program[0] != '/')
        return false;

    std::vector<std::string> argvTexts{program};
    argvTexts.insert(argvTexts.end(), args.begin(), args.end());
    std::vector<std::string> envTexts = GameEnvironment();
    std::vector<char*> argv = PointersTo(argvTexts);
    std::vector<char*> envp = PointersTo(envTexts);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child. The channel is copied first, so it survives even
    // if channelFd is 0, which the next action replaces.
    posix_spawn_file_actions_adddup2(&actions, channelFd, kGameChannelFd);
    // The host's input and output are the page's own: the game reads nothing from the input,
    // and what it prints goes with the host's diagnostics, never among what the page runs.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 2, 1);
    // The game starts in its own folder, whatever the host's current one is.
    posix_spawn_file_actions_addchdir_np(&actions, FolderOf(program).c_str());
    pid_t pid = 0;
    const int result = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return false;
    mPid = pid;
    return true;
}

bool TGameProcess::IsRunning()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPid == 0)
        return false;
    int status = 0;
    // WNOHANG returns 0 at once while the child lives. Any other result, an error included, counts
    // as ended.
    const pid_t done = waitpid(mPid, &status, WNOHANG);
    if (done == 0)
        return true;
    // Once collected, the id may go to a new process, so it is forgotten before Kill can use it.
    mPid = 0;
    return false;
}

// Sends the signal without waiting; the id stays until IsRunning collects the child. The lock
// keeps that from happening between the test and the signal.
void TGameProcess::Kill()
{
    std::lock_guard<std::mutex> lock(mMutex);
    if (mPid != 0)
        kill(mPid, SIGKILL);
}

} // namespace quorvelctl
