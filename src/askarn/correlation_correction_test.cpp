/*
 * Checks correct_correlation against a second, double-precision form of the same recursion. A test
 * fills the working series and the lag-1 tables of the shared core state, makes the call, then
 * builds a list of steps from the working series and from the current means and SDs that the call
 * left behind; hand_walk turns that list into the expected corrected series. The call therefore
 * has to come before the steps are built. Other tests use inputs whose result can be told
 * directly, such as closed gates, lowered bounds, a zero SD or a fit in the calibration period.
 */
#include "askarn/correlation_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

// Each test sets its own switches, tables and series on top of this state. SetUp can also be
// called again inside a test to start a further case afresh.
struct CorrelationCorrection : testing::Test {
  static constexpr int years = 3;

  void SetUp() override {
    settings = CoreSettings();
    settings.nvar = 1;
    settings.months_per_year = 12;
    settings.nseasons = 4;
    // Ten calibration years hold 10 / 3 = 3 complete triannual blocks, so each scale has the two
    // steps it needs unless a test shortens the calibration.
    settings.nyears_model_cal = 10;
    settings.window_half_width = 2;
    settings.missing_value = -999.0f;
    // The cross-term test raises nvar to 2 and the calibration fit runs over ten years, both more
    // than the one variable and three years set here.
    allocate_core_state(2, 10);
    // Far outside the values of these tests, so clipping changes nothing until a test lowers a
    // bound.
    low_bound.fill(-1.0e6f);
    high_bound.fill(1.0e6f);
    pass = 2;
    period = 2;  // the calibration models stand as set by hand
    nyears_period = years;
    base_year_period = 2003;  // year index 1 is 2004, a leap year
    // Set directly, not derived from the years (three years would hold one block); the triannual
    // walk takes its number of steps from here.
    nblocks_period = years;
  }
  // The (year index, month, day) of every day of the first two years of the period, in walk
  // order.
  std::vector<std::array<int, 3>> first_two_years() const {
    std::vector<std::array<int, 3>> dates;
    // Year outermost and day innermost gives time order, which the recursion depends on. Days that
    // month_length does not admit are left out.
    for (int y = 1; y <= 2; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= month_length(m, y, base_year_period, 2, settings.calendar_switch,
                                          settings.month_length_table, settings.days_in_month);
             ++d)
          dates.push_back({y, m, d});
    return dates;
  }
};

// The matrices of one cell, and the current statistics and the value of each variable at one
// time step.
struct Cell {
  // innov_inv_model is already inverted, so hand_walk multiplies by it. Indices start at 0 here,
  // one below those of the core state tables.
  std::vector<std::vector<double>> coef_obs, innov_obs, coef_model, innov_inv_model;
};
struct Step {
  // Not owned: the cell, or the vector holding it, must stay in place for as long as the steps are
  // used.
  const Cell* cell;
  std::vector<double> value, mean, sd;
};

