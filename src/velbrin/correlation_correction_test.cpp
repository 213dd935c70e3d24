/*
 * Tests the correlation correction one step at a time and then inside the whole core. The fixture
 * tests fill the shared storage by hand, run the step for one scale and period, and mostly compare
 * the result with the recurrence worked out in double precision. The step overwrites its input, so
 * the input is copied before the call, while the statistics are read from cur_stats_* after it.
 * Period 2 fits no model, so those tests set both models by hand; the annual test runs period 1
 * and exercises the fit. The last part runs STANDARDISE on synthetic daily data and compares
 * correlations before and after.
 */
#include "velbrin/correlation_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "common/standardise.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

// A new fixture object is built for each test, so a switch set in one does not reach the next. The
// velbrin arrays are global and do carry over, which is why SetUp allocates them again.
struct CorrelationCorrection : testing::Test {
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  static constexpr int years = 3;

  void SetUp() override {
    // Ten years cover the longest series used with this fixture, the annual one of 10 values.
    allocate_core_state(max_vars, 10);
    DAY(days_in_month, max_months);
    // Has to follow the allocation, which leaves the bounds at zero; clipping to those would turn
    // the whole series into zeros.
    bound_low.fill(-1.0e6f);
    bound_high.fill(1.0e6f);
  }
  // correct_correlation with the fixture's switches and calendar and the given settings.
  void correlate(int time_scale, int period, int pass, int pass_count, int cross_switch_sum,
                 int nvar, int data_kind, int window_half_width, int months_per_year, int nseasons,
                 float missing_value, int nyears_cal, int base_year_cal, int nyears_val,
                 int base_year_val) {
    CoreSettings s;
    s.nesting_table = nesting_table;
    s.nvar = nvar;
    s.data_kind = data_kind;
    s.window_half_width = window_half_width;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    s.months_per_year = months_per_year;
    s.nseasons = nseasons;
    s.missing_value = missing_value;
    s.nyears_model_cal = nyears_cal;
    s.base_year_model_cal = base_year_cal;
    s.nyears_model_val = nyears_val;
    s.base_year_model_val = base_year_val;
    // The length and base year follow the period. The last member marks the extra pass: pass 3 of
    // 3 with a cross switch sum of 1 is one, pass 2 of 3 is not.
    const PassPosition at{pass, period, period == 1 ? nyears_cal : nyears_val,
                          period == 1 ? base_year_cal : base_year_val,
                          is_extra_pass(pass, pass_count, cross_switch_sum)};
    correct_correlation(s, at, time_scale);
  }
  // The (year index, month, day) of every day of a two-year validation period from 2004, in
  // walk order.
  std::vector<std::array<int, 3>> validation_days() const {
    // The base year 2003 plus year index 1 gives 2004. The daily tests must pass the same base
    // year to correlate(), or their dates would differ from those the step walks.
    std::vector<std::array<int, 3>> dates;
    for (int y = 1; y <= 2; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1;
             d <= month_length(m, y, 2003, 2, calendar_switch, month_length_table, days_in_month);
             ++d)
          dates.push_back({y, m, d});
    return dates;
  }
  // Validation period of monthly data, one variable: the calibration model stands as set by hand.
  void run_monthly(int pass, int pass_count, int cross_switch_sum) {
    // Scale 2 in period 2, with one variable, data kind 1 (monthly), a window half-width of 0, 12
    // months and 4 seasons.
    correlate(2, 2, pass, pass_count, cross_switch_sum, 1, 1, 0, 12, 4, -999.0f, years, 1990, years,
              2040);
  }
  void set_monthly_models_and_series() {
    nesting_table(2, 3) = 1;
    // The four model values change with the month, so using the matrices of a neighbouring month
    // would show. The observed coefficient, for example, falls from 0.58 in January to 0.36 in
    // December.
    for (int m = 1; m <= 12; ++m) {
      obs_lag1_model_month.coefficient(m, 1, 1) = 0.6f - 0.02f * m;
      obs_lag1_model_month.innovation(m, 1, 1) = 0.8f + 0.01f * m;
      cal_lag1_model_month.coefficient(m, 1, 1) = 0.2f + 0.03f * m;
      // Stands for the inverted matrix, as the fit would store it, so the walk multiplies by it.
      cal_lag1_model_month.innovation(m, 1, 1) = 1.1f - 0.02f * m;
      for (int y = 1; y <= years; ++y) {
        // The reference series aggregate_month stays at the zeros of the allocation. Zero lies
        // above -999, so no month counts as missing unless a test sets its reference value.
        working_month(1, y, m) = 10.0f + std::sin(1.7f * y + 0.9f * m) * (1.0f + 0.1f * m);
      }
    }
  }
  // The recurrence by hand, in double precision, over the original values x; the current
  // statistics are those the step formed before its walk.
  std::vector<double> hand_walk(const std::vector<double>& x) {
    std::vector<double> out;
    double p = 0, u = 0;
    for (int t = 0; t < static_cast<int>(x.size()); ++t) {
      // The series has to start in January: t = 0 gives month 1, and t = 12 gives month 1 again.
      const int m = t % 12 + 1;
      const double mean = cur_stats_month.mean(1, m);
      const double sd = cur_stats_month.sd(1, m);
      const double z = (x[t] - mean) / sd;
      // With p = u = z the first corrected anomaly is (ao + g - g am) z. For the January models
      // above that is 0.58 + 0.8748 - 0.2012, about 1.254 times z.
      if (t == 0) p = u = z;
      const double ao = obs_lag1_model_month.coefficient(m, 1, 1);
      const double g = static_cast<double>(obs_lag1_model_month.innovation(m, 1, 1)) *
                       cal_lag1_model_month.innovation(m, 1, 1);
      const double am = cal_lag1_model_month.coefficient(m, 1, 1);
      const double corrected = ao * p + g * z - g * am * u;
      // The two states part here: p carries the corrected anomaly and u the one before correction.
      // Both are replaced only after the combination has used the values of the previous month.
      p = corrected;
      u = z;
      out.push_back(sd * corrected + mean);
    }
    return out;
  }
  std::vector<double> series() {
    // Runs through the months of year 1 first, so month m of year y stands at index 12 (y - 1) + m
    // - 1, the order hand_walk() expects.
    std::vector<double> x;
    for (int y = 1; y <= years; ++y)
      for (int m = 1; m <= 12; ++m) x.push_back(working_month(1, y, m));
    return x;
  }
};

