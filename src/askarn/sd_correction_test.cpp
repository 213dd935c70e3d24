/*
 * Checks correct_sd by filling the core's series and tables directly, running the step and
 * comparing the working and corrected series with values worked out here. The period in hand and
 * its length are set through period and nyears_period before at() is called. Validation tests
 * either run the calibration period first or plant the calibration SD themselves, because period 2
 * does not estimate it. Tests that loop over cases call SetUp again for each one, so that no table
 * filled by one case reaches the next.
 */
#include "askarn/sd_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_stats.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

struct SdCorrection : testing::Test {
  static constexpr int nvar = 2;
  static constexpr int years = 6;

  // In the case loops this must run before the case's own switches and values are set, since it
  // prepares the settings and state anew.
  void SetUp() override {
    set_up_correction_step(nvar, years, 2000, years);
    // DailyCalibrationSdComesFromTheWorkingSeries repeats this half width and the missing value as
    // literals in its own SDSMOOTH call; change them together.
    settings.window_half_width = 2;
    settings.missing_value = -999.0f;
  }
};

// Mean and population SD of n values.
template <typename Value>
void moments(int n, const Value& value, double& mean, double& sd) {
  // Values are read at t = 1..n, and n must be at least 1 because both sums are divided by it. The
  // divisor is n rather than n - 1, the same convention as the toolkit SDs compared with it: 1, 2,
  // 3, 4 give sqrt(5 / 4) = 1.118034.
  double sum = 0, squares = 0;
  for (int t = 1; t <= n; ++t) sum += value(t);
  mean = sum / n;
  for (int t = 1; t <= n; ++t) squares += std::pow(value(t) - mean, 2);
  sd = std::sqrt(squares / n);
}

