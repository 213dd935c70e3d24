/*
 * Checks the walks with one variable: first the recursion itself over four annual steps, then how
 * a walk ends the run once its state or result exceeds single precision. The failing cases share
 * models in which the corrected anomaly is A_O times the previous one plus the current anomaly, so
 * that a large A_O or SD forces the overflow at a known step. Messages are compared as substrings
 * that pin down the scale and the time step.
 */
#include "correction/correlation_walk.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/trap_testing.h"

namespace {

// One variable, four years of an annual series: the walk against a hand recursion, written into
// a result series of its own (as Askarn keeps it) or into the working series itself (Velbrin).
TEST(CorrelationWalk, SeriesWalkFollowsTheRecursionIntoTheResultSeries) {
  CoreSettings s;
  s.nvar = 1;
  // The second entry is the period, 1 for calibration and otherwise validation, the third the
  // number of years and the fourth the base year, so that year index 1 is 2000.
  const PassPosition position{2, 1, 4, 1999, false};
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

  // Worked out in double: the anomalies are 1, -0.5, 1.5 and 0, the first two corrected ones
  // 0.4375 and -0.828125, and so the first two results 10.875 and 8.34375.
  std::vector<double> expected;
  double corrected = 0.0, previous = 0.0;
  for (std::size_t t = 0; t < w.size(); ++t) {
    const double z = (w[t] - 10.0) / 2.0;
    // The first step is seeded with its own anomaly and then still put through the recursion, as
    // in the walk.
    if (t == 0) corrected = previous = z;
    corrected = a_o * corrected + b_o * g * z - b_o * g * a_m * previous;
    previous = z;
    expected.push_back(2.0 * corrected + 10.0);
  }

  for (bool in_place : {false, true}) {
    SCOPED_TRACE(in_place ? "result is the working series" : "result series of its own");
    RealMatrix reference("reference", {1, 4}), working("working", {1, 4}), result("result", {1, 4});
    for (int t = 1; t <= 4; ++t) reference(1, t) = working(1, t) = (float)w[t - 1];
    // When the result is the working series, each step overwrites the value it has just read; the
    // previous anomaly must then come from the walk's state, not from the series.
    const ScaleSeries<2> series{reference, working, in_place ? working : result};
    walk_series(walk, s, position, TimeScale::annual, series, 4,
                {coef_obs, innov_obs, coef_model, innov_inv_model}, mean, sd,
                {low, high, 1, false});
    for (int t = 1; t <= 4; ++t) {
      EXPECT_NEAR(series.result(1, t), expected[t - 1], 1e-5) << t;
      if (!in_place) {
        EXPECT_EQ(working(1, t), (float)w[t - 1]) << t;
      }
    }
  }
}

// The one-variable lag-1 models of a walk: A_O = a_obs, B_O = B_M^-1 = 1 and A_M = 0, so that
// z'(t) = A_O z'(t-1) + z(t); each walk reads them through its own rank.
struct OneVariableModels {
  // A_M is not filled: its 0 rests on a new array holding zeros. With it H = 0, and with both
  // innovation matrices at 1, G = 1.
  explicit OneVariableModels(float a_obs) {
    for (Array<float, 4>* m : {&day_coef_obs, &day_innov_obs, &day_innov_inv_model}) {
      m->fill(1.0f);
    }
    // Must follow the loop, which has just set day_coef_obs to 1 along with the others.
    day_coef_obs.fill(a_obs);
    for (Array<float, 3>* m : {&cell_coef_obs, &cell_innov_obs, &cell_innov_inv_model}) {
      m->fill(1.0f);
    }
    cell_coef_obs.fill(a_obs);
    for (RealMatrix* m : {&coef_obs, &innov_obs, &innov_inv_model}) m->fill(1.0f);
    coef_obs.fill(a_obs);
  }
  // The order is that of Lag1Matrices: A_O, B_O, A_M, B_M^-1. Its members are references, so the
  // returned set must not outlive this object.
  Lag1Matrices<4> days() const {
    return {day_coef_obs, day_innov_obs, day_coef_model, day_innov_inv_model};
  }
  Lag1Matrices<3> cells() const {
    return {cell_coef_obs, cell_innov_obs, cell_coef_model, cell_innov_inv_model};
  }
  Lag1Matrices<2> series() const { return {coef_obs, innov_obs, coef_model, innov_inv_model}; }

