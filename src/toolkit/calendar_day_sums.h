#pragma once

// SDSMOOTH's pooled sums of four variables at once in 256-bit vector lanes, for processors that
// have them. Each lane's sums are AVSDCOR's over its own sample, taken in the sample's order with
// the same rounding, so they equal those of the plain form bit for bit.

// The sums of four lanes over one calendar day's pooled window.
struct PooledPairSums {
  int count[4];
  float mean_x[4], mean_y[4];
  float sxx[4], syy[4], sxy[4];
};

// True where the processor (and the build) has 256-bit vectors.
bool wide_calendar_day_sums();

// values holds the days of four variables end to end, position q (1-based) at values[4 (q - 1) +
// lane]; valid[4 (q - 1) + lane] is -1 where the day and its previous day are both valid, else 0.
// The sample of a lane is the pairs (day q, day q - 1) at its valid positions q of the ranges
// first[r] .. last[r] (first[r] >= 2), ranges in order r = 0 .. nranges - 1.
void wide_pooled_pair_sums(const float* values, const int* valid, const int* first, const int* last,
                           int nranges, PooledPairSums& sums);
