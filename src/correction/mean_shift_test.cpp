#include "correction/mean_shift.h"

#include <gtest/gtest.h>

#include "common/dimension.h"

namespace {

// Two years of three seasons for one variable, shifted in period 1 (which first forms the model
// means) and in period 2 (which reads them).
TEST(MeanShift, CellsMoveByTheObservedMinusTheModelMeanIntoWorkingAndResult) {
  CoreSettings s;
  s.nvar = 1;
  Array<float, 3> reference("reference", {1, 2, max_seasons}),
      working("working", {1, 2, max_seasons}), result("result", {1, 2, max_seasons});
  const ScaleSeries<3> cells{reference, working, result};
  for (int y = 1; y <= 2; ++y)
    for (int k = 1; k <= 3; ++k) reference(1, y, k) = 10.0f * k + y;
  RealMatrix mean("mean", {max_vars, max_seasons}), sd("sd", {max_vars, max_seasons}),
      lag1("lag1", {max_vars, max_seasons}), observed("observed", {max_vars, max_seasons});
  RealVector minimum("minimum", {max_vars}), maximum("maximum", {max_vars});
  for (int k = 1; k <= 3; ++k) observed(1, k) = 100.0f * k;
  RealMatrix low("low", {10, 1}), high("high", {10, 1});
  low.fill(-1.0e6f);
  high.fill(1.0e6f);
  high(1, 1) = 250.0f;

  shift_cells(s, {2, 1, 2, 0, false}, cells, 3, max_seasons, {mean, sd, lag1, minimum, maximum},
              observed, {low, high, 1, true});
  EXPECT_EQ(mean(1, 2), 21.5f);  // the model mean formed in period 1
  EXPECT_EQ(working(1, 1, 2), 199.5f);
  EXPECT_EQ(result(1, 2, 2), 200.5f);
  EXPECT_EQ(result(1, 2, 3), 250.0f);    // 300.5, clipped
  EXPECT_EQ(reference(1, 2, 3), 32.0f);  // the reference stays

  // Period 2 reads the model means period 1 left, and does not clip here.
  reference(1, 1, 1) = 0.0f;
  mean(1, 1) = 5.0f;
  shift_cells(s, {2, 2, 2, 0, false}, cells, 3, max_seasons, {mean, sd, lag1, minimum, maximum},
              observed, {low, high, 2, false});
  EXPECT_EQ(mean(1, 1), 5.0f);
  EXPECT_EQ(working(1, 1, 1), 95.0f);
  EXPECT_EQ(result(1, 2, 3), 300.5f);
}

TEST(MeanShift, SubtractsFirstThenAddsAndRoundsOnce) {
  // In single precision 1e8 - 1e8 + 1 is 1; added first, the 1 would be lost.
  EXPECT_EQ(shifted(1.0e8f, 1.0e8f, 1.0f), 1.0f);
  EXPECT_EQ(shifted(3.0f, 1.0f, 0.1f), (float)(2.0 + (double)0.1f));
}

}  // namespace