  // Variable extents of 1 by 1 are enough because prepare() reads no more than the leading nvar by
  // nvar part.
  Array<float, 4> day_coef_obs{"a_o", {max_months, max_days, 1, 1}},
      day_innov_obs{"b_o", {max_months, max_days, 1, 1}},
      day_coef_model{"a_m", {max_months, max_days, 1, 1}},
      day_innov_inv_model{"b_m_inv", {max_months, max_days, 1, 1}};
  Array<float, 3> cell_coef_obs{"a_o", {max_months, 1, 1}},
      cell_innov_obs{"b_o", {max_months, 1, 1}}, cell_coef_model{"a_m", {max_months, 1, 1}},
      cell_innov_inv_model{"b_m_inv", {max_months, 1, 1}};
  RealMatrix coef_obs{"a_o", {1, 1}}, innov_obs{"b_o", {1, 1}}, coef_model{"a_m", {1, 1}},
      innov_inv_model{"b_m_inv", {1, 1}};
};

// A daily walk over 1961 whose anomalies leave the range of single precision ends the run,
// before the trap, naming the variable, the calendar day and what avoids it: through the state
// (also while the value of that day is missing and kept), or through the result alone.
TEST(CorrelationWalk, DailyWalkBeyondTheFloatRangeEndsTheRunNamingTheCalendarDay) {
  struct Row {
    const char* name;
    std::function<void(OneVariableModels&, Array<float, 4>& values, Array<float, 3>& sd)> change;
    const char* day;
  };
  const std::vector<Row> rows = {
      {"StateOverflows",
       [](OneVariableModels& m, Array<float, 4>&, Array<float, 3>&) {
         // With anomalies of 1 and A_O = 0.5 the state has settled near 2 by the end of February.
         // Day 1 of March lifts it to about 2e30, still in range; day 2 multiplies by 1e30 again,
         // and 2e60 is beyond the float limit of about 3.4e38.
         m.day_coef_obs(3, 1, 1, 1) = m.day_coef_obs(3, 2, 1, 1) = 1.0e30f;
       },
       "month 3, day 2 of 1961"},
      {"StateOverflowsOnAMissingDay",
       [](OneVariableModels& m, Array<float, 4>& values, Array<float, 3>&) {
         m.day_coef_obs(3, 1, 1, 1) = m.day_coef_obs(3, 2, 1, 1) = 1.0e30f;
         // A value equal to the missing value counts as missing. The day's anomaly is then 0 and
         // the kept value finite, so the overflow shows in the state alone.
         values(1, 1, 3, 2) = -999.0f;
       },
       "month 3, day 2 of 1961"},
      {"ResultAloneOverflows",
       [](OneVariableModels&, Array<float, 4>& values, Array<float, 3>& sd) {
         // The anomaly is 1e38 / 3e38, about 0.33, and the state about 0.5 * 2 + 0.33 = 1.33,
         // which is finite; the result, 1.33 * 3e38 = 4e38, is not. The SD by itself would not do:
         // with a value of 1 the result stays near 3e38.
         values(1, 1, 7, 4) = 1.0e38f;
         sd(1, 7, 4) = 3.0e38f;
       },
       "month 7, day 4 of 1961"},
  };
  CoreSettings s;
  s.nvar = 1;
  s.missing_value = -999.0f;
  s.nyears_obs_cal = 6;
  s.nyears_model_cal = 5;
  const PassPosition position{2, 1, 1, 1960, false};
  with_arithmetic_trap([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.name);
      OneVariableModels models(0.5f);
      Array<float, 4> values("values", {1, 1, max_months, max_days});
      Array<float, 4> result("result", {1, 1, max_months, max_days});
      values.fill(1.0f);
      Array<float, 3> mean("mean", {1, max_months, max_days}), sd("sd", {1, max_months, max_days});
      sd.fill(1.0f);
      row.change(models, values, sd);
      RealMatrix low("low", {2, 1}), high("high", {2, 1});
      CorrelationWalk walk("test_walk");
      EXPECT_RUN_ENDS(walk_days(walk, s, position, {values, values, result}, models.days(), mean,
                                sd, {low, high, 1, false}),
                      testing::HasSubstr(
                          std::string("the daily correlation correction of variable 1 leaves the "
                                      "range of single precision at ") +
                          row.day +
                          " in the model calibration data: the lag-1 models of the calendar "
                          "days, fitted from moving windows of half-width 0 over 6 observed and 5 "
                          "model calibration years, let the corrected anomalies grow from step to "
                          "step without bound; a wider moving window (window_half_width) or more "
                          "years of data avoid it"));
    }
  });
}

