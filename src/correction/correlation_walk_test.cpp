/*
 * Checks walk_series against the same recursion worked out step by step in double precision, for
 * one variable with mean 10 and SD 2. The expected values are computed first and do not depend on
 * where the walk stores its results. The walk then runs twice on one object, writing to a separate
 * array and then over its own input, and must match both times.
 */
#include "correction/correlation_walk.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/dimension.h"

namespace {

// One variable, four years of an annual series: the walk against a hand recursion, written into
// a result series of its own (as Askarn keeps it) or into the working series itself (Velbrin).
TEST(CorrelationWalk, SeriesWalkFollowsTheRecursionIntoTheResultSeries) {
  CoreSettings s;
  s.nvar = 1;
  CorrelationWalk walk("test_walk");
  RealMatrix coef_obs("a_o", {max_vars, max_vars}), innov_obs("b_o", {max_vars, max_vars}),
      coef_model("a_m", {max_vars, max_vars}), innov_inv_model("b_m_inv", {max_vars, max_vars});
  const double a_o = 0.25f, b_o = 0.5f, a_m = 0.75f, g = 1.5f;
  coef_obs(1, 1) = 0.25f;
  innov_obs(1, 1) = 0.5f;
  coef_model(1, 1) = 0.75f;
  innov_inv_model(1, 1) = 1.5f;
  RealVector mean("mean", {max_vars}), sd("sd", {max_vars});
  mean(1) = 10.0f;
  sd(1) = 2.0f;
  RealMatrix low("low", {10, 1}), high("high", {10, 1});
  const std::vector<double> w = {12.0, 9.0, 13.0, 10.0};

  std::vector<double> expected;
  double corrected = 0.0, previous = 0.0;
  for (std::size_t t = 0; t < w.size(); ++t) {
    const double z = (w[t] - 10.0) / 2.0;
    // At the first step both lagged terms take the current anomaly. For 12.0, z is 1, so corrected
    // = 0.25 + 0.75 - 0.5625 = 0.4375 and the expected value is 10.875.
    if (t == 0) corrected = previous = z;
    corrected = a_o * corrected + b_o * g * z - b_o * g * a_m * previous;
    previous = z;
    expected.push_back(2.0 * corrected + 10.0);
  }

  // The second round reuses the walk object, so it matches only if no state survives from the
  // first.
  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "result is the working series" : "result series of its own");
    RealMatrix reference("reference", {1, 4}), working("working", {1, 4}), result("result", {1, 4});
    for (int t = 1; t <= 4; ++t) reference(1, t) = working(1, t) = (float)w[t - 1];
    const ScaleSeries<2> series{reference, working, in_place ? working : result};
    walk_series(walk, s, series, 4, {coef_obs, innov_obs, coef_model, innov_inv_model}, mean, sd,
                {low, high, 1, false});
    for (int t = 1; t <= 4; ++t) {
      EXPECT_NEAR(series.result(1, t), expected[t - 1], 1e-5) << t;
      if (!in_place) {
        EXPECT_EQ(working(1, t), (float)w[t - 1]) << t;
      }
    }
  }
}

}  // namespace
