/*
 * Checks storage order, bounds and zero-filling of Array, and its run-ending range errors, on
 * arrays small enough to work the offsets by hand.
 */
#include "common/array.h"

#include <gtest/gtest.h>

#include "common/expect_run_ends.h"

TEST(Array, FirstIndexVariesFastest) {
  Array<float, 3> a("a", {2, 3, 4});
  a(2, 1, 1) = 1.0f;
  a(1, 2, 1) = 2.0f;
  a(1, 1, 2) = 3.0f;
  EXPECT_EQ(a.data()[1], 1.0f);
  EXPECT_EQ(a.data()[2], 2.0f);
  EXPECT_EQ(a.data()[6], 3.0f);
  EXPECT_EQ(a.size(), 24u);
}

TEST(Array, OwnLowerBounds) {
  Array<int, 2> a("a", {0, -1}, {3, 1});
  a(0, -1) = 5;
  a(3, 1) = 7;
  // The last of 12 elements: (3 - 0) * 1 + (1 - (-1)) * 4 = 11.
  EXPECT_EQ(a.data()[0], 5);
  EXPECT_EQ(a.data()[11], 7);
}

TEST(Array, ResizeZeroFills) {
  IntVector v("v", {3});
  v(3) = 4;
  v.resize({5});
  EXPECT_EQ(v(3), 0);
  EXPECT_EQ(v(5), 0);
}

TEST(Array, IndexOutsideBoundsEndsRunNamingArray) {
  RealMatrix m("nesting", {5, 5});
  EXPECT_RUN_ENDS(m(6, 1) = 1.0f, "index 6 of dimension 1 of nesting is outside 1 to 5");
  EXPECT_RUN_ENDS(m(1, 0) = 1.0f, "dimension 2");
}
