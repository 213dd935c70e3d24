#include "toolkit/lag1_model.h"

#include <cmath>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/matrix_inverse.h"
#include "toolkit/matrix_products.h"
#include "toolkit/sample_stats.h"

namespace {

// Working matrices of one cell fit, created for the call so that cells may be fitted side by side
// on threads.
struct CellWork {
  RealMatrix a{"lag1 A", {max_vars, max_vars}};
  RealMatrix b{"lag1 B", {max_vars, max_vars}};
  RealMatrix t{"lag1 T", {max_vars, max_vars}};
  RealMatrix w{"lag1 W", {max_vars, max_vars}};
  RealMatrix m1t{"lag1 M1 transposed", {max_vars, max_vars}};
};

// Lag-0 and lag-1 correlation matrices of C_G_CORL_YEAR.
RealMatrix year_m0("C_G_CORL_YEAR M0", {max_vars, max_vars});
RealMatrix year_m1("C_G_CORL_YEAR M1", {max_vars, max_vars});

// Entries this close to zero (either sign) are raised to +1.0E-5 before a matrix is inverted or
// rooted, so that neither routine meets an exact zero.
void floor_small_entries(RealMatrix& m, int n) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) {
      if (std::fabs(m(i, j)) <= 1.0e-5f) m(i, j) = 1.0e-5f;
    }
  }
}

void copy_leading(const RealMatrix& from, RealMatrix& to, int n) {
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) to(i, j) = from(i, j);
  }
}

// Correlation of the n pairs in work_x and work_y; an empty sample has none and takes
// empty_value instead.
float sample_correlation(int n, float empty_value) {
  if (n < 1) return empty_value;
  float r, mean_x, mean_y, sd_x, sd_y;
  AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

}  // namespace

void fit_lag1_cell(int nvar, const RealMatrix& m0, const RealMatrix& m1, const RealMatrix& m0p,
                   bool periodic, int c3, int c4, int c5, int inversion_mode,
                   RealMatrix& coefficient, RealMatrix& innovation) {
  if (nvar > max_vars) {
    fail("lag-1 model: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  if (nvar < 1) return;
  const int n = nvar;
  CellWork work;
  RealMatrix& a = work.a;
  RealMatrix& b = work.b;
  for (int i = 1; i <= n; ++i) b(i, i) = 1.0f;

  // The tests are made one after another; a later match overwrites what an earlier one set.
  bool cross_lag1_allowed = true;
  if (c3 == 1 && c4 == 0) {
    for (int i = 1; i <= n; ++i) {
      a(i, i) = m1(i, i);
      b(i, i) = (float)(1.0 - (double)m1(i, i) * (double)m1(i, i));
    }
  }
  if (c3 == 0 && c4 == 1) copy_leading(m0, b, n);
  if (c3 == 1 && c4 == 1) {
    for (int i = 1; i <= n; ++i) a(i, i) = m1(i, i);
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) {
        if (periodic) {
          b(i, j) =
              (float)((double)m0(i, j) - (double)m1(i, i) * (double)m0p(i, j) * (double)m1(j, j));
        } else {
          b(i, j) = (float)((1.0 - (double)m1(i, i) * (double)m1(j, j)) * (double)m0(i, j));
        }
      }
    }
  }
  if (c3 == 1 && c4 == -1) {
    for (int i = 1; i <= n; ++i) a(i, i) = m1(i, i);
    copy_leading(m0, b, n);
    cross_lag1_allowed = false;
  }
  if (c3 == 0 && c4 == -1) {
    copy_leading(m0, b, n);
    cross_lag1_allowed = false;
  }
  if (cross_lag1_allowed && c5 == 1) {
    // Full model: A = M1 T^-1 and B^2 = M0 - A M1', with T = M0 (M0P for the periodic model).
    RealMatrix& t = work.t;
    copy_leading(periodic ? m0p : m0, t, n);
    floor_small_entries(t, n);
    SOLVE(t, n, max_vars);
    MATMAT(m1, t, a, n, max_vars);
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) work.m1t(i, j) = m1(j, i);
    }
    MATMAT(a, work.m1t, work.w, n, max_vars);
    for (int j = 1; j <= n; ++j) {
      for (int i = 1; i <= n; ++i) b(i, j) = (float)((double)m0(i, j) - (double)work.w(i, j));
    }
  }

  floor_small_entries(b, n);
  SQROOT(b, n, max_vars);
  copy_leading(a, coefficient, n);
  copy_leading(b, innovation, n);
  if (inversion_mode != InversionMode::inverted) return;

  // (B'B)^-1 B', the inverse of B when B'B is regular.
  RealMatrix& w = work.w;
  RealMatrix& t = work.t;
  w.fill(0.0f);
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) w(i, j) = b(j, i);
  }
  MATMAT(w, b, t, n, max_vars);
  floor_small_entries(t, n);
  SOLVE(t, n, max_vars);
  MATMAT(t, w, b, n, max_vars);
  copy_leading(b, innovation, n);
}

void C_G_CORL_YEAR(const RealMatrix& series, int nvar, int nyears, RealMatrix& coefficient,
                   RealMatrix& innovation, int inversion_mode, const IntMatrix& nesting_table,
                   int time_scale) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  if (nvar > max_vars) {
    fail("C_G_CORL_YEAR: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      int n = 0;
      for (int t = 1; t <= nyears; ++t) {
        if (!(series(i, t) > missing_aggregate && series(j, t) > missing_aggregate)) continue;
        ++n;
        work_x(n) = series(i, t);
        work_y(n) = series(j, t);
      }
      // Rounding can take a correlation a little above 1; the annual model caps it there.
      float r = sample_correlation(n, i == j ? 1.0f : 0.0f);
      year_m0(i, j) = r > 1.0f ? 1.0f : r;
      n = 0;
      for (int t = 2; t <= nyears; ++t) {
        if (!(series(i, t) > missing_aggregate && series(j, t - 1) > missing_aggregate)) continue;
        ++n;
        work_x(n) = series(i, t);
        work_y(n) = series(j, t - 1);
      }
      r = sample_correlation(n, 0.0f);
      year_m1(i, j) = r > 1.0f ? 1.0f : r;
    }
  }
  fit_lag1_cell(nvar, year_m0, year_m1, year_m0, false,
                nesting_table(time_scale, CorrectionType::lag1_auto),
                nesting_table(time_scale, CorrectionType::lag0_cross),
                nesting_table(time_scale, CorrectionType::lag1_cross), inversion_mode, coefficient,
                innovation);
}
