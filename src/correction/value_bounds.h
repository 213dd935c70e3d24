#pragma once
#include "common/array.h"

// The value bounds of a correction core, low(period, variable) and high(period, variable): set
// wide open once per run, widened by the bounds pass, narrowed to the limits of each variable, and
// then applied by the clipping rule.

// The value bounds before the bounds pass: every low bound 100000 and every high bound -100000,
// so that the first widening of a bound sets it.
void start_bounds(RealMatrix& low, RealMatrix& high);

// Widens the value bounds low(period, v) and high(period, v) to hold value plus and minus three
// times sd (formed in double precision, stored in single).
void widen_bounds(RealMatrix& low, RealMatrix& high, int period, int v, float value, float sd);

// Narrows the value bounds of period to the limits lower_limit(v) and upper_limit(v) of each
// variable v = 1..nvar.
void limit_bounds(RealMatrix& low, RealMatrix& high, int period, int nvar,
                  const RealVector& lower_limit, const RealVector& upper_limit);

// Which time scales a core's corrections clip to the value bounds: Askarn only the finest scale
// of the data (daily for daily data, monthly for monthly data), Velbrin every scale but the
// monthly one of daily data.
enum class ClipScales { finest_only, all_but_monthly_of_daily_data };

// Whether time_scale is the finest scale of data of data_kind (0 daily): the only scale that holds
// missing values.
bool finest_scale(int time_scale, int data_kind);

// Whether a correction at time_scale clips under rule.
bool clips_at(int time_scale, int data_kind, ClipScales rule);

// The clipping rule of the corrections and of the combination: a value above high(period,
// variable) becomes that bound; then a value below low(period, variable) becomes that one (so
// crossed bounds give the low bound).
inline float clip_to_bounds(float value, const RealMatrix& low, const RealMatrix& high, int period,
                            int variable) {
  if (value > high(period, variable)) value = high(period, variable);
  if (value < low(period, variable)) value = low(period, variable);
  return value;
}

// The bounds of one period as a correction step applies them: clip_to_bounds when clip is set,
// the value as it is otherwise.
struct StepBounds {
  const RealMatrix& low;
  const RealMatrix& high;
  int period;
  bool clip;
  float operator()(float value, int variable) const {
    return clip ? clip_to_bounds(value, low, high, period, variable) : value;
  }
};
