/*
 * Checks the replacement of an installed game folder at three levels: splitting the command line,
 * calling the replacing function on a scratch tree, and running the built program. The text
 * becomes a name, a source and a target; the "game" folder in the source is then moved to the
 * target under that name, and an exit code tells the outcome. The fixture builds a new tree for
 * each test. The tests then look at the disk as well as the code, because a refused or failed run
 * has to leave the old and the new game in place.
 */
#include "relaycopy.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace relaycopy;

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the environment.
extern char** environ;

namespace {

// The first two blanks split the text and the target takes all that follows, so it may contain
// blanks while the name and the source cannot.
TEST(RelayCopyCommandLine, SplitsNameSourceAndTarget)
{
    struct Case {
        const char* text;
        bool ok;
        const char* name;
        const char* source;
        const char* target;
    };
    const Case cases[] = {
        {"quorvelctl /tmp/new /opt/Program Files/X", true, "quorvelctl", "/tmp/new", "/opt/Program Files/X"},
        // A name with a blank: only its first word is the name, the rest shifts along.
        {"my game /tmp/new /opt/X", true, "my", "game", "/tmp/new /opt/X"},
        {"quorvelctl /tmp/new", false, "", "", ""},
        {"quorvelctl", false, "", "", ""},
        {"", false, "", "", ""},
        {" quorvelctl /tmp/new /opt/X", false, "", "", ""},  // leading blank: empty name
        {"quorvelctl  /tmp/new /opt/X", false, "", "", ""},  // two blanks: empty source
        {"quorvelctl /tmp/new ", false, "", "", ""},         // empty target
    };
    for (const Case& c : cases) {
        TRelayArgs args;
        EXPECT_EQ(ParseCommandLine(c.text, args), c.ok) << c.text;
        // The fields are not compared after a failed parse, so nothing is promised about their
        // content.
        if (!c.ok)
            continue;
        EXPECT_EQ(args.mName, c.name);
        EXPECT_EQ(args.mSource, c.source);
        EXPECT_EQ(args.mTarget, c.target);
    }
}

TEST(RelayCopyCommandLine, ArgumentsJoinWithSingleBlanks)
{
    // The program's own name is skipped. A target that was split at its blank comes back whole, as
    // "/opt/Program Files/X".
    const char* argv[] = {"relaycopy", "quorvelctl", "/tmp/new", "/opt/Program", "Files/X"};
    EXPECT_EQ(JoinArguments(5, argv), "quorvelctl /tmp/new /opt/Program Files/X");
    EXPECT_EQ(JoinArguments(1, argv), "");
}

// A name must stay one entry directly in the target. Only '/' separates folders here, so a
// backslash or three dots are ordinary characters.
TEST(RelayCopyCommandLine, OnlyOneComponentNamesAreSafe)
{
    for (const char* bad : {"", ".", "..", "/", "/etc", "a/b", "../x", "x/.."})
        EXPECT_FALSE(IsSafeFolderName(bad)) << bad;
    for (const char* good : {"quorvelctl", "...", ".hidden", "a b", "a\\b"})
        EXPECT_TRUE(IsSafeFolderName(good)) << good;
}

// A scratch tree: <root>/src/game (the new game), <root>/Program Files/X (the target).
class RelayCopyFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/relaycopy-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mRoot = pattern;
        mSource = mRoot / "src";
        mTarget = mRoot / "Program Files" / "X";
        fs::create_directories(mSource / "game" / "assets");
        Write(mSource / "game" / "quorvel", "new");
        fs::create_directories(mTarget);
    }
    void TearDown() override { fs::remove_all(mRoot); }

    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next step.
    static void Write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
    static std::string Read(const fs::path& path)
    {
        // A missing file reads as an empty string, which fails the comparison with the expected
        // text instead of stopping the test.
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void MakeOldGame()
    {
        // The new game has no "deep" folder, so finding one after a replacement would mean that
        // the two were merged.
        fs::create_directories(Old() / "deep" / "er");
        Write(Old() / "quorvel", "old");
        Write(Old() / "deep" / "er" / "file", "x");
    }
    // Fixed to the default name, even when Replace is called with another one.
    fs::path Old() const { return mTarget / "quorvelctl"; }
    int Replace(const std::string& name = "quorvelctl")
    {
        return ReplaceGameFolder({name, mSource.string(), mTarget.string()});
    }
    // Everything directly in the target, so leftovers put aside are seen too.
    std::vector<std::string> TargetEntries() const
    {
        // The order of a directory listing is unspecified, so callers compare the result with a
        // single entry.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(mTarget))
            names.push_back(entry.path().filename().string());
        return names;
    }

    fs::path mRoot, mSource, mTarget;
};

