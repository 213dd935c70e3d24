/*
 * Builds a lag-1 model for each period of the year from correlations between variables. For each
 * pair of variables it packs the years in which both values are present into two local series,
 * correlates them through AVSDCOR, and so fills three matrices that fit_lag1_cell turns into the
 * two result matrices. Periods share only data they read, and each writes its own slice of the
 * output.
 */
#include "toolkit/season_lag1.h"

#include <algorithm>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/missing.h"
#include "common/parallel.h"
#include "toolkit/lag1_model.h"
#include "toolkit/sample_stats.h"

namespace {

// Correlation of the n pairs x(k), y(k); an empty sample (a single year) takes empty_value
// instead.
float sample_correlation(const RealVector& x, const RealVector& y, int n, float empty_value) {
  // AVSDCOR would return 0 for an empty sample, which would put 0 on the diagonal of a lag-0
  // matrix; the caller's fallback keeps it at 1. A single pair is not empty, so it still gives r =
  // 0.
  if (n < 1) return empty_value;
  float r, mean_x, mean_y, sd_x, sd_y;
  AVSDCOR(x, y, n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

}  // namespace

void C_G_CORL_SEASON(const Array<float, 3>& aggregates, int nvar, int nyears,
                     Array<float, 3>& coefficient, Array<float, 3>& innovation, int inversion_mode,
                     const IntMatrix& nesting_table, int count, int time_scale, int extent) {
  // Both limits are tested before anything is cleared or indexed: count runs over the period index
  // of the arrays, and nvar over the fixed-size matrices below.
  if (count > extent) {
    fail("C_G_CORL_SEASON: " + std::to_string(count) + " periods exceed the extent of " +
         std::to_string(extent));
  }
  if (nvar > max_vars) {
    fail("C_G_CORL_SEASON: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  // The fit writes only periods 1 to count and variables 1 to nvar, so this clearing is what
  // leaves the remaining cells at 0.
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  const int c3 = nesting_table(time_scale, CorrectionType::lag1_auto);
  const int c4 = nesting_table(time_scale, CorrectionType::lag0_cross);
  const int c5 = nesting_table(time_scale, CorrectionType::lag1_cross);

  // Each period's model reads the aggregates only and writes only its own cells, so the periods
  // are fitted side by side on threads, each with storage of its own.
  parallel_for(count, [&](int s) {
    RealMatrix m0("C_G_CORL_SEASON M0", {max_vars, max_vars});
    RealMatrix m1("C_G_CORL_SEASON M1", {max_vars, max_vars});
    RealMatrix m0p("C_G_CORL_SEASON M0P", {max_vars, max_vars});
    RealMatrix a("C_G_CORL_SEASON A", {max_vars, max_vars});
    RealMatrix b("C_G_CORL_SEASON B", {max_vars, max_vars});
    // These replace the shared work series, which parallel periods would overwrite for one
    // another. The minimum of 1 keeps the extent positive when there are no years.
    RealVector x("C_G_CORL_SEASON pairs x", {std::max(nyears, 1)});
    RealVector y("C_G_CORL_SEASON pairs y", {std::max(nyears, 1)});
    for (int i = 1; i <= nvar; ++i) {
      for (int j = 1; j <= nvar; ++j) {
        const float identity = i == j ? 1.0f : 0.0f;
        int n = 0;
        for (int t = 1; t <= nyears; ++t) {
          // Written as a negated "greater than", the test also leaves out a NaN, for which the
          // comparison is false.
          if (!(aggregates(i, t, s) > missing_aggregate && aggregates(j, t, s) > missing_aggregate))
            continue;
          ++n;
          x(n) = aggregates(i, t, s);
          y(n) = aggregates(j, t, s);
        }
        m0(i, j) = sample_correlation(x, y, n, identity);

        // The period before period 1 is the last period of the previous year, so its samples
        // lose the first year.
        n = 0;
        for (int t = s == 1 ? 2 : 1; t <= nyears; ++t) {
          // With count = 4, period 1 of year 2 looks back to period 4 of year 1, while period 3 of
          // year 2 looks back to period 2 of year 2.
          const int pt = s == 1 ? t - 1 : t;
          const int ps = s == 1 ? count : s - 1;
          if (!(aggregates(i, pt, ps) > missing_aggregate &&
                aggregates(j, pt, ps) > missing_aggregate))
            continue;
          ++n;
          x(n) = aggregates(i, pt, ps);
          y(n) = aggregates(j, pt, ps);
        }
        m0p(i, j) = sample_correlation(x, y, n, identity);

        // Here x is variable i now and y is variable j one period earlier, so M1 is not symmetric
        // and swapping the two would transpose it. Missing values are judged per pair, so this
        // sample can differ in size from that of M0P.
        n = 0;
        for (int t = s == 1 ? 2 : 1; t <= nyears; ++t) {
          const int pt = s == 1 ? t - 1 : t;
          const int ps = s == 1 ? count : s - 1;
          if (!(aggregates(i, t, s) > missing_aggregate &&
                aggregates(j, pt, ps) > missing_aggregate))
            continue;
          ++n;
          x(n) = aggregates(i, t, s);
          y(n) = aggregates(j, pt, ps);
        }
        // Without any pairs there is no evidence of a lag-1 link, so the fallback is 0 on the
        // diagonal too.
        m1(i, j) = sample_correlation(x, y, n, 0.0f);
      }
    }
    fit_lag1_cell(nvar, m0, m1, m0p, true, c3, c4, c5, inversion_mode, a, b);
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        coefficient(s, i, j) = a(i, j);
        innovation(s, i, j) = b(i, j);
      }
    }
  });
}
