#pragma once
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// Mean correction of time scale time_scale (1 daily, 2 monthly, 3 seasonal, 4 annual,
// 5 triannual) for period (1 calibration, 2 validation): every value of the scale's uncorrected
// series becomes (value - model mean of its cell) + observed mean of its cell, stored in the
// working series and copied into the corrected series. Cells are calendar days, months, seasons,
// or the whole annual or three-year series. In period 1 the monthly to triannual scales first
// estimate the model means from the uncorrected series (AVSDS, AVSDY); the daily scale uses the
// calendar-day means the pass driver formed; period 2 reuses what period 1 of the pass left.
// Values are clipped to the period's value bounds only at the finest time scale of the data
// (daily scale of daily data, monthly scale of monthly data). A missing day or aggregate stays as
// it is and enters no statistic. Does nothing when nesting_table(time_scale, 1) is 0, at the daily
// scale for monthly data (data_kind non-zero), and at a coarser scale whose calibration series is
// empty (calibration_steps 0: no model mean). The triannual scale runs over the period's complete
// blocks (nblocks_period) as the aggregation counted them.
//
// Called by the pass driver in every correction pass (the extra pass included), period 1 then 2,
// as the first correction of each scale: daily right after the working copy and the model
// calendar-day statistics; each coarser scale right after its aggregation (monthly, seasonal,
// annual, three-year), before the scale's correct_sd.
// Reads the run's settings, the position of the period in hand, nblocks_period and the series
// and tables of core_state.h.
void correct_mean(const CoreSettings& settings, const PassPosition& at, int time_scale);

// Time steps of the calibration period's series of time scale time_scale (2 monthly ..
// 5 triannual): its years, or its complete three-year blocks at the triannual scale. The
// calibration statistics of a coarse scale need one step for a mean and two for an SD or a lag-1
// model; with fewer the corrections that need them leave the scale alone in both periods.
int calibration_steps(const CoreSettings& settings, int time_scale);

// Whether time_scale is coarser than daily and its calibration series has fewer than needed time
// steps (calibration_steps): the daily scale always has its calendar days.
bool too_few_calibration_steps(const CoreSettings& settings, int time_scale, int needed);

}  // namespace askarn
