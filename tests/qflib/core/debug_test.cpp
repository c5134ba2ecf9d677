/*
 * Checks the debug log by writing to a real file and reading it back. The fixture points the log
 * at a folder of its own before a test and removes that folder afterwards, while the tests split
 * the file into lines and compare them. The log's target is state of the whole process, so the two
 * tests that need it unset or unusable stay outside the fixture and log from a child process,
 * whose standard error is then matched.
 */
#include "debug.h"

#include "sys/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test name keeps the tests of this fixture in separate folders.
        mFolder = fs::temp_directory_path() / ("qf_log_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was cut short may have left its folder behind, and old lines would upset the
        // line counts. With the folder gone, StartLog has to create it.
        fs::remove_all(mFolder);
        StartLog(mFolder.c_str());
    }
    void TearDown() override { fs::remove_all(mFolder); }

    std::string Log() const
    {
        std::string text;
        sys::ReadBinaryFile((mFolder / "logfile.txt").string(), text);
        return text;
    }

    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::istringstream in(Log());
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    fs::path mFolder;
};

TEST_F(DebugLogTest, StartLogCreatesTheFolderAndStartsAfresh)
{
    EXPECT_TRUE(fs::is_directory(mFolder));
    DebugLog("first run %d", 1);
    StartLog(mFolder.c_str());
    DebugLog("second run");
    const auto lines = Lines();
    // Calling StartLog again on the same folder drops the first run's line, so only the second is
    // left.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("second run"), std::string::npos);
    EXPECT_STREQ(GetLogPath().CStr(), (mFolder.string() + "/logfile.txt").c_str());
}

TEST_F(DebugLogTest, LineHasTheCtimeStampThenTheMessage)
{
    DebugLog("value %s=%d", "x", 5);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_GE(lines[0].size(), 26u);
    // A ctime stamp without its newline has 24 characters, as in "Thu Jan  1 00:00:00 1970", so
    // the colon before the message sits at index 24. Index 3 is the blank after the weekday and
    // index 13 the colon between hours and minutes.
    EXPECT_EQ(lines[0].substr(24), ": value x=5");
    EXPECT_EQ(lines[0][3], ' ');
    EXPECT_EQ(lines[0][13], ':');
}

TEST_F(DebugLogTest, FailedAssertionLogsAndGoesOn)
{
    int reached = 0;
    const int answer = 41;
    ASSERT(answer == 42);
    ++reached;
    ASSERT(answer == 41);
    EXPECT_EQ(reached, 1);
    const auto lines = Lines();
    // The condition that holds writes nothing, so the failed one accounts for the single line.
    ASSERT_EQ(lines.size(), 1u);
    const std::string expected = std::string("ASSERT(answer == 42) FAILED!! ") + __FILE__ + ", ";
    EXPECT_NE(lines[0].find(expected), std::string::npos) << lines[0];
}

void TracedFunction()
{
    TRACE();
}

struct TTraced {
    int Method(int) { TRACE(); return 0; }
};

TEST_F(DebugLogTest, TraceNamesTheFunction)
{
    TracedFunction();
    TTraced().Method(3);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // The anonymous namespace is spelled differently by each compiler.
    EXPECT_NE(lines[0].find("::TracedFunction " + std::string(__FILE__) + ", "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(": TRACE:"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("::TTraced::Method " + std::string(__FILE__)), std::string::npos) << lines[1];
}

TEST_F(DebugLogTest, SharedPointerFailureLogsNameAndAssertion)
{
    SharedPointerFailure("bad_weak_ptr", "expired weak reference");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("bad_weak_ptr"), std::string::npos);
    EXPECT_NE(lines[0].find("expired weak reference"), std::string::npos);
    EXPECT_NE(lines[1].find("ASSERT(0) FAILED!! "), std::string::npos);
    EXPECT_NE(lines[1].find("debug.cpp"), std::string::npos);
}

TEST_F(DebugLogTest, LongMessagesAreCutAndAFullLogTakesNoMore)
{
    const std::string huge(30000, 'm');
    DebugLog("%s", huge.c_str());
    auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    // The stamp takes 24 characters, the colon and blank 2, and 19999 of the 30000 message
    // characters are kept.
    EXPECT_EQ(lines[0].size(), 24u + 2u + 19999u);

    const std::string chunk(1000, 'c');
    // The log must go on accepting lines while the file is below 100000 bytes, or this loop would
    // never end. A round adds a little over 1000 bytes.
    while (fs::file_size(mFolder / "logfile.txt") < 100000)
        DebugLog("%s", chunk.c_str());
    const auto full = fs::file_size(mFolder / "logfile.txt");
    DebugLog("one more");
    EXPECT_EQ(fs::file_size(mFolder / "logfile.txt"), full);
}

TEST_F(DebugLogTest, ThreadsNeverInterleaveLines)
{
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            const std::string body(200, static_cast<char>('a' + t));
            for (int i = 0; i < kLinesEach; ++i)
                DebugLog("%s", body.c_str());
        });
    // The file may be read only after the last writer has finished.
    for (auto& thread : threads)
        thread.join();
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach));
    for (const auto& line : lines) {
        // Skips the 24 characters of the stamp and the ": " after it. A thread writes a single
        // letter 200 times, so a body with two different letters means that two writes were mixed.
        const std::string body = line.substr(26);
        EXPECT_EQ(body, std::string(200, body[0]));
    }
}

TEST(DebugLogFallback, BeforeStartLogLinesGoToStandardError)
{
    // In this style the child starts the test program anew and runs just this test, so no StartLog
    // call of an earlier test is in effect there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            DebugLog("early line %d", 7);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ": early line 7\n");
}

TEST(DebugLogFallback, UnwritableLogFallsBackToStandardError)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No folder can be created under /proc, so StartLog succeeds in naming a log but the line has
    // no file to go to.
    EXPECT_EXIT(
        {
            StartLog("/proc/qf-no-such-folder");
            DebugLog("lost file %d", 8);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), ": lost file 8\n");
}

} // namespace
