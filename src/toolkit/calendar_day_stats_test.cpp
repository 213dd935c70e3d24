#include "toolkit/calendar_day_stats.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/temp.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

using CellTable = Array<float, 3>;

CellTable cell_table(const char* name) { return CellTable(name, {max_vars, max_months, max_days}); }

struct Case {
  int nvar = 1;
  int nyears = 1;
  int base_year = 1999;
  int data_set = 3;
  int window_half_width = 0;
  float missing_value = -999.0f;
};

class SdsmoothTest : public testing::Test {
 protected:
  SdsmoothTest() { DAY(days_in_month, max_months); }

  int length(const Case& s, int m, int y) const {
    return month_length(m, y, s.base_year, s.data_set, calendar_switch, month_length_table,
                        days_in_month);
  }

  // Fills every day of the data set's calendar with values of generator(variable, y, m, d).
  template <typename Generator>
  void fill(const Case& s, Generator generator) {
    series.fill(0.0f);
    for (int i = 1; i <= s.nvar; ++i)
      for (int y = 1; y <= s.nyears; ++y)
        for (int m = 1; m <= 12; ++m)
          for (int d = 1; d <= length(s, m, y); ++d) series(i, y, m, d) = generator(i, y, m, d);
  }

  void run(const Case& s) {
    SDSMOOTH(series, mean, sd, lag1, s.window_half_width, s.nvar, days_in_month, s.nyears,
             s.base_year, s.data_set, calendar_switch, month_length_table, s.missing_value, minimum,
             maximum, 12);
  }

  // The moving-window statistics computed date by date with the two date shifts.
  void reference(const Case& s, CellTable& ref_mean, CellTable& ref_sd, CellTable& ref_lag1) {
    ref_mean.fill(0.0f);
    ref_sd.fill(0.0f);
    ref_lag1.fill(0.0f);
    const bool own = calendar_switch(s.data_set) != 0;
    for (int i = 1; i <= s.nvar; ++i) {
      for (int m = 1; m <= 12; ++m) {
        const int cell_days = own ? month_length_table(m, s.data_set) : days_in_month(m);
        for (int d = 1; d <= cell_days; ++d) {
          int n = 0;
          for (int y = 1; y <= s.nyears; ++y) {
            if (!own && m == 2 && d > length(s, 2, y)) continue;
            for (int off = -s.window_half_width; off <= s.window_half_width; ++off) {
              int yy = y, mm = m, dd = d + off, end_flag = 0;
              if (dd <= 0) {
                DAY_NEG(yy, mm, dd, 12, s.base_year, s.data_set, calendar_switch,
                        month_length_table, 0, days_in_month, max_months, end_flag);
              } else {
                DAY_POS(yy, mm, dd, 12, s.base_year, s.data_set, calendar_switch,
                        month_length_table, days_in_month, s.nyears, max_months, end_flag);
              }
              if (end_flag == 1) continue;
              int py = yy, pm = mm, pd = dd - 1;
              if (pd == 0) {
                if (--pm == 0) {
                  pm = 12;
                  --py;
                }
                if (py < 1) continue;
                pd = length(s, pm, py);
              }
              const float today = series(i, yy, mm, dd);
              const float yesterday = series(i, py, pm, pd);
              if (today > s.missing_value && yesterday > s.missing_value) {
                ++n;
                work_x(n) = today;
                work_y(n) = yesterday;
              }
            }
          }
          if (n > 0) {
            float r, mx, my, sx, sy;
            AVSDCOR(n, r, mx, my, sx, sy);
            ref_mean(i, m, d) = static_cast<float>((static_cast<double>(mx) + my) / 2);
            ref_sd(i, m, d) = static_cast<float>((static_cast<double>(sx) + sy) / 2);
            ref_lag1(i, m, d) = r;
          }
        }
      }
      for (CellTable* t : {&ref_mean, &ref_sd, &ref_lag1}) {
        (*t)(i, 2, 29) =
            static_cast<float>((static_cast<double>((*t)(i, 2, 28)) + (*t)(i, 3, 1)) / 2);
      }
    }
  }

  void expect_matches_reference(const Case& s, const char* label) {
    CellTable ref_mean = cell_table("ref_mean"), ref_sd = cell_table("ref_sd"),
              ref_lag1 = cell_table("ref_lag1");
    reference(s, ref_mean, ref_sd, ref_lag1);
    run(s);
    int mismatches = 0;
    for (int i = 1; i <= max_vars; ++i)
      for (int m = 1; m <= max_months; ++m)
        for (int d = 1; d <= max_days; ++d) {
          if (mean(i, m, d) != ref_mean(i, m, d) || sd(i, m, d) != ref_sd(i, m, d) ||
              lag1(i, m, d) != ref_lag1(i, m, d)) {
            if (++mismatches <= 5) {
              ADD_FAILURE() << label << ": cell (" << i << ", " << m << ", " << d << ") mean "
                            << mean(i, m, d) << " vs " << ref_mean(i, m, d) << ", sd "
                            << sd(i, m, d) << " vs " << ref_sd(i, m, d) << ", lag1 "
                            << lag1(i, m, d) << " vs " << ref_lag1(i, m, d);
            }
          }
        }
    EXPECT_EQ(mismatches, 0) << label;
  }

