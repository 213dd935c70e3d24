/*
 * Checks the rescaling routines on small hand-made series, where ranges of 8 and 4 give exact
 * binary fractions, so that the scaled values are compared for equality.
 */
#include "report/rescaling.h"

#include <gtest/gtest.h>

#include "common/array.h"

namespace {

// The lowest value, 1, is in x and the highest, 9, is in y, so x(2) becomes (2 - 1) / 8 = 0.125.
TEST(Rescaling, JointRangeOfBothSeries) {
  RealVector x("x", {3}), y("y", {3});
  x(1) = 1.0f, x(2) = 2.0f, x(3) = 5.0f;
  y(1) = 3.0f, y(2) = 9.0f, y(3) = 0.0f;  // y(3) lies beyond n and is not touched
  SCALEDY(x, y, 2, 3);
  EXPECT_EQ(x(1), 0.0f);
  EXPECT_EQ(x(2), 0.125f);
  EXPECT_EQ(y(1), 0.25f);
  EXPECT_EQ(y(2), 1.0f);
  EXPECT_EQ(x(3), 5.0f);
  EXPECT_EQ(y(3), 0.0f);
}

TEST(Rescaling, SeriesWithoutSpreadBecomeZero) {
  RealVector x("x", {2}), y("y", {2});
  x.fill(4.0f);
  y.fill(4.0f);
  SCALEDY(x, y, 2, 2);
  EXPECT_EQ(x(1), 0.0f);
  EXPECT_EQ(y(2), 0.0f);

  RealMatrix a("a", {2, 2}), b("b", {2, 2});
  a(1, 1) = 1.0f, a(1, 2) = 3.0f, b(1, 1) = 5.0f, b(1, 2) = 2.0f;  // row 1: range 1 to 5
  a(2, 1) = 7.0f, a(2, 2) = 7.0f, b(2, 1) = 7.0f, b(2, 2) = 7.0f;  // row 2: no spread
  // Each row is scaled by its own range: with one range of 1 to 7 for both rows, the sevens of row
  // 2 would become 1 instead of 0.
  SCALEMS(a, b, 2, 2, 2, 2);
  EXPECT_EQ(a(1, 1), 0.0f);
  EXPECT_EQ(a(1, 2), 0.5f);
  EXPECT_EQ(b(1, 1), 1.0f);
  EXPECT_EQ(b(1, 2), 0.25f);
  EXPECT_EQ(a(2, 1), 0.0f);
  EXPECT_EQ(b(2, 2), 0.0f);
}

TEST(Rescaling, FactorOfTheMeanMagnitude) {
  RealVector x("x", {3});
  x(1) = -30.0f, x(2) = 10.0f, x(3) = 50.0f;
  float factor = 0.0f;
  FACTORS(x, 3, factor, 3);
  EXPECT_EQ(factor, 0.1f);  // mean of 30, 10, 50 is 30
  x.fill(0.0f);
  FACTORS(x, 3, factor, 3);
  EXPECT_EQ(factor, 1000000.0f);
  FACTORS(x, 0, factor, 3);
  EXPECT_EQ(factor, 1000000.0f);
}

}  // namespace
