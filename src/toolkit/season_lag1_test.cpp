/*
 * Tests the periodic lag-1 model in two ways: against stored reference results for several
 * seasons, and against matrices the tests assemble themselves and pass to the same fit_lag1_cell.
 * The second kind loads pairs into the shared work_x and work_y, and correlation then reads the
 * first n of them, so each fill must come right before its call. The remaining tests cover a
 * single year and a count beyond the extent.
 */
#include "toolkit/season_lag1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/lag1_model.h"
#include "toolkit/sample_stats.h"
#include "toolkit/testdata/fixture_lines.h"

namespace {

using fixture_file::fixture_lines;
using fixture_file::numbers_after;

// Goes through the short AVSDCOR, which forwards to the overload used by the model, so equal pairs
// in equal order give the same bits.
float correlation(int n) {
  float r, mx, my, sx, sy;
  AVSDCOR(n, r, mx, my, sx, sy);
  return r;
}

// Holds the input, the two outputs and the switch table. Only the table is cleared here, so each
// test fills the aggregates it uses; the outputs are cleared by the call under test.
class SeasonTest : public testing::Test {
 protected:
  SeasonTest() { nesting.fill(0); }
  // Columns 3, 4 and 5 have to match the lag1_auto, lag0_cross and lag1_cross columns that
  // C_G_CORL_SEASON reads.
  void set_row(int row, int c3, int c4, int c5) {
    nesting(row, 3) = c3;
    nesting(row, 4) = c4;
    nesting(row, 5) = c5;
  }
  Array<float, 3> aggregates{"aggregates", {max_vars, max_years, max_seasons}};
  Array<float, 3> coefficient{"coefficient", {max_seasons, max_vars, max_vars}};
  Array<float, 3> innovation{"innovation", {max_seasons, max_vars, max_vars}};
  IntMatrix nesting{"nesting_table", {n_time_scales, n_correction_types}};
};

// Four seasons in which season 1 follows season 4 of the year before: M1 and M0P of season 1
// must reach back across the year end, for every switch combination; the seasons beyond count
// stay 0.
TEST_F(SeasonTest, SeasonalModelMatchesReference) {
  const auto lines = fixture_lines("lag1_season.txt");
  std::istringstream head(lines[0]);
  std::string word;
  int nvar = 0, nyears = 0, count = 0;
  // The first line holds three labelled counts; word only swallows the labels, so their order
  // matters.
  head >> word >> nvar >> word >> nyears >> word >> count;
  int cases = 0;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.rfind("agg ", 0) == 0) {
      const auto v = numbers_after(line, 1);
      // The line gives variable, season and then one value per year, so year 1 is at v[2].
      for (int y = 1; y <= nyears; ++y) aggregates((int)v[0], y, (int)v[1]) = (float)v[1 + y];
    } else if (line.rfind("case ", 0) == 0) {
      const auto c = numbers_after(line, 1);
      set_row(3, (int)c[0], (int)c[1], (int)c[2]);
      // Row 2 gets switches of its own, so that reading it instead of row 3 shows up in the cases
      // whose switches differ.
      set_row(2, 1, 1, 0);
      // Stale values in both outputs make the zero checks below prove that the call clears them.
      coefficient.fill(7.0f);
      innovation.fill(7.0f);
      C_G_CORL_SEASON(aggregates, nvar, nyears, coefficient, innovation, (int)c[3], nesting, count,
                      3, max_seasons);
      for (int s = 1; s <= max_seasons; ++s) {
        // Two result lines per season follow the case line k, coefficient first: season 1 is at k
        // + 1 and k + 2, season 4 at k + 7 and k + 8.
        const auto ea = s <= count ? numbers_after(lines[k + 2 * s - 1], 2) : std::vector<double>();
        const auto eb = s <= count ? numbers_after(lines[k + 2 * s], 2) : std::vector<double>();
        // The innovation tolerance grows with the largest expected entry but never falls below
        // 2e-5, because an absolute bound would be too tight for large entries.
        double scale = 1.0;
        for (double v : eb) scale = std::max(scale, std::fabs(v));
        for (int i = 1; i <= max_vars; ++i) {
          for (int j = 1; j <= max_vars; ++j) {
            const std::string at = line + " season " + std::to_string(s) + " (" +
                                   std::to_string(i) + ", " + std::to_string(j) + ")";
            if (s <= count && i <= nvar && j <= nvar) {
              // Expected matrices are stored row by row with nvar columns: for nvar = 3, cell (2,
              // 1) is at index 3.
              EXPECT_NEAR(coefficient(s, i, j), ea[(i - 1) * nvar + (j - 1)], 2e-5) << at;
              EXPECT_NEAR(innovation(s, i, j), eb[(i - 1) * nvar + (j - 1)], 2e-5 * scale) << at;
            } else {
              ASSERT_EQ(coefficient(s, i, j), 0.0f) << at;
              ASSERT_EQ(innovation(s, i, j), 0.0f) << at;
            }
          }
        }
      }
      ++cases;
    }
  }
  // Without this count, a fixture with lost or unrecognised case lines would pass with nothing
  // compared.
  EXPECT_EQ(cases, 24);
}

