/*
 * Picks the working series, calibration means, observed means and series length that belong to one
 * time scale and hands them, with the bounds from step_bounds, to a shift routine. A time scale
 * outside the five cases leaves the state unchanged.
 */
#include "velbrin/mean_correction.h"

#include "common/codes.h"
#include "common/dimension.h"
#include "correction/mean_shift.h"
#include "velbrin/core_state.h"

namespace velbrin {

void correct_mean(const CoreSettings& s, const PassPosition& at, int time_scale) {
  if (s.nesting_table(time_scale, CorrectionType::mean) == 0) return;
  const StepBounds bounds = step_bounds(s, at, time_scale);
  switch (time_scale) {
    case TimeScale::daily:
      // Only the calibration means go in here; the other cases pass a view of the whole statistics
      // set, which is filled in the calibration period.
      shift_days(s, at, day_series(), cal_stats_day.mean, obs_stats_day.mean, bounds);
      break;
    case TimeScale::monthly:
      shift_cells(s, at, month_series(), s.months_per_year, max_months, view(cal_stats_month),
                  obs_stats_month.mean, bounds);
      break;
    case TimeScale::seasonal:
      shift_cells(s, at, season_series(), s.nseasons, max_seasons, view(cal_stats_season),
                  obs_stats_season.mean, bounds);
      break;
    case TimeScale::annual:
      shift_series(s, at, year_series(), at.nyears, view(cal_stats_year), obs_stats_year.mean,
                   bounds);
      break;
    case TimeScale::triannual:
      // This series has one value per three-year block, so its length is n_blocks_model, which
      // must be set before the call.
      shift_series(s, at, triannual_series(), n_blocks_model, view(cal_stats_triannual),
                   obs_stats_triannual.mean, bounds);
      break;
    default:
      break;
  }
}

}  // namespace velbrin