TEST_F(CorrelationCorrection, MonthlyWalkFollowsTheRecurrenceAcrossYearEnds) {
  set_monthly_models_and_series();
  // Copied before the run because the step writes over it. The hand walk comes after the run
  // because it needs the statistics that the step forms.
  const std::vector<double> x = series();
  run_monthly(2, 3, 0);
  const std::vector<double> expected = hand_walk(x);
  const std::vector<double> got = series();
  for (size_t t = 0; t < x.size(); ++t) EXPECT_NEAR(got[t], expected[t], 2e-5) << t;
  // December of year 1 feeds January of year 2: restarting the state there would differ.
  std::vector<double> restarted = hand_walk(std::vector<double>(x.begin() + 12, x.end()));
  // Index 12 is January of year 2, the first month that the restarted walk computes.
  EXPECT_GT(std::fabs(restarted[0] - got[12]), 1e-3);
}

TEST_F(CorrelationCorrection, MissingMonthOfMonthlyDataKeepsItsValueAndZeroAnomaly) {
  set_monthly_models_and_series();
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) aggregate_month(1, y, m) = working_month(1, y, m);
  aggregate_month(1, 2, 3) = missing_aggregate;  // the reference series holds the missing month
  working_month(1, 2, 3) = missing_aggregate;
  std::vector<double> x = series();
  run_monthly(2, 3, 0);
  // Compared exactly, since a kept value goes through no standardising and no rounding.
  EXPECT_EQ(working_month(1, 2, 3), missing_aggregate);
  // The hand walk with the missing month standing at its mean gives it an anomaly of 0.
  x[12 + 2] = cur_stats_month.mean(1, 3);
  const std::vector<double> expected = hand_walk(x);
  const std::vector<double> got = series();
  for (size_t t = 0; t < x.size(); ++t) {
    // The hand walk puts a computed value at this index, whereas the step leaves the month as it
    // was, so the two cannot agree here.
    if (t != 12 + 2) {
      EXPECT_NEAR(got[t], expected[t], 2e-4) << t;
    }
  }
}