TEST_F(RelayCopyFolders, ReplacesTheOldFolderInATargetWithBlanks)
{
    MakeOldGame();
    EXPECT_EQ(Replace(), kExitOk);
    EXPECT_EQ(Read(Old() / "quorvel"), "new");
    EXPECT_TRUE(fs::is_directory(Old() / "assets"));
    EXPECT_FALSE(fs::exists(Old() / "deep"));
    // The new game is moved and not copied, so nothing stays behind in the source.
    EXPECT_FALSE(fs::exists(mSource / "game"));
    EXPECT_EQ(TargetEntries(), std::vector<std::string>{"quorvelctl"});
}

TEST_F(RelayCopyFolders, MissingOldFolderIsSimplyFilled)
{
    EXPECT_EQ(Replace(), kExitOk);
    EXPECT_EQ(Read(Old() / "quorvel"), "new");
}

TEST_F(RelayCopyFolders, WithoutAGameFolderNothingIsDeleted)
{
    MakeOldGame();
    fs::remove_all(mSource / "game");
    EXPECT_EQ(Replace(), kExitNoGame);
    EXPECT_EQ(Read(Old() / "quorvel"), "old");

    // A link named "game" is not a game folder either.
    fs::create_directory_symlink(mRoot, mSource / "game");
    // The link leads to a real directory, so a check that follows links would accept it.
    EXPECT_EQ(Replace(), kExitNoGame);
    EXPECT_EQ(Read(Old() / "quorvel"), "old");
}

TEST_F(RelayCopyFolders, HostileNamesTouchNothing)
{
    MakeOldGame();
    Write(mTarget / "keep", "k");
    // Joined to the target, "." is the target itself, "../X" leads back to it, and "/" replaces
    // the whole path. Each would aim the deletion at something other than one game folder.
    for (const char* name : {"", ".", "..", "/", "../X", "quorvelctl/deep"}) {
        EXPECT_EQ(Replace(name), kExitUsage) << name;
        EXPECT_EQ(Read(Old() / "quorvel"), "old");
        EXPECT_EQ(Read(mTarget / "keep"), "k");
        EXPECT_TRUE(fs::exists(mSource / "game" / "quorvel"));
    }
}

TEST_F(RelayCopyFolders, LinksInsideTheOldFolderAreNotFollowed)
{
    // Stands for data that the old game only links to. Deleting through the links would remove
    // these files.
    const fs::path outside = mRoot / "outside";
    fs::create_directories(outside / "sub");
    Write(outside / "precious", "p");
    Write(outside / "sub" / "precious", "p");
    MakeOldGame();
    fs::create_directory_symlink(outside, Old() / "deep" / "link");
    fs::create_symlink(outside / "precious", Old() / "filelink");

    EXPECT_EQ(Replace(), kExitOk);
    EXPECT_EQ(Read(outside / "precious"), "p");
    EXPECT_EQ(Read(outside / "sub" / "precious"), "p");
    EXPECT_EQ(Read(Old() / "quorvel"), "new");
}

TEST_F(RelayCopyFolders, AnOldFolderThatIsALinkLosesOnlyTheLink)
{
    const fs::path outside = mRoot / "outside";
    fs::create_directories(outside);
    Write(outside / "precious", "p");
    // A link to a directory counts as an old folder and is replaced, unlike the link to a file in
    // the next test.
    fs::create_directory_symlink(outside, Old());

    EXPECT_EQ(Replace(), kExitOk);
    EXPECT_EQ(Read(outside / "precious"), "p");
    EXPECT_FALSE(fs::is_symlink(Old()));
    EXPECT_EQ(Read(Old() / "quorvel"), "new");
}

