#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// Mean correction of the working series of time scale time_scale (1 daily .. 5 triannual) in
// period (1 calibration, 2 validation): every value becomes x - calibration mean + observed mean
// of its cell (calendar day, month, season, or the whole series), clipped to the period's value
// bounds except at the monthly scale with daily data. A missing day or aggregate stays as it is
// and enters no statistic. In the calibration period the monthly and coarser scales first fill
// their calibration statistics set from the scale's aggregate (AVSDS or AVSDY); the daily scale
// reads the cal_stats_day that the pass driver formed; the validation period reuses what the
// calibration period left. Does nothing when nesting_table(time_scale, 1) is 0.
//
// Called by the pass driver in every correction pass, period 1 then 2, as the first correction
// of each scale: reads working_copy into working_day (daily), working_month in place (monthly),
// aggregate_season, aggregate_year, aggregate_triannual into their working series.
void correct_mean(const CoreSettings& settings, const PassPosition& at, int time_scale);

}  // namespace velbrin