// The walks of the coarser scales end the run the same way at their second time step, whose
// state is A_O^2 = 1e60 times the first anomaly, naming their own time step.
TEST(CorrelationWalk, CoarserWalksBeyondTheFloatRangeEndTheRunNamingTheTimeStep) {
  struct Row {
    int time_scale;
    const char* message;
  };
  // Each row names step 2: with base year 1999 that is month or season 2 of 2000, year 2001, or
  // the block ending in 1999 + 3 * 2 = 2005. The monthly text runs on to the year counts, which
  // shows that it mentions no moving window.
  const std::vector<Row> rows = {
      {TimeScale::monthly,
       "the monthly correlation correction of variable 1 leaves the range of single precision at "
       "month 2 of 2000 in the model validation data: the lag-1 models of the months, fitted from "
       "3 observed and 4 model calibration years,"},
      {TimeScale::seasonal,
       "the seasonal correlation correction of variable 1 leaves the range of "
       "single precision at season 2 of 2000 in"},
      {TimeScale::annual,
       "the annual correlation correction of variable 1 leaves the range of "
       "single precision at 2001 in the model validation data: the lag-1 "
       "models of the years,"},
      {TimeScale::triannual,
       "the three-year correlation correction of variable 1 leaves the range "
       "of single precision at the three-year block 2003 to 2005 in"},
  };
  CoreSettings s;
  s.nvar = 1;
  s.nyears_obs_cal = 3;
  s.nyears_model_cal = 4;
  const PassPosition position{2, 2, 6, 1999, false};
  with_arithmetic_trap([&] {
    for (const Row& row : rows) {
      SCOPED_TRACE(row.time_scale);
      // The first step gives 1e30 * 1 + 1, about 1e30, which a float still holds; the second
      // multiplies by 1e30 again.
      const OneVariableModels models(1.0e30f);
      RealMatrix low("low", {2, 1}), high("high", {2, 1});
      const StepBounds bounds{low, high, 2, false};
      CorrelationWalk walk("test_walk");
      // Relies on the monthly and seasonal codes being the lower ones: these scales have a cell
      // index and take rank-3 series, the annual and three-year ones a single cell and rank 2.
      if (row.time_scale <= TimeScale::seasonal) {
        Array<float, 3> values("values", {1, 6, max_months}), result("result", {1, 6, max_months});
        values.fill(1.0f);
        RealMatrix mean("mean", {1, max_months}), sd("sd", {1, max_months});
        sd.fill(1.0f);
        EXPECT_RUN_ENDS(walk_cells(walk, s, position, row.time_scale, {values, values, result}, 4,
                                   models.cells(), mean, sd, bounds),
                        testing::HasSubstr(row.message));
      } else {
        RealMatrix values("values", {1, 6}), result("result", {1, 6});
        values.fill(1.0f);
        RealVector mean("mean", {1}), sd("sd", {1});
        sd.fill(1.0f);
        EXPECT_RUN_ENDS(walk_series(walk, s, position, row.time_scale, {values, values, result}, 6,
                                    models.series(), mean, sd, bounds),
                        testing::HasSubstr(row.message));
      }
    }
  });
}

}  // namespace
