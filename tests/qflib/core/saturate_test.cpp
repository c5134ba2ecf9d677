/*
 * Checks that casts, sums and products which do not fit the target type stop at its nearest limit
 * instead of wrapping.
 */
#include "saturate.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>

// Every value lands in range: the edges themselves, just past them, infinities and not-a-number.
TEST(Saturate, CastsClampTruncateAndZeroNotANumber)
{
    EXPECT_EQ(SaturateCast<int>(1e12), INT_MAX);
    EXPECT_EQ(SaturateCast<int>(-1e12), INT_MIN);
    EXPECT_EQ(SaturateCast<int>(2147483647.0), INT_MAX);
    // The fraction is cut off, not rounded, so this stays one below INT_MAX.
    EXPECT_EQ(SaturateCast<int>(2147483646.9), 2147483646);
    EXPECT_EQ(SaturateCast<int>(-2147483648.9), INT_MIN);
    EXPECT_EQ(SaturateCast<int>(2147483648.0f), INT_MAX);  // float's nearest to INT_MAX
    // The largest float below 2^31, so it must pass unclamped.
    EXPECT_EQ(SaturateCast<int>(2147483520.0f), 2147483520);
    EXPECT_EQ(SaturateCast<int>(INFINITY), INT_MAX);
    EXPECT_EQ(SaturateCast<int>(-INFINITY), INT_MIN);
    EXPECT_EQ(SaturateCast<int>(NAN), 0);
    EXPECT_EQ(SaturateCast<int>(-2.7), -2);
    EXPECT_EQ(SaturateCast<int64_t>(1e300), INT64_MAX);
    EXPECT_EQ(SaturateCast<int>(int64_t{1} << 40), INT_MAX);
    EXPECT_EQ(SaturateCast<int>(-(int64_t{1} << 40)), INT_MIN);
    EXPECT_EQ(SaturateCast<uint8_t>(-1), 0);
    EXPECT_EQ(SaturateCast<int>(uint64_t{UINT64_MAX}), INT_MAX);
}

TEST(Saturate, SumsAndProductsStopAtTheEdges)
{
    EXPECT_EQ(SaturatingAdd(INT_MAX, 1), INT_MAX);
    EXPECT_EQ(SaturatingAdd(INT_MIN, -1), INT_MIN);
    EXPECT_EQ(SaturatingAdd(INT_MAX, INT_MIN), -1);
    // 16777216 * 130 is 2181038080, beyond INT_MAX at 2147483647.
    EXPECT_EQ(SaturatingMul(1 << 24, 130), INT_MAX);
    EXPECT_EQ(SaturatingMul(-(1 << 24), 130), INT_MIN);
    // The true product is 2147483648, one more than INT_MAX, which makes this the one negation
    // that overflows.
    EXPECT_EQ(SaturatingMul(INT_MIN, -1), INT_MAX);
    EXPECT_EQ(SaturatingMul(-7, 6), -42);
}
