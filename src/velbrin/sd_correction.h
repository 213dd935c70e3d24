#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// SD correction of the working series of time scale time_scale (2 monthly, 3 seasonal, 4 annual)
// in period (1 calibration, 2 validation): each value becomes
//   (x - current mean) * observed SD / calibration SD + current mean
// per variable and cell, clipped to the period's value bounds except at the monthly scale with
// daily data; a missing aggregate stays as it is and enters no statistic. The calibration period
// first forms the calibration SD from the working series as it enters the step; both periods form
// the current mean from it. Does nothing when nesting_table(time_scale, 2) is 0, and for the daily
// and triannual scales.
//
// Called by the pass driver in every correction pass (the extra pass included), period 1 then 2,
// as the first half of steps 6, 10 and 14 (after the scale's mean correction, immediately before
// correct_distribution of the same scale).
void correct_sd(const CoreSettings& settings, const PassPosition& at, int time_scale);

}  // namespace velbrin
