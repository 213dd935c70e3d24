/*
 * Picks the series, model statistics, observed means and bounds of one time scale and hands them
 * to a shared shift routine, which does the arithmetic. Guards come first, so a scale that is
 * switched off or lacks calibration steps returns before any table is touched. The step counts
 * defined here serve as that guard.
 */
#include "askarn/mean_correction.h"

#include "askarn/core_state.h"
#include "common/codes.h"
#include "common/dimension.h"
#include "correction/mean_shift.h"

namespace askarn {

int calibration_steps(const CoreSettings& settings, int time_scale) {
  // Integer division drops an incomplete block: 10 years give 3 steps, 2 years give 0.
  return time_scale == TimeScale::triannual ? settings.nyears_model_cal / 3
                                            : settings.nyears_model_cal;
}

bool too_few_calibration_steps(const CoreSettings& settings, int time_scale, int needed) {
  // At the daily scale this is false for any needed, even with no calibration years.
  return time_scale > TimeScale::daily && calibration_steps(settings, time_scale) < needed;
}

void correct_mean(const CoreSettings& settings, const PassPosition& at, int time_scale) {
  // Leaves only 1 to 5, which lets the default branch below stand for the triannual scale alone.
  if (time_scale < TimeScale::daily || time_scale > TimeScale::triannual) return;
  if (settings.nesting_table(time_scale, CorrectionType::mean) == 0) return;
  // Without a calibration value there is no model mean to move from.
  if (too_few_calibration_steps(settings, time_scale, 1)) return;
  switch (time_scale) {
    case TimeScale::daily:
      if (settings.data_kind == 0) {
        // The daily branch hands over the model mean alone; the others pass a full set of model
        // statistics.
        shift_days(settings, at, daily_series(), mean_model_daily, mean_obs_daily,
                   step_bounds(settings, at, time_scale));
      }
      break;
    case TimeScale::monthly:
      shift_cells(settings, at, monthly_series(), settings.months_per_year, max_months,
                  {mean_model_monthly, sd_model_monthly, lag1_model_monthly, min_model_monthly,
                   max_model_monthly},
                  mean_obs_monthly, step_bounds(settings, at, time_scale));
      break;
    case TimeScale::seasonal:
      shift_cells(settings, at, seasonal_series(), settings.nseasons, max_seasons,
                  {mean_model_seasonal, sd_model_seasonal, lag1_model_seasonal, min_model_seasonal,
                   max_model_seasonal},
                  mean_obs_seasonal, step_bounds(settings, at, time_scale));
      break;
    case TimeScale::annual:
      shift_series(settings, at, annual_series(), at.nyears,
                   {mean_model_annual, sd_model_annual, lag1_model_annual, min_model_annual,
                    max_model_annual},
                   mean_obs_annual, step_bounds(settings, at, time_scale));
      break;
    default:
      // Steps are blocks here, so the count is nblocks_period and not the number of years.
      shift_series(settings, at, triannual_series(), nblocks_period,
                   {mean_model_triannual, sd_model_triannual, lag1_model_triannual,
                    min_model_triannual, max_model_triannual},
                   mean_obs_triannual, step_bounds(settings, at, time_scale));
      break;
  }
}

}  // namespace askarn