// The recursion z'(t) = A_O z'(t-1) + B_O B_M^-1 (z(t) - A_M z(t-1)) in double precision, with
// z'(0) = z(0) = z(1); gives sd z' + mean per step and variable.
std::vector<std::vector<double>> hand_walk(const std::vector<Step>& steps) {
  std::vector<std::vector<double>> out;
  std::vector<double> previous_corrected, previous;
  for (const Step& s : steps) {
    const int n = static_cast<int>(s.value.size());
    std::vector<double> z(n);
    // With a zero SD the result further down is the mean alone, whatever the state carries.
    for (int i = 0; i < n; ++i) z[i] = s.sd[i] == 0 ? 0 : (s.value[i] - s.mean[i]) / s.sd[i];
    // The first step is its own predecessor, so it is changed too: with A_O = 0.5, A_M = 0 and
    // both innovation factors 1, z(1) = 1 gives z'(1) = 0.5 + 1 = 1.5.
    if (previous.empty()) previous_corrected = previous = z;
    const Cell& c = *s.cell;
    std::vector<double> innovation(n), corrected(n), result(n);
    for (int i = 0; i < n; ++i) {
      // The innovation is the part of z(t) that the model's own lag-1 relation leaves over: z(t) =
      // 1, A_M = 0.3 and z(t-1) = 0.5 leave 1 - 0.15 = 0.85.
      innovation[i] = z[i];
      for (int j = 0; j < n; ++j) innovation[i] -= c.coef_model[i][j] * previous[j];
    }
    for (int i = 0; i < n; ++i) {
      // The inverted model matrix acts on the innovation first and the observed matrix on that
      // result. For full matrices the reverse order gives other numbers.
      double g_innovation = 0;
      for (int k = 0; k < n; ++k) {
        double row = 0;
        for (int j = 0; j < n; ++j) row += c.innov_inv_model[k][j] * innovation[j];
        g_innovation += c.innov_obs[i][k] * row;
      }
      corrected[i] = g_innovation;
      // Needs the previous step's values of all variables, so previous_corrected is replaced only
      // after the loop over the variables has ended.
      for (int j = 0; j < n; ++j) corrected[i] += c.coef_obs[i][j] * previous_corrected[j];
      result[i] = s.sd[i] * corrected[i] + s.mean[i];
    }
    // Two states run side by side: the corrected anomaly feeds the observed model, the uncorrected
    // one the M model. Both are kept as anomalies because the next step may have another mean and
    // SD.
    previous_corrected = corrected;
    previous = z;
    out.push_back(result);
  }
  return out;
}

// Takes the observed pair first, then the model pair. Floats widen to double unchanged, so the
// reference works with exactly the coefficients stored in the tables.
Cell scalar_cell(double coef_obs, double innov_obs, double coef_model, double innov_inv_model) {
  return {{{coef_obs}}, {{innov_obs}}, {{coef_model}}, {{innov_inv_model}}};
}

// Compares all 36 months with the reference and shows that the state survives the turn of the
// year.
TEST_F(CorrelationCorrection, MonthlyWalkFollowsTheRecursionAcrossYearEnds) {
  settings.data_kind = 1;
  settings.nesting_table(2, 3) = 1;
  // Slot 0 stays unused so that the month is the index. The full size is given at once because the
  // steps keep pointers into this vector.
  std::vector<Cell> cells(13);
  for (int m = 1; m <= 12; ++m) {
    // Each matrix changes with the month (A_O falls from 0.58 in January to 0.36 in December), so
    // using a neighbouring month's model would show in the result.
    coef_obs_monthly(m, 1, 1) = 0.6f - 0.02f * m;
    innov_obs_monthly(m, 1, 1) = 0.8f + 0.01f * m;
    coef_model_monthly(m, 1, 1) = 0.2f + 0.03f * m;
    innov_inv_model_monthly(m, 1, 1) = 1.1f - 0.02f * m;
    // Read back from the tables, so that the reference gets the rounded float values and not the
    // formulas above.
    cells[m] = scalar_cell(coef_obs_monthly(m, 1, 1), innov_obs_monthly(m, 1, 1),
                           coef_model_monthly(m, 1, 1), innov_inv_model_monthly(m, 1, 1));
    for (int y = 1; y <= years; ++y) {
      series_monthly(1, y, m) = 10.0f + std::sin(1.7f * y + 0.9f * m) * (1.0f + 0.1f * m);
    }
  }
  // Keeps the input for the check that the call leaves the working series as it was.
  const Array<float, 3> working = series_monthly;
  correct_correlation(settings, at(), 2);
  // The means and SDs read here are those the call has just formed; built earlier, the steps would
  // hold stale statistics.
  std::vector<Step> steps;
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m)
      steps.push_back(
          {&cells[m], {series_monthly(1, y, m)}, {mean_cur_monthly(1, m)}, {sd_cur_monthly(1, m)}});
  const auto expected = hand_walk(steps);
  for (int y = 1; y <= years; ++y)
    for (int m = 1; m <= 12; ++m) {
      // The steps lie year by year: year 2, January is index (2 - 1) * 12 + 1 - 1 = 12.
      ASSERT_NEAR(series_monthly_corrected(1, y, m), expected[(y - 1) * 12 + m - 1][0], 2e-5)
          << y << " " << m;
      ASSERT_EQ(series_monthly(1, y, m), working(1, y, m));  // the working series stays
    }
  // December of year 1 feeds January of year 2: a state started afresh there would differ.
  const auto restarted = hand_walk(std::vector<Step>(steps.begin() + 12, steps.end()));
  // The restarted walk takes January of year 2 as its own predecessor. The required gap of 1e-3 is
  // 50 times the tolerance above, so rounding cannot produce it.
  EXPECT_GT(std::fabs(restarted[0][0] - series_monthly_corrected(1, 2, 1)), 1e-3);
}

