/*
 * Compares the sorted daily, monthly and annual samples with values worked out by hand or gathered
 * anew by a slower route. In the daily tests a DailySet carries a series and its calendar into
 * CDFSMOOTH, which fills one of the three global tables, and a DaySampleWalk then reads that table
 * back. The tables outlive a test, so the daily tests fill a table before they read from it.
 * Because a walk moves only forward in the calendar, single days are read through a new walk,
 * while whole-year tests keep one walk going. CDFMS and CDFY use no table and are tested on plain
 * arrays.
 */
#include "velbrin/quantile_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/temp.h"
#include "toolkit/calendar.h"

namespace {

using namespace velbrin;

// A daily series of one data set with its calendar settings.
struct DailySet {
  DataArray series = make_data_array("series");
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntMatrix sample_size{"sample_size", {max_months, max_days}};
  int nyears = 0;
  int base_year = 0;

  DailySet(int years, int base) : nyears(years), base_year(base) { DAY(days_in_month, max_months); }

  // Looks up data set 1, so an own calendar must be in calendar_switch(1) and column 1 of
  // month_length_table before this is called.
  int length(int m, int y) const {
    return month_length(m, y, base_year, 1, calendar_switch, month_length_table, days_in_month);
  }
  // Value of variable v on day (y, m, d): unique per day, larger later.
  static float value(int v, int y, int m, int d) { return v * 100000.0f + y * 1000 + m * 40 + d; }
  // Writes only dates that exist in the calendar, so that calendar must be set first. The values
  // stay distinct because a day is below 40 and m * 40 + d is at most 511, below the step of 1000
  // per year: variable 1 on March 1 of year 2 gives 100000 + 2000 + 120 + 1 = 102121.
  void fill_unique(int nvar) {
    for (int y = 1; y <= nyears; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= length(m, y); ++d)
          for (int v = 1; v <= nvar; ++v) series(v, y, m, d) = value(v, y, m, d);
  }
  // The data set is fixed at 1 whatever the selector, so the selector decides only which table
  // receives the series, not which calendar applies.
  void cdfsmooth(int w, int nvar, int selector) {
    CDFSMOOTH(series, sample_size, w, nvar, days_in_month, nyears, base_year, 12, 1,
              calendar_switch, month_length_table, selector);
  }
};

// The sample of variable v on calendar day (m, d), from a walk of its own.
std::vector<float> ranks(const DaySampleTable& table, int v, int m, int d) {
  // A new walk starts before January 1, so callers may ask for days in any order. The sample is
  // copied out because its storage belongs to the walk, which ends with this function.
  DaySampleWalk walk(table, v);
  const int n = walk.advance_to(m, d);
  return std::vector<float>(walk.sample(), walk.sample() + n);
}

TEST(Cdfsmooth, WindowSamplesAreSortedAndCrossMonthAndYearEnds) {
  // Two years from 2004 (a leap year) and 2005, half-width 2, two variables.
  DailySet set(2, 2003);
  set.fill_unique(2);
  set.cdfsmooth(2, 2, 3);

  // March 1: Feb 27..Mar 3 in 2004 (Feb 29 included), Feb 26..Mar 3 shifted in 2005.
  std::vector<float> expected;
  for (int v = 1; v <= 2; ++v) {
    // Two days before March 1 is February 28 in year 1 and February 27 in year 2, as only year 1
    // has a February 29. Both years give five values, hence the size of 10.
    expected = {DailySet::value(v, 1, 2, 28), DailySet::value(v, 1, 2, 29),
                DailySet::value(v, 1, 3, 1),  DailySet::value(v, 1, 3, 2),
                DailySet::value(v, 1, 3, 3),  DailySet::value(v, 2, 2, 27),
                DailySet::value(v, 2, 2, 28), DailySet::value(v, 2, 3, 1),
                DailySet::value(v, 2, 3, 2),  DailySet::value(v, 2, 3, 3)};
    std::sort(expected.begin(), expected.end(), std::greater<float>());
    EXPECT_EQ(ranks(cdf_obs, v, 3, 1), expected);
  }
  EXPECT_EQ(set.sample_size(3, 1), 10);

  // December 31 of year 1 takes January 1 and 2 of year 2; of the last year it loses them.
  expected = {DailySet::value(1, 1, 12, 29), DailySet::value(1, 1, 12, 30),
              DailySet::value(1, 1, 12, 31), DailySet::value(1, 2, 1, 1),
              DailySet::value(1, 2, 1, 2),   DailySet::value(1, 2, 12, 29),
              DailySet::value(1, 2, 12, 30), DailySet::value(1, 2, 12, 31)};
  std::sort(expected.begin(), expected.end(), std::greater<float>());
  // Year 1 gives its full five values and year 2 only December 29 to 31, so 5 + 3 = 8.
  EXPECT_EQ(set.sample_size(12, 31), 8);
  EXPECT_EQ(ranks(cdf_obs, 1, 12, 31), expected);
  // January 1 lacks the two days before it in year 1 only.
  EXPECT_EQ(set.sample_size(1, 1), 8);
  // February 29 holds the window of the leap year only.
  EXPECT_EQ(set.sample_size(2, 29), 5);
  EXPECT_EQ(ranks(cdf_obs, 2, 2, 29).size(), 5u);
  // A mid-year day has the full 2 x 5 values.
  EXPECT_EQ(set.sample_size(7, 15), 10);
}

TEST(Cdfsmooth, SampleSizesForCalendarEdgeCases) {
  struct Case {
    const char* name;
    int nyears, base_year, w, own_calendar_days;  // own_calendar_days 0: standard calendar
    int month, day, expected_size;
  };
  // Expected sizes are years times (2w + 1), less what falls outside the years. Year index 1 is
  // base_year + 1, so base 2002 with three years covers 2003 to 2005 and only 2004 has a February
  // 29: 1 x 3 = 3. In the 30-day calendar January 1 has 4 x 5 = 20 less the two days before year
  // 1, which leaves 18.
  const Case cases[] = {
      {"no leap year: empty February 29", 3, 2000, 1, 0, 2, 29, 0},
      {"leap year 2004 among three", 3, 2002, 1, 0, 2, 29, 3},
      {"half-width 0: one value per year", 5, 1990, 0, 0, 6, 10, 5},
      {"own 30-day calendar: February 30 in every year", 4, 2000, 2, 30, 2, 30, 20},
      {"own 30-day calendar: January 1 of year 1 short", 4, 2000, 2, 30, 1, 1, 18},
      {"no years: empty samples", 0, 2000, 3, 0, 7, 1, 0},
  };
  for (const Case& c : cases) {
    DailySet set(c.nyears, c.base_year);
    if (c.own_calendar_days != 0) {
      // The switch and month lengths go in before fill_unique, which takes its day loop from them;
      // otherwise February 30 would get no value.
      set.calendar_switch(1) = 1;
      for (int m = 1; m <= 12; ++m) set.month_length_table(m, 1) = c.own_calendar_days;
    }
    set.fill_unique(1);
    set.cdfsmooth(c.w, 1, 2);
    EXPECT_EQ(set.sample_size(c.month, c.day), c.expected_size) << c.name;
    DaySampleWalk walk(cdf_working, 1);
    // The size is determined twice, once by the fill and once by the walk, and the two must agree.
    EXPECT_EQ(walk.advance_to(c.month, c.day), c.expected_size) << c.name;
  }
}

TEST(Cdfsmooth, MissingValuesAndTiesEnterTheSample) {
  DailySet set(3, 2000);
  for (int y = 1; y <= 3; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) set.series(1, y, m, d) = 5.0f;
  // With half-width 0 this value reaches April 10 alone. It is sorted as an ordinary number and so
  // takes the last rank, while April 11 keeps three equal values.
  set.series(1, 2, 4, 10) = -999.0f;
  set.cdfsmooth(0, 1, 1);
  EXPECT_EQ(ranks(cdf_model_cal, 1, 4, 10), (std::vector<float>{5.0f, 5.0f, -999.0f}));
  EXPECT_EQ(ranks(cdf_model_cal, 1, 4, 11), (std::vector<float>{5.0f, 5.0f, 5.0f}));
}

TEST(Cdfsmooth, RefillReplacesTheOldSamplesAndTouchesNoOtherTable) {
  DailySet big(6, 2000);
  big.fill_unique(2);
  big.cdfsmooth(3, 2, 2);
  DailySet other(2, 2000);
  other.fill_unique(1);
  other.cdfsmooth(0, 1, 1);
  // Six years of seven-day windows give 42 values, still there after the fill of cdf_model_cal in
  // between.
  EXPECT_EQ(ranks(cdf_working, 2, 5, 5).size(), 42u);

  DailySet small(1, 2000);
  small.fill_unique(1);
  small.cdfsmooth(0, 1, 2);
  EXPECT_EQ(small.sample_size(5, 5), 1);
  EXPECT_EQ(ranks(cdf_working, 1, 5, 5), (std::vector<float>{DailySet::value(1, 1, 5, 5)}));
  EXPECT_EQ(cdf_working.nvar(), 1);
  // The refill had one variable, so variable 2 of the earlier fill is gone and a walk over it ends
  // the run instead of returning old values.
  EXPECT_RUN_ENDS(DaySampleWalk(cdf_working, 2), "variable 2 of cdf_working");
  // Filling cdf_working again must leave this table with its two years, the later year first
  // because its values are larger.
  EXPECT_EQ(ranks(cdf_model_cal, 1, 5, 5),
            (std::vector<float>{DailySet::value(1, 2, 5, 5), DailySet::value(1, 1, 5, 5)}));
}

TEST(Cdfsmooth, UnknownSelectorReturnsSizesAndFillsNoTable) {
  DailySet set(2, 2000);
  set.fill_unique(1);
  set.cdfsmooth(1, 1, 3);
  const std::vector<float> before = ranks(cdf_obs, 1, 6, 6);
  // The changed value and the wider window would both show in cdf_obs if selector 7 reached it.
  // The sizes are still worked out: 2 years x 9 days = 18.
  set.series(1, 1, 6, 6) = 1.0e7f;
  set.cdfsmooth(4, 1, 7);
  EXPECT_EQ(set.sample_size(6, 6), 18);
  EXPECT_EQ(ranks(cdf_obs, 1, 6, 6), before);
}

TEST(Cdfsmooth, LongSamplesWithTiesNegativesAndSignedZerosSortLikeAnyOtherSort) {
  // 20 years with half-width 7: 300 values per calendar day, taken from a small set of values.
  DailySet set(20, 1980);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> pick(-40, 40);
  for (int y = 1; y <= 20; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) {
        // Only 81 different draws feed 300 values, so ties are certain. Draws 0 and 1 become -0
        // and +0, which compare equal, so the comparison below accepts them in either order.
        const int k = pick(random);
        set.series(1, y, m, d) = k == 0 ? -0.0f : k == 1 ? 0.0f : k * 0.25f;
      }
  set.cdfsmooth(7, 1, 3);
  std::vector<float> expected;
  for (int y = 1; y <= 20; ++y)
    for (int d = 8; d <= 22; ++d) expected.push_back(set.series(1, y, 7, d));
  std::sort(expected.begin(), expected.end(), std::greater<float>());
  ASSERT_EQ(set.sample_size(7, 15), 300);
  EXPECT_EQ(ranks(cdf_obs, 1, 7, 15), expected);
  DaySampleWalk walk(cdf_obs, 1);
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= 31; ++d) {
      const int n = walk.advance_to(m, d);
      // Days such as February 30 return size 0, and the loop then reads nothing from the sample.
      for (int r = 2; r <= n; ++r) ASSERT_GE(walk.sample()[r - 2], walk.sample()[r - 1]);
    }
}

