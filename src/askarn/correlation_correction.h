#pragma once
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// Correlation correction of time scale time_scale (1 daily .. 5 triannual) for period
// (1 calibration, 2 validation). Forms the current mean and SD of the scale's working series, in
// period 1 fits the calibration lag-1 model of the working series (inverted innovation matrix),
// then walks the series in time order. With z(t) the standardised anomalies of a time step and
// A, B the lag-1 models of the step's cell (O observed, M model):
//   z'(t) = A_O z'(t-1) + B_O B_M^-1 (z(t) - A_M z(t-1)),
// z'(0) and z(0) taken as z(1); the state runs across month, season and year ends. Each value
// becomes sd z'(t) + mean in the corrected series, clipped to the period's value bounds only at
// the finest time scale of the data; the working series is left alone. A current SD of 0 gives a
// standardised anomaly of 0, with no division. A missing value (uncorrected value at or below
// missing_value) enters the state as anomaly 0 and keeps its working value in the corrected series
// (clipped where the scale clips), so it does not disturb the time steps after it. Does nothing
// when nesting_table(time_scale, 3..5) are all 0, in the extra pass, at the daily scale for monthly
// data, and at a coarser scale whose calibration series has fewer than two time steps
// (calibration_steps).
//
// Called by the pass driver in every correction pass, period 1 then 2, as the last correction of
// each scale: right after the scale's correct_sd and, for the monthly to triannual scales,
// before the aggregation of the next coarser scale (the triannual one before the combination).
// Reads the run's settings, the position of the period in hand, nblocks_period and the series
// and tables of core_state.h.
void correct_correlation(const CoreSettings& settings, const PassPosition& at, int time_scale);

}  // namespace askarn
