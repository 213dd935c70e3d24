/*
 * Runs one lag-1 correlation step for a single time scale. The daily, monthly, seasonal, annual
 * and triannual branches follow the same order: statistics of the working series, a model fit in
 * period 1, then the walk that applies the correction. They differ in the core-state arrays they
 * use and in how a time step is indexed. The calibration model stays in core state between calls,
 * so period 1 has to run before period 2 of the same scale.
 */
#include "velbrin/correlation_correction.h"

#include "common/codes.h"
#include "common/dimension.h"
#include "correction/correlation_walk.h"
#include "correction/day_source.h"
#include "correction/pass_plan.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"
#include "velbrin/core_state.h"

namespace velbrin {

namespace {

CorrelationWalk walk("velbrin_correlation_walk");

// Packs the matrices by position, observed pair first and calibration pair second. Both arguments
// have the same type, so a swapped call would still compile and would exchange the target model
// with the fitted one.
template <int Rank>
Lag1Matrices<Rank> models(const Lag1ModelRecord<Rank>& obs, const Lag1ModelRecord<Rank>& cal) {
  return {obs.coefficient, obs.innovation, cal.coefficient, cal.innovation};
}

}  // namespace

void correct_correlation(const CoreSettings& s, const PassPosition& at, int time_scale) {
  // The range is checked before the scale is used to look up the nesting table or to form the
  // bounds.
  if (time_scale < TimeScale::daily || time_scale > TimeScale::triannual) return;
  if (!correlation_switched(s.nesting_table, time_scale)) return;
  // Returning here, ahead of the statistics and the fit, leaves the current statistics and the
  // calibration model as the last regular pass stored them.
  if (at.extra_pass) return;
  const int nvar = s.nvar;
  const int nyears = at.nyears;
  const int period = at.period;
  // The calibration fits store the innovation matrix already inverted, as the B_M^-1 of the walk's
  // formula.
  const int inverted = InversionMode::inverted;
  const StepBounds bounds = step_bounds(s, at, time_scale);

  switch (time_scale) {
    case TimeScale::daily:
      // The statistics have to be taken before the walk, which standardises with this mean and SD
      // and also puts them back into the corrected values.
      SDSMOOTH(working_day, cur_stats_day.mean, cur_stats_day.sd, cur_stats_day.lag1,
               s.window_half_width, nvar, s.days_in_month, nyears, at.base_year, period,
               s.calendar_switch, s.month_length_table, s.missing_value, cur_stats_day.minimum,
               cur_stats_day.maximum, s.months_per_year);
      // Period 2 skips the fit and walks with the matrices that period 1 left.
      if (period == 1) {
        C_G_CORL_DAILY(working_day, cal_lag1_model_day.coefficient, cal_lag1_model_day.innovation,
                       s.window_half_width, nvar, s.days_in_month, nyears, at.base_year,
                       DataSetNumber::model_cal, s.calendar_switch, s.month_length_table, inverted,
                       s.nesting_table, s.missing_value, s.months_per_year);
        // Works on the matrices just fitted, so it must come after the fit. Period 2 needs no
        // second call, because the completed matrices are kept.
        fill_lacking_days(calibration_day_source(s), cal_lag1_model_day.coefficient,
                          cal_lag1_model_day.innovation);
      }
      walk_days(walk, s, at, day_series(), models(obs_lag1_model_day, cal_lag1_model_day),
                cur_stats_day.mean, cur_stats_day.sd, bounds);
      break;
    case TimeScale::monthly:
      // The number of cells in use is passed apart from max_months, the extent of the arrays.
      AVSDS(working_month, nvar, nyears, cur_stats_month.mean, cur_stats_month.sd,
            cur_stats_month.lag1, s.months_per_year, cur_stats_month.minimum,
            cur_stats_month.maximum, max_months);
      if (period == 1) {
        C_G_CORL_SEASON(working_month, nvar, nyears, cal_lag1_model_month.coefficient,
                        cal_lag1_model_month.innovation, inverted, s.nesting_table,
                        s.months_per_year, TimeScale::monthly, max_months);
      }
      walk_cells(walk, s, at, time_scale, month_series(), s.months_per_year,
                 models(obs_lag1_model_month, cal_lag1_model_month), cur_stats_month.mean,
                 cur_stats_month.sd, bounds);
      break;
    case TimeScale::seasonal:
      AVSDS(working_season, nvar, nyears, cur_stats_season.mean, cur_stats_season.sd,
            cur_stats_season.lag1, s.nseasons, cur_stats_season.minimum, cur_stats_season.maximum,
            max_seasons);
      if (period == 1) {
        C_G_CORL_SEASON(working_season, nvar, nyears, cal_lag1_model_season.coefficient,
                        cal_lag1_model_season.innovation, inverted, s.nesting_table, s.nseasons,
                        TimeScale::seasonal, max_seasons);
      }
      walk_cells(walk, s, at, time_scale, season_series(), s.nseasons,
                 models(obs_lag1_model_season, cal_lag1_model_season), cur_stats_season.mean,
                 cur_stats_season.sd, bounds);
      break;
    case TimeScale::annual:
      // Annual values have one cell per variable, so the step count takes the place of a cell
      // count here and in the walk.
      AVSDY(working_year, nvar, nyears, cur_stats_year.mean, cur_stats_year.sd, cur_stats_year.lag1,
            cur_stats_year.minimum, cur_stats_year.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_year, nvar, nyears, cal_lag1_model_year.coefficient,
                      cal_lag1_model_year.innovation, inverted, s.nesting_table, TimeScale::annual);
      }
      walk_series(walk, s, at, time_scale, year_series(), nyears,
                  models(obs_lag1_model_year, cal_lag1_model_year), cur_stats_year.mean,
                  cur_stats_year.sd, bounds);
      break;
    case TimeScale::triannual:
      // Time steps are blocks at this scale, so n_blocks_model replaces nyears in the statistics,
      // the fit and the walk alike.
      AVSDY(working_triannual, nvar, n_blocks_model, cur_stats_triannual.mean,
            cur_stats_triannual.sd, cur_stats_triannual.lag1, cur_stats_triannual.minimum,
            cur_stats_triannual.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_triannual, nvar, n_blocks_model, cal_lag1_model_triannual.coefficient,
                      cal_lag1_model_triannual.innovation, inverted, s.nesting_table,
                      TimeScale::triannual);
      }
      walk_series(walk, s, at, time_scale, triannual_series(), n_blocks_model,
                  models(obs_lag1_model_triannual, cal_lag1_model_triannual),
                  cur_stats_triannual.mean, cur_stats_triannual.sd, bounds);
      break;
    default:
      break;
  }
}

}  // namespace velbrin