TEST_F(CorrelationCorrection, MonthlyAggregateOfDailyDataIsNeverTakenForMissing) {
  // With daily data the monthly series holds means, never missing values: one that happens to
  // equal the missing value is walked like any other.
  set_monthly_models_and_series();
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) aggregate_month(1, y, m) = working_month(1, y, m);
  aggregate_month(1, 2, 3) = -999.0f;
  working_month(1, 2, 3) = -999.0f;
  const std::vector<double> x = series();
  // Data kind 0 makes the monthly series an aggregate of daily data. The missing value passed is
  // the very -999 placed in March of year 2, so only the data kind keeps that month from being
  // taken for missing.
  correlate(2, 2, 2, 3, 0, 1, 0, 0, 12, 4, -999.0f, years, 1990, years, 2040);
  const std::vector<double> expected = hand_walk(x);
  const std::vector<double> got = series();
  for (size_t t = 0; t < x.size(); ++t) EXPECT_NEAR(got[t], expected[t], 2e-3) << t;
  // A month treated as missing would have kept its value, so the change shows that it was walked.
  EXPECT_NE(working_month(1, 2, 3), -999.0f);
}

TEST_F(CorrelationCorrection, DailyWalkOfTwoVariablesUsesEachCalendarDaysMatricesAsStored) {
  // Validation period of 2004 and 2005 (a leap year first), hand-set models per calendar day.
  nesting_table(1, 5) = 1;
  // The fixed seed repeats the engine's sequence. The numbers the distributions make of it may
  // differ between standard libraries, so the expected values are computed from the arrays and not
  // written down.
  std::mt19937 random(17);
  std::uniform_real_distribution<float> entry(-0.6f, 0.6f), value(-5.0f, 5.0f);
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d)
      for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= 2; ++j) {
          obs_lag1_model_day.coefficient(m, d, i, j) = entry(random);
          // Adding 1 to the diagonal makes a variable's own innovation the larger part. The
          // entries off the diagonal are drawn separately, so a walk that swapped i and j would
          // give other results.
          obs_lag1_model_day.innovation(m, d, i, j) = entry(random) + (i == j ? 1.0f : 0.0f);
          cal_lag1_model_day.coefficient(m, d, i, j) = entry(random);
          cal_lag1_model_day.innovation(m, d, i, j) = entry(random) + (i == j ? 1.0f : 0.0f);
        }
  const std::vector<std::array<int, 3>> dates = validation_days();
  for (const auto& [y, m, d] : dates)
    for (int v = 1; v <= 2; ++v) working_day(v, y, m, d) = 10.0f * v + value(random);
  std::vector<std::array<double, 2>> x;
  for (const auto& t : dates)
    x.push_back({working_day(1, t[0], t[1], t[2]), working_day(2, t[0], t[1], t[2])});

  // The cross switch sum is 1, but this is pass 2 of 3, so the correction runs and is not taken
  // for the extra pass.
  correlate(1, 2, 2, 3, 1, 2, 0, 3, 12, 4, -999.0f, 2, 1990, 2, 2003);

  double p[2] = {0, 0}, u[2] = {0, 0};
  for (std::size_t k = 0; k < dates.size(); ++k) {
    const int y = dates[k][0], m = dates[k][1], d = dates[k][2];
    double z[2], corrected[2];
    for (int i = 0; i < 2; ++i) {
      z[i] = (x[k][i] - cur_stats_day.mean(i + 1, m, d)) / cur_stats_day.sd(i + 1, m, d);
    }
    if (k == 0) {
      for (int i = 0; i < 2; ++i) p[i] = u[i] = z[i];
    }
    // G = B_O B_M^-1 and H = G A_M, element (i, j) row i, column j.
    double g[2][2], h[2][2];
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        g[i][j] = 0;
        for (int l = 0; l < 2; ++l) {
          g[i][j] += static_cast<double>(obs_lag1_model_day.innovation(m, d, i + 1, l + 1)) *
                     cal_lag1_model_day.innovation(m, d, l + 1, j + 1);
        }
      }
    for (int i = 0; i < 2; ++i)
      for (int j = 0; j < 2; ++j) {
        h[i][j] = 0;
        for (int l = 0; l < 2; ++l)
          h[i][j] += g[i][l] * cal_lag1_model_day.coefficient(m, d, l + 1, j + 1);
      }
    for (int i = 0; i < 2; ++i) {
      corrected[i] = 0;
      for (int j = 0; j < 2; ++j) {
        corrected[i] += obs_lag1_model_day.coefficient(m, d, i + 1, j + 1) * p[j] + g[i][j] * z[j] -
                        h[i][j] * u[j];
      }
    }
    // The state is replaced in a loop of its own. Doing so inside the loop above would give
    // variable 2 the new p of variable 1 in place of the previous day's.
    for (int i = 0; i < 2; ++i) {
      p[i] = corrected[i];
      u[i] = z[i];
      const double expected =
          cur_stats_day.sd(i + 1, m, d) * corrected[i] + cur_stats_day.mean(i + 1, m, d);
      // The margin grows with the size of the value, as single precision rounding does: about
      // 0.022 for an expected value of 10.
      ASSERT_NEAR(working_day(i + 1, y, m, d), expected, 2e-3 * (1 + std::fabs(expected)))
          << "variable " << i + 1 << " on " << y << "-" << m << "-" << d;
    }
  }
}

