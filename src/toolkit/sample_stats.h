#pragma once
#include "common/array.h"

// Moments of samples; every standard deviation is a population one (divisor n).

// Mean and SD of x(1..n) with single-precision running sums. n <= 0 gives 0 for both.
void BASIC(const RealVector& x, float& mean, float& sd, int n);

// Means, SDs and correlation of the pairs work_x(k), work_y(k), k = 1..n; reads the work series
// only. A sample without spread gives r = 0; n <= 0 gives 0 for all five results.
void AVSDCOR(int n, float& r, float& mean_x, float& mean_y, float& sd_x, float& sd_y);

// The same of the pairs x(k), y(k), k = 1..n, of two series of the caller's own (n must not
// exceed max_series nor either series).
void AVSDCOR(const RealVector& x, const RealVector& y, int n, float& r, float& mean_x,
             float& mean_y, float& sd_x, float& sd_y);

// Moment coefficient of skewness of x(1..n), sums in double precision; 0 when the values sum to
// almost zero or have almost no spread, and for n = 0. n must not exceed size.
void SKEW(const RealVector& x, int n, int size, float& skewness);
