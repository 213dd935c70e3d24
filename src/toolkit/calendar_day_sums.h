#pragma once

// SDSMOOTH's pooled sums of eight variables at once in 256-bit vector lanes, called only where
// cpu_has_avx2(). Each lane's sums are AVSDCOR's over its own sample, taken in the sample's order
// with the same rounding, so they equal those of the plain form bit for bit.

// Variables per call: two vectors of four, whose chains of rounded sums interleave.
constexpr int pooled_lanes = 8;

// The sums of the lanes over one calendar day's pooled window.
struct PooledPairSums {
  int count[pooled_lanes];
  float mean_x[pooled_lanes], mean_y[pooled_lanes];
  float sxx[pooled_lanes], syy[pooled_lanes], sxy[pooled_lanes];
};

// values holds the days of pooled_lanes variables end to end, position q (1-based) at
// values[pooled_lanes (q - 1) + lane]; valid at the same place is -1 where the day and its
// previous day are both valid, else 0.
// The sample of a lane is the pairs (day q, day q - 1) at its valid positions q of the ranges
// first[r] .. last[r] (first[r] >= 2), ranges in order r = 0 .. nranges - 1.
void wide_pooled_pair_sums(const float* values, const int* valid, const int* first, const int* last,
                           int nranges, PooledPairSums& sums);
