#include "report/coarse_moments.h"

#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "common/parallel.h"
#include "report/side_days.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// The series of one task: the aggregates of the variable and side in hand in time order (z), and
// the pairs of one lagged correlation (x later, y earlier members).
struct TaskSeries {
  RealVector z{"coarse series", {max_steps}};
  RealVector x{"coarse lagged pairs, later member", {max_steps}};
  RealVector y{"coarse lagged pairs, earlier member", {max_steps}};
};

// Adds the valid values of month m of year y (variable v, one side) to a single-precision running
// sum, in day order, and counts them.
void add_month(const StatsCall& call, const SideDays& days, const float* column, int y, int m,
               float& sum, int& count) {
  const int first = days.month_start(y, m);
  for (int d = 1; d <= days.month_days(y, m); ++d) {
    const float x = column[first + d - 2];
    if (x > call.missing_value) {
      sum = static_cast<float>(static_cast<double>(sum) + x);
      ++count;
    }
  }
}

// The aggregate of a time step from its sum and count; a time step without any valid value is
// missing (missing_aggregate): it enters no moment and no extreme.
float aggregate(const StatsCall& call, int v, float sum, int count) {
  if (count == 0) return missing_aggregate;
  if (call.aggregation_switch(v) != 0) return sum;
  return static_cast<float>(static_cast<double>(sum) / count);
}

void track_extremes(float value, int v, RealMatrix& minimum, RealMatrix& maximum) {
  if (!valid_aggregate(value)) return;
  if (value > maximum(1, v)) maximum(1, v) = value;
  if (value < minimum(1, v)) minimum(1, v) = value;
}

struct Moments {
  float mean = 0.0f;
  float sd = 0.0f;
  float lag1 = 0.0f;
  float lag2 = 0.0f;
  float skew = 0.0f;
};

// Puts the pairs (z(t + later), z(t + earlier)), t = 1..n, of valid members into x and y (x the
// first member) and gives their number; indices outside 1..n are skipped.
int valid_pairs(TaskSeries& series, int n, int later, int earlier) {
  int k = 0;
  for (int t = 1; t <= n; ++t) {
    if (t + later < 1 || t + later > n || t + earlier < 1 || t + earlier > n) continue;
    const float a = series.z(t + later), b = series.z(t + earlier);
    if (!valid_aggregate(a) || !valid_aggregate(b)) continue;
    ++k;
    series.x(k) = a;
    series.y(k) = b;
  }
  return k;
}

// The skewness of the valid values of z(1..n), compacted into x.
float valid_skewness(TaskSeries& series, int n) {
  int k = 0;
  for (int t = 1; t <= n; ++t) {
    if (valid_aggregate(series.z(t))) series.x(++k) = series.z(t);
  }
  float skew = 0.0f;
  SKEW(series.x, k, max_steps, skew);
  return skew;
}

// Moments of a monthly or seasonal series z(1..n): mean, SD and lag-1 correlation of the pairs
// (z(t), z(t - 1)), t = 2..n (so over z(2..n)), skewness of all n, lag-2 correlation of
// (z(t), z(t - 2)); a missing time step enters no pair and no skewness. Series too short for
// their pairs give 0 (AVSDCOR of no pairs).
Moments series_moments(TaskSeries& series, int n) {
  Moments result;
  float mean_y = 0.0f, sd_y = 0.0f;
  int pairs = valid_pairs(series, n, 0, -1);
  AVSDCOR(series.x, series.y, pairs, result.lag1, result.mean, mean_y, result.sd, sd_y);
  result.skew = valid_skewness(series, n);
  float mean_x2 = 0.0f, sd_x2 = 0.0f;
  pairs = valid_pairs(series, n, 0, -2);
  AVSDCOR(series.x, series.y, pairs, result.lag2, mean_x2, mean_y, sd_x2, sd_y);
  return result;
}

void store_slot1(const Moments& m, int v, Side side, RealMatrix& mean_o, RealMatrix& mean_m,
                 RealMatrix& sd_o, RealMatrix& sd_m, RealMatrix& lag1_o, RealMatrix& lag1_m,
                 RealMatrix& lag2_o, RealMatrix& lag2_m, RealMatrix& skew_o, RealMatrix& skew_m) {
  const bool observed = side == Side::observed;
  (observed ? mean_o : mean_m)(1, v) = m.mean;
  (observed ? sd_o : sd_m)(1, v) = m.sd;
  (observed ? lag1_o : lag1_m)(1, v) = m.lag1;
  (observed ? lag2_o : lag2_m)(1, v) = m.lag2;
  (observed ? skew_o : skew_m)(1, v) = m.skew;
}