// The moving-window sample of (m, d) gathered with the date shifts and sorted afresh.
std::vector<float> reference_sample(const DailySet& set, int v, int m, int d, int w) {
  std::vector<float> sample;
  for (int y = 1; y <= set.nyears; ++y) {
    // February 29 counts only in years that have it; without this skip, a common year would add a
    // window around a date it lacks. An own calendar has the same month lengths in all years, so
    // no year is skipped there.
    if (m == 2 && set.calendar_switch(1) == 0) {
      int february = 0;
      DAYCOUNT(set.base_year, y, february);
      if (february < d) continue;
    }
    // The window is given as day numbers relative to month m and then shifted: for March 1 and w =
    // 2, j runs from -1 to 3, and -1 and 0 become the last two days of February. A nonzero
    // end_flag marks a date outside the years, which is left out.
    for (int j = d - w; j <= d + w; ++j) {
      int yy = y, mm = m, dd = j, end_flag = 0;
      if (j < 1) {
        DAY_NEG(yy, mm, dd, 12, set.base_year, 1, set.calendar_switch, set.month_length_table, 0,
                set.days_in_month, max_months, end_flag);
      } else {
        DAY_POS(yy, mm, dd, 12, set.base_year, 1, set.calendar_switch, set.month_length_table,
                set.days_in_month, set.nyears, max_months, end_flag);
      }
      if (end_flag == 0) sample.push_back(set.series(v, yy, mm, dd));
    }
  }
  // Sorting from scratch for one day shares no steps with the walk, so an error carried over from
  // day to day would show up as a difference.
  std::sort(sample.begin(), sample.end(), std::greater<float>());
  return sample;
}