// Runs two whole years, one of them a leap year, with a separate model for each calendar day.
TEST_F(CorrelationCorrection, DailyWalkRunsThroughEveryDayOfTheCalendar) {
  settings.nesting_table(1, 3) = 1;
  nyears_period = 2;
  // A day's index is (m - 1) * 31 + d, from 1 for January 1 to 372 for December 31; slot 0 is
  // unused.
  std::vector<Cell> cells(max_months * max_days + 1);
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      // The lag-1 coefficients vary with the month and the innovation factors with the day, so a
      // wrong month and a wrong day both show.
      coef_obs_daily(m, d, 1, 1) = 0.3f + 0.01f * m;
      innov_obs_daily(m, d, 1, 1) = 0.9f - 0.005f * d;
      coef_model_daily(m, d, 1, 1) = 0.7f - 0.01f * m;
      innov_inv_model_daily(m, d, 1, 1) = 1.3f + 0.004f * d;
      cells[(m - 1) * 31 + d] =
          scalar_cell(coef_obs_daily(m, d, 1, 1), innov_obs_daily(m, d, 1, 1),
                      coef_model_daily(m, d, 1, 1), innov_inv_model_daily(m, d, 1, 1));
    }
  // Fills 31 days in every month, so slots such as April 31 hold plausible values too. A walk that
  // stepped onto them would carry a different state into the next month.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        series_daily(1, y, m, d) = 20.0f + 4.0f * std::sin(0.7f * (y * 372 + m * 31 + d));
  correct_correlation(settings, at(), 1);
  std::vector<Step> steps;
  const std::vector<std::array<int, 3>> dates = first_two_years();
  for (const auto& [y, m, d] : dates) {
    steps.push_back({&cells[(m - 1) * 31 + d],
                     {series_daily(1, y, m, d)},
                     {mean_cur_daily(1, m, d)},
                     {sd_cur_daily(1, m, d)}});
  }
  // 2004 has 366 days and 2005 has 365; this guards the reference list itself before it is used.
  ASSERT_EQ(steps.size(), 366u + 365u);
  const auto expected = hand_walk(steps);
  for (size_t t = 0; t < steps.size(); ++t) {
    const auto [y, m, d] = dates[t];
    ASSERT_NEAR(series_daily_corrected(1, y, m, d), expected[t][0], 5e-5)
        << y << " " << m << " " << d;
  }
  // February 29 of 2005 is not in the calendar.
  EXPECT_EQ(series_daily_corrected(1, 2, 2, 29), 0.0f);
}

