// pagehost drives the built control, which starts the test game over the host channel.
#include "fixtures.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <spawn.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

// POSIX leaves it to the program to declare this variable.
extern char** environ;

using namespace ctltest;

namespace {

// Far above what any step needs; only there so that a fault fails instead of hanging.
constexpr int kLineDeadlineMs = 20000;

// Runs pagehost as a child with its standard input and output on pipes. A test checks Started,
// exchanges lines through Send and ReadLine, closes the input and collects the exit code with
// Wait. A child that was not waited for is killed and reaped by the destructor.
class TPageHostProcess {
public:
    TPageHostProcess(const std::vector<std::string>& args, bool withDisplay)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        // The child must not keep the write end of its own input, or it would see no end of input
        // after CloseInput.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> argvTexts{QF_PAGEHOST};
        argvTexts.insert(argvTexts.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // These pointers lead into argvTexts, so the list must be complete by now: adding a text
        // later could move the strings.
        for (std::string& text : argvTexts)
            argv.push_back(text.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        // Leaving DISPLAY out of a copied list gives the child a headless environment without
        // changing the test's own.
        for (char** entry = environ; *entry; ++entry)
            if (withDisplay || strncmp(*entry, "DISPLAY=", 8) != 0)
                envp.push_back(*entry);
        envp.push_back(nullptr);
        if (posix_spawn(&mPid, QF_PAGEHOST, &actions, nullptr, argv.data(), envp.data()) != 0)
            mPid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        // While this process held the write end, ReadLine could not see the end of the child's
        // output.
        close(out[1]);
        mIn = in[1];
        mOut = out[0];
    }
    ~TPageHostProcess()
    {
        CloseInput();
        if (mOut >= 0)
            close(mOut);
        if (mPid > 0) {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
        }
    }
    bool Started() const { return mPid > 0; }
    // The line is sent as it stands, so the caller supplies the newline. The negation is there
    // because a cast to void alone does not quiet the unused-result warning of GCC.
    void Send(const std::string& line) { (void)!write(mIn, line.data(), line.size()); }
    void CloseInput()
    {
        if (mIn >= 0)
            close(mIn);
        mIn = -1;
    }
    // The next line printed, or "<none>" at the end of output or the deadline.
    std::string ReadLine()
    {
        // One deadline covers the whole line, however many reads it takes.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLineDeadlineMs);
        for (;;) {
            // A read may bring part of a line or several lines. With "A\nB\nC" pending, this call
            // returns A, the next one returns B, and C waits for its newline.
            const std::size_t newline = mPending.find('\n');
            if (newline != std::string::npos) {
                std::string line = mPending.substr(0, newline);
                mPending.erase(0, newline + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            pollfd fd{mOut, POLLIN, 0};
            if (left.count() <= 0 || poll(&fd, 1, static_cast<int>(left.count())) <= 0)
                return "<none>";
            char buffer[512];
            const ssize_t got = read(mOut, buffer, sizeof buffer);
            if (got <= 0)
                return "<none>";
            mPending.append(buffer, static_cast<std::size_t>(got));
        }
    }
    int Wait()
    {
        int status = 0;
        waitpid(mPid, &status, 0);
        // Once reaped, the number may be given to another process, so it is cleared to keep the
        // destructor from killing that one.
        mPid = 0;
        // A child ended by a signal gives -1, which differs from every exit code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
private:
    pid_t mPid = 0;
    int mIn = -1;
    int mOut = -1;
    std::string mPending;
};

class ControlPageHost : public ::testing::TestWithParam<bool> {};

TEST_P(ControlPageHost, EmbedsTheGameFromSessionReadyToGameEnd)
{
    const bool withDisplay = GetParam();
    if (withDisplay && !getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    TGameFolder folder;
    folder.UseTestGame();
    // The module goes beside the quorvelctl folder with the game in it, as in an installed
    // control.
    fs::copy_file(QF_CONTROL_MODULE, folder.Root() / "quorvelctl.so");

    TPageHostProcess page({(folder.Root() / "quorvelctl.so").string(), "DownloadUrl=http://a.example/x",
                           "Orvex=1", "GameData=abc"},
                          withDisplay);
    ASSERT_TRUE(page.Started());
    // The test game prints a GameEnd on its own output and sends several unfit texts before this
    // one. Reading SessionReady first shows that none of them reached the page.
    EXPECT_EQ(page.ReadLine(), "SessionReady(\"<data></data>\")");
    // An unknown name comes first to show that it neither prints a line nor stops the commands
    // after it. GameStart makes the test game send its score and end.
    page.Send("NoSuchMethod\nMuteOff\nGameStart\n");
    EXPECT_EQ(page.ReadLine(), "ScoreSubmit(\"<game><score>120</score><time>95</time></game>\")");
    EXPECT_EQ(page.ReadLine(), "GameEnd(\"<gamedata></gamedata>\")");
    page.CloseInput();
    EXPECT_EQ(page.ReadLine(), "<none>");
    EXPECT_EQ(page.Wait(), 0);

    const std::vector<std::string> started = ReadLines(folder.GameFolder() / "started.txt");
    // Four arguments, the working directory and the descriptor number make six lines.
    ASSERT_EQ(started.size(), 6u);
    EXPECT_EQ(started[0].rfind("arg=-wnd=", 0), 0u);
    // Comparing two truths serves both runs: the window number must be 0 without a display and
    // something else with one.
    EXPECT_EQ(started[0] == "arg=-wnd=0", !withDisplay) << started[0];
    // The game reports its folder through getcwd, which resolves links, so the expected path is
    // made canonical too.
    EXPECT_EQ(std::vector<std::string>(started.begin() + 1, started.end()),
              (std::vector<std::string>{"arg=-url=http://a.example/x", "arg=abc", "arg=-orvex",
                                        "cwd=" + fs::canonical(folder.GameFolder()).string(), "fd=3"}));
}

INSTANTIATE_TEST_SUITE_P(Display, ControlPageHost, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "WithDisplay" : "Headless"; });

TEST(ControlPageHostArguments, RefusesWhatIsNoControl)
{
    TGameFolder folder;
    std::ofstream(folder.Root() / "fake.so") << "not a library";
    // No module, a missing file, a file that is no library, and a parameter without an equals
    // sign. The last uses the real module, so the refusal must come from the parameter.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, {(folder.Root() / "missing.so").string()}, {(folder.Root() / "fake.so").string()},
          {QF_CONTROL_MODULE, "NoEquals"}})
    {
        TPageHostProcess page(args, false);
        ASSERT_TRUE(page.Started());
        page.CloseInput();
        EXPECT_NE(page.Wait(), 0);
    }
}

} // namespace
