#include "toolkit/lag1_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/dimension.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/sample_stats.h"
#include "toolkit/testdata/fixture_lines.h"

namespace {

using fixture_file::fixture_lines;
using fixture_file::numbers_after;

// Row-major n by n values into the leading part of a cleared matrix.
void load(RealMatrix& m, const std::vector<double>& values, int n) {
  m.fill(0.0f);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) m(i, j) = (float)values[(i - 1) * n + (j - 1)];
  }
}

// Compares the leading n by n part with the double-precision reference, allowing for the
// single-precision rounding of the routines, and checks that every other entry is 0.
void expect_matrix(const std::string& label, const RealMatrix& got,
                   const std::vector<double>& expected, int n) {
  double scale = 1.0;
  for (double v : expected) scale = std::max(scale, std::fabs(v));
  for (int i = 1; i <= max_vars; ++i) {
    for (int j = 1; j <= max_vars; ++j) {
      if (i <= n && j <= n) {
        EXPECT_NEAR(got(i, j), expected[(i - 1) * n + (j - 1)], 2e-5 * scale)
            << label << " (" << i << ", " << j << ")";
      } else if (got(i, j) != 0.0f) {
        ADD_FAILURE() << label << " (" << i << ", " << j << ") outside the leading part is "
                      << got(i, j);
        return;
      }
    }
  }
}

bool same_bits(const RealMatrix& a, const RealMatrix& b) {
  return std::equal(a.data(), a.data() + a.size(), b.data());
}

class CellFitTest : public testing::Test {
 protected:
  RealMatrix m0{"m0", {max_vars, max_vars}}, m1{"m1", {max_vars, max_vars}};
  RealMatrix m0p{"m0p", {max_vars, max_vars}};
  RealMatrix a{"a", {max_vars, max_vars}}, b{"b", {max_vars, max_vars}};
};

// Every switch combination (c3 0/1, c4 -1/0/1, c5 0/1), plain and periodic, B and its inverse,
// on non-symmetric matrices and on matrices with entries at the 1.0E-5 floor.
TEST_F(CellFitTest, EverySwitchCombinationMatchesReference) {
  const auto lines = fixture_lines("lag1_cell_fit.txt");
  const int n = 3;
  std::vector<std::vector<double>> set_m0, set_m1, set_m0p;
  int cases = 0;
  for (std::size_t k = 0; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.rfind("m0p ", 0) == 0) {
      set_m0p.push_back(numbers_after(line, 1));
    } else if (line.rfind("m0 ", 0) == 0) {
      set_m0.push_back(numbers_after(line, 1));
    } else if (line.rfind("m1 ", 0) == 0) {
      set_m1.push_back(numbers_after(line, 1));
    } else if (line.rfind("case ", 0) == 0) {
      const auto c = numbers_after(line, 1);
      const int set = (int)c[0], c3 = (int)c[1], c4 = (int)c[2], c5 = (int)c[3];
      const bool periodic = c[4] != 0;
      const int inversion = (int)c[5];
      load(m0, set_m0[set - 1], n);
      load(m1, set_m1[set - 1], n);
      load(m0p, set_m0p[set - 1], n);
      a.fill(7.0f);
      b.fill(7.0f);
      fit_lag1_cell(n, m0, m1, m0p, periodic, c3, c4, c5, inversion, a, b);
      expect_matrix(line + " A", a, numbers_after(lines[k + 1], 1), n);
      expect_matrix(line + " B", b, numbers_after(lines[k + 2], 1), n);
      ++cases;
    }
  }
  EXPECT_EQ(cases, 2 * 12 * 2 * 2);
}

