/*
 * Forms means from fine to coarse: months from days, seasons from months, years from seasons and
 * three-year blocks from years. Each aggregate_ routine writes the same value into the reference,
 * working and result series of its scale. The routines have to run in that order, since each takes
 * as input the values formed at the scale before. A missing month thereby makes its season, year
 * and block missing too.
 */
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
    // Written as a negated comparison so that a NaN, for which every comparison is false, counts
    // as missing as well.
    if (!(x > missing_value)) continue;
    sum = (float)((double)sum + x);
    ++count;
  }
  return count > 0 ? (float)((double)sum / count) : missing_aggregate;
}

void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal) {
  // The sums and flags are shared by all calls, so they are cleared for each variable and year,
  // and calls must not overlap.
  season_sum.fill(0.0f);
  season_gap.fill(0);
  for (int m = 1; m <= months_per_year; ++m) {
    const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
    const float x = monthly(v, y, m);
    if (!valid_aggregate(x)) {
      // One missing month settles the season: later months may still add to its sum, but the flag
      // keeps that sum from being used.
      season_gap(s) = 1;
      continue;
    }
    season_sum(s) = (float)((double)season_sum(s) + x);
  }
  for (int k = 1; k <= nseasons; ++k) {
    // The divisor is the length of the season's list, not the number of months added; the two
    // differ when ISEAS gives a listed month to another season.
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
  // Year 3 gives 1.99 and stays in block 1; year 4 gives 2.32 and starts block 2.
  int b = (int)((double)y / 3.0 + (double)0.99f);
  if (b > n_blocks) b = n_blocks;
  // Comes after the upper limit, so that n_blocks = 0 still yields block 1.
  if (b < 1) b = 1;
  return b;
}

float block_mean(const RealMatrix& annual, int v, int first, BlockSum sum) {
  // All three years are checked before any is added, so missing_aggregate never enters a sum.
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

namespace {

template <int Rank, typename... Index>
void store(const ScaleSeries<Rank>& series, float value, Index... index) {
  // The three series start out equal, so the ratio of result to reference is 1 until one of them
  // is changed.
  series.reference(index...) = value;
  series.working(index...) = value;
  series.result(index...) = value;
}

}  // namespace

void aggregate_months(const CoreSettings& s, const PassPosition& at, const DataArray& daily,
                      const ScaleSeries<3>& monthly) {
  for (int v = 1; v <= s.nvar; ++v) {
    for (int y = 1; y <= at.nyears; ++y) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        const int length = s.month_length(at.period, at.base_year, y, m);
        store(monthly, month_mean(daily, v, y, m, length, s.missing_value), v, y, m);
      }
    }
  }
}

void aggregate_seasons(const CoreSettings& s, int nyears, const Array<float, 3>& monthly,
                       const ScaleSeries<3>& seasonal) {
  for (int v = 1; v <= s.nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      // season_means fills all seasons of the year at once and only in the reference series, so
      // the other two are copied from it afterwards.
      season_means(v, y, monthly, s.months_per_year, s.nseasons, s.months_in_season,
                   s.season_months, seasonal.reference);
      for (int k = 1; k <= s.nseasons; ++k) {
        seasonal.working(v, y, k) = seasonal.reference(v, y, k);
        seasonal.result(v, y, k) = seasonal.reference(v, y, k);
      }
    }
  }
}

void aggregate_years(const CoreSettings& s, int nyears, const Array<float, 3>& seasonal,
                     const ScaleSeries<2>& annual) {
  for (int v = 1; v <= s.nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) store(annual, year_mean(v, y, seasonal, s.nseasons), v, y);
  }
}

int aggregate_blocks(const CoreSettings& s, int nyears, const RealMatrix& annual,
                     BlockSum block_sum, const ScaleSeries<2>& triannual) {
  const int blocks = complete_blocks(nyears);
  for (int v = 1; v <= s.nvar; ++v) {
    for (int b = 1; b <= blocks; ++b) {
      // Block b starts at year 3b - 2, so block 2 takes years 4 to 6; with 10 years there are 3
      // blocks and year 10 enters none.
      store(triannual, block_mean(annual, v, 3 * b - 2, block_sum), v, b);
    }
  }
  return blocks;
}