void monthly_side(const StatsCall& call, Side side, const SideDays& days, int v,
                  TaskSeries& series) {
  const float* column = day_column(days, v);
  const bool observed = side == Side::observed;
  RealMatrix& minimum = observed ? min_observed_monthly : min_modelled_monthly;
  RealMatrix& maximum = observed ? max_observed_monthly : max_modelled_monthly;
  const int nyears = side_nyears(call, side);
  int n = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      float sum = 0.0f;
      int count = 0;
      add_month(call, days, column, y, m, sum, count);
      const float value = aggregate(call, v, sum, count);
      track_extremes(value, v, minimum, maximum);
      ++n;
      series.z(n) = value;
    }
  }
  store_slot1(series_moments(series, n), v, side, mean_observed_monthly, mean_modelled_monthly,
              sd_observed_monthly, sd_modelled_monthly, lag1_observed_monthly,
              lag1_modelled_monthly, lag2_observed_monthly, lag2_modelled_monthly,
              skew_observed_monthly, skew_modelled_monthly);
}

void seasonal_side(const StatsCall& call, Side side, const SideDays& days, int v,
                   const IntVector& season_of_month, TaskSeries& series) {
  const float* column = day_column(days, v);
  const bool observed = side == Side::observed;
  RealMatrix& minimum = observed ? min_observed_seasonal : min_modelled_seasonal;
  RealMatrix& maximum = observed ? max_observed_seasonal : max_modelled_seasonal;
  const int nyears = side_nyears(call, side);
  int n = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int s = 1; s <= call.nseasons; ++s) {
      // The months of season s within calendar year y, in calendar order, pooled.
      float sum = 0.0f;
      int count = 0;
      for (int m = 1; m <= call.months_per_year; ++m) {
        if (season_of_month(m) == s) add_month(call, days, column, y, m, sum, count);
      }
      const float value = aggregate(call, v, sum, count);
      track_extremes(value, v, minimum, maximum);
      ++n;
      series.z(n) = value;
    }
  }
  store_slot1(series_moments(series, n), v, side, mean_observed_seasonal, mean_modelled_seasonal,
              sd_observed_seasonal, sd_modelled_seasonal, lag1_observed_seasonal,
              lag1_modelled_seasonal, lag2_observed_seasonal, lag2_modelled_seasonal,
              skew_observed_seasonal, skew_modelled_seasonal);
}

void annual_side(const StatsCall& call, Side side, const SideDays& days, int v,
                 TaskSeries& series) {
  const float* column = day_column(days, v);
  const bool observed = side == Side::observed;
  RealMatrix& minimum = observed ? min_observed_annual : min_modelled_annual;
  RealMatrix& maximum = observed ? max_observed_annual : max_modelled_annual;
  const int nyears = side_nyears(call, side);
  for (int y = 1; y <= nyears; ++y) {
    float sum = 0.0f;
    int count = 0;
    for (int m = 1; m <= call.months_per_year; ++m) add_month(call, days, column, y, m, sum, count);
    const float value = aggregate(call, v, sum, count);
    track_extremes(value, v, minimum, maximum);
    series.z(y) = value;
  }
  const int n = nyears;

  // Pairs (z(t), z(t + 1)), t = 1..n - 1, so the mean and SD cover z(1..n - 1); then skewness of
  // all n; then pairs (z(t), z(t + 2)); a missing year enters no pair and no skewness.
  Moments result;
  float mean_y = 0.0f, sd_y = 0.0f;
  int pairs = valid_pairs(series, n, 0, 1);
  AVSDCOR(series.x, series.y, pairs, result.lag1, result.mean, mean_y, result.sd, sd_y);
  result.skew = valid_skewness(series, n);
  float mean_x2 = 0.0f, sd_x2 = 0.0f;
  pairs = valid_pairs(series, n, 0, 2);
  AVSDCOR(series.x, series.y, pairs, result.lag2, mean_x2, mean_y, sd_x2, sd_y);

  (observed ? mean_observed_annual : mean_modelled_annual)(v) = result.mean;
  (observed ? sd_observed_annual : sd_modelled_annual)(v) = result.sd;
  (observed ? lag1_observed_annual : lag1_modelled_annual)(v) = result.lag1;
  (observed ? lag2_observed_annual : lag2_modelled_annual)(v) = result.lag2;
  (observed ? skew_observed_annual : skew_modelled_annual)(v) = result.skew;
}

}  // namespace

// Each variable is one task (observed side, then model side) with series of its own, so a
// failure is the one that the walk over the variables in order meets first.
void monthly_moments(const StatsCall& call) {
  const BothSides sides(call);
  parallel_for(call.nvar, [&](int v) {
    TaskSeries series;
    monthly_side(call, Side::observed, sides.observed, v, series);
    monthly_side(call, Side::modelled, sides.modelled, v, series);
  });
}

void seasonal_moments(const StatsCall& call) {
  IntVector season_of_month{"season_of_month", {max_months}};
  steps_of_months(call, TimeScale::seasonal, season_of_month);
  const BothSides sides(call);
  parallel_for(call.nvar, [&](int v) {
    TaskSeries series;
    seasonal_side(call, Side::observed, sides.observed, v, season_of_month, series);
    seasonal_side(call, Side::modelled, sides.modelled, v, season_of_month, series);
  });
}

void annual_moments(const StatsCall& call) {
  const BothSides sides(call);
  parallel_for(call.nvar, [&](int v) {
    TaskSeries series;
    annual_side(call, Side::observed, sides.observed, v, series);
    annual_side(call, Side::modelled, sides.modelled, v, series);
  });
}