  DataArray series = make_data_array("series");
  CellTable mean = cell_table("mean"), sd = cell_table("sd"), lag1 = cell_table("lag1");
  RealVector minimum{"minimum", {max_vars}}, maximum{"maximum", {max_vars}};
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
};

TEST_F(SdsmoothTest, MatchesDateByDateWindowsInEveryCalendar) {
  std::mt19937 random(20261221);
  std::uniform_real_distribution<float> value(-5.0f, 25.0f);
  auto noisy = [&](int, int, int, int) {
    const float v = value(random);
    return v < -4.0f ? -999.0f : v;  // about 3 percent missing
  };
  struct Row {
    const char* label;
    Case setup;
    int own_calendar;  // 0 standard, 30 for 30-day months, -1 for mixed own lengths
  } rows[] = {
      {"1900 to 1905, window 3", {3, 6, 1899, 3, 3, -999.0f}, 0},
      {"no leap year, window 0", {2, 3, 2000, 1, 0, -999.0f}, 0},
      {"2096 to 2104, window 40", {1, 9, 2095, 4, 40, -999.0f}, 0},
      {"360-day calendar, window 5", {2, 4, 1960, 2, 5, -999.0f}, 30},
      {"mixed own lengths, window 10", {1, 3, 1960, 1, 10, -999.0f}, -1},
      {"eleven variables in two lane groups, window 7", {11, 5, 1979, 3, 7, -999.0f}, 0},
  };
  // Both forms: eight variables at a time in vector lanes (where the processor has them), and
  // each variable's pairs copied for AVSDCOR.
  for (bool plain : {false, true}) {
    use_plain_sdsmooth_sums(plain);
    for (const Row& row : rows) {
      calendar_switch.fill(0);
      if (row.own_calendar != 0) {
        calendar_switch(row.setup.data_set) = 1;
        const int mixed[12] = {31, 30, 29, 28, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int m = 1; m <= 12; ++m)
          month_length_table(m, row.setup.data_set) = row.own_calendar > 0 ? 30 : mixed[m - 1];
      }
      fill(row.setup, noisy);
      const std::string label = std::string(row.label) + (plain ? ", plain" : ", lanes");
      expect_matches_reference(row.setup, label.c_str());
    }
  }
  use_plain_sdsmooth_sums(false);
}

TEST_F(SdsmoothTest, WindowZeroCorrelatesConsecutiveDays) {
  // Each day's value is its day of the year plus 100 times the year: the pair of a day with its
  // previous day differs by exactly 1 everywhere but at January 1.
  const Case s{1, 3, 2001, 3, 0, -999.0f};
  fill(s, [](int, int y, int m, int d) {
    static const int before[13] = {0, 0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    return static_cast<float>(100 * y + before[m] + d);
  });
  run(s);
  // June 10 of years 1..3: x = 261, 361, 461 and y = x - 1.
  EXPECT_FLOAT_EQ(mean(1, 6, 10), 360.5f);
  EXPECT_FLOAT_EQ(lag1(1, 6, 10), 1.0f);
  EXPECT_FLOAT_EQ(sd(1, 6, 10), 81.649658f);
  // January 1: year 1 has no previous day; years 2 and 3 pair with December 31 before them.
  EXPECT_FLOAT_EQ(mean(1, 1, 1), static_cast<float>((201 + 301 + 465 + 565) / 4.0));
}

TEST_F(SdsmoothTest, WindowLosesDaysOutsideTheYears) {
  // The value of every day is its year index. Around January 1 with a half width of 2, year 1
  // loses the two days before it and January 1 itself (no previous day): 12 pairs remain, with
  // x summing to 23 and y to 21.
  const Case s{1, 3, 2001, 3, 2, -999.0f};
  fill(s, [](int, int y, int, int) { return static_cast<float>(y); });
  run(s);
  EXPECT_FLOAT_EQ(mean(1, 1, 1), (23.0f / 12 + 21.0f / 12) / 2);
  // Around December 31 the last year loses the two days after it: 13 pairs, x summing to 28
  // and y to 26.
  EXPECT_FLOAT_EQ(mean(1, 12, 31), (28.0f / 13 + 26.0f / 13) / 2);
}

TEST_F(SdsmoothTest, February29IsTheAverageOfItsNeighbours) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(0.0f, 10.0f);
  for (int base_year : {2000, 2003}) {  // 2001 to 2004 has a leap year; 2001 to 2003 none
    const Case s{2, base_year == 2000 ? 4 : 3, base_year, 1, 2, -999.0f};
    fill(s, [&](int, int, int, int) { return value(random); });
    run(s);
    for (int i = 1; i <= 2; ++i) {
      EXPECT_EQ(mean(i, 2, 29),
                static_cast<float>((static_cast<double>(mean(i, 2, 28)) + mean(i, 3, 1)) / 2));
      EXPECT_EQ(sd(i, 2, 29),
                static_cast<float>((static_cast<double>(sd(i, 2, 28)) + sd(i, 3, 1)) / 2));
      EXPECT_EQ(lag1(i, 2, 29),
                static_cast<float>((static_cast<double>(lag1(i, 2, 28)) + lag1(i, 3, 1)) / 2));
      EXPECT_NE(mean(i, 2, 29), 0.0f);
    }
  }
}

