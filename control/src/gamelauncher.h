// The launcher thread: starts the game once and watches it until it ends.
#pragma once

#include "gameprocess.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace quorvelctl {

// How often the launcher looks whether the game still runs, and the step of the stop wait.
constexpr int kGamePollMs = 100;
constexpr int kStopWaitStepMs = 10;
// How long stopping waits for the game to end by itself before it is ended by force.
constexpr int kStopGameTimeoutMs = 5000;

class TGameLauncher {
public:
    TGameLauncher() = default;
    ~TGameLauncher();
    TGameLauncher(const TGameLauncher&) = delete;
    TGameLauncher& operator=(const TGameLauncher&) = delete;

    // Starts the launcher thread, which takes over `channelFd` (the game's end). `onEnded`
    // runs on that thread once the game has ended or could not start.
    void Start(std::string program, std::vector<std::string> args, int channelFd, std::function<void()> onEnded);
    // True from `Start` until `Stop` joined the thread.
    bool IsStarted() const { return mThread.joinable(); }
    // Set by the launcher thread once the game has ended or could not start; readable anywhere.
    bool HasGameEnded() const { return mGameEnded; }
    // Waits for the game to end, at most `timeoutMs`, then ends it by force; joins the thread.
    void Stop(int timeoutMs);

private:
    void LaunchGameThread(std::string program, std::vector<std::string> args, int channelFd,
                          std::function<void()> onEnded);

    TGameProcess mProcess;
    std::thread mThread;
    std::atomic<bool> mGameEnded{false};
    std::atomic<bool> mKillRequested{false};
};

} // namespace quorvelctl
