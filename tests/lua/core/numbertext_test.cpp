// Numbers as text: the runtime's own conversion gives exactly the "%.14g" text of every double.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "lobject.h"

namespace {

void ExpectAsPrintf(double n) {
  char expected[64];
  snprintf(expected, sizeof expected, "%.14g", n);
  char buf[32];
  memset(buf, 'x', sizeof buf);
  int len = luaO_number2str(buf, n);
  ASSERT_EQ(std::string(buf, strnlen(buf, sizeof buf)), expected) << "for " << expected;
  ASSERT_EQ(len, static_cast<int>(strlen(expected))) << "for " << expected;
}

}  // namespace

TEST(NumberText, EverySmallIntegerAndEveryDigitCount) {
  for (int i = -100000; i <= 1100000; i++) ExpectAsPrintf(i);
  // both sides of every power of ten, up to where "%.14g" turns to exponents, and past it
  double p = 1;
  for (int e = 0; e <= 17; e++, p *= 10) {
    for (double d : {-2.0, -1.0, 0.0, 1.0, 2.0}) {
      ExpectAsPrintf(p + d);
      ExpectAsPrintf(-(p + d));
    }
  }
}

TEST(NumberText, RandomIntegersFractionsAndExtremes) {
  std::mt19937_64 random(20);
  for (int i = 0; i < 200000; i++) {
    int64_t below = static_cast<int64_t>(random() % 100000000000000ull);  // up to 10^14
    ExpectAsPrintf(static_cast<double>(below));
    ExpectAsPrintf(-static_cast<double>(below));
    ExpectAsPrintf(static_cast<double>(static_cast<uint32_t>(random())));
    uint64_t bits = random();
    double any;
    memcpy(&any, &bits, sizeof any);  // every kind of double: huge, tiny, subnormal, nan
    ExpectAsPrintf(any);
    ExpectAsPrintf(static_cast<double>(below) / 1000);
  }
  for (double n : {0.0, -0.0, 0.5, -0.5, 1e-300, 5e-324, 1e300, 1.7976931348623157e308, 99999999999999.5,
                   1e14 - 1, 1e14, 1e14 + 1, 123456789012345.0, std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(),
                   9007199254740993.0, -9223372036854775808.0, 1e19})
    ExpectAsPrintf(n);
}