TEST_F(SdsmoothTest, OwnCalendarHasNoDay31AndComputesFebruary30) {
  calendar_switch(2) = 1;
  for (int m = 1; m <= 12; ++m) month_length_table(m, 2) = 30;
  const Case s{1, 2, 1999, 2, 1, -999.0f};
  fill(s, [](int, int y, int m, int d) { return static_cast<float>(y * 1000 + m * 31 + d); });
  run(s);
  EXPECT_EQ(mean(1, 1, 31), 0.0f);
  EXPECT_EQ(sd(1, 1, 31), 0.0f);
  EXPECT_NE(mean(1, 2, 30), 0.0f);
  // Window February 29, 30 and March 1 over both years, each paired with its previous day.
  EXPECT_FLOAT_EQ(mean(1, 2, 30), 1500.0f + (277.0f / 3 + 91.0f) / 2);
  EXPECT_EQ(mean(1, 2, 29),
            static_cast<float>((static_cast<double>(mean(1, 2, 28)) + mean(1, 3, 1)) / 2));
}

TEST_F(SdsmoothTest, MissingValuesDropPairsButCountForExtremes) {
  const Case s{2, 1, 2001, 3, 0, -9.0f};
  fill(s, [](int i, int, int m, int d) { return static_cast<float>(i == 1 ? m + d : 200000); });
  series(1, 1, 5, 10) = -9.0f;  // equal to missing_value: drops May 10 and May 11
  series(1, 1, 7, 1) = -50.0f;  // below missing_value: ignored for the extremes too
  run(s);
  EXPECT_EQ(mean(1, 5, 10), 0.0f);
  EXPECT_EQ(mean(1, 5, 11), 0.0f);
  EXPECT_NE(mean(1, 5, 12), 0.0f);
  EXPECT_EQ(minimum(1), -9.0f);
  EXPECT_EQ(maximum(1), 12.0f + 31.0f);
  // Every value of variable 2 is above 100000: the minimum keeps its start value.
  EXPECT_EQ(minimum(2), 100000.0f);
  EXPECT_EQ(maximum(2), 200000.0f);
}

TEST_F(SdsmoothTest, VariablesBeyondNvarStayZero) {
  const Case s{1, 2, 2001, 3, 3, -999.0f};
  fill(Case{3, 2, 2001, 3, 3, -999.0f}, [](int i, int, int, int d) { return float(i * d); });
  mean.fill(5.0f);
  run(s);
  EXPECT_EQ(mean(2, 6, 6), 0.0f);
  EXPECT_EQ(mean(1, 13, 1), 0.0f);
  EXPECT_NE(mean(1, 6, 6), 0.0f);
}

TEST_F(SdsmoothTest, WidestWindowWithinCapacityAndBeyond) {
  const Case s{1, 150, 1850, 3, 182, -999.0f};
  fill(s, [](int, int y, int m, int d) { return static_cast<float>((y * 7 + m * 3 + d) % 11); });
  run(s);
  EXPECT_GT(sd(1, 7, 1), 0.0f);
  Case wide = s;
  wide.window_half_width = 200;
  EXPECT_RUN_ENDS(run(wide), "more than 54900 pairs");
}

}  // namespace

namespace {

// Variables run side by side on threads; when several overflow the work series, the run ends with
// the message of the lowest of them, as it would serially, though a higher one overflows at an
// earlier calendar day. Variable 1 never overflows (every other day missing), variable 2 does
// later than variable 3, whose days are all valid.
TEST_F(SdsmoothTest, LowestOverflowingVariableEndsTheRun) {
  const Case s{3, 150, 1850, 3, 183, -999.0f};
  auto message_of = [this](const Case& c) {
    try {
      run(c);
    } catch (const RunEnded& ended) {
      return ended.message();
    }
    return std::string("no error");
  };
  auto values = [](bool gap_in_year_5) {
    return [gap_in_year_5](int i, int y, int m, int d) {
      if (i == 1 && d % 2 == 0) return -999.0f;
      if (i == 2 && gap_in_year_5 && y == 5 && (m == 2 || (m == 3 && d <= 10))) return -999.0f;
      return static_cast<float>((y * 7 + m * 3 + d + i) % 11);
    };
  };
  fill(s, values(false));
  const std::string full = message_of(s);
  fill(s, values(true));
  const std::string with_gap = message_of(s);
  EXPECT_NE(full.find("more than 54900 pairs"), std::string::npos) << full;
  EXPECT_NE(with_gap.find("more than 54900 pairs"), std::string::npos) << with_gap;
  EXPECT_NE(with_gap, full);
  const Case two{2, 150, 1850, 3, 183, -999.0f};
  EXPECT_EQ(message_of(two), with_gap);
}

}  // namespace
