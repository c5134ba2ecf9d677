/*
 * Checks once that text can be loaded, called and read back, before finer tests matter.
 */
#include <gtest/gtest.h>

#include "script_runner.h"

using namespace qftest;

TEST(LuaSmoke, ReturnsValues) {
  RunResult r = RunScript("local a, b = 1, 2 return a + b, 'x' .. 'y', nil, true");
  ASSERT_EQ(r.status, 0) << r.error;
  ASSERT_EQ(r.values.size(), 4u);
  EXPECT_EQ(r.values[0], Num(3));
  EXPECT_EQ(r.values[1], Str("xy"));
}
