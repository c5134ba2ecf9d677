#include "gamelauncher.h"

#include <unistd.h>

#include <chrono>

namespace quorvelctl {

TGameLauncher::~TGameLauncher()
{
    if (IsStarted())
        Stop(kStopGameTimeoutMs);
}

void TGameLauncher::Start(std::string program, std::vector<std::string> args, int channelFd,
                          std::function<void()> onEnded)
{
    if (IsStarted()) {
        close(channelFd);
        return;
    }
    mThread = std::thread(&TGameLauncher::LaunchGameThread, this, std::move(program), std::move(args), channelFd,
                          std::move(onEnded));
}

void TGameLauncher::LaunchGameThread(std::string program, std::vector<std::string> args, int channelFd,
                                     std::function<void()> onEnded)
{
    const bool started = mProcess.Start(program, args, channelFd);
    // Only the game may hold its end, so the control knows who speaks on the channel.
    close(channelFd);
    // A stop that gave up before the process existed could not end it.
    if (started && mKillRequested)
        mProcess.Kill();
    while (mProcess.IsRunning())
        std::this_thread::sleep_for(std::chrono::milliseconds(kGamePollMs));
    mGameEnded = true;
    if (onEnded)
        onEnded();
}

void TGameLauncher::Stop(int timeoutMs)
{
    if (!IsStarted())
        return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!mGameEnded && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(kStopWaitStepMs));
    if (!mGameEnded) {
        mKillRequested = true;
        mProcess.Kill();
    }
    mThread.join();
}

} // namespace quorvelctl
