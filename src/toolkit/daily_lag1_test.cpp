#include "toolkit/daily_lag1.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/calendar.h"
#include "toolkit/lag1_model.h"
#include "toolkit/sample_stats.h"

namespace {

constexpr float missing = -999.0f;

struct Settings {
  int nvar = 1, nyears = 3, base_year = 1979, window = 2, data_set = 1, inversion = 0;
  int c3 = 1, c4 = 0, c5 = 0;
  bool own_calendar = false;
};

// The daily fit written plainly: every pair's sample copied into the work series and handed to
// AVSDCOR, as the definition reads. The routine under test must agree bit for bit.
void plain_daily(const DataArray& series, Array<float, 4>& coefficient, Array<float, 4>& innovation,
                 const Settings& s, const IntVector& days_in_month,
                 const IntVector& calendar_switch, const IntMatrix& month_length_table) {
  static RealMatrix m0("plain M0", {max_vars, max_vars}), m1("plain M1", {max_vars, max_vars});
  static RealMatrix a("plain A", {max_vars, max_vars}), b("plain B", {max_vars, max_vars});
  m0.fill(0.0f);
  m1.fill(0.0f);
  for (int i = 1; i <= max_vars; ++i) m0(i, i) = 1.0f;
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  const bool own = calendar_switch(s.data_set) != 0;
  auto last_day = [&](int month, int year) {
    if (own) return month_length_table(month, s.data_set);
    if (month != 2) return days_in_month(month);
    int february = 0;
    DAYCOUNT(s.base_year, year, february);
    return february;
  };
  for (int m = 1; m <= 12; ++m) {
    const int nd = own ? month_length_table(m, s.data_set) : days_in_month(m);
    for (int d = 1; d <= nd; ++d) {
      for (int i = 1; i <= s.nvar; ++i) {
        for (int j = 1; j <= s.nvar; ++j) {
          int n = 0;
          for (int y = 1; y <= s.nyears; ++y) {
            if (!own && m == 2 && d > last_day(2, y)) continue;
            for (int k = 1; k <= 2 * s.window + 1; ++k) {
              int yy = y, mm = m, dd = d - s.window - 1 + k, end_flag = 0;
              if (dd < 1) {
                DAY_NEG(yy, mm, dd, 12, s.base_year, s.data_set, calendar_switch,
                        month_length_table, 0, days_in_month, max_months, end_flag);
              } else {
                DAY_POS(yy, mm, dd, 12, s.base_year, s.data_set, calendar_switch,
                        month_length_table, days_in_month, s.nyears, max_months, end_flag);
              }
              if (end_flag == 1) continue;
              int py = yy, pm = mm, pd = dd - 1;
              if (dd == 1) {
                if (yy == 1 && mm == 1) continue;
                pm = mm > 1 ? mm - 1 : 12;
                py = mm > 1 ? yy : yy - 1;
                pd = last_day(pm, py);
              }
              const float x = series(i, yy, mm, dd), p = series(j, py, pm, pd);
              const float z = series(j, yy, mm, dd);
              if (x > missing && p > missing && z > missing) {
                ++n;
                work_x(n) = x;
                work_y(n) = p;
                work_z(n) = z;
              }
            }
          }
          if (n == 0) continue;
          float r, mx, my, sx, sy;
          AVSDCOR(n, r, mx, my, sx, sy);
          m1(i, j) = r;
          for (int k = 1; k <= n; ++k) work_y(k) = work_z(k);
          AVSDCOR(n, r, mx, my, sx, sy);
          m0(i, j) = r;
        }
      }
      fit_lag1_cell(s.nvar, m0, m1, m0, false, s.c3, s.c4, s.c5, s.inversion, a, b);
      for (int i = 1; i <= s.nvar; ++i) {
        for (int j = 1; j <= s.nvar; ++j) {
          coefficient(m, d, i, j) = a(i, j);
          innovation(m, d, i, j) = b(i, j);
        }
      }
    }
  }
  for (int i = 1; i <= s.nvar; ++i) {
    for (int j = 1; j <= s.nvar; ++j) {
      coefficient(2, 29, i, j) =
          (float)(((double)coefficient(3, 1, i, j) + (double)coefficient(2, 28, i, j)) / 2.0);
      innovation(2, 29, i, j) =
          (float)(((double)innovation(3, 1, i, j) + (double)innovation(2, 28, i, j)) / 2.0);
    }
  }
}

struct Date {
  int y, m, d;
};

class DailyTest : public testing::Test {
 protected:
  DailyTest() {
    // As in a run: a division by zero, an invalid operation or an overflow ends it.
    trap_arithmetic_faults();
    DAY(days_in_month, max_months);
    calendar_switch.fill(0);
    month_length_table.fill(30);
    nesting.fill(0);
  }

