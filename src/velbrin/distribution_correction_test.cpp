/*
 * Checks the quantile mapping from its two searches up to a run of the whole core. Hand-worked
 * cases and a comparison with plain linear scans pin down the searches, and a local copy of the
 * mapping formula shows what they give together. The fixture tests then fill the global core-state
 * arrays, sort the observed samples themselves and call the correction for one scale and period.
 * Tests of the validation period first run the calibration period, which leaves the samples they
 * read. The last test sends synthetic daily series through the whole core and compares annual
 * aggregates.
 */
#include "velbrin/distribution_correction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/standardise.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"
#include "velbrin/quantile_tables.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

// Gives a vector the 1-based rank access that the searches expect. The bounds-checked at() throws
// for a rank outside 1..n, so a search that reads past its sample fails the test.
struct Sample {
  std::vector<float> values;
  float operator()(int r) const { return values.at(r - 1); }
  int n() const { return static_cast<int>(values.size()); }
};

// Rounds to single precision before widening, as rank_position does. Without that rounding the
// exact comparisons with the scans could differ in the last bit.
double position(int r, int n) { return static_cast<float>(static_cast<double>(r) / (n + 1)); }

// For 6 in {9, 7, 5, 3} the ranks around it are 2 and 3, at 0.4 and 0.6, which gives 0.4 + (-0.2 /
// 2)(6 - 7) = 0.5. For 3 in {5, 3, 3, 3, 1} the first smaller value is at rank 5, so the line
// starts at rank 4 and the result is 4/6. A tie with the largest value is caught by the first test
// of the search and takes rank 1 instead.
TEST(QuantileMapping, ExceedancePositionOfAValueInItsSample) {
  struct Case {
    const char* name;
    Sample t;
    float x;
    double expected;
  };
  const Case cases[] = {
      {"largest value", {{9, 7, 5, 3}}, 9, position(1, 4)},
      {"above the range", {{9, 7, 5, 3}}, 12, position(1, 4)},
      {"smallest value", {{9, 7, 5, 3}}, 3, position(4, 4)},
      {"below the range", {{9, 7, 5, 3}}, -1, position(4, 4)},
      {"a rank inside", {{9, 7, 5, 3}}, 7, position(2, 4)},
      {"halfway between ranks 2 and 3", {{9, 7, 5, 3}}, 6, (position(2, 4) + position(3, 4)) / 2},
      {"run of ties takes the last of them", {{5, 3, 3, 3, 1}}, 3, position(4, 5)},
      {"tie at the top", {{5, 5, 2}}, 5, position(1, 3)},
      {"tie at the bottom", {{5, 2, 2}}, 2, position(3, 3)},
      {"one value", {{4}}, 1, 0.5},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(exceedance_position(c.t, c.t.n(), c.x), c.expected, 1e-6) << c.name;
  }
}