// In period 1 the ratio is the observed SD over the cell's own SD, so scaling the deviations about
// the mean gives exactly the observed SD. The deviations still add up to zero, which keeps the
// mean.
TEST_F(SdCorrection, CoarseCellsKeepTheirMeanAndTakeTheObservedSd) {
  struct Case {
    int scale, cells;
  };
  // Pairs of time scale and cells per year: twelve months, four seasons, and a single cell for the
  // annual and three-year series.
  const Case cases[] = {{2, 12}, {3, 4}, {4, 1}, {5, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    SetUp();
    settings.nesting_table(c.scale, 2) = 1;
    // The annual and three-year series have no cell index; k is ignored there and runs over 1
    // only.
    auto working = [&](int v, int t, int k) -> float& {
      return c.scale == 2   ? series_monthly(v, t, k)
             : c.scale == 3 ? series_seasonal(v, t, k)
             : c.scale == 4 ? series_annual(v, t)
                            : series_triannual(v, t);
    };
    auto corrected = [&](int v, int t, int k) -> float& {
      return c.scale == 2   ? series_monthly_corrected(v, t, k)
             : c.scale == 3 ? series_seasonal_corrected(v, t, k)
             : c.scale == 4 ? series_annual_corrected(v, t)
                            : series_triannual_corrected(v, t);
    };
    // The smallest value is 1.5, well above the 0.1 under which a cell may keep its spread, so the
    // ratio is applied in every cell.
    auto observed_sd = [&](int v, int k) { return 0.5f * k + v; };
    for (int v = 1; v <= nvar; ++v)
      for (int k = 1; k <= c.cells; ++k) {
        if (c.scale == 2) sd_obs_monthly(v, k) = observed_sd(v, k);
        if (c.scale == 3) sd_obs_seasonal(v, k) = observed_sd(v, k);
        if (c.scale == 4) sd_obs_annual(v) = observed_sd(v, k);
        if (c.scale == 5) sd_obs_triannual(v) = observed_sd(v, k);
        // The amplitude grows with the cell and the level with the variable, so a mix-up of
        // indices shows in the SD or the mean.
        for (int t = 1; t <= years; ++t) working(v, t, k) = std::sin(1.3f * t * k + v) * k + 3 * v;
      }
    // Sized one larger than needed so that v and k index from 1 without a shift; 13 covers the
    // twelve months.
    double before_mean[nvar + 1][13];
    for (int v = 1; v <= nvar; ++v)
      for (int k = 1; k <= c.cells; ++k) {
        double sd;
        moments(
            years, [&](int t) { return working(v, t, k); }, before_mean[v][k], sd);
      }
    // The means had to be taken before this call, which overwrites the working series in place.
    correct_sd(settings, at(), c.scale);
    for (int v = 1; v <= nvar; ++v)
      for (int k = 1; k <= c.cells; ++k) {
        double mean, sd;
        moments(
            years, [&](int t) { return working(v, t, k); }, mean, sd);
        EXPECT_NEAR(mean, before_mean[v][k], 2e-5) << v << " " << k;
        EXPECT_NEAR(sd, observed_sd(v, k), 2e-5) << v << " " << k;
        // Exact equality holds because the step stores one rounded value in both series.
        for (int t = 1; t <= years; ++t) ASSERT_EQ(corrected(v, t, k), working(v, t, k));
      }
  }
}

TEST_F(SdCorrection, ValidationScalesAboutItsOwnMeanWithTheCalibrationRatio) {
  settings.nesting_table(2, 2) = 1;
  settings.months_per_year = 1;
  sd_obs_monthly(1, 1) = 2.0f;
  nyears_period = 4;
  const float calibration[4] = {1, 2, 3, 4};  // population SD 1.118034
  for (int y = 1; y <= 4; ++y) series_monthly(1, y, 1) = calibration[y - 1];
  // The calibration call must come first: it leaves the SD in sd_model_monthly that the validation
  // call divides by.
  correct_sd(settings, at(), 2);
  period = 2;
  nyears_period = 3;
  const float validation[3] = {10, 20, 30};
  for (int y = 1; y <= 3; ++y) series_monthly(1, y, 1) = validation[y - 1];
  correct_sd(settings, at(), 2);
  // Read after both calls, so it also shows that the validation period did not replace the
  // calibration SD.
  EXPECT_NEAR(sd_model_monthly(1, 1), 1.118034f, 1e-6);
  const double ratio = 2.0 / 1.118034;
  // The ratio is about 1.7889 and the validation mean 20, so 10, 20, 30 become about 2.11, 20 and
  // 37.89. Dividing by the validation period's own SD of 8.165 instead would give a ratio near
  // 0.245 and pull the values together.
  for (int y = 1; y <= 3; ++y) {
    EXPECT_NEAR(series_monthly(1, y, 1), (validation[y - 1] - 20.0) * ratio + 20.0, 1e-4) << y;
  }
}

TEST_F(SdCorrection, DailyRatioOfObservedToCalibrationSd) {
  // Validation period: the calibration SD stands as set; the current mean comes from the
  // period's own window statistics.
  struct Case {
    float observed_sd, calibration_sd, ratio;
  };
  // The quotients that are used are exact in single precision (0.1f is exactly twice 0.05f), which
  // the exact comparison below relies on.
  const Case cases[] = {
      {2.0f, 0.5f, 4.0f},    // plain ratio
      {0.05f, 0.09f, 1.0f},  // both below 0.1: spread kept
      {0.0f, 0.5f, 0.0f},    // observed SD 0: every value becomes the current mean
      {0.5f, 0.0f, 1.0f},    // calibration SD 0: no division
      {0.1f, 0.05f, 2.0f},   // 0.1 itself is not below the floor
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.observed_sd << " / " << c.calibration_sd);
    SetUp();
    settings.nesting_table(1, 2) = 1;
    period = 2;
    nyears_period = 3;
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        sd_obs_daily(1, m, d) = c.observed_sd;
        sd_model_daily(1, m, d) = c.calibration_sd;
        // A marker value: the step must write its means to mean_cur_daily and leave this table to
        // the mean correction.
        mean_model_daily(1, m, d) = 123.0f;
      }
    DataArray before("before", {nvar, years, max_months, max_days});
    for (int y = 1; y <= 3; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) {
          series_daily(1, y, m, d) = 5.0f + std::sin(0.37f * (y * 400 + m * 31 + d));
          before(1, y, m, d) = series_daily(1, y, m, d);
        }
    correct_sd(settings, at(), 1);
    // Only real calendar days are compared. The fill also covers days past the month's end, which
    // the step does not visit.
    for (int y = 1; y <= 3; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= month_length(m, y, 2000, 2, settings.calendar_switch,
                                          settings.month_length_table, settings.days_in_month);
             ++d) {
          // The current mean is still the one from before the scaling, as the step does not form
          // it again afterwards.
          const double mean = mean_cur_daily(1, m, d);
          // Computed in double and rounded once, as the step does, so the results can be compared
          // for equality.
          const float expected = static_cast<float>((before(1, y, m, d) - mean) * c.ratio + mean);
          ASSERT_EQ(series_daily(1, y, m, d), expected) << y << " " << m << " " << d;
          ASSERT_EQ(series_daily_corrected(1, y, m, d), expected);
        }
    EXPECT_EQ(sd_model_daily(1, 5, 5), c.calibration_sd);  // not re-estimated in period 2
    EXPECT_EQ(mean_model_daily(1, 5, 5), 123.0f);
  }
}