// Only inversion mode 2 inverts B; A is the same in every mode.
TEST_F(CellFitTest, OnlyInversionModeTwoInvertsB) {
  const auto lines = fixture_lines("lag1_cell_fit.txt");
  load(m0, numbers_after(lines[2], 1), 3);
  load(m1, numbers_after(lines[3], 1), 3);
  RealMatrix a0("a0", {max_vars, max_vars}), b0("b0", {max_vars, max_vars});
  fit_lag1_cell(3, m0, m1, m0, false, 1, 1, 1, 0, a0, b0);
  for (int mode : {1, 3, -2}) {
    fit_lag1_cell(3, m0, m1, m0, false, 1, 1, 1, mode, a, b);
    EXPECT_TRUE(same_bits(a, a0)) << mode;
    EXPECT_TRUE(same_bits(b, b0)) << mode;
  }
  fit_lag1_cell(3, m0, m1, m0, false, 1, 1, 1, 2, a, b);
  EXPECT_TRUE(same_bits(a, a0));
  EXPECT_FALSE(same_bits(b, b0));
}

// One variable, lag-1 autocorrelation only: A = M1 and B = sqrt(1 - M1^2), floored at 1.0E-5.
TEST_F(CellFitTest, SingleVariableAutocorrelation) {
  struct Row {
    float m1, a, b;
  } rows[] = {{0.6f, 0.6f, 0.8f}, {-0.6f, -0.6f, 0.8f}, {0.999999f, 0.999999f, std::sqrt(1.0e-5f)}};
  for (const Row& row : rows) {
    m0.fill(0.0f);
    m1.fill(0.0f);
    m0(1, 1) = 1.0f;
    m1(1, 1) = row.m1;
    fit_lag1_cell(1, m0, m1, m0, false, 1, 0, 0, 0, a, b);
    EXPECT_EQ(a(1, 1), row.a);
    EXPECT_NEAR(b(1, 1), row.b, 1e-6) << row.m1;
  }
}

class YearTest : public testing::Test {
 protected:
  YearTest() { nesting.fill(0); }
  void set_row(int row, int c3, int c4, int c5) {
    nesting(row, 3) = c3;
    nesting(row, 4) = c4;
    nesting(row, 5) = c5;
  }
  RealMatrix series{"series", {max_vars, max_years}};
  IntMatrix nesting{"nesting_table", {n_time_scales, n_correction_types}};
  RealMatrix a{"a", {max_vars, max_vars}}, b{"b", {max_vars, max_vars}};
};

// An annual series in which variable 3 follows variable 1 a year later: M1 must pair x_i(t) with
// x_j(t - 1), not the other way round, for every switch combination.
TEST_F(YearTest, AnnualSeriesMatchesReference) {
  const auto lines = fixture_lines("lag1_year.txt");
  std::istringstream head(lines[0]);
  std::string word;
  int nvar = 0, nyears = 0;
  head >> word >> nvar >> word >> nyears;
  int cases = 0;
  for (std::size_t k = 1; k < lines.size(); ++k) {
    const std::string& line = lines[k];
    if (line.rfind("series ", 0) == 0) {
      const auto v = numbers_after(line, 1);
      for (int t = 1; t <= nyears; ++t) series((int)v[0], t) = (float)v[t];
    } else if (line.rfind("case ", 0) == 0) {
      const auto c = numbers_after(line, 1);
      // The annual row is 4; the triannual row 5 must not be read.
      set_row(4, (int)c[0], (int)c[1], (int)c[2]);
      set_row(5, 1, 1, 0);
      a.fill(7.0f);
      b.fill(7.0f);
      C_G_CORL_YEAR(series, nvar, nyears, a, b, (int)c[3], nesting, 4);
      expect_matrix(line + " A", a, numbers_after(lines[k + 1], 1), nvar);
      expect_matrix(line + " B", b, numbers_after(lines[k + 2], 1), nvar);
      ++cases;
    }
  }
  EXPECT_EQ(cases, 24);
}