// At 0.25 the value lies a quarter of the way from 40 to 30, hence 37.5. A position equal to that
// of rank 3 selects ranks 3 and 4 and adds nothing to the value at rank 3. Between equal values
// the slope is 0.
TEST(QuantileMapping, ValueAtAPositionOfASample) {
  const Sample o{{40, 30, 20, 10}};  // positions 0.2, 0.4, 0.6, 0.8
  struct Case {
    const char* name;
    Sample s;
    float p;
    double expected;
  };
  const Case cases[] = {
      {"at the first position", o, 0.2f, 40},
      {"above the first position", o, 0.1f, 40},
      {"at the last position", o, 0.8f, 10},
      {"beyond the last position", o, 0.95f, 10},
      {"between ranks 1 and 2", o, 0.25f, 37.5},
      {"at rank 3 exactly", o, static_cast<float>(position(3, 4)), 20},
      {"between equal values", {{4, 4, 4, 1}}, 0.5f, 4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(value_at_position(c.s, c.s.n(), c.p), c.expected, 2e-5) << c.name;
  }
}

// The searches as plain scans from rank 2 upward.
float scanned_position(const Sample& t, float x) {
  const int n = t.n();
  if (x >= t(1)) return static_cast<float>(position(1, n));
  if (x <= t(n)) return static_cast<float>(position(n, n));
  int i = 2;
  while (!(t(i) < x)) ++i;
  // The formula repeats the operations and the precision of exceedance_position, because the
  // results are compared for equality and not within a tolerance.
  const double pa = position(i - 1, n), pb = position(i, n);
  return static_cast<float>(pa + (pa - pb) / (static_cast<double>(t(i - 1)) - t(i)) *
                                     (static_cast<double>(x) - t(i - 1)));
}

float scanned_value(const Sample& s, float p) {
  const int n = s.n();
  if (p <= static_cast<float>(position(1, n))) return s(1);
  if (p >= static_cast<float>(position(n, n))) return s(n);
  int i = 2;
  while (!(p < static_cast<float>(position(i, n)))) ++i;
  const double pa = position(i - 1, n), pb = position(i, n);
  return static_cast<float>(s(i - 1) + (static_cast<double>(s(i - 1)) - s(i)) / (pa - pb) *
                                           (static_cast<double>(p) - pa));
}

// The bisection and the direct rank estimate are shortcuts for a scan, so they must choose the
// same rank and return the same float.
TEST(QuantileMapping, SearchesGiveExactlyWhatScansGive) {
  std::mt19937 random(9);
  // Size 1 ends in the early returns, size 2 leaves a single candidate rank, and 150 with 151
  // halve differently in the bisection.
  for (int n : {1, 2, 3, 7, 150, 151, 4650}) {
    // Values are multiples of 0.5 from -10 to 10, 41 in number, so the samples of 150 and more
    // must contain ties.
    std::uniform_int_distribution<int> pick(-20, 20);
    Sample s;
    for (int r = 0; r < n; ++r) s.values.push_back(pick(random) * 0.5f);
    std::sort(s.values.begin(), s.values.end(), std::greater<float>());
    std::uniform_real_distribution<float> anywhere(-12.0f, 12.0f), unit(0.0f, 1.0f);
    for (int k = 0; k < 2000; ++k) {
      // Random draws would seldom hit a sample value or a rank position exactly, so every third
      // round takes one on purpose. The other draws of x reach to -12 and 12, beyond both ends of
      // the sample.
      const float x = k % 3 == 0 ? s(1 + k % n) : anywhere(random);
      ASSERT_EQ(exceedance_position(s, n, x), scanned_position(s, x)) << n << " " << x;
      const float p = k % 3 == 0 ? static_cast<float>(position(1 + k % n, n)) : unit(random);
      ASSERT_EQ(value_at_position(s, n, p), scanned_value(s, p)) << n << " " << p;
    }
  }
}

// Maps x through the three samples as the distribution correction does.
float map(const Sample& t, const Sample& c, const Sample& o, float x) {
  // Restates the formula of map_value, which is local to its own source file, without the checks
  // for empty samples and missing values.
  const float p = exceedance_position(t, t.n(), x);
  return static_cast<float>(static_cast<double>(x) + value_at_position(o, o.n(), p) -
                            value_at_position(c, c.n(), p));
}

// With T equal to C, reading C at the position of x returns x itself, and x + O - C leaves the
// observed value of the same rank. Equal sizes put that position exactly on a rank of O, so no
// interpolation enters.
TEST(QuantileMapping, EqualSizesMapTheRthValueOntoTheRthObservedValue) {
  const Sample model{{13.7f, 9.1f, 4.4f, 0.3f, -2.9f}};
  const Sample observed{{21.25f, 11.5f, 3.0f, 2.5f, -8.75f}};
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(map(model, model, observed, model(r)), observed(r)) << r;
}

TEST(QuantileMapping, UnequalSizesInterpolateTheObservedSample) {
  // Three model values at 0.25, 0.5, 0.75 against four observed values at 0.2 ... 0.8.
  const Sample model{{3, 2, 1}};
  // The value 3 has position 0.25 and reads 37.5, a quarter of the way from 40 to 30; 2 has
  // position 0.5 and reads 25, halfway between 30 and 20.
  const Sample observed{{40, 30, 20, 10}};
  EXPECT_NEAR(map(model, model, observed, 3), 37.5, 2e-5);
  EXPECT_NEAR(map(model, model, observed, 2), 25.0, 2e-5);
  EXPECT_NEAR(map(model, model, observed, 1), 12.5, 2e-5);
  // Four model values against two observed ones: the largest lies before 1/3 and takes O(1).
  const Sample long_model{{4, 3, 2, 1}};
  const Sample short_observed{{50, 10}};
  EXPECT_EQ(map(long_model, long_model, short_observed, 4), 50.0f);
  // The smallest model value has position 0.8, past the last observed position 2/3, and takes the
  // smallest observed value.
  EXPECT_EQ(map(long_model, long_model, short_observed, 1), 10.0f);
}

// Core storage for nyears years; the variable extent stays at its capacity.
struct CoreFixture : testing::Test {
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  // The core arrays are global and some tests narrow the bounds, so both are set up afresh for
  // each test. The wide bounds keep clipping out of tests that are not about it.
  void SetUp() override {
    allocate_core_state(max_vars, 10);
    DAY(days_in_month, max_months);
    bound_low.fill(-1.0e6f);
    bound_high.fill(1.0e6f);
  }
  // Runs one step at the given scale and period. A base year is the year before year 1, so 2002
  // with two years means 2003 and 2004. The settings carry both periods, while PassPosition
  // receives the year count and base year of the chosen one.
  void run(int scale, int period, int nvar, int data_kind, int w, int months, int nseasons,
           int nyears_obs, int nyears_cal, int base_cal, int nyears_val, int base_val) {
    CoreSettings s;
    s.nesting_table = nesting_table;
    s.nvar = nvar;
    s.data_kind = data_kind;
    s.window_half_width = w;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    s.months_per_year = months;
    s.nseasons = nseasons;
    s.nyears_obs_cal = nyears_obs;
    s.nyears_model_cal = nyears_cal;
    s.base_year_model_cal = base_cal;
    s.nyears_model_val = nyears_val;
    s.base_year_model_val = base_val;
    const PassPosition at{2, period, period == 1 ? nyears_cal : nyears_val,
                          period == 1 ? base_cal : base_val, false};
    correct_distribution(s, at, scale);
  }
};

using DistributionCorrection = CoreFixture;

TEST_F(DistributionCorrection, ValidationPeriodReusesTheCalibrationSamplesOfItsPass) {
  // Row 2 is the monthly scale and column 2 the distribution correction.
  nesting_table(2, 2) = 1;
  const float observed[3] = {30, 10, 20};
  const float calibration[3] = {2, 3, 1};
  for (int y = 1; y <= 3; ++y) {
    obs_month(1, y, 1) = observed[y - 1];
    working_month(1, y, 1) = calibration[y - 1];
  }
  // The correction reads the sorted observed samples but does not build them, so the test has to
  // do it before the run.
  CDFMS(obs_month, 1, 3, obs_sorted_month, 1, max_vars, max_years, max_months);
  run(2, 1, 1, 1, 0, 1, 1, 3, 3, 1990, 3, 2040);
  EXPECT_EQ(working_month(1, 1, 1), 20.0f);
  EXPECT_EQ(working_month(1, 2, 1), 30.0f);
  EXPECT_EQ(working_month(1, 3, 1), 10.0f);

  // Validation: each value keeps its own position and moves by O - C of the calibration samples.
  const float validation[3] = {1.5f, 5.0f, 2.5f};
  // Period 1 has overwritten the working series with its corrected values. The calibration sample
  // was sorted before that and still holds 3, 2, 1, which is why 5.0 moves by 30 - 3 and ends at
  // 32, above the largest observation.
  for (int y = 1; y <= 3; ++y) working_month(1, y, 1) = validation[y - 1];
  run(2, 2, 1, 1, 0, 1, 1, 3, 3, 1990, 3, 2040);
  EXPECT_FLOAT_EQ(working_month(1, 1, 1), 1.5f + 10 - 1);
  EXPECT_FLOAT_EQ(working_month(1, 2, 1), 5.0f + 30 - 3);
  EXPECT_FLOAT_EQ(working_month(1, 3, 1), 2.5f + 20 - 2);
}

TEST_F(DistributionCorrection, MonthlyScaleClipsOnlyMonthlyData) {
  nesting_table(2, 2) = 1;
  bound_high(1, 1) = 25.0f;
  for (int y = 1; y <= 2; ++y) obs_month(1, y, 1) = 10.0f * y + 10;  // 20, 30
  CDFMS(obs_month, 1, 2, obs_sorted_month, 1, max_vars, max_years, max_months);
  // The run changes the series in place, so both values are set again for each data kind. The
  // larger one maps to 30 and is cut to 25 for data kind 1; the smaller one maps to 20, below the
  // bound in both cases.
  for (int data_kind : {0, 1}) {
    working_month(1, 1, 1) = 1.0f;
    working_month(1, 2, 1) = 2.0f;
    run(2, 1, 1, data_kind, 0, 1, 1, 2, 2, 1990, 2, 1990);
    EXPECT_EQ(working_month(1, 2, 1), data_kind == 0 ? 30.0f : 25.0f) << data_kind;
    EXPECT_EQ(working_month(1, 1, 1), 20.0f);
  }
}

TEST_F(DistributionCorrection, SeasonalCalibrationStatisticsComeFromTheSeriesAsTheStepFindsIt) {
  nesting_table(3, 2) = 1;
  const float values[4] = {1, 4, 2, 3};
  for (int y = 1; y <= 4; ++y) {
    working_season(1, y, 1) = values[y - 1];
    obs_season(1, y, 1) = 100.0f * y;
  }
  CDFMS(obs_season, 1, 4, obs_sorted_season, 1, max_vars, max_years, max_seasons);
  run(3, 1, 1, 1, 0, 12, 1, 4, 4, 1990, 4, 1990);
  // The mean of 1, 4, 2, 3 is 2.5, and the SD is the root of 5 / 4, with n as the divisor.
  // Statistics taken after the mapping would show a mean of 250.
  EXPECT_FLOAT_EQ(cal_stats_season.mean(1, 1), 2.5f);
  EXPECT_NEAR(cal_stats_season.sd(1, 1), 1.118034f, 1e-6);
  EXPECT_EQ(working_season(1, 2, 1), 400.0f);
}

TEST_F(DistributionCorrection, EmptySampleLeavesTheValueUnchanged) {
  // Triannual: the observed calibration data have no block.
  nesting_table(5, 2) = -1;
  // The triannual scale takes its sample sizes from these block counts, not from the year counts
  // passed to run. With no observed block the mapping gives up before the clipping, so the upper
  // bound of 0 must leave 7 and 8 untouched.
  n_blocks_obs = 0;
  n_blocks_cal = n_blocks_model = 2;
  working_triannual(1, 1) = 7.0f;
  working_triannual(1, 2) = 8.0f;
  bound_high.fill(0.0f);  // would clip anything mapped
  run(5, 1, 1, 1, 0, 12, 4, 3, 6, 1990, 6, 1990);
  EXPECT_EQ(working_triannual(1, 1), 7.0f);
  EXPECT_EQ(working_triannual(1, 2), 8.0f);
}

TEST_F(DistributionCorrection, SwitchOffLeavesTheSeriesAlone) {
  working_year(1, 1) = 3.0f;
  obs_year(1, 1) = 9.0f;
  // With this sample in place an active correction would turn 3 into 9, so an unchanged value
  // shows that the switch stopped the step. The test sets no switch and relies on the table
  // starting at 0.
  CDFY(obs_year, 1, 1, obs_sorted_year, max_vars, max_years);
  run(4, 1, 1, 1, 0, 12, 4, 1, 1, 1990, 1, 1990);
  EXPECT_EQ(working_year(1, 1), 3.0f);
}

TEST_F(DistributionCorrection,
       DailyScaleMapsEachCalendarDayAndDaysTheObservationsLackOntoFebruary28) {
  nesting_table(1, 2) = 1;
  // Observed: 2001 and 2002 (no February 29); model: 2003 and 2004 (2004 a leap year).
  DataArray obs = make_data_array("obs");
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        for (int v = 1; v <= 2; ++v) {
          // Observed values grow with the year and model values fall, so a correct mapping crosses
          // the years. Variable, year and day each leave their own mark in an observed value,
          // which makes a mixed-up index visible.
          obs(v, y, m, d) = 1000.0f * v + 100.0f * y + d;
          working_day(v, y, m, d) = 10.0f * v + (3 - y) + 0.5f * m;
        }
  // Half width 0 limits the sample of a day to that day's own values, one per year that has it.
  // The last argument selects the table to fill.
  CDFSMOOTH(obs, obs_day_sample_size, 0, 2, days_in_month, 2, 2000, 12, 3, calendar_switch,
            month_length_table, 3);
  // A validation table of another shape, left from a longer fill of one variable.
  IntMatrix other_sizes("other_sizes", {max_months, max_days});
  // This fills the working table, which period 2 must replace completely; leftover samples would
  // shift the positions checked at the end.
  CDFSMOOTH(obs, other_sizes, 3, 1, days_in_month, 2, 2000, 12, 3, calendar_switch,
            month_length_table, 2);
  run(1, 1, 2, 0, 0, 12, 4, 2, 2, 2002, 2, 2002);
  for (int v = 1; v <= 2; ++v) {
    for (int m : {1, 2, 7, 12}) {
      for (int d : {1, 15, 28}) {
        // Year 1 holds the larger model value of the day, so it takes the larger observed one.
        EXPECT_EQ(working_day(v, 1, m, d), obs(v, 2, m, d)) << v << " " << m << " " << d;
        EXPECT_EQ(working_day(v, 2, m, d), obs(v, 1, m, d)) << v << " " << m << " " << d;
      }
    }
    // A size of 0 confirms that February 29 has no observed sample of its own, so the next check
    // passes through the borrowed day. For variable 1 the borrowed sample is 1228 and 1128, with
    // 1178 in the middle.
    EXPECT_EQ(obs_day_sample_size(2, 29), 0);
    // February 29 of 2004, the only value of its sample (position 1/2), takes the middle of the
    // observed February 28 sample.
    EXPECT_EQ(working_day(v, 2, 2, 29), 1000.0f * v + 150.0f + 28.0f);
  }

  // Validation: the calibration samples are those of the calibration series as the calibration
  // period's step found it (before it mapped them onto the observations), C(1) = 10 v + 2 + m / 2
  // and C(2) = 10 v + 1 + m / 2; the larger value of a day moves by O(1) - C(1), the smaller by
  // O(2) - C(2).
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        for (int v = 1; v <= 2; ++v) working_day(v, y, m, d) = 10.0f * v + 3.0f * y + 0.5f * m;
  run(1, 2, 2, 0, 0, 12, 4, 2, 2, 2002, 2, 2002);
  for (int v = 1; v <= 2; ++v) {
    for (int m : {1, 2, 7, 12}) {
      for (int d : {1, 15, 28}) {
        // For variable 1 on February 1 the working values are 17 and 14, the calibration sample 13
        // and 12, and the observed one 1201 and 1101. Year 2 becomes 17 + 1201 - 13 = 1205 and
        // year 1 becomes 14 + 1101 - 12 = 1103.
        const double larger = 10.0f * v + 6.0f + 0.5f * m, smaller = 10.0f * v + 3.0f + 0.5f * m;
        const double c1 = 10.0f * v + 2 + 0.5f * m, c2 = 10.0f * v + 1 + 0.5f * m;
        EXPECT_FLOAT_EQ(working_day(v, 2, m, d), larger + obs(v, 2, m, d) - c1) << v << " " << m;
        EXPECT_FLOAT_EQ(working_day(v, 1, m, d), smaller + obs(v, 1, m, d) - c2) << v << " " << m;
      }
    }
    // February 29 of 2004 has a working and a calibration sample of one value each; the observed
    // sample is February 28's: x + O(1/2) - C(1/2).
    EXPECT_EQ(working_day(v, 2, 2, 29),
              10.0f * v + 7.0f + (1000.0f * v + 178.0f) - (10.0f * v + 2.0f));
  }
}

}  // namespace

