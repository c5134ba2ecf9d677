/*
 * Compares string.format, called through a real script state, with what the C library's snprintf
 * prints for the same form and value. Both sides are compared as text, so negative zero and NaN
 * are checked like any other value, though as numbers -0.0 equals 0.0 and NaN equals nothing.
 * Integer forms are checked against fixed strings instead.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "lua.h"
#include "opened_state.h"

namespace {

class FormatTest : public OpenedState {
 protected:
  // string.format(form, value) through the library.
  std::string Format(const char* form, double value) {
    lua_getglobal(L, "string");
    lua_pushstring(L, "format");
    lua_gettable(L, -2);
    lua_pushstring(L, form);
    lua_pushnumber(L, value);
    EXPECT_EQ(lua_pcall(L, 2, 1, 0), 0);
    // The text is copied before the stack is cleared, since Lua may free the string once nothing
    // refers to it. Clearing also removes the string table left below the result.
    std::string out(lua_tostring(L, -1), lua_strlen(L, -1));
    lua_settop(L, 0);
    return out;
  }
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string CFormat(const char* form, double value) {
  // snprintf returns the full length even when it truncates, so the buffer must hold the longest
  // case: the largest double under "%.99f" takes 309 digits, a point and 99 decimals, 409
  // characters.
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, form, value);
  return std::string(buf, static_cast<size_t>(n));
}
#pragma GCC diagnostic pop

TEST_F(FormatTest, NumbersFormatAsTheCConversionDoes) {
  const double values[] = {0.0, -0.0, 0.125, 0.375, 2.5, 1.005, 123456.789, -1e-7, 1e21, 3.0e-310,
                           1.7976931348623157e308, 1.0 / 3.0, -2.675, 9.9999999, 1e15 + 0.3,
                           INFINITY, -INFINITY, NAN,
                           // ties and the edges of the exact fixed-point path (below 2^53, up to 9 decimals)
                           0.5, 1.5, -0.5, 0.0625, -0.05, 1e9 + 0.0625, 9007199254740991.0, 9007199254740992.0,
                           4.9e-324, 2.2250738585072014e-308};
  const char* forms[] = {"%f", "%e", "%g", "%E", "%G", "%.0f", "%.1f", "%.2f", "%.3f", "%.9f", "%.10f", "%.10e",
                         "%.0g", "%.3g", "%.17g",
                         "%.99f", "%10.3f", "%-8.2e", "%+g", "%#.0f", "%08.3f"};
  for (const char* form : forms) {
    for (double v : values) {
      // Seventeen significant digits are enough to tell any two doubles apart in a failure
      // message.
      SCOPED_TRACE(std::string(form) + " of " + CFormat("%.17g", v));
      EXPECT_EQ(Format(form, v), CFormat(form, v));
    }
  }
}

TEST_F(FormatTest, IntegersAndTextTakeTheirPlainPaths) {
  EXPECT_EQ(Format("%d", -2147483648.0), "-2147483648");
  EXPECT_EQ(Format("%d", 2147483648.0), "-2147483648");  // the 32-bit view
  EXPECT_EQ(Format("%i", 0), "0");
}

}  // namespace
