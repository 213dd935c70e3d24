#include "report/cross_correlations.h"

#include <cmath>
#include <cstring>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// Day slots of one side: 150 years of 13 month slots of 31 days at most.
constexpr int max_slots = max_years * max_months * max_days;
// Time steps of one side at a coarse scale: at most 13 per year.
constexpr int max_steps = max_years * max_months;

// Variables are padded to this stride in a day slot's row, so that the daily pair loops run over
// whole vectors of four lanes; padded lanes hold 0 and take part in no pair.
constexpr int stride = 32;
static_assert(stride >= max_vars, "a day slot's row must hold every variable");

// One side laid out once per call: slot_values(v, t) is the value of variable v at the side's
// t-th day slot in time order (the variables of a slot side by side), and the days of month m of
// year y are the month_days(y, m) slots from month_start(y, m).
RealMatrix slot_values("cross-correlation day slots", {stride, max_slots});
IntMatrix month_start("cross-correlation first slot of a month", {max_years, max_months});
IntMatrix month_days("cross-correlation slots of a month", {max_years, max_months});
int n_slots = 0;

// Time steps of a coarse scale, numbered through the years in time order (step s of year y is
// (y - 1) * steps_per_year + s). Per step and variable: the sum of the variable's own valid
// values in calendar order and their count; per step, its number of day slots. When both
// variables of a pair are valid on every day of a step, the pair's joint sums are these own sums,
// added in the same order.
RealMatrix own_sum("cross-correlation sums of a variable per time step", {max_steps, max_vars});
IntMatrix own_count("cross-correlation valid days of a variable per time step",
                    {max_steps, max_vars});
IntVector step_days("cross-correlation days of a time step", {max_steps});
int steps_per_year = 0;
int n_steps = 0;

// The pair series of the pair in hand at a coarse scale: first_values(k) and second_values(k)
// are the two variables' values at the k-th time step with a joint valid day; lag_x and lag_y
// hold the pairs of one lagged correlation.
RealVector first_values("cross-correlation values of the first variable", {max_steps});
RealVector second_values("cross-correlation values of the second variable", {max_steps});
RealVector lag_x("cross-correlation lagged pairs, later member", {max_steps});
RealVector lag_y("cross-correlation lagged pairs, earlier member", {max_steps});

// The time step within its year of each month (0: a month that no season lists).
IntVector step_of_month("cross-correlation step of month", {max_months});

[[noreturn]] void series_too_long() {
  fail("statistics report: a cross-correlation series has more than " + std::to_string(max_series) +
       " time steps");
}

// Adds to sum_i, sum_j and count the joint valid days of variables i and j in time step g.
void joint_sums(int months_per_year, float missing, int g, int i, int j, float& sum_i, float& sum_j,
                int& count) {
  const int y = (g - 1) / steps_per_year + 1;
  const int s = (g - 1) % steps_per_year + 1;
  for (int m = 1; m <= months_per_year; ++m) {
    if (step_of_month(m) != s) continue;
    const int first = month_start(y, m);
    for (int t = first; t < first + month_days(y, m); ++t) {
      const float xi = slot_values(i, t);
      const float xj = slot_values(j, t);
      if (xi > missing && xj > missing) {
        sum_i = static_cast<float>(static_cast<double>(sum_i) + xi);
        sum_j = static_cast<float>(static_cast<double>(sum_j) + xj);
        ++count;
      }
    }
  }
}

void lay_out_side(const StatsCall& call, Side side, int time_scale) {
  const DataArray& data = side_data(call, side);
  const int nyears = side_nyears(call, side);
  n_slots = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int length = side_month_length(call, side, y, m);
      month_start(y, m) = n_slots + 1;
      month_days(y, m) = length > 0 ? length : 0;
      for (int d = 1; d <= length; ++d) {
        ++n_slots;
        for (int v = 1; v <= call.nvar; ++v) slot_values(v, n_slots) = data(v, y, m, d);
      }
    }
  }
  if (time_scale == TimeScale::daily) return;

  steps_per_year = steps_of_months(call, time_scale, step_of_month);
  n_steps = nyears > 0 ? nyears * steps_per_year : 0;
  for (int g = 1; g <= n_steps; ++g) {
    const int y = (g - 1) / steps_per_year + 1;
    const int s = (g - 1) % steps_per_year + 1;
    step_days(g) = 0;
    for (int m = 1; m <= call.months_per_year; ++m) {
      if (step_of_month(m) == s) step_days(g) += month_days(y, m);
    }
    for (int v = 1; v <= call.nvar; ++v) {
      // A variable paired with itself: its joint valid days are its own valid days.
      float sum = 0.0f, same = 0.0f;
      int count = 0;
      joint_sums(call.months_per_year, call.missing_value, g, v, v, sum, same, count);
      own_sum(g, v) = sum;
      own_count(g, v) = count;
    }
  }
}

