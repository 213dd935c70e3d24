#include "report/cross_correlations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "report/side_days.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// Variables are padded to this width in the lanes of the daily pairs, so that the pair loops run
// over whole vectors of lanes; padded lanes take part in no pair.
constexpr int stride = 32;
static_assert(stride >= max_vars, "the lanes must hold every variable");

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

// The pair series of the pair in hand at a coarse scale, one set per task: first(k) and second(k)
// are the two variables' values at the k-th time step with a joint valid day; lag_x and lag_y
// hold the pairs of one lagged correlation.
struct PairSeries {
  RealVector first{"cross-correlation values of the first variable", {max_steps}};
  RealVector second{"cross-correlation values of the second variable", {max_steps}};
  RealVector lag_x{"cross-correlation lagged pairs, later member", {max_steps}};
  RealVector lag_y{"cross-correlation lagged pairs, earlier member", {max_steps}};
};

// The time step within its year of each month (0: a month that no season lists).
IntVector step_of_month("cross-correlation step of month", {max_months});

[[noreturn]] void series_too_long() {
  fail("statistics report: a cross-correlation series has more than " + std::to_string(max_series) +
       " time steps");
}

// Adds to sum_i, sum_j and count the joint valid days of variables i and j in time step g.
void joint_sums(const SideDays& days, int months_per_year, float missing, int g, int i, int j,
                float& sum_i, float& sum_j, int& count) {
  const int y = (g - 1) / steps_per_year + 1;
  const int s = (g - 1) % steps_per_year + 1;
  const float* column_i = day_column(days, i);
  const float* column_j = day_column(days, j);
  for (int m = 1; m <= months_per_year; ++m) {
    if (step_of_month(m) != s) continue;
    const int first = days.month_start(y, m);
    for (int t = first; t < first + days.month_days(y, m); ++t) {
      const float xi = column_i[t - 1];
      const float xj = column_j[t - 1];
      if (xi > missing && xj > missing) {
        sum_i = static_cast<float>(static_cast<double>(sum_i) + xi);
        sum_j = static_cast<float>(static_cast<double>(sum_j) + xj);
        ++count;
      }
    }
  }
}

