/*
 * Checks the transforms through their public functions against numbers worked out beforehand. The
 * first tests feed short vectors to the exponent search and look at the shift, the reported
 * exponent and whether the vector was rewritten. The RescaleTest fixture then holds three
 * calendar-shaped arrays with their parameter vectors, and its wrappers supply the long argument
 * lists: a test sets the inputs it needs, calls a wrapper and reads the arrays back. Results
 * replace inputs in place, so a test that needs the originals keeps a copy or sets them again.
 * Limits and arithmetic faults are checked by how the run ends.
 */
#include "toolkit/power_transforms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/fail.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// A value is valid only when strictly above this, so -999 itself and anything lower count as
// missing.
constexpr float missing = -999.0f;

// Puts values[k] into x(k + 1) of a vector declared with size elements. size must be at least the
// number of values; a larger one shows that n and the extent are kept apart.
RealVector series_of(const std::vector<float>& values, int size) {
  RealVector x("x", {size});
  for (std::size_t k = 0; k < values.size(); ++k) x((int)k + 1) = values[k];
  return x;
}

// upper(1) supplies the declared extent, which SKEW takes separately from n.
float skewness_of(const RealVector& x, int n) {
  float s;
  SKEW(x, n, x.upper(1), s);
  return s;
}

TEST(FindSkew, ShiftIsTheSmallestValueLessTheSdAndAtMostZero) {
  struct Case {
    std::vector<float> x;
    float shift;
  };
  // 3, 2, 1, 10 has mean 4 and population variance (1 + 4 + 9 + 36) / 4 = 12.5. The root is
  // rounded to float before the subtraction in double, as in FINDSKEW, which allows an exact
  // comparison.
  const Case cases[] = {
      {{100, 101, 102}, 0.0f},
      {{3, 2, 1, 10}, (float)(1.0 - (double)(float)std::sqrt(12.5))},
  };
  for (const Case& c : cases) {
    RealVector x = series_of(c.x, 10);
    // A start value of 99 cannot pass for a computed shift, which is at most 0.
    float shift = 99.0f, exponent = 99.0f;
    FINDSKEW(x, (int)c.x.size(), 0.05f, shift, exponent, 10);
    EXPECT_EQ(shift, c.shift);
    EXPECT_GT(exponent, 0.0f);
  }
}

TEST(FindSkew, SkewnessWithinToleranceLeavesTheSeriesAlone) {
  const std::vector<float> values = {100, 101, 102};  // symmetric
  RealVector x = series_of(values, 3);
  float shift, exponent;
  // The deviations -1, 0, 1 give skewness 0, so FINDSKEW does not go on to BOXCOXTRANS.
  FINDSKEW(x, 3, 0.05f, shift, exponent, 3);
  EXPECT_EQ(exponent, 1.0f);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(x(i), values[i - 1]);
}

TEST(FindSkew, SkewedSeriesIsTransformedWithinTolerance) {
  // k^1.5 for k = 1..40 has a skewness of 0.35; the exponent 0.6500003, 14 steps down, brings
  // the shifted series within 0.2.
  std::vector<float> values;
  for (int k = 1; k <= 40; ++k) values.push_back((float)std::pow(k, 1.5));
  // 60 elements for 40 values, so the statistics must stop at n. The list in values stays as the
  // reference, because x is overwritten.
  RealVector x = series_of(values, 60);
  float shift, exponent;
  const float tolerance = 0.2f;
  FINDSKEW(x, 40, tolerance, shift, exponent, 60);
  EXPECT_NEAR(exponent, 0.6500003, 1e-7);
  EXPECT_LE(std::fabs(skewness_of(x, 40)), tolerance);
  for (int k = 1; k <= 40; ++k) {
    // Repeats the arithmetic of BOXCOXTRANS, with the difference rounded to float and the power
    // taken in double, so the results match exactly. The shift is at most 0 and the values at
    // least 1, so std::pow needs no sign handling.
    const float shifted = (float)((double)values[k - 1] - shift);
    EXPECT_EQ(x(k), (float)std::pow((double)shifted, (double)exponent)) << k;
  }
}

