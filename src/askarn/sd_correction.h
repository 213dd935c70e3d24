#pragma once
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// SD correction of time scale time_scale (1 daily .. 5 triannual) for period (1 calibration,
// 2 validation): per variable and cell every value x of the scale's working series becomes
//   (x - c) * r + c,
// c the current mean of the working series of the period and r the observed SD over the
// calibration SD of the cell; r is 1 when both SDs are below 0.1. The result stays in the working
// series and is copied into the corrected series, so each cell keeps its current mean. In period 1
// the calibration SD is first estimated from the working series as it enters the step (SDSMOOTH,
// AVSDS or AVSDY); period 2 uses the same SD with its own current mean. Values are clipped to the
// period's value bounds only at the finest time scale of the data. A calibration SD of 0 (an
// empty or constant calendar-day window) gives r = 1 at every scale, so no division by 0 occurs.
// Does nothing when nesting_table(time_scale, 2) is 0, at the daily scale for monthly data, and
// at a coarser scale whose calibration series has fewer than two time steps (calibration_steps).
//
// Called by the pass driver in every correction pass (the extra pass included), period 1 then 2,
// as the second correction of each scale: right after the scale's correct_mean and before its
// correlation_correction.
// Reads the run's settings, the position of the period in hand, nblocks_period and the series
// and tables of core_state.h.
void correct_sd(const CoreSettings& settings, const PassPosition& at, int time_scale);

}  // namespace askarn