TEST_F(CorrelationCorrection, CrossTermsOfTwoVariables) {
  // Annual series, full 2 x 2 matrices; the first step stands for its own previous one.
  settings.nvar = 2;
  // Only the third of the three switches is on, and that is enough to run the correction.
  settings.nesting_table(4, 5) = 1;
  const double ao[2][2] = {{0.5, 0.2}, {-0.1, 0.4}}, bo[2][2] = {{0.8, 0.0}, {0.3, 0.7}};
  // bm is stored as the inverted innovation matrix and is used as it stands. None of the four
  // matrices is symmetric, so swapped row and column indices would change the result.
  const double am[2][2] = {{0.3, -0.2}, {0.1, 0.6}}, bm[2][2] = {{1.2, -0.1}, {0.2, 0.9}};
  Cell cell;
  // Gives all four matrices their 2 x 2 shape before single elements are assigned below.
  cell.coef_obs = cell.innov_obs = cell.coef_model = cell.innov_inv_model = {{0, 0}, {0, 0}};
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      coef_obs_annual(i, j) = static_cast<float>(ao[i - 1][j - 1]);
      innov_obs_annual(i, j) = static_cast<float>(bo[i - 1][j - 1]);
      coef_model_annual(i, j) = static_cast<float>(am[i - 1][j - 1]);
      innov_inv_model_annual(i, j) = static_cast<float>(bm[i - 1][j - 1]);
      cell.coef_obs[i - 1][j - 1] = coef_obs_annual(i, j);
      cell.innov_obs[i - 1][j - 1] = innov_obs_annual(i, j);
      cell.coef_model[i - 1][j - 1] = coef_model_annual(i, j);
      cell.innov_inv_model[i - 1][j - 1] = innov_inv_model_annual(i, j);
    }
  nyears_period = 8;
  for (int y = 1; y <= 8; ++y) {
    // The two variables differ in mean and spread, so taking one's statistics for the other would
    // show.
    series_annual(1, y) = 5.0f + std::cos(2.1f * y);
    series_annual(2, y) = -3.0f + 2.0f * std::sin(1.3f * y);
  }
  correct_correlation(settings, at(), 4);
  std::vector<Step> steps;
  for (int y = 1; y <= 8; ++y)
    steps.push_back({&cell,
                     {series_annual(1, y), series_annual(2, y)},
                     {mean_cur_annual(1), mean_cur_annual(2)},
                     {sd_cur_annual(1), sd_cur_annual(2)}});
  const auto expected = hand_walk(steps);
  for (int y = 1; y <= 8; ++y)
    for (int v = 1; v <= 2; ++v)
      EXPECT_NEAR(series_annual_corrected(v, y), expected[y - 1][v - 1], 2e-5) << y << " " << v;
}

// Each case sets the switches and the pass, and tells from one corrected value whether the
// correction ran.
TEST_F(CorrelationCorrection, GatesAndSwitchValues) {
  settings.data_kind = 1;
  settings.months_per_year = 1;
  // One month per year leaves a series of three steps, 1, 4 and 9, with mean 14/3 and a non-zero
  // SD.
  for (int y = 1; y <= years; ++y) series_monthly(1, y, 1) = 1.0f * y * y;
  coef_obs_monthly(1, 1, 1) = 0.5f;
  innov_obs_monthly(1, 1, 1) = 1.0f;
  innov_inv_model_monthly(1, 1, 1) = 1.0f;
  // lag1, lag0 and lag1_cross go to columns 3, 4 and 5 of the nesting table; cross_switch_sum
  // serves only to decide whether the pass is the extra one.
  struct Case {
    int lag1, lag0, lag1_cross, pass, cross_switch_sum;
    bool runs;
  };
  const Case cases[] = {
      {0, 0, 0, 2, 0, false},   // every switch off
      {1, 0, 0, 3, 1, false},   // the extra pass
      {1, 0, 0, 3, 0, true},    // last pass, but no extra pass
      {0, -1, 0, 2, -1, true},  // a lag-0 switch of -1 runs it
      {0, 0, 1, 2, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lag1 << c.lag0 << c.lag1_cross << " pass " << c.pass);
    // Without this reset a value from an earlier case would pass for a run of the present one.
    series_monthly_corrected.fill(0.0f);
    settings.nesting_table(2, 3) = c.lag1;
    settings.nesting_table(2, 4) = c.lag0;
    settings.nesting_table(2, 5) = c.lag1_cross;
    pass = c.pass;
    // Of three passes, the third counts as extra only with a non-zero sum, which is the one
    // difference between the second and third case.
    extra_pass = is_extra_pass(c.pass, 3, c.cross_switch_sum);
    correct_correlation(settings, at(), 2);
    // When it runs with A_M = 0, year 2 becomes 1.25: its deviation -2/3 plus half of year 1's
    // corrected deviation -5.5, plus the mean 14/3. So 0 can only be the fill value.
    EXPECT_EQ(series_monthly_corrected(1, 2, 1) != 0.0f, c.runs);
  }
  // The daily member has nothing to do for monthly data.
  settings.nesting_table(1, 3) = 1;
  // The last case left an ordinary pass and the daily switch is now on, so the data kind alone
  // holds this call back.
  series_daily(1, 1, 1, 1) = 3.0f;
  correct_correlation(settings, at(), 1);
  EXPECT_EQ(series_daily_corrected(1, 1, 1, 1), 0.0f);
}