TEST_F(CorrelationCorrection, ClippingDoesNotReachTheState) {
  set_monthly_models_and_series();
  const std::vector<double> x = series();
  run_monthly(2, 3, 0);
  const std::vector<double> unclipped = series();
  // The last month is left out of the search, so at least one month follows the clipped one and
  // would show a clipped state.
  const auto top = std::max_element(unclipped.begin(), unclipped.end() - 1);
  const size_t clipped_at = static_cast<size_t>(top - unclipped.begin());

  // Clears the storage so that the second run starts from the same input. Its statistics and walk
  // then repeat those of the first run, which allows the exact comparison below.
  SetUp();
  set_monthly_models_and_series();
  // Lies 0.5 below the largest value, so that month is sure to be clipped. Other months above the
  // bound are clipped too, hence the minimum taken for every month below.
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
  // The comparisons with this copy are exact: a step that returns early writes nothing, so not
  // even a rounding difference may appear.
  const std::vector<double> x = series();
  run_monthly(3, 3, 1);  // the extra pass
  EXPECT_EQ(series(), x);
  nesting_table(2, 3) = 0;
  run_monthly(2, 3, 1);
  EXPECT_EQ(series(), x);
  nesting_table(2, 4) = -1;  // a lag-0 switch of -1 switches the correction on
  run_monthly(2, 3, 1);
  EXPECT_NE(series(), x);
}

TEST_F(CorrelationCorrection, ZeroCalendarDaySdGivesZeroAnomalies) {
  nesting_table(1, 3) = 1;
  // Equal values in both years give each calendar day a mean of 4 and an SD of 0. An unguarded
  // division would be 0 / 0 and spread NaN through the state; an anomaly of 0 leaves 0 times 0
  // plus 4.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) working_day(1, y, m, d) = 4.0f;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      obs_lag1_model_day.coefficient(m, d, 1, 1) = 0.5f;
      obs_lag1_model_day.innovation(m, d, 1, 1) = 1.0f;
      cal_lag1_model_day.innovation(m, d, 1, 1) = 1.0f;
    }
  correlate(1, 2, 2, 3, 0, 1, 0, 2, 12, 4, -999.0f, 2, 2000, 2, 2000);
  EXPECT_EQ(cur_stats_day.sd(1, 5, 5), 0.0f);
  // Stops at day 28, which exists in every month, because the fill above also covers dates that
  // the walk never visits.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; ++d) ASSERT_EQ(working_day(1, y, m, d), 4.0f);
}