// The whole core on daily series filled directly into the data arrays.
namespace whole_core {

// These counts size the generated series, the aggregates and the call of the core, so the three
// have to agree.
constexpr int nvar = 2;
constexpr int nyears = 9;

// Seasonal cycle plus AR(1) noise on every day of the standard calendar from base_year + 1.
void fill(DataArray& data, int base_year, double level, double spread, double persistence,
          unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> normal(0.0, 1.0);
  IntVector standard("standard", {max_months});
  DAY(standard, max_months);
  IntVector no_switch("no_switch", {n_data_sets});
  IntMatrix no_table("no_table", {max_months, n_data_sets});
  // Indexed from 1 like the data arrays, with element 0 unused. The state lives outside the loops,
  // so the persistence carries across month and year ends.
  double state[nvar + 1] = {0, 0, 0};
  for (int y = 1; y <= nyears; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= month_length(m, y, base_year, 1, no_switch, no_table, standard); ++d)
        for (int v = 1; v <= nvar; ++v) {
          // The factor on the noise holds the long-run variance at 1, so spread is the SD that the
          // series tends to: with persistence 0.8 it is 0.6, and 0.64 + 0.36 = 1.
          state[v] =
              persistence * state[v] + std::sqrt(1 - persistence * persistence) * normal(random);
          data(v, y, m, d) =
              static_cast<float>(level * v + 6.0 * std::cos(0.52 * (m - 7)) + spread * state[v]);
        }
}

// Core-style annual aggregates: monthly means of every day, seasons of three months, year of four
// seasons (the seasons below keep every month of a season in its calendar year).
std::vector<double> annual_aggregates(const DataArray& data, int v, int base_year) {
  std::vector<double> years;
  for (int y = 1; y <= nyears; ++y) {
    double seasons[5] = {0, 0, 0, 0, 0};
    for (int m = 1; m <= 12; ++m) {
      int february = 0;
      DAYCOUNT(base_year, y, february);
      const int length = m == 2 ? february : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
      double sum = 0;
      for (int d = 1; d <= length; ++d) sum += data(v, y, m, d);
      // December gives 0 / 3 + 1 = 1 and joins January and February of the same year index; March
      // gives 2 and November 4. Months are averaged first, so a long month weighs no more than a
      // short one.
      seasons[(m % 12) / 3 + 1] += sum / length;
    }
    years.push_back((seasons[1] / 3 + seasons[2] / 3 + seasons[3] / 3 + seasons[4] / 3) / 4);
  }
  // Sorting drops the order of the years, so the comparisons go rank by rank and back() is the
  // largest year.
  std::sort(years.begin(), years.end());
  return years;
}

TEST(WholeCoreDistribution, AnnualSwitchAloneGivesTheObservedAnnualAggregates) {
  fill(obs_cal, 1979, 20.0, 1.5, 0.6, 11);
  fill(model_cal, 1979, 23.0, 2.5, 0.8, 12);
  fill(model_val, 2019, 24.0, 2.5, 0.8, 13);
  IntMatrix nesting_table("nesting_table", {n_time_scales, n_correction_types});
  // With the annual distribution as the sole switch, a change in the annual aggregates comes from
  // that one correction.
  nesting_table(4, 2) = 1;
  IntVector calendar_switch("calendar_switch", {n_data_sets});
  IntMatrix month_length_table("month_length_table", {max_months, n_data_sets});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  IntVector months_in_season("months_in_season", {max_months});
  // The grouping must match the season index in annual_aggregates, or the test would compare
  // aggregates that the core did not correct.
  const int seasons[4][3] = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  for (int s = 1; s <= 4; ++s) {
    months_in_season(s) = 3;
    for (int i = 1; i <= 3; ++i) season_months(s, i) = seasons[s - 1][i - 1];
  }
  RealVector lower_limit("lower_limit", {max_vars}), upper_limit("upper_limit", {max_vars});
  RealVector threshold("threshold", {max_vars});
  IntVector threshold_switch("threshold_switch", {max_vars});
  // The limits lie far outside the generated values, so that clipping does not disturb the match.
  lower_limit.fill(-500.0f);
  upper_limit.fill(500.0f);
  // The core writes its corrected values back into model_val, so the uncorrected aggregates have
  // to be taken first.
  const std::vector<double> raw_validation = annual_aggregates(model_val, 1, 2019);

  STANDARDISE(1979, 1979, nyears, nyears, nvar, 5, nesting_table, 0, 1, nyears, 2019,
              calendar_switch, month_length_table, season_months, months_in_season, 4, 12, -999.0f,
              0, lower_limit, upper_limit, threshold, threshold_switch, -1341);

  for (int v = 1; v <= nvar; ++v) {
    const std::vector<double> observed = annual_aggregates(obs_cal, v, 1979);
    const std::vector<double> corrected = annual_aggregates(model_cal, v, 1979);
    // Both samples hold nine years, so each rank maps onto the observed value of the same rank.
    // The tolerance leaves room for the single-precision daily data behind the aggregates.
    for (int y = 0; y < nyears; ++y) EXPECT_NEAR(corrected[y], observed[y], 2e-4) << v << " " << y;
  }
  // The validation period moves by what the calibration period shows at the same position.
  const std::vector<double> validation = annual_aggregates(model_val, 1, 2019);
  // For variable 1 the calibration model lies about 3 above the observations (23 against 20), so
  // the largest validation year should drop by roughly that much. Asking for more than 1 leaves a
  // margin for the random noise.
  EXPECT_LT(validation.back(), raw_validation.back() - 1.0);
}

}  // namespace whole_core