TEST(Cdfsmooth, EveryCalendarDayHoldsItsFullySortedWindow) {
  struct Case {
    const char* name;
    int nyears, base_year, w;
    std::vector<int> own_month_lengths;  // empty: standard calendar
  };
  // Half-width 200 makes windows of 401 days, longer than a year. One date then lies in the
  // windows of two neighbouring years and must be counted once for each, even when it leaves one
  // window while staying in the other.
  const Case cases[] = {
      {"leap years, half-width 6", 9, 1995, 6, {}},
      {"half-width 0", 5, 2003, 0, {}},
      {"30-day months", 4, 1990, 9, {30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30, 30}},
      {"uneven own calendar", 3, 1990, 4, {31, 30, 31, 29, 31, 28, 31, 31, 30, 31, 30, 31}},
      {"windows of neighbouring years overlap", 3, 1999, 200, {}},
  };
  for (const Case& c : cases) {
    DailySet set(c.nyears, c.base_year);
    if (!c.own_month_lengths.empty()) {
      set.calendar_switch(1) = 1;
      for (int m = 1; m <= 12; ++m) set.month_length_table(m, 1) = c.own_month_lengths[m - 1];
    }
    std::mt19937 random(c.nyears);
    // Only 61 different values occur, so samples hold many ties, and a day that leaves the window
    // must take out just one of the equal copies.
    std::uniform_int_distribution<int> pick(-30, 30);
    for (int y = 1; y <= c.nyears; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d)
          for (int v = 1; v <= 2; ++v) set.series(v, y, m, d) = pick(random) * 0.5f;
    set.cdfsmooth(c.w, 2, 1);
    // The two walks advance in turn over the same table, which would fail if they shared any
    // working storage.
    DaySampleWalk first(cdf_model_cal, 1), second(cdf_model_cal, 2);
    DaySampleWalk* walks[2] = {&first, &second};
    for (int m = 1; m <= 12; ++m) {
      const int days =
          c.own_month_lengths.empty() ? set.days_in_month(m) : c.own_month_lengths[m - 1];
      for (int d = 1; d <= days; ++d) {
        for (int v = 1; v <= 2; ++v) {
          const std::vector<float> expected = reference_sample(set, v, m, d, c.w);
          ASSERT_EQ(set.sample_size(m, d), static_cast<int>(expected.size())) << c.name;
          const int n = walks[v - 1]->advance_to(m, d);
          const float* sample = walks[v - 1]->sample();
          ASSERT_EQ(std::vector<float>(sample, sample + n), expected)
              << c.name << ": variable " << v << ", " << m << "/" << d;
        }
      }
    }
  }
}