// The time steps of a coarse scale on one side: their days, and every variable's own sums.
void lay_out_steps(const StatsCall& call, const SideDays& days, int nyears, int time_scale) {
  steps_per_year = steps_of_months(call, time_scale, step_of_month);
  n_steps = nyears > 0 ? nyears * steps_per_year : 0;
  for (int g = 1; g <= n_steps; ++g) {
    const int y = (g - 1) / steps_per_year + 1;
    const int s = (g - 1) % steps_per_year + 1;
    step_days(g) = 0;
    for (int m = 1; m <= call.months_per_year; ++m) {
      if (step_of_month(m) == s) step_days(g) += days.month_days(y, m);
    }
  }
  // A variable paired with itself: its joint valid days are its own valid days.
  parallel_for(call.nvar, [&](int v) {
    for (int g = 1; g <= n_steps; ++g) {
      float sum = 0.0f, same = 0.0f;
      int count = 0;
      joint_sums(days, call.months_per_year, call.missing_value, g, v, v, sum, same, count);
      own_sum(g, v) = sum;
      own_count(g, v) = count;
    }
  });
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
int pair_series(const StatsCall& call, const SideDays& days, int i, int j, PairSeries& series) {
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
      joint_sums(days, call.months_per_year, call.missing_value, g, i, j, sum_i, sum_j, count);
      if (count == 0) continue;
    }
    if (n == max_series) series_too_long();
    ++n;
    series.first(n) = step_value(sum_i, count, call.aggregation_switch(i));
    series.second(n) = step_value(sum_j, count, call.aggregation_switch(j));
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
float lagged_correlation(int n, int time_scale, const RealVector& a, const RealVector& b,
                         PairSeries& series) {
  if (time_scale == TimeScale::annual) {
    for (int k = 2; k <= n; ++k) {
      series.lag_x(k - 1) = a(k);
      series.lag_y(k - 1) = b(k - 1);
    }
    return correlation(series.lag_x, series.lag_y, n - 1);
  }
  for (int k = 1; k <= n; ++k) {
    series.lag_x(k) = a(k);
    series.lag_y(k) = b(k == 1 ? 1 : k - 1);
  }
  return correlation(series.lag_x, series.lag_y, n);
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

// Eight lanes a vector: one instruction each with 512-bit vectors, two or four with narrower ones.
constexpr int lane_width = 8;
constexpr int lane_vectors = stride / lane_width;
typedef float FloatLanes __attribute__((vector_size(4 * lane_width)));
typedef double DoubleLanes __attribute__((vector_size(8 * lane_width)));
typedef int IntLanes __attribute__((vector_size(4 * lane_width)));

// The helpers below are always inlined into the kernel and never called across a boundary, so
// the calling convention of wide vector arguments, about which the compiler warns (at the end of
// the file, hence for all of it), never applies.
#pragma GCC diagnostic ignored "-Wpsabi"

#define HALVET_LANES inline __attribute__((always_inline))

HALVET_LANES FloatLanes broadcast(float value) {
  FloatLanes lanes;
  for (int k = 0; k < lane_width; ++k) lanes[k] = value;
  return lanes;
}
// sum + a and sum + a * b in double, rounded back to single precision; a - b likewise.
HALVET_LANES FloatLanes add_term(FloatLanes sum, FloatLanes a) {
  return __builtin_convertvector(
      __builtin_convertvector(sum, DoubleLanes) + __builtin_convertvector(a, DoubleLanes),
      FloatLanes);
}
HALVET_LANES FloatLanes add_product(FloatLanes sum, FloatLanes a, FloatLanes b) {
  return __builtin_convertvector(
      __builtin_convertvector(sum, DoubleLanes) +
          __builtin_convertvector(a, DoubleLanes) * __builtin_convertvector(b, DoubleLanes),
      FloatLanes);
}
HALVET_LANES FloatLanes difference(FloatLanes a, FloatLanes b) {
  return __builtin_convertvector(
      __builtin_convertvector(a, DoubleLanes) - __builtin_convertvector(b, DoubleLanes),
      FloatLanes);
}

// The mean of AVSDCOR: the single-precision sum divided by the count as a real (a lane without
// pairs divides by 1; its results are not used).
HALVET_LANES FloatLanes lane_mean(FloatLanes sum, IntLanes count) {
  const IntLanes one = count * 0 + 1;
  const FloatLanes rn = __builtin_convertvector(count == 0 ? one : count, FloatLanes);
  return __builtin_convertvector(
      __builtin_convertvector(sum, DoubleLanes) / __builtin_convertvector(rn, DoubleLanes),
      FloatLanes);
}

// The lanes of vector v of a data row (the values of variables 8v + 1 to 8v + 8 at one day);
// lanes beyond the row's max_vars values read as 0.
HALVET_LANES FloatLanes load_lanes(const float* row, int v) {
  FloatLanes lanes = {};
  const int first = lane_width * v;
  if (first + lane_width <= max_vars) {
    std::memcpy(&lanes, row + first, sizeof lanes);
  } else {
    for (int k = 0; first + k < max_vars; ++k) lanes[k] = row[first + k];
  }
  return lanes;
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

// The correlations of the pairs (i, j), j = i + 1..nvar, over the day slots of one side in time
// order: rows[t] is the data row of slot t + 1 (the max_vars values of its day), slots rows.
__attribute__((target_clones("avx512f", "avx2", "default"))) void daily_lanes(
    const float* const* rows, int slots, int i, int nvar, float missing, LaneResults& out) {
  const int first_vector = i / lane_width;  // the vector that holds lane i, variable i + 1
  const int vectors = (nvar + lane_width - 1) / lane_width;
  IntLanes takes[lane_vectors];  // lanes j > i, j <= nvar
  for (int v = 0; v < lane_vectors; ++v) {
    for (int k = 0; k < lane_width; ++k) {
      const int j = lane_width * v + k + 1;
      takes[v][k] = j > i && j <= nvar ? -1 : 0;
    }
  }
  const FloatLanes missing_lanes = broadcast(missing);
  const FloatLanes zero = {};

  IntLanes count[lane_vectors] = {};
  FloatLanes sum_a[lane_vectors] = {}, sum_b[lane_vectors] = {};
  FloatLanes sum_lag_a[lane_vectors] = {}, sum_lag_b[lane_vectors] = {};
  FloatLanes prev_a[lane_vectors] = {}, prev_b[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    const float* row = rows[t];
    const float xa = row[i - 1];
    if (!(xa > missing)) continue;  // a day of no pair of the row: every sum adds 0
    const FloatLanes a = broadcast(xa);
    for (int v = first_vector; v < vectors; ++v) {
      const FloatLanes raw = load_lanes(row, v);
      const IntLanes in = takes[v] & (raw > missing_lanes);
      const IntLanes first = in & (count[v] == 0);
      const FloatLanes b = in ? raw : zero;
      const FloatLanes a_in = in ? a : zero;
      // The previous member of the series; the first day of a series is its own predecessor.
      const FloatLanes lag_b = first ? b : (in ? prev_b[v] : zero);
      const FloatLanes lag_a = first ? a_in : (in ? prev_a[v] : zero);
      sum_a[v] = add_term(sum_a[v], a_in);
      sum_b[v] = add_term(sum_b[v], b);
      sum_lag_b[v] = add_term(sum_lag_b[v], lag_b);
      sum_lag_a[v] = add_term(sum_lag_a[v], lag_a);
      prev_b[v] = in ? b : prev_b[v];
      prev_a[v] = in ? a_in : prev_a[v];
      count[v] -= in;
    }
  }

  FloatLanes mean_a[lane_vectors] = {}, mean_b[lane_vectors] = {};
  FloatLanes mean_lag_a[lane_vectors] = {}, mean_lag_b[lane_vectors] = {};
  for (int v = first_vector; v < vectors; ++v) {
    mean_a[v] = lane_mean(sum_a[v], count[v]);
    mean_b[v] = lane_mean(sum_b[v], count[v]);
    mean_lag_a[v] = lane_mean(sum_lag_a[v], count[v]);
    mean_lag_b[v] = lane_mean(sum_lag_b[v], count[v]);
  }

  IntLanes seen[lane_vectors] = {};
  FloatLanes saa[lane_vectors] = {}, sbb[lane_vectors] = {}, sab[lane_vectors] = {};
  FloatLanes slag_bb[lane_vectors] = {}, slag_ab[lane_vectors] = {};
  FloatLanes slag_aa[lane_vectors] = {}, slag_ba[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    const float* row = rows[t];
    const float xa = row[i - 1];
    if (!(xa > missing)) continue;
    const FloatLanes a = broadcast(xa);
    for (int v = first_vector; v < vectors; ++v) {
      const FloatLanes raw = load_lanes(row, v);
      const IntLanes in = takes[v] & (raw > missing_lanes);
      const IntLanes first = in & (seen[v] == 0);
      // Outside the series every member takes its mean, so that its deviation is an exact 0.
      const FloatLanes b = in ? raw : mean_b[v];
      const FloatLanes a_in = in ? a : mean_a[v];
      const FloatLanes lag_b = first ? raw : (in ? prev_b[v] : mean_lag_b[v]);
      const FloatLanes lag_a = first ? a : (in ? prev_a[v] : mean_lag_a[v]);
      const FloatLanes da = difference(a_in, mean_a[v]);
      const FloatLanes db = difference(b, mean_b[v]);
      const FloatLanes dlag_b = difference(lag_b, mean_lag_b[v]);
      const FloatLanes dlag_a = difference(lag_a, mean_lag_a[v]);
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
    for (int k = 0; k < lane_width; ++k) {
      const int lane = lane_width * v + k;
      out.count[lane] = -count[v][k];
      out.cross[lane] = correlation_of(sab[v][k], saa[v][k], sbb[v][k]);
      out.lag_ab[lane] = correlation_of(slag_ab[v][k], saa[v][k], slag_bb[v][k]);
      out.lag_ba[lane] = correlation_of(slag_ba[v][k], sbb[v][k], slag_aa[v][k]);
    }
  }
}

// The three sums of products of the pairs (i, j), j = i + 1..nvar, whose two variables are valid
// on every day slot: centred and centred_lag hold per slot (rows of stride values, slots rows) each
// variable's deviation from its mean and that of its lagged series from the lagged mean. Writes per
// lane the sums of a b, a b' and b a' (deviations), each over the slots in order.
__attribute__((target_clones("avx512f", "avx2", "default"))) void complete_lanes(
    const float* centred, const float* centred_lag, int slots, int i, int nvar, float* cross,
    float* lag_ab, float* lag_ba) {
  const int first_vector = i / lane_width;
  const int vectors = (nvar + lane_width - 1) / lane_width;
  IntLanes takes[lane_vectors];
  for (int v = 0; v < lane_vectors; ++v) {
    for (int k = 0; k < lane_width; ++k) {
      const int j = lane_width * v + k + 1;
      takes[v][k] = j > i && j <= nvar ? -1 : 0;
    }
  }
  const FloatLanes zero = {};
  FloatLanes sab[lane_vectors] = {}, slag_ab[lane_vectors] = {}, slag_ba[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    const float* row = centred + static_cast<long>(t) * stride;
    const float* lag_row = centred_lag + static_cast<long>(t) * stride;
    const FloatLanes a = broadcast(row[i - 1]);
    const FloatLanes lag_a = broadcast(lag_row[i - 1]);
    for (int v = first_vector; v < vectors; ++v) {
      FloatLanes b, lag_b;
      std::memcpy(&b, row + lane_width * v, sizeof b);
      std::memcpy(&lag_b, lag_row + lane_width * v, sizeof lag_b);
      b = takes[v] ? b : zero;
      lag_b = takes[v] ? lag_b : zero;
      sab[v] = add_product(sab[v], a, b);
      slag_ab[v] = add_product(slag_ab[v], a, lag_b);
      slag_ba[v] = add_product(slag_ba[v], b, lag_a);
    }
  }
  for (int v = first_vector; v < vectors; ++v) {
    for (int k = 0; k < lane_width; ++k) {
      const int lane = lane_width * v + k;
      cross[lane] = sab[v][k];
      lag_ab[lane] = slag_ab[v][k];
      lag_ba[lane] = slag_ba[v][k];
    }
  }
}

// The deviations of the variables marked in keep (0-based by variable; the others and the padded
// lanes take 0) over the day slots of one side, rows[t] the data row of slot t + 1: per slot the
// deviation of each variable from its mean (centred) and that of its lagged series (the first
// slot its own predecessor) from the lagged mean (centred_lag), rows of stride values; and the
// sums of their squares. Each variable's sums run over the slots in order, as AVSDCOR forms them.
__attribute__((target_clones("avx512f", "avx2", "default"))) void centre_lanes(
    const float* const* rows, int slots, const bool* keep, float* centred, float* centred_lag,
    float* square, float* square_lag) {
  IntLanes kept[lane_vectors];
  for (int v = 0; v < lane_vectors; ++v) {
    for (int k = 0; k < lane_width; ++k) {
      kept[v][k] = keep[lane_width * v + k] ? -1 : 0;
    }
  }
  const FloatLanes zero = {};
  FloatLanes sum[lane_vectors] = {}, sum_lag[lane_vectors] = {};
  for (int t = 0; t < slots; ++t) {
    for (int v = 0; v < lane_vectors; ++v) {
      const FloatLanes x = kept[v] ? load_lanes(rows[t], v) : zero;
      const FloatLanes x_lag = kept[v] ? load_lanes(rows[t == 0 ? 0 : t - 1], v) : zero;
      sum[v] = add_term(sum[v], x);
      sum_lag[v] = add_term(sum_lag[v], x_lag);
    }
  }
  const FloatLanes rn = broadcast(static_cast<float>(slots));
  FloatLanes mean[lane_vectors], mean_lag[lane_vectors];
  FloatLanes squares[lane_vectors] = {}, squares_lag[lane_vectors] = {};
  for (int v = 0; v < lane_vectors; ++v) {
    mean[v] = __builtin_convertvector(
        __builtin_convertvector(sum[v], DoubleLanes) / __builtin_convertvector(rn, DoubleLanes),
        FloatLanes);
    mean_lag[v] = __builtin_convertvector(
        __builtin_convertvector(sum_lag[v], DoubleLanes) / __builtin_convertvector(rn, DoubleLanes),
        FloatLanes);
  }
  for (int t = 0; t < slots; ++t) {
    for (int v = 0; v < lane_vectors; ++v) {
      // A lane not kept takes its mean (0), so that its deviation is an exact 0.
      const FloatLanes x = kept[v] ? load_lanes(rows[t], v) : mean[v];
      const FloatLanes x_lag = kept[v] ? load_lanes(rows[t == 0 ? 0 : t - 1], v) : mean_lag[v];
      const FloatLanes d = difference(x, mean[v]);
      const FloatLanes d_lag = difference(x_lag, mean_lag[v]);
      std::memcpy(centred + static_cast<long>(t) * stride + lane_width * v, &d, sizeof d);
      std::memcpy(centred_lag + static_cast<long>(t) * stride + lane_width * v, &d_lag,
                  sizeof d_lag);
      squares[v] = add_product(squares[v], d, d);
      squares_lag[v] = add_product(squares_lag[v], d_lag, d_lag);
    }
  }
  for (int v = 0; v < lane_vectors; ++v) {
    for (int k = 0; k < lane_width; ++k) {
      square[lane_width * v + k] = squares[v][k];
      square_lag[lane_width * v + k] = squares_lag[v][k];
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

// The variables of a side that are valid on every day slot. A pair of two of them has every slot
// in its series, so what AVSDCOR forms of either variable alone (its sum and that of its lagged
// series, their means and the squares of the deviations) is the same in all their pairs and is
// formed once per variable, in the series' order; only the three sums of products differ from
// pair to pair.
struct CompleteVariables {
  bool complete[stride] = {};
  RealMatrix centred{"cross-correlation deviations", {stride, 0}};
  RealMatrix centred_lag{"cross-correlation lagged deviations", {stride, 0}};
  float square[stride] = {};
  float square_lag[stride] = {};
};

void find_complete_variables(const StatsCall& call, const SideDays& days,
                             const std::vector<const float*>& rows, CompleteVariables& found) {
  const int n = days.n_slots;
  if (n == 0) return;
  for (int v = 1; v <= call.nvar; ++v) {
    const float* column = day_column(days, v);
    found.complete[v - 1] =
        std::all_of(column, column + n, [&](float x) { return x > call.missing_value; });
  }
  if (std::none_of(found.complete, found.complete + call.nvar, [](bool c) { return c; })) return;
  found.centred.resize({stride, n});
  found.centred_lag.resize({stride, n});
  centre_lanes(rows.data(), n, found.complete, &found.centred(1, 1), &found.centred_lag(1, 1),
               found.square, found.square_lag);
}

// Each row i is one task; it writes the cells (i, j) and (j, i), j > i, only.
void daily_side(const StatsCall& call, Side side, const SideDays& days, const SideTables& tables) {
  // The data rows of the side's slots in time order, each checked once here.
  const DataArray& data = side_data(call, side);
  std::vector<const float*> rows;
  rows.reserve(static_cast<std::size_t>(days.n_slots));
  for (int y = 1; y <= side_nyears(call, side); ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      for (int d = 1; d <= days.month_days(y, m); ++d) {
        data.check(4, d);
        rows.push_back(&data(1, y, m, d));
      }
    }
  }
  data.check(1, max_vars);
  CompleteVariables found;
  find_complete_variables(call, days, rows, found);
  parallel_for(call.nvar - 1, [&](int i) {
    LaneResults lanes;
    const bool complete_row =
        std::all_of(found.complete + i - 1, found.complete + call.nvar, [](bool c) { return c; });
    if (complete_row) {
      float cross[stride], lag_ab[stride], lag_ba[stride];
      complete_lanes(&found.centred(1, 1), &found.centred_lag(1, 1), days.n_slots, i, call.nvar,
                     cross, lag_ab, lag_ba);
      for (int lane = i; lane < call.nvar; ++lane) {
        lanes.count[lane] = days.n_slots;
        lanes.cross[lane] = correlation_of(cross[lane], found.square[i - 1], found.square[lane]);
        lanes.lag_ab[lane] =
            correlation_of(lag_ab[lane], found.square[i - 1], found.square_lag[lane]);
        lanes.lag_ba[lane] =
            correlation_of(lag_ba[lane], found.square[lane], found.square_lag[i - 1]);
      }
    } else {
      daily_lanes(rows.data(), days.n_slots, i, call.nvar, call.missing_value, lanes);
    }
    for (int j = i + 1; j <= call.nvar; ++j) {
      const int lane = j - 1;
      if (lanes.count[lane] > max_series) series_too_long();
      const bool empty = lanes.count[lane] == 0;
      tables.cross(i, j) = empty ? 0.0f : lanes.cross[lane];
      tables.lagcross(i, j) = empty ? 0.0f : lanes.lag_ab[lane];
      tables.lagcross(j, i) = empty ? 0.0f : lanes.lag_ba[lane];
    }
  });
}

// Each row i is one task with series of its own; it writes the cells (i, j) and (j, i), j > i.
void coarse_side(const StatsCall& call, Side side, const SideDays& days, int time_scale,
                 const SideTables& tables) {
  lay_out_steps(call, days, side_nyears(call, side), time_scale);
  parallel_for(call.nvar - 1, [&](int i) {
    PairSeries series;
    for (int j = i + 1; j <= call.nvar; ++j) {
      const int n = pair_series(call, days, i, j, series);
      tables.cross(i, j) = correlation(series.first, series.second, n);
      tables.lagcross(i, j) =
          lagged_correlation(n, time_scale, series.first, series.second, series);
      tables.lagcross(j, i) =
          lagged_correlation(n, time_scale, series.second, series.first, series);
    }
  });
}

}  // namespace

void cross_correlations(const StatsCall& call, int time_scale) {
  if (time_scale < TimeScale::daily || time_scale > TimeScale::annual) {
    fail("cross_correlations: time scale " + std::to_string(time_scale) + " is not 1 to 4");
  }
  if (time_scale == TimeScale::daily && call.data_kind != 0) return;
  const BothSides sides(call);
  for (Side side : {Side::observed, Side::modelled}) {
    const SideDays& days = sides.of(side);
    const SideTables tables = tables_of(side, time_scale);
    if (time_scale == TimeScale::daily) {
      daily_side(call, side, days, tables);
    } else {
      coarse_side(call, side, days, time_scale, tables);
    }
  }
}
