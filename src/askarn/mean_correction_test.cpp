/*
 * Checks correct_mean by writing uncorrected series and observed means into the shared core state,
 * calling it for one scale, and comparing the working and corrected series with values worked out
 * by hand. Period 1 leaves model means that period 2 then uses, so the order of the two calls
 * matters where both are made. Where a test needs a known model mean it sets period 2 and writes
 * the mean itself, as period 1 would estimate it anew at the coarser scales.
 */
#include "askarn/mean_correction.h"

#include <gtest/gtest.h>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

// Two variables, five years of the calibration period in hand, wide value bounds.
struct MeanCorrection : testing::Test {
  static constexpr int nvar = 2;
  static constexpr int years = 5;

  void SetUp() override {
    set_up_correction_step(nvar, years, 1999, 1);  // year index 1 is 2000, a leap year
  }

  // Raw values of (variable, time step, cell) that differ everywhere.
  static float raw(int v, int t, int k) { return 10.0f * v + 1.5f * t + 0.25f * k; }
};

// Mean over the years of raw(v, t, k), t = 1..n, summed as the toolkit sums it.
float raw_mean(int v, int k, int n) {
  // The sum is rounded to float after each addition, since the tests compare exactly and another
  // way of summing could differ in the last digit. For v = 1, k = 1, n = 5 the values 11.75 to
  // 17.75 give 14.75.
  float sum = 0.0f;
  for (int t = 1; t <= n; ++t)
    sum = static_cast<float>(sum + static_cast<double>(MeanCorrection::raw(v, t, k)));
  return static_cast<float>(static_cast<double>(sum) / n);
}