// The value of a variable over the joint valid days of a time step: their mean, or their sum
// when the variable's aggregation_switch is non-zero.
float step_value(float sum, int count, int aggregation_switch) {
  if (aggregation_switch != 0) return sum;
  return static_cast<float>(static_cast<double>(sum) / count);
}

// The pair series of variables i and j at a coarse scale on the side laid out; gives its length.
// The two values of a time step are formed over the same joint valid days, so the series of
// (j, i) is that of (i, j) with its members exchanged.
int pair_series(const StatsCall& call, int i, int j) {
  int n = 0;
  for (int g = 1; g <= n_steps; ++g) {
    const int days_i = own_count(g, i);
    const int days_j = own_count(g, j);
    if (days_i == 0 || days_j == 0) continue;
    float sum_i = 0.0f, sum_j = 0.0f;
    int count = 0;
    if (days_i == step_days(g) && days_j == step_days(g)) {
      sum_i = own_sum(g, i);
      sum_j = own_sum(g, j);
      count = step_days(g);
    } else {
      joint_sums(call.months_per_year, call.missing_value, g, i, j, sum_i, sum_j, count);
      if (count == 0) continue;
    }
    if (n == max_series) series_too_long();
    ++n;
    first_values(n) = step_value(sum_i, count, call.aggregation_switch(i));
    second_values(n) = step_value(sum_j, count, call.aggregation_switch(j));
  }
  return n;
}