// Runs the same series without and with a tight upper bound, once as daily and once as monthly
// data.
TEST_F(CorrelationCorrection, ClippingAtTheFinestScaleOnlyAndNotInTheState) {
  settings.months_per_year = 2;
  settings.nesting_table(2, 3) = 1;
  nyears_period = 6;
  for (int m = 1; m <= 2; ++m) {
    coef_obs_monthly(m, 1, 1) = 0.7f;
    innov_obs_monthly(m, 1, 1) = 0.7f;
    coef_model_monthly(m, 1, 1) = 0.1f;
    innov_inv_model_monthly(m, 1, 1) = 1.0f;
    // The argument 2 * y + m grows by one from each step to the next, so the walk sees one sine
    // sampled at even spacing.
    for (int y = 1; y <= 6; ++y) series_monthly(1, y, m) = std::sin(2.3f * (2 * y + m));
  }
  for (int data_kind : {0, 1}) {
    SCOPED_TRACE(data_kind);
    settings.data_kind = data_kind;
    // Undoes the bound that the previous round of the loop lowered.
    high_bound(2, 1) = 1.0e6f;
    correct_correlation(settings, at(), 2);
    const Array<float, 3> unclipped = series_monthly_corrected;
    float top = -1.0e6f;
    // Leaving out year 6 means that the highest value found has at least three steps after it,
    // where a clipped state would be noticed.
    for (int y = 1; y <= 5; ++y) top = std::max(top, unclipped(1, y, 1));
    // Just below the highest value, so at least that one is clipped. The first index is the
    // period, the second the variable.
    high_bound(2, 1) = top - 0.01f;
    // The working series has not changed, so this repeats the same walk with only the bound
    // different.
    correct_correlation(settings, at(), 2);
    for (int y = 1; y <= 6; ++y)
      for (int m = 1; m <= 2; ++m) {
        // Exact equality after the clipped step holds only if the state keeps the unclipped
        // anomaly; feeding the clipped value back would alter the later steps.
        const float expected =
            data_kind != 0 ? std::min(unclipped(1, y, m), high_bound(2, 1)) : unclipped(1, y, m);
        ASSERT_EQ(series_monthly_corrected(1, y, m), expected) << y << " " << m;
      }
  }
}