TEST_F(SdCorrection, DailyCalibrationSdComesFromTheWorkingSeries) {
  settings.nesting_table(1, 2) = 1;
  // The value does not depend on the day, and the month only adds a constant, so within a month
  // the spread comes from the years alone.
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) series_daily(1, y, m, d) = 3.0f * std::cos(1.7f * y) + m;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      sd_obs_daily(1, m, d) = 1.0f;
      mean_model_daily(1, m, d) = 42.0f;  // the mean correction's estimate: left alone
    }
  correct_sd(settings, at(), 1);
  // Windows within a month hold the same years' values on every day, so each window's SD is the
  // SD across years, before the step, and the observed one after it.
  double mean_over_years, sd_over_years;
  moments(
      years, [](int y) { return 3.0f * std::cos(1.7f * y); }, mean_over_years, sd_over_years);
  // Separate tables keep this second estimate from overwriting the core's state, which is still
  // checked below.
  Array<float, 3> mean("mean", {max_vars, max_months, max_days});
  Array<float, 3> sd("sd", {max_vars, max_months, max_days});
  Array<float, 3> lag1("lag1", {max_vars, max_months, max_days});
  RealVector low("low", {max_vars}), high("high", {max_vars});
  // Measures the corrected working series again, for variable 1 and the calibration period.
  SDSMOOTH(series_daily, mean, sd, lag1, 2, 1, settings.days_in_month, years, 2000, 1,
           settings.calendar_switch, settings.month_length_table, -999.0f, low, high, 12);
  // Day 15 with half width 2 draws on days 13 to 17. Near a month's end the window would take in
  // the neighbouring month's different level and widen the SD.
  for (int m : {1, 4, 7, 12}) {
    EXPECT_NEAR(sd_model_daily(1, m, 15), sd_over_years, 1e-5) << m;
    EXPECT_NEAR(sd(1, m, 15), 1.0f, 1e-5) << m;
    EXPECT_NEAR(mean(1, m, 15), mean_over_years + m, 1e-5) << m;
  }
  EXPECT_EQ(mean_model_daily(1, 3, 3), 42.0f);
}