TEST_F(CorrelationCorrection, MissingDayDoesNotPullTheFollowingDaysOff) {
  // One variable, two years of daily data (2004 a leap year), one missing day per year. Its
  // reference value is missing_value; its working value is missing_value in year 1 and, as a
  // mean correction and its clipping could leave it, -7 in year 2. It enters the state with an
  // anomaly of 0 and keeps its working value; taken as it stands, the day after it would lie some
  // 20 SDs off.
  nesting_table(1, 3) = 1;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      obs_lag1_model_day.coefficient(m, d, 1, 1) = 0.7f;
      obs_lag1_model_day.innovation(m, d, 1, 1) = 0.7f;
      cal_lag1_model_day.coefficient(m, d, 1, 1) = 0.85f;
      cal_lag1_model_day.innovation(m, d, 1, 1) = 1.9f;
    }
  const std::vector<std::array<int, 3>> dates = validation_days();
  for (const auto& [y, m, d] : dates) {
    // The factors 372 (12 times 31) and 31 give every date its own phase, so the two years differ
    // on a calendar day and its SD is not 0. The values stay between 16 and 24.
    working_day(1, y, m, d) = 20.0f + 4.0f * std::sin(0.3f * (y * 372 + m * 31 + d));
    working_copy(1, y, m, d) = working_day(1, y, m, d);
  }
  // The reference value alone marks the day as missing; the two working values differ to show that
  // they play no part in that decision.
  for (int y = 1; y <= 2; ++y) working_copy(1, y, 3, 10) = -999.0f;
  working_day(1, 1, 3, 10) = -999.0f;
  working_day(1, 2, 3, 10) = -7.0f;
  std::vector<double> x;
  for (const auto& t : dates) x.push_back(working_day(1, t[0], t[1], t[2]));

  correlate(1, 2, 2, 3, 0, 1, 0, 3, 12, 4, -999.0f, 2, 1990, 2, 2003);

  // With these models g is 0.7 times 1.9, or 1.33, and h is 1.33 times 0.85, about 1.13.
  const double g = 0.7 * (double)1.9f, h = g * (double)0.85f, ao = (double)0.7f;
  double p = 0, u = 0;
  for (std::size_t k = 0; k < dates.size(); ++k) {
    const int y = dates[k][0], m = dates[k][1], d = dates[k][2];
    const bool missing = m == 3 && d == 10;
    const double mean = cur_stats_day.mean(1, m, d), sd = cur_stats_day.sd(1, m, d);
    // The recurrence still runs on the missing day: p becomes ao p - h u, and u becomes 0, so the
    // next day loses its h u term.
    const double z = missing ? 0.0 : (x[k] - mean) / sd;
    if (k == 0) p = u = z;
    const double corrected = ao * p + g * z - h * u;
    p = corrected;
    u = z;
    const float got = working_day(1, y, m, d);
    if (missing) {
      // The bounds of plus and minus one million leave both kept values unclipped, so they must
      // come back exactly.
      EXPECT_EQ(got, (float)x[k]) << y;
    } else {
      ASSERT_NEAR(got, sd * corrected + mean, 5e-4) << y << " " << m << " " << d;
    }
  }
  // A check that does not rest on the recurrence: the day after the gap must lie within 8 of the
  // centre 20, twice the amplitude of the series.
  for (int y = 1; y <= 2; ++y) EXPECT_LT(std::fabs(working_day(1, y, 3, 11) - 20.0f), 8.0f) << y;
}