TEST(FindSkew, EmptySeriesTakesTheIdentity) {
  // Reading the stored -5 would give a negative shift, so a shift of 0 shows that n decides and
  // not the extent.
  RealVector x = series_of({-5, 7}, 2);
  float shift = 99.0f, exponent = 99.0f;
  FINDSKEW(x, 0, 0.05f, shift, exponent, 2);
  EXPECT_EQ(shift, 0.0f);
  EXPECT_EQ(exponent, 1.0f);
  EXPECT_EQ(x(1), -5.0f);
}

TEST(BoxCoxTrans, ExhaustedSearchReportsTheLastExponentWhenItHelped) {
  struct Case {
    const char* what;
    std::vector<float> x;
    float exponent;
  };
  const Case cases[] = {
      // Downward: 20 exponents from 0.975 to 0.5000005, none within tolerance.
      {"strong right skew", {1, 10, 100, 1000, 10000}, 0.5000005f},
      // Upward: 59 exponents from 1.025 to 2.4750009; 2.5 itself is never tried.
      {"strong left skew", {1, 1000, 1001, 1002, 1003, 1004}, 2.4750009f},
  };
  for (const Case& c : cases) {
    RealVector x = series_of(c.x, 8);
    const int n = (int)c.x.size();
    // Taken before the call; with shift 0 it is the skewness from which the search starts.
    const float s0 = skewness_of(x, n);
    float exponent, skewness;
    BOXCOXTRANS(x, n, 8, exponent, 0.0f, skewness, 0.001f);
    EXPECT_EQ(exponent, c.exponent) << c.what;
    EXPECT_LT(std::fabs(skewness), std::fabs(s0)) << c.what;
    // Without acceptance the vector must come back unchanged, even though an exponent other than 1
    // is reported.
    for (int i = 1; i <= n; ++i) EXPECT_EQ(x(i), c.x[i - 1]) << c.what;
  }
}

TEST(BoxCoxTrans, ExhaustedSearchThatDidNotHelpReportsOne) {
  // A two-valued sample keeps its skewness under every power; rounding alone moves it.
  const std::vector<float> values = {1, 1, 1, 1, 2};
  RealVector x = series_of(values, 5);
  const float s0 = skewness_of(x, 5);
  float exponent, skewness;
  BOXCOXTRANS(x, 5, 5, exponent, 0.0f, skewness, 0.001f);
  EXPECT_EQ(exponent, 1.0f);
  // The exact match holds because shift 0 leaves the values as they are and the starting skewness
  // is put back, not computed again.
  EXPECT_EQ(skewness, s0);
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(x(i), values[i - 1]);
}

TEST(BoxCoxTrans, AcceptanceAtTheFirstTestGivesTheShiftedSeries) {
  RealVector x = series_of({1, 2, 3}, 3);
  float exponent = 0.0f, skewness = 9.0f;
  // 1, 2, 3 is symmetric, so exponent 1 is accepted at once; x must still receive the shifted
  // values.
  BOXCOXTRANS(x, 3, 3, exponent, 0.5f, skewness, 0.05f);
  EXPECT_EQ(exponent, 1.0f);
  EXPECT_EQ(skewness, 0.0f);
  EXPECT_EQ(x(1), 0.5f);
  EXPECT_EQ(x(2), 1.5f);
  EXPECT_EQ(x(3), 2.5f);
}

