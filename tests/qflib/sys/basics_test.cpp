#include "sys/clock.h"
#include "sys/file.h"
#include "sys/path.h"
#include "sys/random.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace {

uint32_t gFakeNow = 0;
uint32_t FakeClock() { return gFakeNow; }

TEST(SysClock, SourceCanBeReplacedAndRestored)
{
    sys::SetClockSource(FakeClock);
    gFakeNow = 4000000000u;
    EXPECT_EQ(sys::TimeMs(), 4000000000u);
    sys::SetClockSource(nullptr);
    const uint32_t a = sys::TimeMs();
    sys::SleepMs(5);
    EXPECT_GE(static_cast<uint32_t>(sys::TimeMs() - a), 4u);
}

// A wait for a due time ends on the millisecond it falls due: the part of the current
// millisecond already gone is not waited again. A replaced clock has no parts to know of.
TEST(SysClock, AWaitOfMillisecondsEndsWhenTheClockHasMovedOnByThem)
{
    constexpr int64_t kMs = 1000000;
    const uint32_t start = sys::TimeMs();
    const int64_t ns = sys::NsUntilTimeMsMovesOn(16);
    EXPECT_GT(ns, 15 * kMs);
    EXPECT_LE(ns, 16 * kMs);
    std::this_thread::sleep_for(std::chrono::nanoseconds(ns));
    EXPECT_GE(static_cast<uint32_t>(sys::TimeMs() - start), 16u);
    EXPECT_EQ(sys::NsUntilTimeMsMovesOn(0), 0);

    sys::SetClockSource(FakeClock);
    EXPECT_EQ(sys::NsUntilTimeMsMovesOn(16), 16 * kMs);
    sys::SetClockSource(nullptr);
}

// A program on a clock of its own sleeps through its function: the time moves as it says.
TEST(SysClock, SleepingCanBeReplacedAndRestored)
{
    sys::SetClockSource(FakeClock);
    gFakeNow = 1000;
    sys::SetSleepFunction([](uint32_t ms) { gFakeNow += ms * 10; });
    sys::SleepMs(7);
    EXPECT_EQ(sys::TimeMs(), 1070u);
    sys::SetSleepFunction(nullptr);
    sys::SleepMs(1);
    EXPECT_EQ(sys::TimeMs(), 1070u) << "a real sleep leaves the fake clock alone";
    sys::SetClockSource(nullptr);
}

TEST(SysRandom, ClassicSequence)
{
    // The published first values of the classic generator seeded with 1.
    sys::SeedRandom(1);
    const int expected[] = {41, 18467, 6334, 26500, 19169};
    for (int value : expected)
        EXPECT_EQ(sys::Random(), value);
    sys::SeedRandom(1);
    EXPECT_EQ(sys::Random(), 41);
}

TEST(SysPath, BackslashesBecomeSlashes)
{
    EXPECT_EQ(sys::NativePath("assets\\config\\global.xml"), "assets/config/global.xml");
    EXPECT_EQ(sys::NativePath(""), "");
    const std::string folder = sys::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
}

TEST(SysFile, TextModeRules)
{
    struct Case { std::string bytes, text; };
    const Case cases[] = {
        {"a\r\nb", "a\nb"},
        {"a\rb", "a\rb"},
        {"a\r", "a\r"},
        {"ab\x1a" "cd", "ab"},
        {"\r\n\r\n", "\n\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sys::TextModeFromBytes(c.bytes), c.text);

    const std::string path = ::testing::TempDir() + "sys_text.txt";
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("x\r\ny\x1az", file);
    std::fclose(file);
    std::string text;
    ASSERT_TRUE(sys::ReadTextFile(path, text));
    EXPECT_EQ(text, "x\ny");
    EXPECT_FALSE(sys::ReadTextFile(path + ".missing", text));
    std::remove(path.c_str());
}

} // namespace