TEST_F(CorrelationCorrection, ZeroSdGivesTheMeanAndEqualModelsKeepTheSeries) {
  // A constant daily series: every calendar-day SD is 0, every value the current mean.
  settings.nesting_table(1, 3) = 1;
  nyears_period = 2;
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) series_daily(1, y, m, d) = 4.0f;
  coef_obs_daily.fill(0.5f);
  innov_obs_daily.fill(1.0f);
  innov_inv_model_daily.fill(1.0f);
  correct_correlation(settings, at(), 1);
  EXPECT_EQ(sd_cur_daily(1, 5, 5), 0.0f);
  // Stops at day 28, which exists in every month. Each result is 0 * z' + 4 = 4, whereas dividing
  // by the zero SD would give a value that is not a number.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 28; ++d) ASSERT_EQ(series_daily_corrected(1, y, m, d), 4.0f);

  // The three-year member: observed and model models equal, innovation transfer the identity;
  // the current statistics are those of the three-year series, kept in the annual tables.
  settings.nesting_table(5, 4) = 1;
  nblocks_period = 4;
  const float blocks[4] = {2.0f, 7.0f, 3.0f, 6.0f};
  for (int b = 1; b <= 4; ++b) series_triannual(1, b) = blocks[b - 1];
  // With equal A and 0.5 * 2 = 1 as innovation transfer, z'(t) = 0.4 z'(t-1) + z(t) - 0.4 z(t-1).
  // As z' and z start equal, they stay equal.
  coef_obs_triannual(1, 1) = coef_model_triannual(1, 1) = 0.4f;
  innov_obs_triannual(1, 1) = 0.5f;
  innov_inv_model_triannual(1, 1) = 2.0f;
  correct_correlation(settings, at(), 5);
  // (2 + 7 + 3 + 6) / 4 = 4.5, which floats hold exactly.
  EXPECT_EQ(mean_cur_annual(1), 4.5f);
  for (int b = 1; b <= 4; ++b) EXPECT_NEAR(series_triannual_corrected(1, b), blocks[b - 1], 1e-5);
}

TEST_F(CorrelationCorrection, CalibrationFitMovesTheAnnualLag1TowardTheObservedModel) {
  // Observed model: lag-1 0.8, innovation sqrt(1 - 0.64); the calibration series alternates.
  period = 1;
  settings.nesting_table(4, 3) = 1;
  coef_obs_annual(1, 1) = 0.8f;
  innov_obs_annual(1, 1) = 0.6f;
  nyears_period = 10;
  const float values[10] = {1.2f, -0.4f, 0.9f, -1.1f, 0.3f, 1.4f, -0.8f, 0.1f, -1.3f, 0.7f};
  for (int y = 1; y <= 10; ++y) series_annual(1, y) = values[y - 1] + 5.0f;
  // Lag-1 autocorrelation: nine products of neighbouring deviations over ten squared deviations.
  // Its strength is slightly understated in so short a series.
  auto lag1 = [](const RealMatrix& series) {
    double mean = 0, c0 = 0, c1 = 0;
    for (int y = 1; y <= 10; ++y) mean += series(1, y) / 10.0;
    for (int y = 1; y <= 10; ++y) c0 += std::pow(series(1, y) - mean, 2);
    for (int y = 2; y <= 10; ++y) c1 += (series(1, y) - mean) * (series(1, y - 1) - mean);
    return c1 / c0;
  };
  correct_correlation(settings, at(), 4);
  // The input comes to about -3.9 / 8.4 = -0.46, so the correction has to turn the sign.
  EXPECT_LT(lag1(series_annual), 0.0);
  // The bound lies well below the observed 0.8, because ten steps reproduce a lag-1 coefficient
  // only roughly.
  EXPECT_GT(lag1(series_annual_corrected), 0.4);
  EXPECT_NE(coef_model_annual(1, 1), 0.0f);  // fitted in the calibration period
}

