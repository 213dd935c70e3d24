#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// Additive quantile mapping of the working series of time scale time_scale (1 daily, 2 monthly,
// 3 seasonal, 4 annual, 5 triannual) in period (1 calibration, 2 validation). Each value x is
// placed in the sorted working sample T of its cell by its exceedance position p (r / (n + 1) at
// rank r, linear between ranks); the values yO and yC at p in the observed sample O and in the
// calibration sample C are read, and x becomes x + yO - yC, clipped to the period's value bounds
// (except at the monthly scale with daily data). The calibration period builds C and T from its
// working series; the validation period builds T and reuses C. In the calibration period the
// seasonal, annual and triannual scales also replace their calibration statistics set with that
// of the working series as the step finds it. Only valid values count (days above the missing
// value, aggregates other than missing_aggregate): a missing value is left as it is, and each
// sorted sample, which holds its missing values at its lowest ranks, is read over its valid
// values. A value whose T, C or O sample has no valid value is left unchanged. Does nothing when
// nesting_table(time_scale, 2) is 0.
//
// Called by the pass driver in every correction pass (the extra pass included), period 1 then 2:
// daily as step 2 (after the daily mean correction), monthly, seasonal and annual as the second
// half of steps 6, 10 and 14 (right after correct_sd of the same scale), triannual as step 18
// (after the triannual mean correction).
void correct_distribution(const CoreSettings& settings, const PassPosition& at, int time_scale);

// The mapping of one value, shared by every scale. A sample is read through sample(r), rank r
// = 1..n, in descending order. Positions r / (n + 1) and every result are stored in single
// precision; each formula runs in double precision. Both searches find the same smallest rank as
// a scan from rank 2 upward would: by bisection over the values, and from the even spacing of the
// positions.

// Number of values above missing in sample(1..n), sorted in descending order: the missing values
// (days at or below the data's missing value, missing aggregates) are its last ones.
template <typename Sample>
int valid_count(const Sample& sample, int n, float missing) {
  while (n >= 1 && !(sample(n) > missing)) --n;
  return n;
}

// Plotting position of rank r in a sample of n values.
inline float rank_position(int r, int n) {
  return static_cast<float>(static_cast<double>(r) / static_cast<double>(n + 1));
}

// Exceedance position of x in sample(1..n), n >= 1: 1/(n+1) at or above the largest value,
// n/(n+1) at or below the smallest, otherwise linear between the two ranks around x; a value
// equal to a run of equal values takes the position of the last of them.
template <typename Sample>
float exceedance_position(const Sample& sample, int n, float x) {
  if (x >= sample(1)) return rank_position(1, n);
  if (x <= sample(n)) return rank_position(n, n);
  // The smallest i >= 2 with sample(i) < x (sample(n) < x holds): the candidates 2..n are halved
  // by a selection rather than a branch, which a comparison with a sorted sample makes
  // unpredictable.
  int base = 2;
  for (int count = n - 1; count > 1;) {
    const int half = count / 2;
    base = sample(base + half) < x ? base : base + half;
    count -= half;
  }
  const int low = sample(base) < x ? base : base + 1;
  const double va = sample(low - 1);
  const double vb = sample(low);
  const double pa = rank_position(low - 1, n);
  const double pb = rank_position(low, n);
  return static_cast<float>(pa + (pa - pb) / (va - vb) * (static_cast<double>(x) - va));
}

// Value at position p in sample(1..n), n >= 1: the largest value at or below 1/(n+1), the
// smallest at or above n/(n+1), otherwise linear between the two ranks around p.
template <typename Sample>
float value_at_position(const Sample& sample, int n, float p) {
  if (p <= rank_position(1, n)) return sample(1);
  if (p >= rank_position(n, n)) return sample(n);
  // The smallest i >= 2 with p < position(i) (one exists: p < position(n)). Positions are
  // evenly spaced, so i lies next to p (n + 1) + 1; the two walks settle it exactly.
  int i = static_cast<int>(static_cast<double>(p) * (n + 1)) + 1;
  if (i < 2) i = 2;
  if (i > n) i = n;
  while (!(p < rank_position(i, n))) ++i;
  while (i > 2 && p < rank_position(i - 1, n)) --i;
  const double va = sample(i - 1);
  const double vb = sample(i);
  const double pa = rank_position(i - 1, n);
  const double pb = rank_position(i, n);
  return static_cast<float>(va + (va - vb) / (pa - pb) * (static_cast<double>(p) - pa));
}

}  // namespace velbrin