TEST_F(MeanCorrection, EachScaleMovesItsCellsToTheObservedMean) {
  // Coarser scales: period 1 estimates the model mean from the uncorrected series; period 2
  // moves its own series by the same amount per cell.
  struct Case {
    int scale, cells, steps;
  };
  // The triannual case has a single step, because five years hold one complete block. Its value
  // equals its own mean and so lands on the observed mean.
  const Case cases[] = {{2, 12, years}, {3, 4, years}, {4, 1, years}, {5, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    // The previous case ended in period 2; this puts the state back to the calibration period.
    SetUp();
    settings.nesting_table(c.scale, 1) = 1;
    // Adds the offset to every value, so the second period has the same pattern at another level.
    auto set_raw = [&](float offset) {
      for (int v = 1; v <= nvar; ++v)
        for (int t = 1; t <= c.steps; ++t)
          for (int k = 1; k <= c.cells; ++k) {
            const float x = raw(v, t, k) + offset;
            if (c.scale == 2) series_monthly_raw(v, t, k) = series_monthly(v, t, k) = x;
            if (c.scale == 3) series_seasonal_raw(v, t, k) = series_seasonal(v, t, k) = x;
            if (c.scale == 4) series_annual_raw(v, t) = series_annual(v, t) = x;
            if (c.scale == 5) series_triannual_raw(v, t) = series_triannual(v, t) = x;
          }
    };
    // Differs by variable and cell, so a mean taken from the wrong cell shows.
    auto observed_mean = [&](int v, int k) { return 3.0f * v - 0.5f * k; };
    for (int v = 1; v <= nvar; ++v)
      for (int k = 1; k <= c.cells; ++k) {
        if (c.scale == 2) mean_obs_monthly(v, k) = observed_mean(v, k);
        if (c.scale == 3) mean_obs_seasonal(v, k) = observed_mean(v, k);
        if (c.scale == 4) mean_obs_annual(v) = observed_mean(v, k);
        if (c.scale == 5) mean_obs_triannual(v) = observed_mean(v, k);
      }
    auto check = [&](float offset) {
      for (int v = 1; v <= nvar; ++v)
        for (int t = 1; t <= c.steps; ++t)
          for (int k = 1; k <= c.cells; ++k) {
            // Subtracts the model mean before adding the observed one, in double, and rounds once
            // at the end. Monthly, with v, t and k all 1: 11.75 - 14.75 + 2.5 = -0.5. The offset
            // is missing from raw_mean because the model mean comes from period 1.
            const float expected = static_cast<float>(
                (static_cast<double>(raw(v, t, k) + offset) - raw_mean(v, k, c.steps)) +
                observed_mean(v, k));
            const float working = c.scale == 2   ? series_monthly(v, t, k)
                                  : c.scale == 3 ? series_seasonal(v, t, k)
                                  : c.scale == 4 ? series_annual(v, t)
                                                 : series_triannual(v, t);
            const float corrected = c.scale == 2   ? series_monthly_corrected(v, t, k)
                                    : c.scale == 3 ? series_seasonal_corrected(v, t, k)
                                    : c.scale == 4 ? series_annual_corrected(v, t)
                                                   : series_triannual_corrected(v, t);
            ASSERT_EQ(working, expected) << v << " " << t << " " << k;
            ASSERT_EQ(corrected, expected) << v << " " << t << " " << k;
          }
    };
    set_raw(0.0f);
    nblocks_period = c.steps;
    correct_mean(settings, at(), c.scale);
    check(0.0f);
    // Validation period: its own series, moved with the calibration means.
    period = 2;
    // With the period 1 means the value in that example becomes 111.75 - 14.75 + 2.5 = 99.5. Means
    // estimated anew from this series would take the 100 out again and give -0.5.
    set_raw(100.0f);
    correct_mean(settings, at(), c.scale);
    check(100.0f);
  }
}

TEST_F(MeanCorrection, DailyScaleUsesTheCalendarDayMeansOfEveryDayOfThePeriod) {
  settings.nesting_table(1, 1) = 1;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      // Variable 1 moves by the same 1.5 on each day, from 10 to 11.5, so any day can be checked
      // against one number.
      mean_model_daily(1, m, d) = 2.0f;
      mean_obs_daily(1, m, d) = 3.5f;
      // Variable 2 takes its model mean from the month and its observed mean from the day, so July
      // 9 gives 10 - 0.7 + 0.09 = 9.39 and a wrong cell another value.
      mean_model_daily(2, m, d) = 0.1f * m;
      mean_obs_daily(2, m, d) = 0.01f * d;
    }
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        for (int v = 1; v <= nvar; ++v) series_daily_raw(v, y, m, d) = 10.0f;
  settings.missing_value = -999.0f;
  series_daily_raw(1, 3, 6, 1) = -999.0f;  // a missing day stays missing
  correct_mean(settings, at(), 1);
  EXPECT_EQ(series_daily(1, 1, 1, 1), 11.5f);
  EXPECT_EQ(series_daily_corrected(1, 5, 12, 31), 11.5f);
  EXPECT_EQ(series_daily(1, 3, 6, 1), -999.0f);
  EXPECT_EQ(series_daily_corrected(2, 2, 7, 9),
            static_cast<float>((10.0 - static_cast<double>(0.7f)) + static_cast<double>(0.09f)));
  // February 29 of 2000 is in the calendar, that of 2001 and April 31 are not.
  EXPECT_EQ(series_daily(1, 1, 2, 29), 11.5f);
  // The uncorrected slot holds 10 like the others, so the 0 shows that the walk passed this day
  // by.
  EXPECT_EQ(series_daily(1, 2, 2, 29), 0.0f);
  EXPECT_EQ(series_daily(1, 1, 4, 31), 0.0f);
  // Monthly data have no daily member.
  SetUp();
  settings.nesting_table(1, 1) = 1;
  settings.data_kind = 1;
  series_daily_raw(1, 1, 1, 1) = 5.0f;
  mean_obs_daily(1, 1, 1) = 1.0f;
  correct_mean(settings, at(), 1);
  // Had the shift run with a model mean of 0, the value would be 5 + 1 = 6.
  EXPECT_EQ(series_daily(1, 1, 1, 1), 0.0f);
}