TEST(Cdfsmooth, TableKeepsTheSeriesAsFilledUntilTheNextFill) {
  DailySet set(3, 2000);
  set.fill_unique(1);
  set.cdfsmooth(2, 1, 1);
  // The reference reads the series as it stands now, so it is taken before the change below to
  // match what the table was filled with.
  const std::vector<float> before = reference_sample(set, 1, 6, 6, 2);
  // June 7 lies in the windows of both June 6 and June 9 at half-width 2, and 1.0e7 exceeds all
  // the other values, so after a refill it must hold rank 1.
  set.series(1, 2, 6, 7) = 1.0e7f;
  EXPECT_EQ(ranks(cdf_model_cal, 1, 6, 6), before);
  // The same calendar again: the samples follow the new values.
  set.cdfsmooth(2, 1, 1);
  const std::vector<float> after = reference_sample(set, 1, 6, 6, 2);
  EXPECT_EQ(after.front(), 1.0e7f);
  EXPECT_EQ(ranks(cdf_model_cal, 1, 6, 6), after);
  EXPECT_EQ(ranks(cdf_model_cal, 1, 6, 9), reference_sample(set, 1, 6, 9, 2));
}

TEST(DaySampleWalk, FormsTheDaysItSkipsAndGoesOnlyForward) {
  DailySet set(4, 2001);
  set.fill_unique(2);
  set.cdfsmooth(3, 2, 3);
  DaySampleWalk walk(cdf_obs, 2);
  struct Step {
    int month, day;
    bool in_calendar;
  };
  // The steps include a long jump, a repeated day and two days outside the calendar. February 30
  // and April 31 return 0 but do not stop the walk, which must still form the right samples on the
  // days after them.
  const Step steps[] = {{1, 1, true}, {2, 27, true}, {2, 27, true},  {2, 30, false},
                        {3, 1, true}, {3, 2, true},  {4, 31, false}, {12, 31, true}};
  for (const Step& step : steps) {
    const int n = walk.advance_to(step.month, step.day);
    if (!step.in_calendar) {
      EXPECT_EQ(n, 0) << step.month << "/" << step.day;
      continue;
    }
    EXPECT_EQ(std::vector<float>(walk.sample(), walk.sample() + n),
              reference_sample(set, 2, step.month, step.day, 3))
        << step.month << "/" << step.day;
  }
  EXPECT_RUN_ENDS(walk.advance_to(12, 30), "goes back");
}