// A pair whose computed correlation rounds above 1 is lowered to exactly 1.0 in the annual
// model, at lag 0 and at lag 1.
TEST_F(YearTest, CorrelationAboveOneBecomesOne) {
  // Search a deterministic family of proportional series for one whose single-precision
  // correlation exceeds 1.
  const int nyears = 12;
  float r = 0.0f;
  for (int seed = 1; seed < 20000 && !(r > 1.0f); ++seed) {
    unsigned state = (unsigned)seed;
    for (int t = 1; t <= nyears; ++t) {
      state = state * 1103515245u + 12345u;
      series(1, t) = (float)((state >> 8) % 1000) / 37.0f;
      series(2, t) = (float)((double)series(1, t) * 3.1 + 0.7);
    }
    for (int t = 1; t <= nyears; ++t) {
      work_x(t) = series(1, t);
      work_y(t) = series(2, t);
    }
    float mx, my, sx, sy;
    AVSDCOR(nyears, r, mx, my, sx, sy);
  }
  ASSERT_GT(r, 1.0f) << "no series with a correlation above 1 found";
  // c3 = 0, c4 = -1: B is the root of M0 itself, so M0(1, 2) shows in B.
  set_row(4, 0, -1, 0);
  C_G_CORL_YEAR(series, 2, nyears, a, b, 0, nesting, 4);
  RealMatrix m0("m0", {max_vars, max_vars}), m1("m1", {max_vars, max_vars});
  RealMatrix ea("ea", {max_vars, max_vars}), eb("eb", {max_vars, max_vars});
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 2; ++j) {
      for (int t = 1; t <= nyears; ++t) {
        work_x(t) = series(i, t);
        work_y(t) = series(j, t);
      }
      float rr, mx, my, sx, sy;
      AVSDCOR(nyears, rr, mx, my, sx, sy);
      m0(i, j) = std::min(rr, 1.0f);
    }
  }
  EXPECT_EQ(m0(1, 2), 1.0f);
  fit_lag1_cell(2, m0, m1, m0, false, 0, -1, 0, 0, ea, eb);
  EXPECT_TRUE(same_bits(b, eb));
}

// A missing value leaves every pair it is part of out of the lag-0 and lag-1 samples.
TEST_F(YearTest, MissingValuesLeaveTheirPairsOut) {
  const int nvar = 2, nyears = 12;
  const float missing = missing_aggregate;
  for (int t = 1; t <= nyears; ++t) {
    series(1, t) = std::sin(1.3f * t) + 0.1f * t;
    series(2, t) = std::cos(0.7f * t);
  }
  series(1, 5) = missing;
  series(2, 9) = missing;
  series(2, 3) = -2000.0f;  // valid however low
  auto valid_correlation = [&](int i, int j, int lag, float empty) {
    int n = 0;
    for (int t = 1 + lag; t <= nyears; ++t) {
      if (series(i, t) > missing && series(j, t - lag) > missing) {
        ++n;
        work_x(n) = series(i, t);
        work_y(n) = series(j, t - lag);
      }
    }
    if (n < 1) return empty;
    float r, mx, my, sx, sy;
    AVSDCOR(n, r, mx, my, sx, sy);
    return std::min(r, 1.0f);
  };
  RealMatrix m0("m0", {max_vars, max_vars}), m1("m1", {max_vars, max_vars});
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      m0(i, j) = valid_correlation(i, j, 0, i == j ? 1.0f : 0.0f);
      m1(i, j) = valid_correlation(i, j, 1, 0.0f);
    }
  }
  set_row(4, 1, 1, 1);
  C_G_CORL_YEAR(series, nvar, nyears, a, b, 0, nesting, 4);
  RealMatrix ea("ea", {max_vars, max_vars}), eb("eb", {max_vars, max_vars});
  fit_lag1_cell(nvar, m0, m1, m0, false, 1, 1, 1, 0, ea, eb);
  EXPECT_TRUE(same_bits(a, ea));
  EXPECT_TRUE(same_bits(b, eb));
}

// Series too short for a lag-1 pair (one year) or for any pair (none) still give a finite model.
TEST_F(YearTest, ShortSeriesGiveFiniteModel) {
  series(1, 1) = 2.0f;
  series(2, 1) = 5.0f;
  set_row(4, 1, 1, 1);
  for (int nyears : {0, 1}) {
    for (int mode : {0, 2}) {
      C_G_CORL_YEAR(series, 2, nyears, a, b, mode, nesting, 4);
      for (int i = 1; i <= 2; ++i) {
        for (int j = 1; j <= 2; ++j) {
          EXPECT_TRUE(std::isfinite(a(i, j)) && std::isfinite(b(i, j))) << nyears << " " << mode;
        }
      }
    }
  }
}

}  // namespace
