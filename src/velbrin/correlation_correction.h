#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// Correlation correction of the working series of time scale time_scale (1 daily .. 5
// triannual) in period (1 calibration, 2 validation). Forms the current statistics of the working
// series, in the calibration period fits the calibration lag-1 model (inverted innovation
// matrix), then walks the series in time order: with z the standardised anomalies of a time step
// and the state p (previous corrected anomalies) and u (previous standardised anomalies),
//   z' = A_O p + B_O B_M^-1 z - (B_O B_M^-1 A_M) u,
// and the value becomes sd z' + mean, clipped to the period's value bounds (except at the monthly
// scale with daily data). The state starts as z at the first time step, runs across year ends and
// carries the unclipped anomalies. A calendar-day SD of 0 gives a standardised anomaly of 0. A
// missing value (its reference value, working_copy or aggregate_* of the scale, at or below
// missing_value) enters the state with an anomaly of 0 and keeps its working value (clipped where
// the scale clips), so it does not pull the following time steps off; the combination writes
// missing_value back for it.
// Does nothing when nesting_table(time_scale, 3..5) are all 0 or in the extra pass.
//
// Called by the pass driver in every correction pass, period 1 then 2, as the last step of each
// scale: daily step 3, monthly step 7, seasonal step 11, annual step 15, triannual step 19.
void correct_correlation(const CoreSettings& settings, const PassPosition& at, int time_scale);

}  // namespace velbrin