TEST_F(CorrelationCorrection, AnnualCalibrationFitMovesTheLag1TowardTheObservedModel) {
  // Observed model: lag-1 0.8, innovation sqrt(1 - 0.64); the calibration period is white-ish.
  nesting_table(4, 3) = 1;
  obs_lag1_model_year.coefficient(1, 1) = 0.8f;
  obs_lag1_model_year.innovation(1, 1) = 0.6f;
  const int n = 10;
  // The values mostly alternate around their mean of 0.1, which gives the negative lag-1
  // correlation tested below.
  const float values[n] = {1.2f, -0.4f, 0.9f, -1.1f, 0.3f, 1.4f, -0.8f, 0.1f, -1.3f, 0.7f};
  for (int y = 1; y <= n; ++y) working_year(1, y) = values[y - 1] + 5.0f;
  // Reads working_year when called, so the same function measures the series before and after the
  // correction.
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
  // Period 1 makes the step fit the calibration model itself; the calibration record still holds
  // the zeros of the allocation when the call starts.
  correlate(4, 1, 2, 3, 0, 1, 1, 0, 12, 4, -999.0f, n, 1990, n, 1990);
  EXPECT_LT(before, 0.0);
  // Half of the observed 0.8 is asked for, since a series of 10 values can only roughly reach the
  // lag-1 of its model.
  EXPECT_GT(lag1(), 0.4);
}

}  // namespace