TEST_F(SdCorrection, ClipsOnlyAtTheFinestScaleOfTheData) {
  struct Case {
    int scale, data_kind;
    bool clipped;
  };
  // Only monthly values of monthly data are clipped; the same scale formed from daily data is not.
  const Case cases[] = {{2, 0, false}, {2, 1, true}, {3, 1, false}, {4, 1, false}, {5, 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", data kind " << c.data_kind);
    SetUp();
    settings.data_kind = c.data_kind;
    settings.months_per_year = 1;
    settings.nseasons = 1;
    settings.nesting_table(c.scale, 2) = 1;
    nyears_period = nblocks_period = 2;
    high_bound(1, 1) = 3.0f;
    sd_obs_monthly(1, 1) = sd_obs_seasonal(1, 1) = sd_obs_annual(1) = sd_obs_triannual(1) = 10.0f;
    for (int y = 1; y <= 2; ++y) {
      // The values 1 and 2 have mean 1.5 and SD 0.5, so the observed SD of 10 gives a ratio of 20
      // and carries the second value past the bound of 3.
      series_monthly(1, y, 1) = series_seasonal(1, y, 1) = series_annual(1, y) =
          series_triannual(1, y) = 1.0f * y;
    }
    correct_sd(settings, at(), c.scale);
    // (2 - 1.5) * 10 / 0.5 + 1.5 = 11.5 before the clip.
    const float x = c.scale == 2   ? series_monthly_corrected(1, 2, 1)
                    : c.scale == 3 ? series_seasonal_corrected(1, 2, 1)
                    : c.scale == 4 ? series_annual_corrected(1, 2)
                                   : series_triannual_corrected(1, 2);
    EXPECT_FLOAT_EQ(x, c.clipped ? 3.0f : 11.5f);
  }
}

TEST_F(SdCorrection, SwitchOffOrMonthlyDataLeaveTheSeries) {
  for (int y = 1; y <= 3; ++y) series_seasonal(1, y, 1) = 1.0f * y;
  sd_obs_seasonal(1, 1) = 5.0f;
  // The seasonal switch is still 0, so the step returns before estimating anything and even the
  // calibration SD keeps its initial 0.
  correct_sd(settings, at(), 3);
  EXPECT_EQ(sd_model_seasonal(1, 1), 0.0f);
  EXPECT_EQ(series_seasonal(1, 3, 1), 3.0f);
  EXPECT_EQ(series_seasonal_corrected(1, 3, 1), 0.0f);
  // Here the switch is on, and it is the monthly data kind that stops the daily step.
  settings.nesting_table(1, 2) = 1;
  settings.data_kind = 1;
  series_daily(1, 1, 1, 1) = 4.0f;
  sd_obs_daily(1, 1, 1) = 3.0f;
  correct_sd(settings, at(), 1);
  EXPECT_EQ(series_daily_corrected(1, 1, 1, 1), 0.0f);
}

TEST_F(SdCorrection, CalibrationSeriesOfOneStepLeavesTheScaleAlone) {
  // A single calibration value has the floored SD 0.001 (0.01 for a series): scaling the
  // validation period by the observed SD over it would blow the values up.
  struct Case {
    int scale, calibration_years;
    bool runs;
  };
  // At least two calibration steps are needed. At the three-year scale a step is a whole block, so
  // five years give one and six give two.
  const Case cases[] = {{2, 1, false}, {2, 2, true}, {4, 1, false}, {5, 5, false}, {5, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.calibration_years);
    SetUp();
    settings.months_per_year = 1;
    settings.nesting_table(c.scale, 2) = 1;
    settings.nyears_model_cal = c.calibration_years;
    // Period 2 keeps the planted calibration SD of 1, so a step that runs has a ratio of 2.
    period = 2;
    nyears_period = nblocks_period = 2;
    sd_obs_monthly(1, 1) = sd_obs_annual(1) = sd_obs_triannual(1) = 2.0f;
    sd_model_monthly(1, 1) = sd_model_annual(1) = sd_model_triannual(1) = 1.0f;
    for (int y = 1; y <= 2; ++y) {
      series_monthly(1, y, 1) = series_annual(1, y) = series_triannual(1, y) = 1.0f * y;
      // The corrected series starts equal to the working one, so a skipped step shows as the
      // unchanged 2.
      series_monthly_corrected(1, y, 1) = series_annual_corrected(1, y) =
          series_triannual_corrected(1, y) = 1.0f * y;
    }
    correct_sd(settings, at(), c.scale);
    const float x = c.scale == 2   ? series_monthly_corrected(1, 2, 1)
                    : c.scale == 4 ? series_annual_corrected(1, 2)
                                   : series_triannual_corrected(1, 2);
    EXPECT_EQ(x, c.runs ? 2.5f : 2.0f);  // (2 - 1.5) * 2 + 1.5
  }
}

}  // namespace