  // Correlated daily series: each variable an AR(1) process mixed with the one before it, with a
  // share of values set to the missing value.
  // Gaps hold values below the missing value; -3.0E38 would overflow any sum it entered.
  void fill_series(int nvar, int nyears, double missing_share, unsigned seed,
                   bool huge_gaps = false) {
    unsigned state = seed;
    auto uniform = [&state] {
      state = state * 1664525u + 1013904223u;
      return (double)(state >> 8) / 16777216.0;
    };
    std::vector<double> level(nvar + 1, 0.0);
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= max_days; ++d) {
          for (int v = 1; v <= nvar; ++v) {
            level[v] = 0.7 * level[v] + (uniform() - 0.5) + (v > 1 ? 0.3 * level[v - 1] : 0.0);
            series(v, y, m, d) = (float)(10.0 * v + level[v]);
            if (uniform() < missing_share) {
              series(v, y, m, d) = huge_gaps ? -3.0e38f : missing - (float)uniform();
            }
          }
        }
      }
    }
  }

  void run(const Settings& s) {
    calendar_switch(s.data_set) = s.own_calendar ? 1 : 0;
    nesting(1, 3) = s.c3;
    nesting(1, 4) = s.c4;
    nesting(1, 5) = s.c5;
    C_G_CORL_DAILY(series, coefficient, innovation, s.window, s.nvar, days_in_month, s.nyears,
                   s.base_year, s.data_set, calendar_switch, month_length_table, s.inversion,
                   nesting, missing, 12);
  }

  void expect_plain(const Settings& s, const std::string& label) {
    plain_daily(series, plain_coefficient, plain_innovation, s, days_in_month, calendar_switch,
                month_length_table);
    ASSERT_EQ(coefficient.size(), plain_coefficient.size());
    EXPECT_TRUE(std::equal(coefficient.data(), coefficient.data() + coefficient.size(),
                           plain_coefficient.data()))
        << label << ": coefficient differs";
    EXPECT_TRUE(std::equal(innovation.data(), innovation.data() + innovation.size(),
                           plain_innovation.data()))
        << label << ": innovation differs";
  }

  // The lag-1 correlation of variable 1 over the listed (day, previous day) pairs, in order.
  float lag1_of(const std::vector<std::pair<Date, Date>>& pairs) {
    int n = 0;
    for (const auto& [t, p] : pairs) {
      ++n;
      work_x(n) = series(1, t.y, t.m, t.d);
      work_y(n) = series(1, p.y, p.m, p.d);
    }
    float r, mx, my, sx, sy;
    AVSDCOR(n, r, mx, my, sx, sy);
    return r;
  }

  DataArray series = make_data_array("series");
  Array<float, 4> coefficient{"coefficient", {max_months, max_days, max_vars, max_vars}};
  Array<float, 4> innovation{"innovation", {max_months, max_days, max_vars, max_vars}};
  Array<float, 4> plain_coefficient{"plain", {max_months, max_days, max_vars, max_vars}};
  Array<float, 4> plain_innovation{"plain", {max_months, max_days, max_vars, max_vars}};
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntMatrix nesting{"nesting_table", {n_time_scales, n_correction_types}};
};

// The shared-sample sums equal AVSDCOR on copied samples, with and without missing values, in
// both calendars, with every model form and both inversion modes, in the vector and the plain
// form of the sums.
TEST_F(DailyTest, BitIdenticalToPlainForm) {
  struct Row {
    int nvar, nyears, window;
    double missing_share;
    bool own_calendar;
    int c3, c4, c5, inversion;
    bool huge_gaps = false;
  } rows[] = {
      {4, 5, 2, 0.0, false, 1, 1, 1, 0},
      {4, 5, 2, 0.0, false, 1, 1, 1, 2},
      {5, 4, 3, 0.03, false, 1, 1, 1, 2},
      {5, 4, 1, 0.2, false, 1, 0, 0, 0},
      {3, 6, 2, 0.02, true, 0, 1, 1, 2},
      {6, 3, 0, 0.0, false, 1, -1, 1, 0},
      {2, 2, 4, 0.6, false, 0, 0, 1, 2},
      {9, 4, 2, 0.01, false, 1, 1, 0, 2},
      {6, 3, 2, 0.05, false, 1, 1, 1, 2, true},
      // Two years, no window: January 1 has a single time step.
      {3, 2, 0, 0.0, false, 1, 1, 1, 2},
  };
  unsigned seed = 11;
  for (bool plain_sums : {false, true}) {
    use_plain_daily_sums(plain_sums);
    for (const Row& row : rows) {
      Settings s;
      s.nvar = row.nvar;
      s.nyears = row.nyears;
      s.window = row.window;
      s.own_calendar = row.own_calendar;
      s.c3 = row.c3;
      s.c4 = row.c4;
      s.c5 = row.c5;
      s.inversion = row.inversion;
      fill_series(row.nvar, row.nyears, row.missing_share, ++seed, row.huge_gaps);
      run(s);
      expect_plain(s, std::string(plain_sums ? "plain loops" : "vectors") + ", nvar " +
                          std::to_string(row.nvar) + " missing " +
                          std::to_string(row.missing_share) + " inversion " +
                          std::to_string(row.inversion));
    }
  }
  use_plain_daily_sums(false);
}