// The whole core on daily series filled directly into the data arrays: two variables with a
// seasonal cycle, AR(1) persistence and correlated innovations.
namespace whole_core {

constexpr int nyears = 16;

int days_of(int m, int y, int base_year) {
  int february = 0;
  DAYCOUNT(base_year, y, february);
  return m == 2 ? february : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
}

void fill(DataArray& data, int base_year, double persistence, double cross, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  // Declared outside the date loops, so the persistence runs on across month and year ends, as the
  // walk's state does.
  double state[2] = {0, 0};
  for (int y = 1; y <= nyears; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_of(m, y, base_year); ++d) {
        const double a = normal(random);
        // The two weights keep the variance at 1 and give b the correlation cross with a. For
        // cross 0.7 the second weight is the square root of 0.51, about 0.714.
        const double b = cross * a + std::sqrt(1 - cross * cross) * normal(random);
        const double shocks[2] = {a, b};
        for (int v = 1; v <= 2; ++v) {
          // The weight of the shock keeps the long-run variance of the state at 1: for a
          // persistence of 0.85 it is the square root of 0.2775, about 0.527.
          state[v - 1] =
              persistence * state[v - 1] + std::sqrt(1 - persistence * persistence) * shocks[v - 1];
          data(v, y, m, d) =
              static_cast<float>(30.0 * v + 5.0 * std::cos(0.52 * (m - 7)) + 2.0 * state[v - 1]);
        }
      }
}

// Lag-1 autocorrelation of variable 1 and lag-0 cross-correlation of the anomalies from each
// calendar day's mean over the years.
void anomaly_correlations(const DataArray& data, int base_year, double& lag1, double& cross) {
  // The extents are one larger than the 2 variables, 12 months and 31 days, so the 1-based indices
  // can be used directly and slot 0 stays empty.
  double mean[3][13][32] = {};
  int count[13][32] = {};
  for (int y = 1; y <= nyears; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_of(m, y, base_year); ++d) {
        // Counted per calendar day because 29 February occurs in leap years only and must be
        // divided by its own smaller number of years.
        ++count[m][d];
        for (int v = 1; v <= 2; ++v) mean[v][m][d] += data(v, y, m, d);
      }
  std::vector<double> a[3];
  for (int y = 1; y <= nyears; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= days_of(m, y, base_year); ++d)
        for (int v = 1; v <= 2; ++v) a[v].push_back(data(v, y, m, d) - mean[v][m][d] / count[m][d]);
  auto correlation = [](const std::vector<double>& x, const std::vector<double>& y) {
    double sx = 0, sy = 0, sxy = 0, sxx = 0, syy = 0;
    const double n = static_cast<double>(x.size());
    for (size_t i = 0; i < x.size(); ++i) {
      sx += x[i];
      sy += y[i];
    }
    for (size_t i = 0; i < x.size(); ++i) {
      sxy += (x[i] - sx / n) * (y[i] - sy / n);
      sxx += (x[i] - sx / n) * (x[i] - sx / n);
      syy += (y[i] - sy / n) * (y[i] - sy / n);
    }
    return sxy / std::sqrt(sxx * syy);
  };
  // Drops the first value of one copy and the last of the other, so each day is paired with the
  // day before it, across year ends as well.
  lag1 = correlation(std::vector<double>(a[1].begin() + 1, a[1].end()),
                     std::vector<double>(a[1].begin(), a[1].end() - 1));
  cross = correlation(a[1], a[2]);
}

TEST(WholeCoreCorrelation, DailySwitchesMoveLag1AndCrossCorrelationsTowardTheObservedOnes) {
  // The observed data are less persistent (0.4 against 0.85) and more strongly cross-correlated
  // (0.7 against 0.1) than the model data, so the correction has to lower one measure and raise
  // the other.
  fill(obs_cal, 1979, 0.4, 0.7, 21);
  fill(model_cal, 1979, 0.85, 0.1, 22);
  fill(model_val, 2019, 0.85, 0.1, 23);
  IntMatrix nesting_table("nesting_table", {n_time_scales, n_correction_types});
  // Row 1 is the daily scale and columns 3 to 5 are its correlation switches; this loop sets no
  // others.
  for (int k = 3; k <= 5; ++k) nesting_table(1, k) = 1;
  IntVector calendar_switch("calendar_switch", {n_data_sets});
  IntMatrix month_length_table("month_length_table", {max_months, n_data_sets});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  IntVector months_in_season("months_in_season", {max_months});
  for (int s = 1; s <= 4; ++s) {
    months_in_season(s) = 3;
    // Season 1 gets (0 + 1 + 10) % 12 + 1 = 12, then 1 and 2, that is December to February; season
    // 2 starts with month 3.
    for (int i = 1; i <= 3; ++i) season_months(s, i) = (3 * (s - 1) + i + 10) % 12 + 1;
  }
  RealVector lower_limit("lower_limit", {max_vars}), upper_limit("upper_limit", {max_vars});
  RealVector threshold("threshold", {max_vars});
  IntVector threshold_switch("threshold_switch", {max_vars});
  // Far outside the generated values, which lie around 30 and 60, so the limits do not shape the
  // result.
  lower_limit.fill(-500.0f);
  upper_limit.fill(500.0f);

  double obs_lag1, obs_cross, raw_lag1[3], raw_cross[3];
  // Measured before STANDARDISE, which puts its results into the model arrays. The raw values are
  // stored at index 1 or 2, the period number used in the loop below.
  anomaly_correlations(obs_cal, 1978, obs_lag1, obs_cross);
  anomaly_correlations(model_cal, 1978, raw_lag1[1], raw_cross[1]);
  anomaly_correlations(model_val, 2018, raw_lag1[2], raw_cross[2]);

  STANDARDISE(1978, 1978, nyears, nyears, 2, 7, nesting_table, 0, 1, nyears, 2018, calendar_switch,
              month_length_table, season_months, months_in_season, 4, 12, -999.0f, 0, lower_limit,
              upper_limit, threshold, threshold_switch, -1341);

  for (int p = 1; p <= 2; ++p) {
    double lag1, cross;
    anomaly_correlations(p == 1 ? model_cal : model_val, p == 1 ? 1978 : 2018, lag1, cross);
    // The distance to the observed value must at least halve. With the persistences used to
    // generate the data, a raw distance of 0.45 would have to fall below about 0.22.
    EXPECT_LT(std::fabs(lag1 - obs_lag1), 0.5 * std::fabs(raw_lag1[p] - obs_lag1))
        << "period " << p << ": observed " << obs_lag1 << ", raw " << raw_lag1[p] << ", corrected "
        << lag1;
    EXPECT_LT(std::fabs(cross - obs_cross), 0.5 * std::fabs(raw_cross[p] - obs_cross))
        << "period " << p << ": observed " << obs_cross << ", raw " << raw_cross[p]
        << ", corrected " << cross;
  }
}

}  // namespace whole_core
