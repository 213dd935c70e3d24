#pragma once
#include "common/array.h"

// The value bounds of a correction core, low(period, variable) and high(period, variable): set
// wide open once per run, widened by the bounds pass, narrowed to the limits of each variable, and
// then applied by the clipping rule.

// Widens the value bounds low(period, v) and high(period, v) to hold value plus and minus three
// times sd (formed in double precision, stored in single).
void widen_bounds(RealMatrix& low, RealMatrix& high, int period, int v, float value, float sd);

// Narrows the value bounds of period to the limits lower_limit(v) and upper_limit(v) of each
// variable v = 1..nvar.
void limit_bounds(RealMatrix& low, RealMatrix& high, int period, int nvar,
                  const RealVector& lower_limit, const RealVector& upper_limit);

// The clipping rule of the corrections and of the combination: a value above high(period,
// variable) becomes that bound; then a value below low(period, variable) becomes that one (so
// crossed bounds give the low bound).
inline float clip_to_bounds(float value, const RealMatrix& low, const RealMatrix& high, int period,
                            int variable) {
  if (value > high(period, variable)) value = high(period, variable);
  if (value < low(period, variable)) value = low(period, variable);
  return value;
}