// AVSDCOR of the pairs x(1..n), y(1..n); an empty list of pairs gives 0.
float correlation(const RealVector& x, const RealVector& y, int n) {
  float r = 0.0f, mean_x = 0.0f, mean_y = 0.0f, sd_x = 0.0f, sd_y = 0.0f;
  AVSDCOR(x, y, n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

// Correlation of member a at a time step with member b at the previous one. Below the annual
// scale the first step pairs with itself, so there are as many pairs as steps; at the annual
// scale the first step starts no pair.
float lagged_correlation(int n, int time_scale, const RealVector& a, const RealVector& b) {
  if (time_scale == TimeScale::annual) {
    for (int k = 2; k <= n; ++k) {
      lag_x(k - 1) = a(k);
      lag_y(k - 1) = b(k - 1);
    }
    return correlation(lag_x, lag_y, n - 1);
  }
  for (int k = 1; k <= n; ++k) {
    lag_x(k) = a(k);
    lag_y(k) = b(k == 1 ? 1 : k - 1);
  }
  return correlation(lag_x, lag_y, n);
}

// ---------------------------------------------------------------------------------------------
// The daily scale: for a fixed first variable i, the pairs (i, j) side by side in vector lanes.
//
// A pair's series is (a_k, b_k), k = 1..n, the values of i and j at their k-th joint valid day.
// Its three correlations are AVSDCOR of (a, b), of (a, b') and of (b, a'), where b'_k = b_(k-1)
// and b'_1 = b_1 (likewise a'). They share sums: the sum and the squared deviations of a (and of
// b) are the same in the lag-0 and the lagged correlation, so eleven sums give all three. Every
// lane forms each of its sums over its own series in the series' order, with the single-precision
// rounding of AVSDCOR after each term; a day that is not in a lane's series adds an exact 0 to
// each of its sums (a sum that starts at +0 never becomes -0), and values outside a lane's series
// are replaced before any arithmetic, so the results are bit-identical to AVSDCOR on the copied
// series.

typedef float float4 __attribute__((vector_size(16)));
typedef double double4 __attribute__((vector_size(32)));
typedef int int4 __attribute__((vector_size(16)));

constexpr int lane_vectors = stride / 4;

#define HALVET_LANES inline __attribute__((always_inline))

HALVET_LANES float4 load4(const float* at) {
  float4 v;
  std::memcpy(&v, at, 16);
  return v;
}
// sum + a and sum + a * b in double, rounded back to single precision; a - b likewise. The
// double vectors stay inside these helpers, whose arguments and results are single precision.
HALVET_LANES float4 add_term(float4 sum, float4 a) {
  return __builtin_convertvector(
      __builtin_convertvector(sum, double4) + __builtin_convertvector(a, double4), float4);
}
HALVET_LANES float4 add_product(float4 sum, float4 a, float4 b) {
  return __builtin_convertvector(
      __builtin_convertvector(sum, double4) +
          __builtin_convertvector(a, double4) * __builtin_convertvector(b, double4),
      float4);
}
HALVET_LANES float4 difference(float4 a, float4 b) {
  return __builtin_convertvector(
      __builtin_convertvector(a, double4) - __builtin_convertvector(b, double4), float4);
}

// The mean of AVSDCOR: the single-precision sum divided by the count as a real (a lane without
// pairs divides by 1; its results are not used).
HALVET_LANES float4 lane_mean(float4 sum, int4 count) {
  const int4 one = {1, 1, 1, 1};
  const float4 rn = __builtin_convertvector(count == 0 ? one : count, float4);
  return __builtin_convertvector(
      __builtin_convertvector(sum, double4) / __builtin_convertvector(rn, double4), float4);
}

float correlation_of(float sxy, float sxx, float syy) {
  return static_cast<float>(static_cast<double>(sxy) / (std::sqrt(static_cast<double>(sxx) * syy) +
                                                        static_cast<double>(1.0e-20f)));
}

// The results of the lanes of one first variable, 0-based by lane (variable j in lane j - 1).
struct LaneResults {
  int count[stride];
  float cross[stride];   // (a, b)
  float lag_ab[stride];  // (a, b')
  float lag_ba[stride];  // (b, a')
};

// The correlations of the pairs (i, j), j = i + 1..nvar, over the first slots day slots of
// slot_values (extents checked by the caller: rows of stride values, slots rows).
__attribute__((target_clones("avx2", "default"))) void daily_lanes(const float* values, int slots,
                                                                   int i, int nvar, float missing,
                                                                   LaneResults& out) {
  const int first_vector = i / 4;  // the vector that holds lane i, variable i + 1
  const int vectors = (nvar + 3) / 4;
  int4 takes[lane_vectors];  // lanes j > i, j <= nvar
  for (int v = 0; v < lane_vectors; ++v) {
    for (int k = 0; k < 4; ++k) {
      const int j = 4 * v + k + 1;
      takes[v][k] = j > i && j <= nvar ? -1 : 0;
    }
  }
  const float4 missing4 = {missing, missing, missing, missing};
  const float4 zero = {};

  int4 count[lane_vectors] = {};
  float4 sum_a[lane_vectors] = {}, sum_b[lane_vectors] = {};
  float4 sum_lag_a[lane_vectors] = {}, sum_lag_b[lane_vectors] = {};
  float4 prev_a[lane_vectors] = {}, prev_b[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    const float* row = values + static_cast<long>(t) * stride;
    const float xa = row[i - 1];
    if (!(xa > missing)) continue;  // a day of no pair of the row: every sum adds 0
    const float4 a = {xa, xa, xa, xa};
    for (int v = first_vector; v < vectors; ++v) {
      const float4 raw = load4(row + 4 * v);
      const int4 in = takes[v] & (raw > missing4);
      const int4 first = in & (count[v] == 0);
      const float4 b = in ? raw : zero;
      const float4 a_in = in ? a : zero;
      // The previous member of the series; the first day of a series is its own predecessor.
      const float4 lag_b = first ? b : (in ? prev_b[v] : zero);
      const float4 lag_a = first ? a_in : (in ? prev_a[v] : zero);
      sum_a[v] = add_term(sum_a[v], a_in);
      sum_b[v] = add_term(sum_b[v], b);
      sum_lag_b[v] = add_term(sum_lag_b[v], lag_b);
      sum_lag_a[v] = add_term(sum_lag_a[v], lag_a);
      prev_b[v] = in ? b : prev_b[v];
      prev_a[v] = in ? a_in : prev_a[v];
      count[v] -= in;
    }
  }

  float4 mean_a[lane_vectors] = {}, mean_b[lane_vectors] = {};
  float4 mean_lag_a[lane_vectors] = {}, mean_lag_b[lane_vectors] = {};
  for (int v = first_vector; v < vectors; ++v) {
    mean_a[v] = lane_mean(sum_a[v], count[v]);
    mean_b[v] = lane_mean(sum_b[v], count[v]);
    mean_lag_a[v] = lane_mean(sum_lag_a[v], count[v]);
    mean_lag_b[v] = lane_mean(sum_lag_b[v], count[v]);
  }

  int4 seen[lane_vectors] = {};
  float4 saa[lane_vectors] = {}, sbb[lane_vectors] = {}, sab[lane_vectors] = {};
  float4 slag_bb[lane_vectors] = {}, slag_ab[lane_vectors] = {};
  float4 slag_aa[lane_vectors] = {}, slag_ba[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    const float* row = values + static_cast<long>(t) * stride;
    const float xa = row[i - 1];
    if (!(xa > missing)) continue;
    const float4 a = {xa, xa, xa, xa};
    for (int v = first_vector; v < vectors; ++v) {
      const float4 raw = load4(row + 4 * v);
      const int4 in = takes[v] & (raw > missing4);
      const int4 first = in & (seen[v] == 0);
      // Outside the series every member takes its mean, so that its deviation is an exact 0.
      const float4 b = in ? raw : mean_b[v];
      const float4 a_in = in ? a : mean_a[v];
      const float4 lag_b = first ? raw : (in ? prev_b[v] : mean_lag_b[v]);
      const float4 lag_a = first ? a : (in ? prev_a[v] : mean_lag_a[v]);
      const float4 da = difference(a_in, mean_a[v]);
      const float4 db = difference(b, mean_b[v]);
      const float4 dlag_b = difference(lag_b, mean_lag_b[v]);
      const float4 dlag_a = difference(lag_a, mean_lag_a[v]);
      saa[v] = add_product(saa[v], da, da);
      sbb[v] = add_product(sbb[v], db, db);
      sab[v] = add_product(sab[v], da, db);
      slag_bb[v] = add_product(slag_bb[v], dlag_b, dlag_b);
      slag_ab[v] = add_product(slag_ab[v], da, dlag_b);
      slag_aa[v] = add_product(slag_aa[v], dlag_a, dlag_a);
      slag_ba[v] = add_product(slag_ba[v], db, dlag_a);
      prev_b[v] = in ? raw : prev_b[v];
      prev_a[v] = in ? a : prev_a[v];
      seen[v] |= in;
    }
  }

  for (int v = first_vector; v < vectors; ++v) {
    for (int k = 0; k < 4; ++k) {
      const int lane = 4 * v + k;
      out.count[lane] = -count[v][k];
      out.cross[lane] = correlation_of(sab[v][k], saa[v][k], sbb[v][k]);
      out.lag_ab[lane] = correlation_of(slag_ab[v][k], saa[v][k], slag_bb[v][k]);
      out.lag_ba[lane] = correlation_of(slag_ba[v][k], sbb[v][k], slag_aa[v][k]);
    }
  }
}

#undef HALVET_LANES

struct SideTables {
  RealMatrix& cross;
  RealMatrix& lagcross;
};

SideTables tables_of(Side side, int time_scale) {
  const bool observed = side == Side::observed;
  switch (time_scale) {
    case TimeScale::daily:
      return observed ? SideTables{cross_observed_daily, lagcross_observed_daily}
                      : SideTables{cross_modelled_daily, lagcross_modelled_daily};
    case TimeScale::monthly:
      return observed ? SideTables{cross_observed_monthly, lagcross_observed_monthly}
                      : SideTables{cross_modelled_monthly, lagcross_modelled_monthly};
    case TimeScale::seasonal:
      return observed ? SideTables{cross_observed_seasonal, lagcross_observed_seasonal}
                      : SideTables{cross_modelled_seasonal, lagcross_modelled_seasonal};
    default:
      return observed ? SideTables{cross_observed_annual, lagcross_observed_annual}
                      : SideTables{cross_modelled_annual, lagcross_modelled_annual};
  }
}

void daily_side(const StatsCall& call, const SideTables& tables) {
  if (n_slots == 0) {
    for (int i = 1; i <= call.nvar; ++i) {
      for (int j = i + 1; j <= call.nvar; ++j) {
        tables.cross(i, j) = tables.lagcross(i, j) = tables.lagcross(j, i) = 0.0f;
      }
    }
    return;
  }
  slot_values.check(2, n_slots);
  LaneResults lanes;
  for (int i = 1; i < call.nvar; ++i) {
    daily_lanes(&slot_values(1, 1), n_slots, i, call.nvar, call.missing_value, lanes);
    for (int j = i + 1; j <= call.nvar; ++j) {
      const int lane = j - 1;
      if (lanes.count[lane] > max_series) series_too_long();
      const bool empty = lanes.count[lane] == 0;
      tables.cross(i, j) = empty ? 0.0f : lanes.cross[lane];
      tables.lagcross(i, j) = empty ? 0.0f : lanes.lag_ab[lane];
      tables.lagcross(j, i) = empty ? 0.0f : lanes.lag_ba[lane];
    }
  }
}

}  // namespace

void cross_correlations(const StatsCall& call, int time_scale) {
  if (time_scale < TimeScale::daily || time_scale > TimeScale::annual) {
    fail("cross_correlations: time scale " + std::to_string(time_scale) + " is not 1 to 4");
  }
  if (time_scale == TimeScale::daily && call.data_kind != 0) return;
  for (Side side : {Side::observed, Side::modelled}) {
    lay_out_side(call, side, time_scale);
    const SideTables tables = tables_of(side, time_scale);
    if (time_scale == TimeScale::daily) {
      daily_side(call, tables);
      continue;
    }
    for (int i = 1; i <= call.nvar; ++i) {
      for (int j = i + 1; j <= call.nvar; ++j) {
        const int n = pair_series(call, i, j);
        tables.cross(i, j) = correlation(first_values, second_values, n);
        tables.lagcross(i, j) = lagged_correlation(n, time_scale, first_values, second_values);
        tables.lagcross(j, i) = lagged_correlation(n, time_scale, second_values, first_values);
      }
    }
  }
}
