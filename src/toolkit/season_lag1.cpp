#include "toolkit/season_lag1.h"

#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/lag1_model.h"
#include "toolkit/sample_stats.h"

namespace {

// One period's matrices handed to the cell fit, and its results.
RealMatrix period_m0("C_G_CORL_SEASON M0", {max_vars, max_vars});
RealMatrix period_m1("C_G_CORL_SEASON M1", {max_vars, max_vars});
RealMatrix period_m0p("C_G_CORL_SEASON M0P", {max_vars, max_vars});
RealMatrix period_a("C_G_CORL_SEASON A", {max_vars, max_vars});
RealMatrix period_b("C_G_CORL_SEASON B", {max_vars, max_vars});

// Correlation of the n pairs in work_x and work_y; an empty sample (a single year) takes
// empty_value instead.
float sample_correlation(int n, float empty_value) {
  if (n < 1) return empty_value;
  float r, mean_x, mean_y, sd_x, sd_y;
  AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

}  // namespace

void C_G_CORL_SEASON(const Array<float, 3>& aggregates, int nvar, int nyears,
                     Array<float, 3>& coefficient, Array<float, 3>& innovation, int inversion_mode,
                     const IntMatrix& nesting_table, int count, int time_scale, int extent) {
  if (count > extent) {
    fail("C_G_CORL_SEASON: " + std::to_string(count) + " periods exceed the extent of " +
         std::to_string(extent));
  }
  if (nvar > max_vars) {
    fail("C_G_CORL_SEASON: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  Array<float, 3> m0("C_G_CORL_SEASON lag-0 matrices", {extent, max_vars, max_vars});
  Array<float, 3> m1("C_G_CORL_SEASON lag-1 matrices", {extent, max_vars, max_vars});
  Array<float, 3> m0p("C_G_CORL_SEASON previous lag-0 matrices", {extent, max_vars, max_vars});
  coefficient.fill(0.0f);
  innovation.fill(0.0f);

  for (int s = 1; s <= count; ++s) {
    for (int i = 1; i <= nvar; ++i) {
      for (int j = 1; j <= nvar; ++j) {
        const float identity = i == j ? 1.0f : 0.0f;
        int n = 0;
        for (int y = 1; y <= nyears; ++y) {
          if (!(aggregates(i, y, s) > missing_aggregate && aggregates(j, y, s) > missing_aggregate))
            continue;
          ++n;
          work_x(n) = aggregates(i, y, s);
          work_y(n) = aggregates(j, y, s);
        }
        m0(s, i, j) = sample_correlation(n, identity);

        // The period before period 1 is the last period of the previous year, so its samples
        // lose the first year.
        n = 0;
        for (int y = s == 1 ? 2 : 1; y <= nyears; ++y) {
          const int py = s == 1 ? y - 1 : y;
          const int ps = s == 1 ? count : s - 1;
          if (!(aggregates(i, py, ps) > missing_aggregate &&
                aggregates(j, py, ps) > missing_aggregate))
            continue;
          ++n;
          work_x(n) = aggregates(i, py, ps);
          work_y(n) = aggregates(j, py, ps);
        }
        m0p(s, i, j) = sample_correlation(n, identity);

        n = 0;
        for (int y = s == 1 ? 2 : 1; y <= nyears; ++y) {
          const int py = s == 1 ? y - 1 : y;
          const int ps = s == 1 ? count : s - 1;
          if (!(aggregates(i, y, s) > missing_aggregate &&
                aggregates(j, py, ps) > missing_aggregate))
            continue;
          ++n;
          work_x(n) = aggregates(i, y, s);
          work_y(n) = aggregates(j, py, ps);
        }
        m1(s, i, j) = sample_correlation(n, 0.0f);
      }
    }
  }

  const int c3 = nesting_table(time_scale, 3);
  const int c4 = nesting_table(time_scale, 4);
  const int c5 = nesting_table(time_scale, 5);
  for (int s = 1; s <= count; ++s) {
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        period_m0(i, j) = m0(s, i, j);
        period_m1(i, j) = m1(s, i, j);
        period_m0p(i, j) = m0p(s, i, j);
      }
    }
    fit_lag1_cell(nvar, period_m0, period_m1, period_m0p, true, c3, c4, c5, inversion_mode,
                  period_a, period_b);
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        coefficient(s, i, j) = period_a(i, j);
        innovation(s, i, j) = period_b(i, j);
      }
    }
  }
}