TEST_F(CorrelationCorrection, MissingDaysDoNotEnterTheState) {
  // A missing model value holds missing_value in the uncorrected series (and whatever the mean
  // and SD corrections made of it in the working series). It enters the walk as a standardised
  // anomaly of 0 and keeps its working value; taken as it stands, the day after it would lie
  // some 20 SDs off.
  settings.nesting_table(1, 3) = 1;
  nyears_period = 2;
  // The same float constants as in the table fills below, so one cell serves for every day.
  const Cell cell = scalar_cell(0.7f, 0.7f, 0.85f, 1.9f);
  coef_obs_daily.fill(0.7f);
  innov_obs_daily.fill(0.7f);
  coef_model_daily.fill(0.85f);
  innov_inv_model_daily.fill(1.9f);
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        series_daily(1, y, m, d) = 20.0f + 4.0f * std::sin(0.3f * (y * 372 + m * 31 + d));
        // The uncorrected series decides what is missing, so it has to be filled along with the
        // working series.
        series_daily_raw(1, y, m, d) = series_daily(1, y, m, d);
      }
  for (int y = 1; y <= 2; ++y) series_daily_raw(1, y, 3, 10) = -999.0f;
  series_daily(1, 1, 3, 10) = -999.0f;  // as the working copy made it
  // This value lies above missing_value, so it can be recognised as missing only through the
  // uncorrected series.
  series_daily(1, 2, 3, 10) = -7.0f;    // as a mean correction and its clipping made it
  correct_correlation(settings, at(), 1);
  std::vector<Step> steps;
  const std::vector<std::array<int, 3>> dates = first_two_years();
  for (const auto& [y, m, d] : dates) {
    const bool missing = m == 3 && d == 10;
    // Giving the mean as the value makes the anomaly 0, whatever mean and SD the call formed for
    // March 10.
    steps.push_back({&cell,
                     {missing ? mean_cur_daily(1, m, d) : series_daily(1, y, m, d)},
                     {mean_cur_daily(1, m, d)},
                     {sd_cur_daily(1, m, d)}});
  }
  const auto expected = hand_walk(steps);
  for (size_t t = 0; t < steps.size(); ++t) {
    const auto [y, m, d] = dates[t];
    const float got = series_daily_corrected(1, y, m, d);
    if (m == 3 && d == 10) {
      // The reference value is not used for the missing day itself, only the state it passes on to
      // March 11.
      EXPECT_EQ(got, series_daily(1, y, m, d));
    } else {
      ASSERT_NEAR(got, expected[t][0], 5e-5) << y << " " << m << " " << d;
    }
  }
  // The valid days swing by 4 around 20, so 8 allows twice that swing and still catches a state
  // upset by the day before.
  EXPECT_LT(std::fabs(series_daily_corrected(1, 1, 3, 11) - 20.0f), 8.0f);
}

TEST_F(CorrelationCorrection, CalibrationSeriesOfOneStepLeavesTheScaleAlone) {
  struct Case {
    int scale, calibration_years;
    bool runs;
  };
  // The triannual scale counts complete blocks: 5 / 3 = 1 is too short, 6 / 3 = 2 is just enough.
  const Case cases[] = {{4, 1, false}, {4, 2, true}, {5, 5, false}, {5, 6, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.calibration_years);
    SetUp();
    settings.nesting_table(c.scale, 3) = 1;
    settings.nyears_model_cal = c.calibration_years;
    // The period in hand has three steps at either scale, so only the calibration length can stop
    // the call.
    nyears_period = nblocks_period = 3;
    coef_obs_annual(1, 1) = coef_obs_triannual(1, 1) = 0.5f;
    innov_obs_annual(1, 1) = innov_obs_triannual(1, 1) = 1.0f;
    innov_inv_model_annual(1, 1) = innov_inv_model_triannual(1, 1) = 1.0f;
    // The series 1, 4, 9 gives 1.25 at step 2 when the correction runs with A_M = 0, so a
    // corrected value of 0 means that it was left alone.
    for (int t = 1; t <= 3; ++t) series_annual(1, t) = series_triannual(1, t) = 1.0f * t * t;
    correct_correlation(settings, at(), c.scale);
    const float x = c.scale == 4 ? series_annual_corrected(1, 2) : series_triannual_corrected(1, 2);
    EXPECT_EQ(x != 0.0f, c.runs);
  }
}

}  // namespace
