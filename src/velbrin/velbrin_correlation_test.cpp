/*
 * Checks the correlation correction by comparing the working series with a recurrence worked out
 * by hand, and by its effect on the lag-1 autocorrelation. Monthly tests run the validation period
 * with models set directly in the core state, while the annual test runs the calibration period
 * and lets the step fit its own model. The correction overwrites the series and fills the current
 * statistics, so originals are saved before a call and the hand calculation comes after it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"
#include "velbrin/correlation_correction.h"

namespace {

struct CorrelationCorrection : testing::Test {
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  static constexpr int years = 3;

  void SetUp() override {
    allocate_core_state(max_vars, 10);
    DAY(days_in_month, max_months);
    bound_low.fill(-1.0e6f);
    bound_high.fill(1.0e6f);
  }
  // Validation period of monthly data, one variable: the calibration model stands as set by hand.
  void run_monthly(int pass, int pass_count, int cross_switch_sum) {
    correct_correlation(2, 2, pass, pass_count, cross_switch_sum, nesting_table, 1, 1, 0,
                        days_in_month, calendar_switch, month_length_table, 12, 4, -999.0f, years,
                        1990, years, 2040);
  }
  // Coefficients, innovations and spread all change from month to month, so using the wrong
  // month's entry would show in the result.
  void set_monthly_models_and_series() {
    nesting_table(2, 3) = 1;
    for (int m = 1; m <= 12; ++m) {
      obs_lag1_model_month.coefficient(m, 1, 1) = 0.6f - 0.02f * m;
      obs_lag1_model_month.innovation(m, 1, 1) = 0.8f + 0.01f * m;
      cal_lag1_model_month.coefficient(m, 1, 1) = 0.2f + 0.03f * m;
      cal_lag1_model_month.innovation(m, 1, 1) = 1.1f - 0.02f * m;
      for (int y = 1; y <= years; ++y) {
        working_month(1, y, m) = 10.0f + std::sin(1.7f * y + 0.9f * m) * (1.0f + 0.1f * m);
      }
    }
  }
  // The recurrence by hand, in double precision, over the original values x; the current
  // statistics are those the step formed before its walk.
  std::vector<double> hand_walk(const std::vector<double>& x) {
    // Two state values are carried along: p, the last corrected anomaly, and u, the last
    // uncorrected one. In January the models give ao 0.58, am 0.23 and g = 0.81 * 1.08 = 0.8748,
    // so the first anomaly z becomes (0.58 + 0.8748 - 0.8748 * 0.23) * z, about 1.2536 z.
    std::vector<double> out;
    double p = 0, u = 0;
    for (int t = 0; t < static_cast<int>(x.size()); ++t) {
      // The series must start in January: t 0 and t 12 both give month 1.
      const int m = t % 12 + 1;
      const double mean = cur_stats_month.mean(1, m);
      const double sd = cur_stats_month.sd(1, m);
      const double z = (x[t] - mean) / sd;
      // There is no earlier step to draw on, so both states start from the first anomaly itself.
      if (t == 0) p = u = z;
      const double ao = obs_lag1_model_month.coefficient(m, 1, 1);
      // The calibration innovation enters as a multiplier, not as a divisor.
      const double g = static_cast<double>(obs_lag1_model_month.innovation(m, 1, 1)) *
                       cal_lag1_model_month.innovation(m, 1, 1);
      const double am = cal_lag1_model_month.coefficient(m, 1, 1);
      const double corrected = ao * p + g * z - g * am * u;
      p = corrected;
      u = z;
      out.push_back(sd * corrected + mean);
    }
    return out;
  }
  std::vector<double> series() {
    std::vector<double> x;
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) x.push_back(working_month(1, y, m));
    return x;
  }
};

TEST_F(CorrelationCorrection, MonthlyWalkFollowsTheRecurrenceAcrossYearEnds) {
  set_monthly_models_and_series();
  // Saved before the run, which replaces the working values; hand_walk has to wait until after it,
  // because it reads the means and SDs the run forms.
  const std::vector<double> x = series();
  run_monthly(2, 3, 0);
  const std::vector<double> expected = hand_walk(x);
  const std::vector<double> got = series();
  for (size_t t = 0; t < x.size(); ++t) EXPECT_NEAR(got[t], expected[t], 2e-5) << t;
  // December of year 1 feeds January of year 2: restarting the state there would differ.
  std::vector<double> restarted = hand_walk(std::vector<double>(x.begin() + 12, x.end()));
  EXPECT_GT(std::fabs(restarted[0] - got[12]), 1e-3);
}

// If a clipped value were fed back as the previous corrected anomaly, the values after it would
// change too. The second run must therefore equal the first one cut off at the bound, value by
// value.
TEST_F(CorrelationCorrection, ClippingDoesNotReachTheState) {
  set_monthly_models_and_series();
  const std::vector<double> x = series();
  run_monthly(2, 3, 0);
  const std::vector<double> unclipped = series();
  // The last value is left out of the search so that at least one value follows the clipped one
  // and could show a disturbed state.
  const auto top = std::max_element(unclipped.begin(), unclipped.end() - 1);
  const size_t clipped_at = static_cast<size_t>(top - unclipped.begin());

  // The first run has overwritten the series, so state, models and values are all built again.
  SetUp();
  set_monthly_models_and_series();
  // Half a unit below the peak, in the validation period's upper bound for variable 1, so the peak
  // is sure to be clipped.
  bound_high(2, 1) = static_cast<float>(*top - 0.5);
  run_monthly(2, 3, 0);
  const std::vector<double> got = series();
  for (size_t t = 0; t < x.size(); ++t) {
    const double expected = std::min(unclipped[t], static_cast<double>(bound_high(2, 1)));
    EXPECT_EQ(got[t], expected) << t;
  }
  EXPECT_EQ(got[clipped_at], bound_high(2, 1));
}

TEST_F(CorrelationCorrection, ExtraPassAndSwitchesOffLeaveTheSeries) {
  set_monthly_models_and_series();
  const std::vector<double> x = series();
  // Pass 3 of 3 with a positive cross switch sum is the extra pass, which skips this correction
  // even with its switch on.
  run_monthly(3, 3, 1);  // the extra pass
  EXPECT_EQ(series(), x);
  nesting_table(2, 3) = 0;
  run_monthly(2, 3, 1);
  EXPECT_EQ(series(), x);
  nesting_table(2, 4) = -1;  // a lag-0 switch of -1 switches the correction on
  run_monthly(2, 3, 1);
  EXPECT_NE(series(), x);
}

// A constant series has SD 0, and dividing by it would give 0 / 0. With anomalies of zero instead,
// each value comes back as its mean, 4.
TEST_F(CorrelationCorrection, ZeroCalendarDaySdGivesZeroAnomalies) {
  nesting_table(1, 3) = 1;
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) working_day(1, y, m, d) = 4.0f;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      obs_lag1_model_day.coefficient(m, d, 1, 1) = 0.5f;
      obs_lag1_model_day.innovation(m, d, 1, 1) = 1.0f;
      cal_lag1_model_day.innovation(m, d, 1, 1) = 1.0f;
    }
  correct_correlation(1, 2, 2, 3, 0, nesting_table, 1, 0, 2, days_in_month, calendar_switch,
                      month_length_table, 12, 4, -999.0f, 2, 2000, 2, 2000);
  // Confirms that the zero-SD case really arose, since the unchanged values below would not prove
  // it alone.
  EXPECT_EQ(cur_stats_day.sd(1, 5, 5), 0.0f);
  // Days 1 to 28 exist in every month, whatever the calendar.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; ++d) ASSERT_EQ(working_day(1, y, m, d), 4.0f);
}

TEST_F(CorrelationCorrection, AnnualCalibrationFitMovesTheLag1TowardTheObservedModel) {
  // Observed model: lag-1 0.8, innovation sqrt(1 - 0.64); the calibration period is white-ish.
  nesting_table(4, 3) = 1;
  obs_lag1_model_year.coefficient(1, 1) = 0.8f;
  obs_lag1_model_year.innovation(1, 1) = 0.6f;
  const int n = 10;
  const float values[n] = {1.2f, -0.4f, 0.9f, -1.1f, 0.3f, 1.4f, -0.8f, 0.1f, -1.3f, 0.7f};
  for (int y = 1; y <= n; ++y) working_year(1, y) = values[y - 1] + 5.0f;
  // Sums n - 1 products of neighbouring deviations over n squared deviations, all about the mean
  // of the full series.
  auto lag1 = [&]() {
    double mean = 0;
    for (int y = 1; y <= n; ++y) mean += working_year(1, y) / n;
    double c0 = 0, c1 = 0;
    for (int y = 1; y <= n; ++y) c0 += std::pow(working_year(1, y) - mean, 2);
    for (int y = 2; y <= n; ++y)
      c1 += (working_year(1, y) - mean) * (working_year(1, y - 1) - mean);
    return c1 / c0;
  };
  const double before = lag1();
  // Period 1, so the calibration model is fitted from the series within this call; nothing is set
  // for it by hand.
  correct_correlation(4, 1, 2, 3, 0, nesting_table, 1, 1, 0, days_in_month, calendar_switch,
                      month_length_table, 12, 4, -999.0f, n, 1990, n, 1990);
  EXPECT_LT(before, 0.0);
  // A loose limit well below the observed 0.8, as ten values do not reproduce the model's
  // coefficient exactly.
  EXPECT_GT(lag1(), 0.4);
}

}  // namespace