TEST_F(RelayCopyFolders, ANameThatIsNoFolderIsRefusedAndKept)
{
    const fs::path file = mRoot / "file";
    Write(file, "f");
    // These run one at a time inside the loop, each in an empty target. The last makes a dangling
    // link, which fs::exists would report as absent although the name is taken.
    const std::function<void()> makers[] = {
        [&] { Write(Old(), "precious"); },
        [&] { fs::create_symlink(file, Old()); },
        [&] { fs::create_symlink(mRoot / "nowhere", Old()); },
    };
    for (const auto& make : makers) {
        make();
        EXPECT_EQ(Replace(), kExitNotAFolder);
        EXPECT_EQ(TargetEntries(), std::vector<std::string>{"quorvelctl"});
        EXPECT_TRUE(fs::is_directory(mSource / "game"));
        EXPECT_FALSE(fs::is_directory(Old()));
        // Removes the link and not what it points to, which clears the name for the next case and
        // keeps the file checked at the end.
        fs::remove(Old());
    }
    EXPECT_EQ(Read(file), "f");
}

TEST_F(RelayCopyFolders, AFailedMovePutsTheOldFolderBack)
{
    // The new game lives inside the old folder: once that is put aside the move cannot happen.
    MakeOldGame();
    fs::rename(mSource, Old() / "src");
    // The path has to follow the rename. With the old one the run would end early with kExitNoGame
    // and never reach the move.
    mSource = Old() / "src";
    EXPECT_EQ(Replace(), kExitFailed);
    EXPECT_EQ(Read(Old() / "quorvel"), "old");
    EXPECT_TRUE(fs::exists(Old() / "src" / "game" / "quorvel"));
    // The folder put aside has its old name again, and no second entry is left over.
    EXPECT_EQ(TargetEntries(), std::vector<std::string>{"quorvelctl"});
}

TEST_F(RelayCopyFolders, AMissingTargetFailsAndKeepsTheNewGame)
{
    fs::remove_all(mTarget);
    // The target is not created on demand, so a wrong path fails while the new game stays where it
    // was.
    EXPECT_EQ(Replace(), kExitFailed);
    EXPECT_TRUE(fs::exists(mSource / "game" / "quorvel"));
}

// Runs the program itself; returns its exit code and gathers what it printed.
int RunProgram(const std::vector<std::string>& args, std::string& output)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard output and standard error both go into the pipe, so a message on either would be
    // noticed.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(RELAYCOPY_PROGRAM)};
    // The pointers refer to the caller's strings, which stay alive until the spawn is over. The
    // list must end with a null pointer.
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, RELAYCOPY_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end. Otherwise the read below would never see the end of
    // the data and would wait forever.
    close(pipeFds[1]);
    char buffer[256];
    ssize_t got = 0;
    // The pipe is emptied before waiting for the child, because a child blocked on a full pipe
    // would never exit.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    // Checked only now so that both pipe ends are closed on this path too. There is no child to
    // wait for.
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal has no exit code and gives -1, which no real exit code can equal.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(RelayCopyFolders, ProgramExitCodesAndSilence)
{
    MakeOldGame();
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const std::string src = mSource.string();
    const std::string target = mTarget.string();
    // The scratch path has a single blank, in "Program Files". Cutting there gives two arguments
    // that the program joins again.
    const std::string targetHead = target.substr(0, target.find(' '));
    const std::string targetTail = target.substr(target.find(' ') + 1);
    // The successful case comes last because it moves the new game out of the source, which the
    // refused ones must find untouched.
    const Case cases[] = {
        {{}, kExitUsage},
        {{"quorvelctl", src}, kExitUsage},
        {{"..", src, target}, kExitUsage},
        {{"quorvelctl", (mRoot / "nothing").string(), target}, kExitNoGame},
        // The target's blank may come as one argument or split over two.
        {{"quorvelctl", src, targetHead, targetTail}, kExitOk},
    };
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(RunProgram(c.args, output), c.code);
        EXPECT_EQ(output, "");
    }
    EXPECT_EQ(Read(Old() / "quorvel"), "new");

    // The run before moved the folder away, so a second one is made to show that an installed game
    // can be replaced again.
    fs::create_directories(mSource / "game");
    Write(mSource / "game" / "quorvel", "newer");
    std::string output;
    EXPECT_EQ(RunProgram({"quorvelctl", src, target}, output), kExitOk);
    EXPECT_EQ(Read(Old() / "quorvel"), "newer");
}

} // namespace