TEST(Cdfsmooth, SampleBeyondCapacityEndsTheRun) {
  // Half-width 16 gives up to 150 x 33 = 4950 values, while half-width 15 would give at most 150 x
  // 31 = 4650, the figure expected in the message. The series is left unfilled because only the
  // number of values matters.
  DailySet set(150, 1850);
  EXPECT_RUN_ENDS(set.cdfsmooth(16, 1, 3), "4650");
}

TEST(Cdfms, SortsEachCellDescendingAndLeavesFurtherRanks) {
  Array<float, 3> aggregates("aggregates", {max_vars, max_years, 13});
  Array<float, 3> sorted("sorted", {max_vars, 13, max_years});
  // No aggregate can equal -7, since the smallest is -2 + 1 = -1, so a cell that still holds it
  // was not written.
  sorted.fill(-7.0f);
  const float values[4] = {2.0f, 9.0f, 2.0f, -1.0f};
  // Scaling by v and adding j gives the cells different contents but the same order, so a mix-up
  // of variable or month shows. For v = 2 and j = 3 the ranks are 21, 7, 7 and 1.
  for (int v = 1; v <= 2; ++v)
    for (int y = 1; y <= 4; ++y)
      for (int j = 1; j <= 12; ++j) aggregates(v, y, j) = values[y - 1] * v + j;
  CDFMS(aggregates, 2, 4, sorted, 12, 30, 150, 13);
  for (int v = 1; v <= 2; ++v) {
    for (int j = 1; j <= 12; ++j) {
      EXPECT_EQ(sorted(v, j, 1), 9.0f * v + j);
      EXPECT_EQ(sorted(v, j, 2), 2.0f * v + j);
      EXPECT_EQ(sorted(v, j, 3), 2.0f * v + j);
      EXPECT_EQ(sorted(v, j, 4), -1.0f * v + j);
      EXPECT_EQ(sorted(v, j, 5), -7.0f);
    }
  }
  // Variable 3 and month 13 fit the declared capacities but lie beyond nvar and count, so they
  // must stay untouched.
  EXPECT_EQ(sorted(3, 1, 1), -7.0f);
  EXPECT_EQ(sorted(1, 13, 1), -7.0f);
}