// A single period per year: M1 pairs each year with the year before and M0P is the lag-0
// matrix of years 1 to nyears - 1; no correlation is capped at 1.
TEST_F(SeasonTest, SinglePeriodLinksConsecutiveYears) {
  const int nvar = 3, nyears = 9;
  unsigned state = 77;
  for (int i = 1; i <= nvar; ++i) {
    for (int y = 1; y <= nyears; ++y) {
      // Unsigned arithmetic wraps without undefined behaviour, and the fixed start gives the same
      // data on every run; the values lie between 0 and about 16.
      state = state * 1103515245u + 12345u;
      aggregates(i, y, 1) = (float)((state >> 9) % 5000) / 311.0f;
    }
  }
  RealMatrix m0("m0", {max_vars, max_vars}), m1("m1", {max_vars, max_vars});
  RealMatrix m0p("m0p", {max_vars, max_vars});
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      for (int y = 1; y <= nyears; ++y) {
        // M0 uses all nine years, unlike the two matrices below, which have only eight pairs
        // because year 1 has no predecessor.
        work_x(y) = aggregates(i, y, 1);
        work_y(y) = aggregates(j, y, 1);
      }
      m0(i, j) = correlation(nyears);
      for (int y = 2; y <= nyears; ++y) {
        // Years 1 to 8 go to positions 1 to 8, the same order in which the model collects them.
        // The order matters because the sums are rounded after each addition.
        work_x(y - 1) = aggregates(i, y - 1, 1);
        work_y(y - 1) = aggregates(j, y - 1, 1);
      }
      m0p(i, j) = correlation(nyears - 1);
      for (int y = 2; y <= nyears; ++y) {
        // Position 1 pairs year 2 of variable i with year 1 of variable j; exchanging the roles
        // would transpose M1.
        work_x(y - 1) = aggregates(i, y, 1);
        work_y(y - 1) = aggregates(j, y - 1, 1);
      }
      m1(i, j) = correlation(nyears - 1);
    }
  }
  RealMatrix a("a", {max_vars, max_vars}), b("b", {max_vars, max_vars});
  for (int mode : {0, 2}) {
    for (auto [c3, c4, c5] : {std::array<int, 3>{1, 1, 0}, {0, 1, 1}}) {
      set_row(2, c3, c4, c5);
      C_G_CORL_SEASON(aggregates, nvar, nyears, coefficient, innovation, mode, nesting, 1, 2,
                      max_seasons);
      fit_lag1_cell(nvar, m0, m1, m0p, true, c3, c4, c5, mode, a, b);
      for (int i = 1; i <= nvar; ++i) {
        for (int j = 1; j <= nvar; ++j) {
          // Exact equality is intended: both sides feed identical matrices and switches to
          // fit_lag1_cell, so any difference comes from how the samples were chosen or ordered.
          EXPECT_EQ(coefficient(1, i, j), a(i, j)) << c3 << c4 << c5 << mode;
          EXPECT_EQ(innovation(1, i, j), b(i, j)) << c3 << c4 << c5 << mode;
        }
      }
    }
  }
}