TEST_F(MeanCorrection, ClipsOnlyAtTheFinestScaleOfTheData) {
  struct Case {
    int scale, data_kind;
    bool clipped;
  };
  // Only daily data at the daily scale and monthly data at the monthly scale are clipped; the
  // annual and triannual scales are not, even for monthly data.
  const Case cases[] = {{1, 0, true},  {2, 0, false}, {2, 1, true},
                        {3, 0, false}, {4, 1, false}, {5, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", data kind " << c.data_kind);
    SetUp();
    settings.data_kind = c.data_kind;
    settings.missing_value = -999.0f;
    settings.nesting_table(c.scale, 1) = 1;
    nyears_period = 2;
    nblocks_period = 2;
    // Both periods' bounds are set; the period in hand (2) decides.
    high_bound(1, 1) = 100.0f;
    // Period 1's bound of 100 would let the shifted value of 10 pass, so a result of 4 proves that
    // the bound of period 2 was used.
    high_bound(2, 1) = 4.0f;
    low_bound(2, 1) = -4.0f;
    // An observed mean of 9 and a model mean of -1 move each value up by 10. All scales are filled
    // alike, though each case runs just one.
    mean_obs_daily(1, 1, 1) = mean_obs_monthly(1, 1) = mean_obs_seasonal(1, 1) = 9.0f;
    mean_obs_annual(1) = mean_obs_triannual(1) = 9.0f;
    mean_model_daily(1, 1, 1) = mean_model_monthly(1, 1) = mean_model_seasonal(1, 1) = -1.0f;
    mean_model_annual(1) = mean_model_triannual(1) = -1.0f;
    series_daily_raw(1, 1, 1, 1) = series_monthly_raw(1, 1, 1) = series_seasonal_raw(1, 1, 1) =
        series_annual_raw(1, 1) = series_triannual_raw(1, 1) = 0.0f;  // moved to 10
    series_daily_raw(1, 2, 1, 1) = series_monthly_raw(1, 2, 1) = series_seasonal_raw(1, 2, 1) =
        series_annual_raw(1, 2) = series_triannual_raw(1, 2) = -20.0f;  // moved to -10
    // Set before the call, so that the model means written above are used and not estimated again.
    period = 2;
    correct_mean(settings, at(), c.scale);
    // The upper value is read from the corrected series and the lower one from the working series,
    // so the test covers clipping in both.
    const float high = c.scale == 1   ? series_daily_corrected(1, 1, 1, 1)
                       : c.scale == 2 ? series_monthly_corrected(1, 1, 1)
                       : c.scale == 3 ? series_seasonal_corrected(1, 1, 1)
                       : c.scale == 4 ? series_annual_corrected(1, 1)
                                      : series_triannual_corrected(1, 1);
    const float low = c.scale == 1   ? series_daily(1, 2, 1, 1)
                      : c.scale == 2 ? series_monthly(1, 2, 1)
                      : c.scale == 3 ? series_seasonal(1, 2, 1)
                      : c.scale == 4 ? series_annual(1, 2)
                                     : series_triannual(1, 2);
    EXPECT_EQ(high, c.clipped ? 4.0f : 10.0f);
    EXPECT_EQ(low, c.clipped ? -4.0f : -10.0f);
  }
}

TEST_F(MeanCorrection, SwitchedOffOrInPeriodTwoFormsNoStatistics) {
  for (int y = 1; y <= years; ++y) series_annual_raw(1, y) = series_annual(1, y) = 1.0f * y;
  mean_obs_annual(1) = 7.0f;
  // The switch is still 0, so neither the model mean nor either series may change, although this
  // is period 1.
  correct_mean(settings, at(), 4);  // switch off
  EXPECT_EQ(mean_model_annual(1), 0.0f);
  EXPECT_EQ(series_annual_corrected(1, 2), 0.0f);
  EXPECT_EQ(series_annual(1, 2), 2.0f);
  settings.nesting_table(4, 1) = -1;  // any non-zero switch turns it on
  period = 2;
  // The series 1 to 5 has mean 3, so a new estimate would be noticed: year 2 would become 2 - 3 +
  // 7 = 6 and not 2 - 1 + 7 = 8.
  mean_model_annual(1) = 1.0f;
  correct_mean(settings, at(), 4);
  EXPECT_EQ(mean_model_annual(1), 1.0f);
  EXPECT_EQ(series_annual_corrected(1, 2), 8.0f);
}

TEST_F(MeanCorrection, EmptyCalibrationSeriesLeavesTheScaleAlone) {
  // Validation period of three years and one block; the calibration period's length decides.
  struct Case {
    int scale, calibration_years;
    bool runs;
  };
  // One step is enough for a mean: 3 years give one block and run, while 2 / 3 = 0 blocks do not.
  const Case cases[] = {{2, 1, true}, {2, 0, false}, {5, 2, false}, {5, 3, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.calibration_years);
    SetUp();
    settings.nesting_table(c.scale, 1) = 1;
    settings.nyears_model_cal = c.calibration_years;
    period = 2;
    nyears_period = 3;
    nblocks_period = 1;
    mean_obs_monthly(1, 1) = mean_obs_triannual(1) = 5.0f;
    // The corrected series starts at 1 as well, so a scale left alone reads 1, and one that ran
    // reads 1 - 0 + 5 = 6 with a model mean of 0.
    series_monthly_raw(1, 1, 1) = series_monthly(1, 1, 1) = series_monthly_corrected(1, 1, 1) =
        1.0f;
    series_triannual_raw(1, 1) = series_triannual(1, 1) = series_triannual_corrected(1, 1) = 1.0f;
    correct_mean(settings, at(), c.scale);
    const float x =
        c.scale == 2 ? series_monthly_corrected(1, 1, 1) : series_triannual_corrected(1, 1);
    EXPECT_EQ(x, c.runs ? 6.0f : 1.0f);
  }
}

}  // namespace
