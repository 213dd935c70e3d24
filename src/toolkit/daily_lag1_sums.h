#pragma once
#include <cmath>

#include "common/array.h"
#include "common/dimension.h"

// The sums of the daily lag-1 fit, over the window of one calendar day, in two forms with
// bit-identical results: plain loops, and 256-bit vector lanes for processors that have them.
// Each sum is AVSDCOR's: taken in the sample's order, the product in double, the sum rounded to
// single precision after every term.
//
// The window's values are gathered in rows of daily_stride floats, one row per window day l
// (column index l of a (daily_stride, days) matrix): variable v (1-based) of day t in value_t,
// of its previous day in value_p. Padded slots hold 0 and their results are never read.

// Variables are padded to this stride so that the pair loops have a fixed length.
constexpr int daily_stride = 32;
static_assert(daily_stride >= max_vars, "the gathered rows must hold every variable");

// The rounding of AVSDCOR: means as the single-precision sum divided by the count as a real,
// correlation sxy / (sqrt(sxx syy) + 1.0E-20).
inline float daily_mean_of(float sum, int n) { return (float)((double)sum / (double)(float)n); }
inline float daily_correlation_of(float sxy, float sxx, float syy) {
  return (float)((double)sxy / (std::sqrt((double)sxx * (double)syy) + (double)1.0e-20f));
}

// One form of the sums. Callers check that every matrix holds at least `days` rows.
struct DailySums {
  // means(a) = mean over the days 1..days of slot a of values, for the slots marked in keep
  // among the first nvar (rounded up to a whole vector); unmarked slots take 0, so that values at
  // or below the missing value never enter an arithmetic operation. Other slots are not read.
  void (*column_means)(const RealMatrix& values, const bool* keep, int nvar, int days,
                       RealVector& means);

  // Replaces the same slots of values by their deviations from means (0 in unmarked slots) and
  // puts their sums of squares in squares.
  void (*centre)(RealMatrix& values, const bool* keep, const RealVector& means, int nvar, int days,
                 RealVector& squares);

  // cross_lag1(j, i) = sum over the days of centred_t(i) centred_p(j), cross_lag0(j, i) of
  // centred_t(i) centred_t(j), for i = 1..nvar; cross_lag0 is formed at least for j >= i (the pair
  // (j, i) has the same terms in the same order, so its sum is the same). Both are
  // (daily_stride, daily_stride).
  void (*cross_sums)(const RealMatrix& centred_t, const RealMatrix& centred_p, int nvar, int days,
                     RealMatrix& cross_lag1, RealMatrix& cross_lag0);

  // The pairs of column j = fixed (by_column) or row i = fixed (1-based), each pair (i, j) over the
  // window days at which x_i(t), x_j(t - 1) and x_j(t) all exceed missing_value, from the
  // uncentred values. Writes per pair k = 1..nvar (0-based lanes k - 1) the lag-1 and lag-0
  // correlations and the sample size; a correlation of an empty sample is not to be read.
  void (*gap_pairs)(const RealMatrix& value_t, const RealMatrix& value_p, bool by_column, int fixed,
                    int nvar, int days, float missing_value, float* lane_lag1, float* lane_lag0,
                    int* lane_count);
};

extern const DailySums plain_daily_sums;

// The vector form, or nullptr where the processor (or the build) lacks 256-bit vectors.
const DailySums* wide_daily_sums();
