/*
 * Checks the bounds pass on two variables and two years, with numbers small enough to work out by
 * hand. The fixture gives the bounds crossed start values and wide limits, a test fills the input
 * series and statistics, and run calls the pass for one period and data kind. The results are then
 * read from the core state, which the test in two periods relies on keeping between its runs.
 */
#include "velbrin/bounds_pass.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

constexpr float missing = -999.0f;

class BoundsPass : public testing::Test {
 protected:
  void SetUp() override {
    allocate_core_state(2, 2);
    // The low bound starts high and the high bound low, so the first value that widens them
    // replaces both; a row still holding these numbers was never widened.
    bound_low.fill(100000.0f);
    bound_high.fill(-100000.0f);
    // These limits lie beyond the start values of the bounds, so they change nothing unless a test
    // narrows them.
    lower_limit.fill(-1.0e6f);
    upper_limit.fill(1.0e6f);
  }

  // Every day of years 1 and 2 of variable v at value x, with the given statistics on every
  // calendar day.
  void daily_series(int v, float x, float cal_mean, float cal_sd, float obs_mean, float obs_sd) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 31; ++d) {
        for (int y = 1; y <= 2; ++y) working_copy(v, y, m, d) = x;
        cal_stats_day.mean(v, m, d) = cal_mean, cal_stats_day.sd(v, m, d) = cal_sd;
        obs_stats_day.mean(v, m, d) = obs_mean, obs_stats_day.sd(v, m, d) = obs_sd;
      }
    }
  }

  void run(int period, int data_kind) {
    CoreSettings s;
    s.nvar = 2;
    s.data_kind = data_kind;
    s.missing_value = missing;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    s.lower_limit = lower_limit;
    s.upper_limit = upper_limit;
    // Pass 1 over two years with base year 1999; only the period and the data kind vary between
    // tests.
    bounds_pass(s, {1, period, 2, 1999, false});
  }

  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  RealVector lower_limit{"lower_limit", {max_vars}};
  RealVector upper_limit{"upper_limit", {max_vars}};
};

TEST_F(BoundsPass, DailyValuesStandardisedOntoObservedMeanAndSd) {
  daily_series(1, 3.0f, 1.0f, 2.0f, 10.0f, 4.0f);
  daily_series(2, 3.0f, 1.0f, 0.0f, 10.0f, 4.0f);  // equal model values: shift only
  // One larger value separates the two bounds: it maps to (5 - 1) * 4 / 2 + 10 = 18, while the
  // other days map to 14.
  working_copy(1, 2, 5, 5) = 5.0f;
  run(1, 0);
  EXPECT_EQ(working_day(1, 1, 1, 1), 14.0f);
  EXPECT_EQ(working_day(1, 2, 5, 5), 18.0f);
  // The shift gives 3 - 1 + 10 = 12, and the observed SD of 4 still widens the bounds by 12 on
  // either side, to 0 and 24.
  EXPECT_EQ(working_day(2, 1, 1, 1), 12.0f);
  EXPECT_EQ(bound_high(1, 1), 30.0f);  // 18 + 3 * 4
  EXPECT_EQ(bound_low(1, 1), 2.0f);    // 14 - 3 * 4
  EXPECT_EQ(bound_high(1, 2), 24.0f);
  EXPECT_EQ(bound_low(1, 2), 0.0f);
  EXPECT_EQ(bound_high(2, 1), -100000.0f);  // only row 1 changes
}

TEST_F(BoundsPass, MissingDaysAreStandardisedButLeaveTheBounds) {
  daily_series(1, missing, 0.0f, 1.0f, 0.0f, 1.0f);
  daily_series(2, missing, 0.0f, 1.0f, 0.0f, 1.0f);
  working_copy(2, 1, 7, 4) = 0.0f;  // zero widens around 0, not around its standardised value
  // A model mean of 5 moves the mapped zero to -5, so bounds around it would be -8 and -2 and
  // differ from the expected -3 and 3.
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) cal_stats_day.mean(2, m, d) = 5.0f;
  run(2, 0);
  EXPECT_EQ(working_day(1, 1, 1, 1), missing);
  EXPECT_EQ(bound_low(2, 1), 100000.0f);
  EXPECT_EQ(bound_high(2, 1), -100000.0f);
  EXPECT_EQ(working_day(2, 1, 7, 4), -5.0f);
  EXPECT_EQ(bound_low(2, 2), -3.0f);
  EXPECT_EQ(bound_high(2, 2), 3.0f);
}

TEST_F(BoundsPass, BoundsKeptWithinTheLimits) {
  daily_series(1, 3.0f, 1.0f, 2.0f, 10.0f, 4.0f);
  daily_series(2, missing, 0.0f, 1.0f, 0.0f, 1.0f);
  // Without limits the bounds would be 14 - 12 = 2 and 14 + 12 = 26, so both limits take effect.
  lower_limit(1) = 5.0f, upper_limit(1) = 20.0f;
  lower_limit(2) = 200000.0f;  // above the start value of bound_low
  run(1, 0);
  EXPECT_EQ(bound_low(1, 1), 5.0f);
  EXPECT_EQ(bound_high(1, 1), 20.0f);
  // Variable 2 has only missing days, so its low bound is still 100000 when the limit raises it.
  EXPECT_EQ(bound_low(1, 2), 200000.0f);
}

TEST_F(BoundsPass, MonthlyDataUseTheCalibrationPeriodsAcrossYearStatistics) {
  for (int m = 1; m <= 12; ++m) {
    // The SD of 1 is the root of the squared deviations averaged over both years; dividing by n -
    // 1 would give about 1.41.
    aggregate_month(1, 1, m) = 1.0f, aggregate_month(1, 2, m) = 3.0f;  // mean 2, SD 1
    aggregate_month(2, 1, m) = missing, aggregate_month(2, 2, m) = missing;
    obs_stats_month.mean(1, m) = 10.0f, obs_stats_month.sd(1, m) = 2.0f;
    obs_stats_month.mean(2, m) = 0.0f, obs_stats_month.sd(2, m) = 1.0f;
  }
  run(1, 1);
  EXPECT_EQ(cal_stats_month.mean(1, 3), 2.0f);
  EXPECT_EQ(cal_stats_month.sd(1, 3), 1.0f);
  // (1 - 2) * 2 / 1 + 10 = 8 and (3 - 2) * 2 / 1 + 10 = 12; three observed SDs of 2 then give the
  // bounds 2 and 18.
  EXPECT_EQ(working_month(1, 1, 3), 8.0f);
  EXPECT_EQ(working_month(1, 2, 3), 12.0f);
  EXPECT_EQ(bound_low(1, 1), 2.0f);
  EXPECT_EQ(bound_high(1, 1), 18.0f);
  // A missing month takes part through its standardised value (SD floor 0.001).
  EXPECT_EQ(working_month(2, 1, 3), 0.0f);
  EXPECT_EQ(bound_low(1, 2), -3.0f);

  // The validation period keeps the calibration statistics of period 1.
  for (int m = 1; m <= 12; ++m) aggregate_month(1, 1, m) = 5.0f;
  run(2, 1);
  EXPECT_EQ(cal_stats_month.mean(1, 3), 2.0f);
  // (5 - 2) * 2 / 1 + 10 = 16. Statistics formed again from 5 and 3 would have mean 4 and SD 1 and
  // give 12 instead.
  EXPECT_EQ(working_month(1, 1, 3), 16.0f);
  EXPECT_EQ(bound_high(2, 1), 22.0f);
}

}  // namespace