// A variable missing through March: its pairs keep the correlations of the calendar day before,
// the first calendar day starts from M0 = identity and M1 = 0, and an earlier call (here one
// that inverted B) leaves nothing behind.
TEST_F(DailyTest, EmptySamplesCarryOverWithinOneCallOnly) {
  Settings s;
  s.nvar = 3;
  s.nyears = 4;
  s.window = 1;
  s.c3 = 1;
  s.c4 = 1;
  s.c5 = 1;
  fill_series(3, 4, 0.0, 5);
  for (int y = 1; y <= 4; ++y) {
    for (int d = 1; d <= 31; ++d) series(2, y, 3, d) = missing;
    for (int d = 1; d <= 31; ++d) series(3, y, 1, d) = missing;
  }
  s.inversion = 2;
  run(s);
  s.inversion = 0;
  run(s);
  expect_plain(s, "after an inverting call");
}

TEST_F(DailyTest, WindowCrossesYearEnd) {
  fill_series(1, 3, 0.0, 3);
  run(Settings{});
  // January 1 of year 1 has no previous day, and the days before it lie outside the data set.
  EXPECT_EQ(coefficient(1, 1, 1, 1), lag1_of({{{1, 1, 2}, {1, 1, 1}},
                                              {{1, 1, 3}, {1, 1, 2}},
                                              {{1, 12, 30}, {1, 12, 29}},
                                              {{1, 12, 31}, {1, 12, 30}},
                                              {{2, 1, 1}, {1, 12, 31}},
                                              {{2, 1, 2}, {2, 1, 1}},
                                              {{2, 1, 3}, {2, 1, 2}},
                                              {{2, 12, 30}, {2, 12, 29}},
                                              {{2, 12, 31}, {2, 12, 30}},
                                              {{3, 1, 1}, {2, 12, 31}},
                                              {{3, 1, 2}, {3, 1, 1}},
                                              {{3, 1, 3}, {3, 1, 2}}}));
  // December 31: the window runs into January of the next year, and out of the last year.
  EXPECT_EQ(coefficient(12, 31, 1, 1), lag1_of({{{1, 12, 29}, {1, 12, 28}},
                                                {{1, 12, 30}, {1, 12, 29}},
                                                {{1, 12, 31}, {1, 12, 30}},
                                                {{2, 1, 1}, {1, 12, 31}},
                                                {{2, 1, 2}, {2, 1, 1}},
                                                {{2, 12, 29}, {2, 12, 28}},
                                                {{2, 12, 30}, {2, 12, 29}},
                                                {{2, 12, 31}, {2, 12, 30}},
                                                {{3, 1, 1}, {2, 12, 31}},
                                                {{3, 1, 2}, {3, 1, 1}},
                                                {{3, 12, 29}, {3, 12, 28}},
                                                {{3, 12, 30}, {3, 12, 29}},
                                                {{3, 12, 31}, {3, 12, 30}}}));
}