TEST(Cdfy, SortsEachVariableOverItsYearsOrBlocks) {
  RealMatrix series("series", {max_vars, max_years});
  RealMatrix sorted("sorted", {max_vars, max_years});
  sorted.fill(3.5f);
  const float values[5] = {0.5f, -2.0f, 4.0f, 4.0f, 1.0f};
  for (int y = 1; y <= 5; ++y) series(1, y) = values[y - 1];
  CDFY(series, 1, 5, sorted, 30, 150);
  // The sixth entry is the fill value 3.5, which shows that the rank after the last year is not
  // written.
  const float expected[6] = {4.0f, 4.0f, 1.0f, 0.5f, -2.0f, 3.5f};
  for (int r = 1; r <= 6; ++r) EXPECT_EQ(sorted(1, r), expected[r - 1]) << r;
  CDFY(series, 1, 0, sorted, 30, 150);  // no blocks: nothing written
  // The 4 is left from the call before, as a count of 0 writes no rank.
  EXPECT_EQ(sorted(1, 1), 4.0f);
}

// Bit patterns, so that +0 and -0 tell apart.
std::vector<std::uint32_t> bits_of(const std::vector<float>& values) {
  std::vector<std::uint32_t> out;
  for (float value : values) {
    std::uint32_t bits;
    // Copying the bytes reads the representation without breaking the aliasing rules that a
    // pointer cast would violate.
    std::memcpy(&bits, &value, sizeof bits);
    out.push_back(bits);
  }
  return out;
}

TEST(Cdfy, SortsOfBothZerosKeepTheArrangementOfTheSortTheyAlwaysHad) {
  // Short samples went through std::sort, long ones (256 values and more) through the radix sort,
  // which puts +0 before -0; a faster sort may stand in only where no arrangement can differ.
  std::mt19937 random(17);
  std::uniform_int_distribution<int> pick(0, 5);
  for (int n : {20, 150}) {
    for (bool both_zeros : {true, false}) {
      RealMatrix series("series", {max_vars, max_years});
      RealMatrix sorted("sorted", {max_vars, max_years});
      std::vector<float> values;
      for (int y = 1; y <= n; ++y) {
        const int k = pick(random);
        // Draw 2 also gives +0, because 2 x 0.5 - 1 = 0, so about half of the values are zeros and
        // their arrangement is well exercised.
        const float value = k == 0 ? 0.0f : k == 1 ? (both_zeros ? -0.0f : 0.0f) : k * 0.5f - 1.0f;
        values.push_back(value);
        series(1, y) = value;
      }
      // The two zeros compare equal and std::sort does not promise to keep the order of equal
      // elements. The expected bits therefore come from the same sort with the same comparison,
      // applied to the values in the same year order.
      std::sort(values.begin(), values.end(), std::greater<float>());
      CDFY(series, 1, n, sorted, 30, 150);
      std::vector<float> result;
      for (int r = 1; r <= n; ++r) result.push_back(sorted(1, r));
      EXPECT_EQ(bits_of(result), bits_of(values)) << n << " values, both zeros " << both_zeros;
    }
  }
}

}  // namespace
