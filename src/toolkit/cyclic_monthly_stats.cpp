#include "toolkit/cyclic_monthly_stats.h"

#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/sample_stats.h"

namespace {

// The window sample of one month as (year, month) positions of each pair's current member and
// of the member before it, in window order and within a window month in year order. At most
// three window months of max_years pairs.
constexpr int max_window_pairs = 3 * max_years;
IntMatrix current_position("cyclic window current members", {2, max_window_pairs});
IntMatrix previous_position("cyclic window previous members", {2, max_window_pairs});

void check_capacities(const char* routine, const Array<float, 3>& aggregates, int nvar, int nyears,
                      int count) {
  if (nvar > max_vars) {
    fail(std::string(routine) + ": " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  if (count > max_months) {
    fail(std::string(routine) + ": " + std::to_string(count) +
         " months per year exceed the capacity of " + std::to_string(max_months));
  }
  if (nyears > aggregates.upper(2)) {
    fail(std::string(routine) + ": " + std::to_string(nyears) + " years exceed the capacity of " +
         std::to_string(aggregates.upper(2)));
  }
}

// Lists the window sample of month m and gives its number of pairs.
int list_window_sample(int m, int nyears, int count) {
  const int window[3] = {m == 1 ? count : m - 1, m, m == count ? 1 : m + 1};
  int n = 0;
  for (int mm : window) {
    for (int y = mm == 1 ? 2 : 1; y <= nyears; ++y) {
      ++n;
      current_position(1, n) = y;
      current_position(2, n) = mm;
      previous_position(1, n) = mm == 1 ? y - 1 : y;
      previous_position(2, n) = mm == 1 ? count : mm - 1;
    }
  }
  return n;
}

float correlation(int n) {
  float r, mean_x, mean_y, sd_x, sd_y;
  AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

}  // namespace

void AVSDM(const Array<float, 3>& aggregates, int nvar, int nyears, RealMatrix& mean,
           RealMatrix& sd, RealMatrix& lag1, int count) {
  check_capacities("AVSDM", aggregates, nvar, nyears, count);
  for (int m = 1; m <= max_months; ++m) {
    for (int i = 1; i <= max_vars; ++i) {
      mean(i, m) = 0.0f;
      sd(i, m) = 0.0f;
      lag1(i, m) = 0.0f;
    }
  }
  for (int m = 1; m <= count; ++m) {
    const int n = list_window_sample(m, nyears, count);
    // An empty sample (no year, or count = 1 and a single year) has no statistics; the month
    // stays 0.
    if (n < 1) continue;
    for (int i = 1; i <= nvar; ++i) {
      for (int k = 1; k <= n; ++k) {
        work_x(k) = aggregates(i, current_position(1, k), current_position(2, k));
        work_y(k) = aggregates(i, previous_position(1, k), previous_position(2, k));
      }
      float r, mean_x, mean_y, sd_x, sd_y;
      AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
      lag1(i, m) = r;
      sd(i, m) = (float)(((double)sd_x + sd_y) / 2.0);
      mean(i, m) = (float)(((double)mean_x + mean_y) / 2.0);
    }
  }
}

void C_G_CORL_MONTH(const Array<float, 3>& aggregates, int nvar, int nyears, int not_read,
                    Array<float, 3>& lag0, Array<float, 3>& lag1, int count) {
  (void)not_read;
  check_capacities("C_G_CORL_MONTH", aggregates, nvar, nyears, count);
  lag0.fill(0.0f);
  lag1.fill(0.0f);
  for (int m = 1; m <= count; ++m) {
    const int n = list_window_sample(m, nyears, count);
    for (int i = 1; i <= nvar; ++i) {
      for (int j = 1; j <= nvar; ++j) {
        // Without pairs there is nothing to correlate: the lag-0 matrix is taken as the
        // identity and the lag-1 matrix as 0, so that a later inversion stays defined.
        if (n < 1) {
          if (i == j) lag0(m, i, j) = 1.0f;
          continue;
        }
        for (int k = 1; k <= n; ++k) {
          work_x(k) = aggregates(i, current_position(1, k), current_position(2, k));
          work_y(k) = aggregates(j, current_position(1, k), current_position(2, k));
          work_z(k) = aggregates(j, previous_position(1, k), previous_position(2, k));
        }
        lag0(m, i, j) = correlation(n);
        for (int k = 1; k <= n; ++k) work_y(k) = work_z(k);
        lag1(m, i, j) = correlation(n);
      }
    }
  }
}
