#include "correction/aggregation.h"

#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace {

// Seasonal sums of one variable and year, and whether a month of the season is missing; every
// season ISEAS can return lies within them.
RealVector season_sum("season_sum", {max_seasons});
IntVector season_gap("season_gap", {max_seasons});

}  // namespace

float month_mean(const DataArray& daily, int v, int y, int m, int length, float missing_value) {
  if (length <= 0) return 0.0f;
  float sum = 0.0f;
  int count = 0;
  for (int d = 1; d <= length; ++d) {
    const float x = daily(v, y, m, d);
    if (!(x > missing_value)) continue;
    sum = (float)((double)sum + x);
    ++count;
  }
  return count > 0 ? (float)((double)sum / count) : missing_aggregate;
}

void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal) {
  season_sum.fill(0.0f);
  season_gap.fill(0);
  for (int m = 1; m <= months_per_year; ++m) {
    const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
    const float x = monthly(v, y, m);
    if (!valid_aggregate(x)) {
      season_gap(s) = 1;
      continue;
    }
    season_sum(s) = (float)((double)season_sum(s) + x);
  }
  for (int k = 1; k <= nseasons; ++k) {
    seasonal(v, y, k) = season_gap(k) != 0 ? missing_aggregate
                                           : (float)((double)season_sum(k) / months_in_season(k));
  }
}

float year_mean(int v, int y, const Array<float, 3>& seasonal, int nseasons) {
  float sum = 0.0f;
  for (int k = 1; k <= nseasons; ++k) {
    const float x = seasonal(v, y, k);
    if (!valid_aggregate(x)) return missing_aggregate;
    sum = (float)((double)sum + x);
  }
  return (float)((double)sum / nseasons);
}

int complete_blocks(int nyears) { return nyears >= 3 ? nyears / 3 : 0; }

int block_of_year(int y, int n_blocks) {
  int b = (int)((double)y / 3.0 + (double)0.99f);
  if (b > n_blocks) b = n_blocks;
  if (b < 1) b = 1;
  return b;
}

float block_mean(const RealMatrix& annual, int v, int first, BlockSum sum) {
  for (int y = first; y <= first + 2; ++y) {
    if (!valid_aggregate(annual(v, y))) return missing_aggregate;
  }
  if (sum == BlockSum::double_precision) {
    return (float)(((double)annual(v, first) + annual(v, first + 1) + annual(v, first + 2)) / 3.0);
  }
  float running = 0.0f;
  for (int y = first; y <= first + 2; ++y) running = (float)((double)running + annual(v, y));
  return (float)((double)running / 3.0);
}
