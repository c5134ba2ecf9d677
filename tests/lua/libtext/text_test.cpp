#include <gtest/gtest.h>

#include <string>

#include "libstrformat.h"

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int c : b) s += static_cast<char>(c);
  return s;
}

TEST(DecodeEscapes, NarrowAndWideOutput) {
  struct TCase {
    std::string in;
    bool wide;
    std::string out;
  } cases[] = {
      {"a\\nb", false, "a\nb"},
      {"a\\nb", true, Bytes({0x61, 0, 0x0A, 0, 0x62, 0})},
      {"\\x41B", false, "AB"},
      {"\\x414", false, "A4"},                       // two hex digits at most
      {"\\x4142", true, Bytes({0x42, 0x41})},         // four with wide output, low byte first
      {"\\xq", false, "xq"},                          // no hex digit: the x itself
      {"\\65\\0666", false, "AB6"},                   // three decimal digits at most
      {"\\300", false, Bytes({300 % 256})},           // modulo 256
      {"\\a\\b\\f\\r\\t\\v", false, "\a\b\f\r\t\v"},
      {"\\\\\\\"q", false, "\\\"q"},
      {"end\\", false, std::string("end\0", 4)},      // a trailing backslash gives a zero byte
      {"\\x", false, "x"},
      {"\xE9", true, Bytes({0xE9, 0})},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(qflua::DecodeEscapes(c.in.data(), c.in.size(), c.wide), c.out);
  }
}

TEST(QuotedLiterals, EscapeWhatTheLexerNeeds) {
  std::string out;
  const std::string s = std::string("a\"\\\n\t\0\x7F\xE9z", 9);
  qflua::AppendQuotedBytes(out, s.data(), s.size());
  EXPECT_EQ(out, "\"a\\\"\\\\\\n\\t\\x00\\x7f\\xe9z\"");

  out.clear();
  const char16_t units[] = {0x80, u'A', 0x263A, u'"', 7, 0xFF41};
  qflua::AppendQuotedUnits(out, units, 6);
  EXPECT_EQ(out, "L\"\\x0080A\\x263a\\\"\\a\\xff41\"");
}

}  // namespace