// Years 1980 (leap), 1981 and 1982: February 29 enters the windows of its neighbours in the leap
// year only, and its stored cell is their mean.
TEST_F(DailyTest, FebruaryTwentyNinthInStandardCalendar) {
  fill_series(1, 3, 0.0, 4);
  Settings s;
  s.window = 1;
  run(s);
  EXPECT_EQ(coefficient(2, 28, 1, 1), lag1_of({{{1, 2, 27}, {1, 2, 26}},
                                               {{1, 2, 28}, {1, 2, 27}},
                                               {{1, 2, 29}, {1, 2, 28}},
                                               {{2, 2, 27}, {2, 2, 26}},
                                               {{2, 2, 28}, {2, 2, 27}},
                                               {{2, 3, 1}, {2, 2, 28}},
                                               {{3, 2, 27}, {3, 2, 26}},
                                               {{3, 2, 28}, {3, 2, 27}},
                                               {{3, 3, 1}, {3, 2, 28}}}));
  EXPECT_EQ(coefficient(3, 1, 1, 1), lag1_of({{{1, 2, 29}, {1, 2, 28}},
                                              {{1, 3, 1}, {1, 2, 29}},
                                              {{1, 3, 2}, {1, 3, 1}},
                                              {{2, 2, 28}, {2, 2, 27}},
                                              {{2, 3, 1}, {2, 2, 28}},
                                              {{2, 3, 2}, {2, 3, 1}},
                                              {{3, 2, 28}, {3, 2, 27}},
                                              {{3, 3, 1}, {3, 2, 28}},
                                              {{3, 3, 2}, {3, 3, 1}}}));
  for (auto* out : {&coefficient, &innovation}) {
    EXPECT_EQ((*out)(2, 29, 1, 1),
              (float)(((double)(*out)(3, 1, 1, 1) + (double)(*out)(2, 28, 1, 1)) / 2.0));
  }
  // Cells past a month's end and month 13 stay 0.
  EXPECT_EQ(coefficient(4, 31, 1, 1), 0.0f);
  EXPECT_EQ(innovation(4, 31, 1, 1), 0.0f);
  EXPECT_EQ(innovation(13, 1, 1, 1), 0.0f);
}

// A calendar of 30-day months: February 30 is a day like any other and precedes March 1;
// February 29 is still the mean of February 28 and March 1.
TEST_F(DailyTest, OwnCalendarOfThirtyDayMonths) {
  fill_series(1, 3, 0.0, 6);
  Settings s;
  s.window = 0;
  s.own_calendar = true;
  run(s);
  EXPECT_EQ(coefficient(3, 1, 1, 1),
            lag1_of({{{1, 3, 1}, {1, 2, 30}}, {{2, 3, 1}, {2, 2, 30}}, {{3, 3, 1}, {3, 2, 30}}}));
  EXPECT_EQ(
      coefficient(2, 30, 1, 1),
      lag1_of({{{1, 2, 30}, {1, 2, 29}}, {{2, 2, 30}, {2, 2, 29}}, {{3, 2, 30}, {3, 2, 29}}}));
  EXPECT_EQ(coefficient(2, 29, 1, 1),
            (float)(((double)coefficient(3, 1, 1, 1) + (double)coefficient(2, 28, 1, 1)) / 2.0));
  EXPECT_EQ(coefficient(1, 31, 1, 1), 0.0f);
}

// On one CPU the calendar days run one after another on the calling thread, otherwise side by side
// on threads: the fits are the same bit for bit, gaps and carried-over pairs included.
TEST_F(DailyTest, SameFitOnOneThreadAndOnMany) {
  Settings s;
  s.nvar = 7;
  s.nyears = 4;
  s.window = 3;
  s.c3 = s.c4 = s.c5 = 1;
  s.inversion = 2;
  fill_series(s.nvar, s.nyears, 0.02, 21);
  for (int y = 1; y <= s.nyears; ++y) {
    for (int d = 1; d <= 31; ++d) series(3, y, 5, d) = missing;
  }
  run(s);
  const std::vector<float> many(innovation.data(), innovation.data() + innovation.size());
  std::thread one_cpu([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    trap_arithmetic_faults();
    run(s);
  });
  one_cpu.join();
  EXPECT_TRUE(std::equal(many.begin(), many.end(), innovation.data()));
  expect_plain(s, "one thread");
}

TEST_F(DailyTest, WindowBeyondWorkSeriesEndsTheRun) {
  Settings s;
  s.nyears = max_years;
  s.window = 200;
  EXPECT_RUN_ENDS(run(s), "C_G_CORL_DAILY");
}

}  // namespace

namespace {

// A window wider than the data set holds every day of every year; a far wider one gives the same
// fit and must not walk the calendar for each of its days.
TEST_F(DailyTest, WindowWiderThanTheDataGivesTheWholeSpanQuickly) {
  Settings s;
  s.nvar = 2;
  s.nyears = 2;
  fill_series(s.nvar, s.nyears, 0.0, 5);
  s.window = 2 * 372 + 31;
  run(s);
  const std::vector<float> span_coefficient(coefficient.data(),
                                            coefficient.data() + coefficient.size());
  s.window = 50000000;
  run(s);
  EXPECT_TRUE(std::equal(span_coefficient.begin(), span_coefficient.end(), coefficient.data()));
}

}  // namespace
