#include "askarn/bounds_pass.h"

#include <gtest/gtest.h>

#include <cmath>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/dimension.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

constexpr float missing = -999.0f;

class AskarnBoundsPass : public testing::Test {
 protected:
  void SetUp() override {
    set_up_daily_pass(2, 3, missing);
    CoreSettings& s = settings;
    s.lower_limit.fill(-1.0e6f);
    s.upper_limit.fill(1.0e6f);
    low_bound.fill(100000.0f);
    high_bound.fill(-100000.0f);
    period = 1;
    nyears_period = 1;
    base_year_period = 2000;  // year index 1 is 2001
  }

  // One valid daily value for (variable, 1, month, day) and every other day of the year missing.
  void only_day(int v, int m, int d, float raw) {
    for (int j = 1; j <= 12; ++j)
      for (int k = 1; k <= 31; ++k) {
        working_copy(v, 1, j, k) = missing;
        series_daily_raw(v, 1, j, k) = missing;
      }
    working_copy(v, 1, m, d) = raw;
    series_daily_raw(v, 1, m, d) = raw;
  }
};

TEST_F(AskarnBoundsPass, DailyStandardisationMapsModelMomentsOntoObservedOnes) {
  const struct {
    float raw, mean_model, sd_model, mean_obs, sd_obs, expected;
  } rows[] = {
      {4.0f, 4.0f, 2.0f, 10.0f, 3.0f, 10.0f},      // the model mean becomes the observed mean
      {6.0f, 4.0f, 2.0f, 10.0f, 3.0f, 13.0f},      // one model SD becomes one observed SD
      {6.0f, 4.0f, 3.0f, 10.0f, 3.0f, 12.0f},      // equal SDs: a shift only
      {6.0f, 4.0f, 0.0f, 10.0f, 3.0f, 12.0f},      // model SD 0: a shift only, no division
      {missing, 0.0f, 1.0f, 0.0f, 2.0f, missing},  // a missing day stays missing
  };
  for (const auto& row : rows) {
    // As the pass driver starts a period: the daily series equal to the raw one.
    series_daily_raw(1, 1, 3, 7) = row.raw;
    series_daily(1, 1, 3, 7) = row.raw;
    series_daily_corrected(1, 1, 3, 7) = row.raw;
    mean_model_daily(1, 3, 7) = row.mean_model;
    sd_model_daily(1, 3, 7) = row.sd_model;
    mean_obs_daily(1, 3, 7) = row.mean_obs;
    sd_obs_daily(1, 3, 7) = row.sd_obs;
    standardise_daily(settings, at());
    EXPECT_EQ(series_daily(1, 1, 3, 7), row.expected) << row.raw << " " << row.sd_model;
    EXPECT_EQ(series_daily_corrected(1, 1, 3, 7), row.expected);
  }
}

TEST_F(AskarnBoundsPass, DailyBoundsComeFromValidDaysWidenedByThreeObservedSDs) {
  only_day(1, 5, 10, 4.0f);
  series_daily_corrected(1, 1, 5, 10) = 6.0f;  // ratio 1.5 on the working copy's 4
  sd_obs_daily(1, 5, 10) = 1.0f;
  series_daily_corrected(1, 1, 5, 11) = 500.0f;  // a missing day: does not count
  sd_obs_daily(1, 5, 11) = 50.0f;
  set_value_bounds(settings, at());
  EXPECT_EQ(high_bound(1, 1), 9.0f);
  EXPECT_EQ(low_bound(1, 1), 3.0f);
  EXPECT_EQ(high_bound(2, 1), -100000.0f);  // the other period's row is left alone
}

TEST_F(AskarnBoundsPass, ValidZeroEntersAsZeroNotAsItsStandardisedValue) {
  only_day(1, 2, 3, 0.0f);
  series_daily_corrected(1, 1, 2, 3) = 7.0f;
  sd_obs_daily(1, 2, 3) = 0.5f;
  set_value_bounds(settings, at());
  EXPECT_EQ(high_bound(1, 1), 1.5f);
  EXPECT_EQ(low_bound(1, 1), -1.5f);
}

