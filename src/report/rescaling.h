#pragma once
#include "common/array.h"

// No stage of a run calls this unit; it is kept and tested as a routine its library offers.
// SCALE_STAT takes the decade factors of its averages with AFACT directly.

// Rescales x(1..n) and y(1..n) in place to (value - lowest) / (highest - lowest), lowest and
// highest taken over both series, starting from 100000 and -100000. Series without spread become 0.
void SCALEDY(RealVector& x, RealVector& y, int n, int extent);

// SCALEDY applied to each row r = 1..rows of x and y over their elements (r, 1..n).
void SCALEMS(RealMatrix& x, RealMatrix& y, int n, int rows, int second_extent, int first_extent);

// The decade factor of the mean absolute value of x(1..n); a mean of 0 (n = 0 too) gives 1000000.
void FACTORS(const RealVector& x, int n, float& factor, int extent);
