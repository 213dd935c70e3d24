/*
 * Builds the value bounds and decides at which time scales they clip. Within a period the order is
 * start_bounds, widen_bounds for its values, then limit_bounds, since a later widening could push
 * a bound past its limit again.
 */
#include "correction/value_bounds.h"

#include "common/codes.h"

void start_bounds(RealMatrix& low, RealMatrix& high) {
  low.fill(100000.0f);
  high.fill(-100000.0f);
}

void widen_bounds(RealMatrix& low, RealMatrix& high, int period, int v, float value, float sd) {
  const double upper = (double)value + 3.0 * sd;
  const double lower = (double)value - 3.0 * sd;
  // Two independent tests, because the first value has to move both bounds off their starting
  // values.
  if (upper > high(period, v)) high(period, v) = (float)upper;
  if (lower < low(period, v)) low(period, v) = (float)lower;
}

void limit_bounds(RealMatrix& low, RealMatrix& high, int period, int nvar,
                  const RealVector& lower_limit, const RealVector& upper_limit) {
  for (int v = 1; v <= nvar; ++v) {
    if (low(period, v) < lower_limit(v)) low(period, v) = lower_limit(v);
    if (high(period, v) > upper_limit(v)) high(period, v) = upper_limit(v);
  }
}

bool finest_scale(int time_scale, int data_kind) {
  return time_scale == TimeScale::daily || (time_scale == TimeScale::monthly && data_kind != 0);
}

bool clips_at(int time_scale, int data_kind, ClipScales rule) {
  if (rule == ClipScales::finest_only) return finest_scale(time_scale, data_kind);
  // Monthly data clip at every scale under this rule.
  return time_scale != TimeScale::monthly || data_kind != 0;
}
