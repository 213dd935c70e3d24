/*
 * Adjusts lag-1 dependence between and within variables at one time scale per call, so that the
 * corrected series follows the observed persistence. The entry point filters out calls with
 * nothing to do, then hands the scale's series and tables to a member for days, for months or
 * seasons, or for a single yearly or block series. Each member refreshes the current mean and SD,
 * fits the model's lag-1 matrices in period 1, and passes both to the shared walk. Period 2 reuses
 * those matrices, so period 1 of the same pass must run first.
 */
#include "askarn/correlation_correction.h"

#include "askarn/core_state.h"
#include "askarn/mean_correction.h"
#include "common/codes.h"
#include "common/dimension.h"
#include "correction/correlation_walk.h"
#include "correction/day_source.h"
#include "correction/pass_plan.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"

namespace askarn {

namespace {

CorrelationWalk walk("askarn_correlation_walk");

void daily_member(const CoreSettings& settings, const PassPosition& at) {
  const CoreSettings& s = settings;
  // The SD correction formed its current statistics before rescaling, so they are stale by now.
  // With a ratio of 1.5, a series of SD 2 now has SD 3 while the table still says 2.
  SDSMOOTH(series_daily, mean_cur_daily, sd_cur_daily, lag1_cur_daily, s.window_half_width, s.nvar,
           settings.days_in_month, at.nyears, at.base_year, at.period, s.calendar_switch,
           s.month_length_table, s.missing_value, min_cur, max_cur, s.months_per_year);
  if (at.period == 1) {
    // Inverted because the walk multiplies by the model's inverse innovation matrix; the observed
    // matrices stay as fitted.
    C_G_CORL_DAILY(series_daily, coef_model_daily, innov_inv_model_daily, s.window_half_width,
                   s.nvar, settings.days_in_month, at.nyears, at.base_year, at.period,
                   s.calendar_switch, s.month_length_table, InversionMode::inverted,
                   s.nesting_table, s.missing_value, s.months_per_year);
    // Has to follow the fit, which writes both tables; period 2 then reads the filled versions.
    fill_lacking_days(calibration_day_source(s), coef_model_daily, innov_inv_model_daily);
  }
  // Observed matrices come before model ones; their types match, so a swapped order would still
  // compile.
  walk_days(walk, s, at, daily_series(),
            {coef_obs_daily, innov_obs_daily, coef_model_daily, innov_inv_model_daily},
            mean_cur_daily, sd_cur_daily, step_bounds(settings, at, TimeScale::daily));
}

// Monthly (count months_per_year, extent 13) or seasonal (count nseasons, extent 6) series; the
// cells are the months or seasons.
void cell_member(const CoreSettings& settings, const PassPosition& at, int time_scale,
                 const ScaleSeries<3>& series, int count, int extent, RealMatrix& current_mean,
                 RealMatrix& current_sd, RealMatrix& current_lag1, const Array<float, 3>& coef_obs,
                 const Array<float, 3>& innov_obs, Array<float, 3>& coef_model,
                 Array<float, 3>& innov_inv_model) {
  const CoreSettings& s = settings;
  // count is the number of cells in use, while extent is the size of the tables' cell dimension.
  AVSDS(series.working, s.nvar, at.nyears, current_mean, current_sd, current_lag1, count, min_cur,
        max_cur, extent);
  if (at.period == 1) {
    C_G_CORL_SEASON(series.working, s.nvar, at.nyears, coef_model, innov_inv_model,
                    InversionMode::inverted, s.nesting_table, count, time_scale, extent);
  }
  walk_cells(walk, s, at, time_scale, series, count,
             {coef_obs, innov_obs, coef_model, innov_inv_model}, current_mean, current_sd,
             step_bounds(settings, at, time_scale));
}

// Annual (time scale 4, years) or three-year (time scale 5, blocks) series: one cell; both keep
// their current statistics in the annual tables, formed afresh here.
void series_member(const CoreSettings& settings, const PassPosition& at, int time_scale,
                   const ScaleSeries<2>& series, int n, const RealMatrix& coef_obs,
                   const RealMatrix& innov_obs, RealMatrix& coef_model,
                   RealMatrix& innov_inv_model) {
  const CoreSettings& s = settings;
  AVSDY(series.working, s.nvar, n, mean_cur_annual, sd_cur_annual, lag1_cur_annual, min_cur,
        max_cur);
  if (at.period == 1) {
    C_G_CORL_YEAR(series.working, s.nvar, n, coef_model, innov_inv_model, InversionMode::inverted,
                  s.nesting_table, time_scale);
  }
  walk_series(walk, s, at, time_scale, series, n,
              {coef_obs, innov_obs, coef_model, innov_inv_model}, mean_cur_annual, sd_cur_annual,
              step_bounds(settings, at, time_scale));
}

}  // namespace

// After an early return the corrected series keeps what the mean and SD corrections copied into
// it. The length test looks at calibration data alone, so both periods are treated alike: five
// calibration years hold one complete block and skip the triannual scale, six hold two and pass.
void correct_correlation(const CoreSettings& settings, const PassPosition& at, int time_scale) {
  // Also keeps the nesting_table row within range and leaves triannual as the only scale reaching
  // the default case.
  if (time_scale < TimeScale::daily || time_scale > TimeScale::triannual) return;
  const IntMatrix& nesting_table = settings.nesting_table;
  if (!correlation_switched(nesting_table, time_scale)) return;
  if (at.extra_pass) return;
  // A lag-1 model needs two consecutive calibration values.
  if (too_few_calibration_steps(settings, time_scale, 2)) return;
  switch (time_scale) {
    case TimeScale::daily:
      // Monthly data hold one value per month in day slot 1, so there is no day-to-day sequence to
      // correct.
      if (settings.data_kind == 0) daily_member(settings, at);
      break;
    case TimeScale::monthly:
      // Monthly values are the finest scale only of monthly data.
      cell_member(settings, at, time_scale, monthly_series(), settings.months_per_year, max_months,
                  mean_cur_monthly, sd_cur_monthly, lag1_cur_monthly, coef_obs_monthly,
                  innov_obs_monthly, coef_model_monthly, innov_inv_model_monthly);
      break;
    case TimeScale::seasonal:
      cell_member(settings, at, time_scale, seasonal_series(), settings.nseasons, max_seasons,
                  mean_cur_seasonal, sd_cur_seasonal, lag1_cur_seasonal, coef_obs_seasonal,
                  innov_obs_seasonal, coef_model_seasonal, innov_inv_model_seasonal);
      break;
    case TimeScale::annual:
      series_member(settings, at, time_scale, annual_series(), at.nyears, coef_obs_annual,
                    innov_obs_annual, coef_model_annual, innov_inv_model_annual);
      break;
    default:
      // The length is the block count of the period in hand, set by its aggregation, which must
      // therefore have run already.
      series_member(settings, at, time_scale, triannual_series(), nblocks_period,
                    coef_obs_triannual, innov_obs_triannual, coef_model_triannual,
                    innov_inv_model_triannual);
      break;
  }
}

}  // namespace askarn
