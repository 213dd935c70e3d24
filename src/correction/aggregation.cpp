#include "correction/aggregation.h"

#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace {

// Seasonal sums of one variable and year; every season ISEAS can return lies within them.
RealVector season_sum("season_sum", {max_seasons});

}  // namespace

float month_mean(const DataArray& daily, int v, int y, int m, int length) {
  float sum = 0.0f;
  for (int d = 1; d <= length; ++d) sum = (float)((double)sum + daily(v, y, m, d));
  return length > 0 ? (float)((double)sum / length) : 0.0f;
}

void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal) {
  season_sum.fill(0.0f);
  for (int m = 1; m <= months_per_year; ++m) {
    const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
    season_sum(s) = (float)((double)season_sum(s) + monthly(v, y, m));
  }
  for (int k = 1; k <= nseasons; ++k) {
    seasonal(v, y, k) = (float)((double)season_sum(k) / months_in_season(k));
  }
}

float year_mean(int v, int y, const Array<float, 3>& seasonal, int nseasons) {
  float sum = 0.0f;
  for (int k = 1; k <= nseasons; ++k) sum = (float)((double)sum + seasonal(v, y, k));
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
  if (sum == BlockSum::double_precision) {
    return (float)(((double)annual(v, first) + annual(v, first + 1) + annual(v, first + 2)) / 3.0);
  }
  float running = 0.0f;
  for (int y = first; y <= first + 2; ++y) running = (float)((double)running + annual(v, y));
  return (float)((double)running / 3.0);
}