// A missing aggregate leaves every pair it is part of out of the samples of the model; any other
// value counts, however low.
TEST_F(SeasonTest, MissingAggregatesLeaveTheirPairsOut) {
  const int nvar = 2, nyears = 10;
  const float missing = missing_aggregate;
  unsigned state = 5;
  for (int i = 1; i <= nvar; ++i) {
    for (int y = 1; y <= nyears; ++y) {
      state = state * 1103515245u + 12345u;
      aggregates(i, y, 1) = (float)((state >> 9) % 5000) / 311.0f;
    }
  }
  // One gap costs a different number of pairs in each matrix. For M1(1, 1), year 4 drops out both
  // as the current year and as the predecessor of year 5, leaving 7 of 9 pairs; M0(1, 2) loses
  // years 4 and 7 and keeps 8 of 10.
  aggregates(1, 4, 1) = missing;
  aggregates(2, 7, 1) = missing;
  // Far below the generated range, this value must be judged by missing_aggregate alone and not by
  // how unusual it looks.
  aggregates(2, 2, 1) = -1500.0f;
  // Correlation of the pairs (i at year y + lag_x, j at year y + lag_y) whose members are valid.
  auto valid_correlation = [&](int i, int j, int first, int lag_x, int lag_y, float empty) {
    int n = 0;
    // With a lag of -1, first has to be 2, or the index would reach year 0.
    for (int y = first; y <= nyears; ++y) {
      const float x = aggregates(i, y + lag_x, 1), p = aggregates(j, y + lag_y, 1);
      if (x > missing && p > missing) {
        ++n;
        work_x(n) = x;
        work_y(n) = p;
      }
    }
    return n > 0 ? correlation(n) : empty;
  };
  RealMatrix m0("m0", {max_vars, max_vars}), m1("m1", {max_vars, max_vars});
  RealMatrix m0p("m0p", {max_vars, max_vars});
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      const float identity = i == j ? 1.0f : 0.0f;
      // The arguments mirror the model: M0 starts at year 1 without lags, M0P shifts both members
      // back a year, and M1 shifts only the second. The last argument is the fallback for an empty
      // sample.
      m0(i, j) = valid_correlation(i, j, 1, 0, 0, identity);
      m0p(i, j) = valid_correlation(i, j, 2, -1, -1, identity);
      m1(i, j) = valid_correlation(i, j, 2, 0, -1, 0.0f);
    }
  }
  RealMatrix a("a", {max_vars, max_vars}), b("b", {max_vars, max_vars});
  set_row(2, 1, 1, 1);
  C_G_CORL_SEASON(aggregates, nvar, nyears, coefficient, innovation, 0, nesting, 1, 2, max_seasons);
  fit_lag1_cell(nvar, m0, m1, m0p, true, 1, 1, 1, 0, a, b);
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      EXPECT_EQ(coefficient(1, i, j), a(i, j)) << i << j;
      EXPECT_EQ(innovation(1, i, j), b(i, j)) << i << j;
    }
  }
}

// A single year leaves period 1 without lag-1 pairs; the model stays finite.
TEST_F(SeasonTest, SingleYearGivesFiniteModel) {
  // With one year, each M0 sample is a single pair without spread, so its correlations are 0 even
  // on the diagonal. Period 1 also has empty lagged samples, which give the identity for M0P and 0
  // for M1. The fit has to cope with both.
  for (int s = 1; s <= 4; ++s) {
    aggregates(1, 1, s) = (float)s;
    aggregates(2, 1, s) = (float)(5 - s);
  }
  set_row(3, 1, 1, 1);
  for (int mode : {0, 2}) {
    C_G_CORL_SEASON(aggregates, 2, 1, coefficient, innovation, mode, nesting, 4, 3, max_seasons);
    for (int s = 1; s <= 4; ++s) {
      for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
          EXPECT_TRUE(std::isfinite(coefficient(s, i, j)) && std::isfinite(innovation(s, i, j)));
        }
      }
    }
  }
}

TEST_F(SeasonTest, MorePeriodsThanExtentEndTheRun) {
  // The 7 must stay above max_seasons for this to trigger. The aggregates can stay unfilled, as
  // the count is checked before they are read.
  EXPECT_RUN_ENDS(
      C_G_CORL_SEASON(aggregates, 2, 5, coefficient, innovation, 0, nesting, 7, 3, max_seasons),
      "C_G_CORL_SEASON");
}

}  // namespace
