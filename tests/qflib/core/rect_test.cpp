/*
 * Checks that TRect counts its right and bottom edges as inside, and how Union and Intersect
 * combine two rectangles.
 */
#include "rect.h"

#include <gtest/gtest.h>

namespace {

TEST(TRect, ContainsIsInclusiveOnEveryEdge)
{
    const TRect r{10, 20, 30, 40};
    EXPECT_TRUE(r.Contains(10, 20));
    EXPECT_TRUE(r.Contains(30, 40));
    EXPECT_FALSE(r.Contains(9, 25));
    EXPECT_FALSE(r.Contains(31, 25));
    EXPECT_FALSE(r.Contains(15, 41));
}

TEST(TRect, UnionAndIntersect)
{
    const TRect a{0, 0, 10, 10};
    const TRect b{5, -5, 20, 8};
    TRect r;
    r.Union(a, b);
    // Union takes the smaller left and top and the larger right and bottom, Intersect the reverse.
    EXPECT_EQ(r, (TRect{0, -5, 20, 10}));
    r.Intersect(a, b);
    EXPECT_EQ(r, (TRect{5, 0, 10, 8}));
    // Disjoint rectangles give an inverted result, left for the caller to test.
    r.Intersect(a, TRect{50, 50, 60, 60});
    EXPECT_EQ(r, (TRect{50, 50, 10, 10}));
}

} // namespace