TEST_F(AskarnBoundsPass, LimitsOnlyNarrowTheBounds) {
  const struct {
    float lower, upper, low, high;
  } rows[] = {
      {-1.0e6f, 1.0e6f, 3.0f, 9.0f},  // wide limits: the data decide
      {4.0f, 8.0f, 4.0f, 8.0f},       // narrow limits win
      {-5.0f, 100.0f, 3.0f, 9.0f},
  };
  for (const auto& row : rows) {
    low_bound.fill(100000.0f);
    high_bound.fill(-100000.0f);
    settings.lower_limit(1) = row.lower;
    settings.upper_limit(1) = row.upper;
    only_day(1, 5, 10, 6.0f);
    series_daily_corrected(1, 1, 5, 10) = 6.0f;
    sd_obs_daily(1, 5, 10) = 1.0f;
    set_value_bounds(settings, at());
    EXPECT_EQ(low_bound(1, 1), row.low) << row.lower;
    EXPECT_EQ(high_bound(1, 1), row.high) << row.upper;
  }
}

TEST_F(AskarnBoundsPass, VariableWithoutValidDaysKeepsItsInitialBoundsUnlessTheLimitsPass) {
  only_day(2, 1, 1, missing);
  settings.lower_limit(2) = -5.0f;
  settings.upper_limit(2) = 5.0f;
  set_value_bounds(settings, at());
  EXPECT_EQ(low_bound(1, 2), 100000.0f);
  EXPECT_EQ(high_bound(1, 2), -100000.0f);
  settings.lower_limit(2) = 200000.0f;
  settings.upper_limit(2) = -200000.0f;
  set_value_bounds(settings, at());
  EXPECT_EQ(low_bound(1, 2), 200000.0f);
  EXPECT_EQ(high_bound(1, 2), -200000.0f);
}

TEST_F(AskarnBoundsPass, MonthlyDataStandardiseWithCalibrationStatisticsAndBoundEveryMonth) {
  CoreSettings& s = settings;
  s.data_kind = 1;
  s.nvar = 1;
  nyears_period = 3;
  // Calibration: January values 1, 2, 3 (mean 2, population SD sqrt(2/3)); observed mean 10,
  // SD 2; every other month constant 0 (model SD floored at 0.001, observed SD 0).
  for (int y = 1; y <= 3; ++y) series_monthly_raw(1, y, 1) = (float)y;
  mean_obs_monthly(1, 1) = 10.0f;
  sd_obs_monthly(1, 1) = 2.0f;
  standardise_monthly(settings, at());
  EXPECT_FLOAT_EQ(mean_model_monthly(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(series_monthly(1, 2, 1), 10.0f);
  EXPECT_FLOAT_EQ(series_monthly_corrected(1, 3, 1), 10.0f + 2.0f / std::sqrt(2.0f / 3.0f));
  EXPECT_EQ(series_monthly(1, 1, 2), 0.0f);

  // Period 2 reuses the calibration statistics.
  period = 2;
  series_monthly_raw(1, 1, 1) = 2.0f;
  series_monthly_raw(1, 2, 1) = 2.0f;
  series_monthly_raw(1, 3, 1) = 2.0f;
  standardise_monthly(settings, at());
  EXPECT_FLOAT_EQ(mean_model_monthly(1, 1), 2.0f);
  EXPECT_FLOAT_EQ(series_monthly(1, 1, 1), 10.0f);

  // Every month counts for the bounds, with no missing-value test.
  series_monthly_corrected(1, 2, 4) = missing;
  set_value_bounds(settings, at());
  EXPECT_EQ(low_bound(2, 1), missing);
  EXPECT_EQ(high_bound(2, 1), 16.0f);
}

}  // namespace