TEST(BoxCoxTrans, NegativeShiftedValuesStayFinite) {
  // A shift above the smallest value leaves a negative value to raise to a non-integral power.
  RealVector x = series_of({-1, 0, 1, 2, 3, 40}, 6);
  const float s0 = skewness_of(x, 6);
  float exponent, skewness;
  // The statement runs in a child process, where a trapped fault would prevent the exit with code
  // 0. The child's changes to x do not reach this process, so the call is repeated below to check
  // the values.
  EXPECT_EXIT(
      {
        trap_arithmetic_faults();
        BOXCOXTRANS(x, 6, 6, exponent, 0.0f, skewness, 0.05f);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  BOXCOXTRANS(x, 6, 6, exponent, 0.0f, skewness, 0.05f);
  EXPECT_TRUE(std::isfinite(skewness));
  EXPECT_LT(std::fabs(skewness), std::fabs(s0));
  for (int i = 1; i <= 6; ++i) EXPECT_TRUE(std::isfinite(x(i)));
}

TEST(BoxCoxTrans, CapacitiesEndTheRun) {
  RealVector x = series_of({1, 2, 3}, 3);
  float exponent, skewness, shift;
  // n = 4 is one past the extent of 3, the smallest breach of the limit.
  EXPECT_RUN_ENDS(BOXCOXTRANS(x, 4, 3, exponent, 0.0f, skewness, 0.05f), "BOXCOXTRANS: 4 values");
  EXPECT_RUN_ENDS(FINDSKEW(x, 4, 0.05f, shift, exponent, 3), "FINDSKEW: 4 values");
}

// Three series of the shape of the data arrays with the calendars of data sets 3, 1 and 2.
class RescaleTest : public testing::Test {
 protected:
  // Runs after the member initialisers below, so days_in_month exists when DAY receives it.
  RescaleTest() { DAY(days_in_month, max_months); }

  // The three series share one base year and have twelve months; a test can vary the year counts
  // through the members and the work space through work_size.
  void tranf(int nvar = 1, int work_size = max_series) {
    TRANF(nyears_a, nyears_b, nyears_c, base_year, base_year, base_year, calendar_switch,
          month_length_table, nvar, days_in_month, min_a, max_a, min_b, max_b, min_c, max_c, a, b,
          c, aux_1, aux_2, max_vars, max_years, max_months, max_days, data_kind, missing, 12,
          work_size);
  }
  // Uses the ranges as tranf left them, so tranf followed by btranf is a round trip once shifts
  // and exponents are set.
  void btranf(int nvar = 1) {
    BTRANF(nyears_a, nyears_b, nyears_c, base_year, base_year, base_year, calendar_switch,
           month_length_table, nvar, days_in_month, a, min_a, max_a, min_b, max_b, min_c, max_c,
           shift_a, exponent_a, shift_b, exponent_b, shift_c, exponent_c, b, c, max_vars, max_years,
           max_months, max_days, missing, 12, data_kind);
  }
  void factor(int nvar, int& status) {
    FACTOR(nyears_a, nyears_b, nyears_c, base_year, base_year, base_year, calendar_switch,
           month_length_table, nvar, days_in_month, shift_a, exponent_a, shift_b, exponent_b,
           shift_c, exponent_c, min_a, max_a, min_b, max_b, min_c, max_c, a, b, c, aux_1, aux_2,
           max_vars, max_years, max_months, max_days, max_series, missing, status, 12, data_kind);
  }

  // Monthly slot k (0-based) of year 1 onwards: (year, month).
  static int year_of(int k) { return k / 12 + 1; }
  // k = 13 is month 2 of year 2.
  static int month_of(int k) { return k % 12 + 1; }
  // Writes day 1 of successive months from slot 0. Slots past the list keep their content, so a
  // test whose range must come from the list alone fills the array with missing first.
  void set(DataArray& s, int i, const std::vector<float>& values) {
    for (std::size_t k = 0; k < values.size(); ++k)
      s(i, year_of((int)k), month_of((int)k), 1) = values[k];
  }
  float at(const DataArray& s, int i, int k) const { return s(i, year_of(k), month_of(k), 1); }

  // Tests with this kind use only day 1 of a month; the calendar test switches to 0 to reach the
  // other days.
  int data_kind = 1;
  int nyears_a = 1, nyears_b = 1, nyears_c = 1;
  int base_year = 1960;
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  DataArray a = make_data_array("series_a");
  DataArray b = make_data_array("series_b");
  DataArray c = make_data_array("series_c");
  RealVector min_a{"min_a", {max_vars}}, max_a{"max_a", {max_vars}};
  RealVector min_b{"min_b", {max_vars}}, max_b{"max_b", {max_vars}};
  RealVector min_c{"min_c", {max_vars}}, max_c{"max_c", {max_vars}};
  RealVector shift_a{"shift_a", {max_vars}}, exponent_a{"exponent_a", {max_vars}};
  RealVector shift_b{"shift_b", {max_vars}}, exponent_b{"exponent_b", {max_vars}};
  RealVector shift_c{"shift_c", {max_vars}}, exponent_c{"exponent_c", {max_vars}};
  RealVector aux_1{"aux_value_1", {max_vars}}, aux_2{"aux_value_2", {max_vars}};
};

TEST_F(RescaleTest, TranfRescalesWithTheRangeOfTheValidValuesOfSeriesA) {
  set(a, 1, {2, 7, missing, 12, 4, 5, 6, 8, 9, 10, 11, 3});
  set(b, 1, {7, 12, missing, 2, 17});
  set(c, 1, {2, missing, 12});
  aux_1(1) = 7.0f;
  aux_2(1) = missing;
  // All twelve months of series_a are set above, so the range 2 to 12 does not depend on what the
  // array held at first.
  tranf();
  EXPECT_EQ(min_a(1), 2.0f);
  EXPECT_EQ(max_a(1), 12.0f);
  for (const RealVector* v : {&min_b, &min_c}) EXPECT_EQ((*v)(1), 2.0f);
  for (const RealVector* v : {&max_b, &max_c}) EXPECT_EQ((*v)(1), 12.0f);
  EXPECT_EQ(at(a, 1, 1), 50.0f);
  EXPECT_EQ(at(a, 1, 2), missing);
  EXPECT_EQ(at(a, 1, 3), 100.0f);
  EXPECT_EQ(at(b, 1, 0), 50.0f);
  EXPECT_EQ(at(b, 1, 2), missing);
  // 17 lies outside the range of series_a: (17 - 2) * 100 / 10 = 150, without clipping.
  EXPECT_EQ(at(b, 1, 4), 150.0f);
  EXPECT_EQ(at(c, 1, 0), 0.0f);
  EXPECT_EQ(at(c, 1, 1), missing);
  EXPECT_EQ(aux_1(1), 50.0f);
  EXPECT_EQ(aux_2(1), (float)((-999.0 - 2.0) * 100.0 / 10.0));  // rescaled whatever its value
}

TEST_F(RescaleTest, MissingValuesOfEverySeriesKeepTheirValue) {
  // A range of 0 to 400 would take a rescaled -999 to -249.75, above missing_value.
  set(a, 1, {0, 400, 100});
  set(b, 1, {missing, 200, -1500.0f});
  set(c, 1, {missing, missing});
  tranf();
  EXPECT_EQ(at(b, 1, 0), missing);
  EXPECT_EQ(at(b, 1, 1), 50.0f);
  // Rescaled, -1500 would become -375 and pass for data.
  EXPECT_EQ(at(b, 1, 2), -1500.0f);
  EXPECT_EQ(at(c, 1, 0), missing);
  EXPECT_EQ(at(c, 1, 1), missing);
}

TEST_F(RescaleTest, RangeWithoutSpreadTakesTheIdentity) {
  struct Case {
    const char* what;
    std::vector<float> a;
    float entry_min, entry_max;
    float min, max;
  };
  const Case cases[] = {
      {"all valid values equal", {5, 5, missing, 5}, 0, 0, 0, 100},
      {"no valid value, equal entry range", {missing}, 3, 3, 0, 100},
      {"no valid value, entry range kept", {missing}, 10, 20, 10, 20},
  };
  for (const Case& e : cases) {
    // The case before has rescaled the arrays in place and replaced the range, so both are set
    // again for each case.
    a.fill(missing);
    set(a, 1, e.a);
    set(b, 1, {5, 15, missing});
    min_a(1) = e.entry_min;
    max_a(1) = e.entry_max;
    // With traps on, a division by max - min = 0 would stop the child instead of quietly giving an
    // infinity or NaN.
    EXPECT_EXIT(
        {
          trap_arithmetic_faults();
          tranf();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "")
        << e.what;
    tranf();
    EXPECT_EQ(min_a(1), e.min) << e.what;
    EXPECT_EQ(max_a(1), e.max) << e.what;
    EXPECT_EQ(min_b(1), e.min) << e.what;
    EXPECT_EQ(max_c(1), e.max) << e.what;
    // 1 for the range 0 to 100 and 10 for 10 to 20, where 5 becomes -50 and 15 becomes 50.
    const float scale = 100.0f / (e.max - e.min);
    EXPECT_EQ(at(b, 1, 0), (5 - e.min) * scale) << e.what;
    EXPECT_EQ(at(b, 1, 1), (15 - e.min) * scale) << e.what;
    // Only the first case has a valid value in this slot, and the identity range keeps its 5.
    if (e.a[0] != missing) {
      EXPECT_EQ(at(a, 1, 0), 5.0f) << e.what;
    }
  }
}

TEST_F(RescaleTest, EachSeriesWalksTheCalendarOfItsDataSet) {
  data_kind = 0;
  base_year = 1903;        // year index 1 is 1904, a leap year
  calendar_switch(1) = 1;  // series_b: twelve months of 30 days
  // The second index is the data set, so this changes series_b alone; the other two keep the
  // standard calendar.
  for (int m = 1; m <= 12; ++m) month_length_table(m, 1) = 30;
  a.fill(missing);
  a(1, 1, 1, 1) = 0.0f;
  a(1, 1, 2, 29) = 200.0f;   // February 29 of 1904 sets the maximum
  a(1, 1, 2, 30) = 1000.0f;  // not a day of the standard calendar
  b(1, 1, 1, 30) = 100.0f;
  b(1, 1, 1, 31) = 100.0f;  // not a day of the own calendar
  c(1, 1, 1, 31) = 100.0f;
  tranf();
  EXPECT_EQ(max_a(1), 200.0f);
  // Neither walk over series_a reaches this slot: it did not raise the maximum and was not
  // rescaled.
  EXPECT_EQ(a(1, 1, 2, 30), 1000.0f);
  EXPECT_EQ(b(1, 1, 1, 30), 50.0f);
  // Day 31 lies past the 30-day month and keeps its 100, while day 30 becomes 100 * 100 / 200 =
  // 50.
  EXPECT_EQ(b(1, 1, 1, 31), 100.0f);
  EXPECT_EQ(c(1, 1, 1, 31), 50.0f);
}

TEST_F(RescaleTest, BtranfMapsBackValidValuesOnly) {
  set(a, 1, {50, missing, 100});
  set(b, 1, {0, -2000.0f});
  set(c, 1, {25});
  min_a(1) = min_b(1) = min_c(1) = 2.0f;
  max_a(1) = max_b(1) = max_c(1) = 12.0f;
  exponent_a(1) = exponent_b(1) = exponent_c(1) = 1.0f;
  btranf();
  // (12 - 2) * 50 / 100 + 2 = 7, which the power 1 leaves alone; in the same way 25 in series_c
  // gives 4.5.
  EXPECT_EQ(at(a, 1, 0), 7.0f);
  EXPECT_EQ(at(a, 1, 1), missing);
  EXPECT_EQ(at(a, 1, 2), 12.0f);
  EXPECT_EQ(at(b, 1, 0), 2.0f);
  EXPECT_EQ(at(b, 1, 1), -2000.0f);
  EXPECT_EQ(at(c, 1, 0), 4.5f);
}

TEST_F(RescaleTest, PowerTransformRoundTrip) {
  // Forward: (v - shift)^exponent, then TRANF; BTRANF must give the values back.
  const float shift = -1.0f, exponent = 0.6f;
  // The shift lies below the smallest value, 0, so the bases are at least 1: 8 becomes 9^0.6,
  // about 3.74.
  const std::vector<float> original = {0.0f, 1.5f, 3.0f, 8.0f, 20.0f, missing};
  std::vector<float> transformed;
  for (float v : original) {
    transformed.push_back(v > missing ? (float)std::pow((double)v - shift, (double)exponent) : v);
  }
  set(a, 1, transformed);
  set(b, 1, transformed);
  tranf();
  // tranf neither reads nor writes shifts and exponents, so they need to be set only before
  // btranf.
  shift_a(1) = shift_b(1) = shift_c(1) = shift;
  exponent_a(1) = exponent_b(1) = exponent_c(1) = exponent;
  btranf();
  for (std::size_t k = 0; k < original.size(); ++k) {
    // The values are rounded to float several times on the way, so the margin grows with their
    // size: 2e-5 * 21 = 4.2e-4 for 20.
    EXPECT_NEAR(at(a, 1, (int)k), original[k], 2e-5 * (1 + std::fabs(original[k]))) << k;
    EXPECT_NEAR(at(b, 1, (int)k), original[k], 2e-5 * (1 + std::fabs(original[k]))) << k;
  }
}

TEST_F(RescaleTest, BtranfOfANegativeValueWithANonIntegralPowerKeepsItsSign) {
  set(a, 1, {-4.0f, 9.0f});
  set(b, 1, {-4.0f});
  // The range 0 to 100 makes the first step of btranf neutral, so the results show the power
  // alone.
  min_a(1) = min_b(1) = min_c(1) = 0.0f;
  max_a(1) = max_b(1) = max_c(1) = 100.0f;
  exponent_a(1) = 0.4f;  // power 2.5: no real result for -4
  exponent_b(1) = 0.5f;  // power 2: a real result
  exponent_c(1) = 1.0f;
  btranf();
  // -(4^2.5) = -32 and 9^2.5 = 243. 0.4 has no exact float, hence the margins; 0.5 is exact, so
  // series_b gives exactly 16.
  EXPECT_NEAR(at(a, 1, 0), -32.0f, 1e-4);
  EXPECT_NEAR(at(a, 1, 1), 243.0f, 1e-3);
  EXPECT_EQ(at(b, 1, 0), 16.0f);
}

TEST_F(RescaleTest, ExponentZeroEndsTheRun) {
  set(a, 1, {1.0f});
  max_a(1) = max_b(1) = max_c(1) = 100.0f;
  exponent_a(1) = 1.0f;
  // The exponent is tested only on a valid value and series_b is given none here, so the expected
  // end relies on the slots that make_data_array leaves being above missing.
  exponent_b(1) = 0.0f;
  exponent_c(1) = 1.0f;
  EXPECT_RUN_ENDS(btranf(), "BTRANF: exponent 0 of variable 1 of series_b");
}

TEST_F(RescaleTest, FactorSetsTheIdentityAndRescales) {
  a.fill(missing);  // variable 2 has no valid value; its series stay as they are
  set(a, 1, {2, 12, 7});
  set(b, 1, {7});
  set(b, 2, {-3.5f, 250.0f, missing});
  set(c, 2, {42.25f});
  // Neither value is the identity, so the checks below show that factor resets them.
  shift_a(2) = 9.0f;
  exponent_c(2) = 3.0f;
  int status = 0;
  factor(2, status);
  EXPECT_EQ(status, 100);
  for (int i = 1; i <= 2; ++i) {
    for (const RealVector* v : {&shift_a, &shift_b, &shift_c}) EXPECT_EQ((*v)(i), 0.0f);
    for (const RealVector* v : {&exponent_a, &exponent_b, &exponent_c}) EXPECT_EQ((*v)(i), 1.0f);
  }
  EXPECT_EQ(min_a(1), 2.0f);
  EXPECT_EQ(max_c(1), 12.0f);
  EXPECT_EQ(at(a, 1, 2), 50.0f);
  EXPECT_EQ(at(b, 1, 0), 50.0f);
  EXPECT_EQ(min_b(2), 0.0f);
  EXPECT_EQ(max_b(2), 100.0f);
  // Variable 2 keeps the range 0 to 100 set by FACTOR, so -3.5 * 100 / 100 comes back exactly.
  EXPECT_EQ(at(b, 2, 0), -3.5f);
  EXPECT_EQ(at(b, 2, 1), 250.0f);
  EXPECT_EQ(at(b, 2, 2), missing);
  EXPECT_EQ(at(c, 2, 0), 42.25f);
}

TEST_F(RescaleTest, CapacitiesEndTheRun) {
  set(a, 1, {1, 2, 3});
  // There is room for two values, so the third valid one ends the run.
  EXPECT_RUN_ENDS(tranf(1, 2), "TRANF: variable 1 of series_a has more than 2");
  nyears_b = max_years + 1;
  // The number in the message is max_years + 1, so this text depends on that constant, as the 31
  // below depends on max_vars.
  EXPECT_RUN_ENDS(tranf(), "TRANF: 151 years of series_b");
  // Put back so that the next call ends on the variable count; the years would stop it at variable
  // 1.
  nyears_b = 1;
  EXPECT_RUN_ENDS(tranf(max_vars + 1), "TRANF: 31 variables");
}

}  // namespace
