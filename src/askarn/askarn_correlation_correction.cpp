/*
 * Corrects the lag-1 correlation of the model series, one time scale per call. Each member forms
 * the current statistics of the working series, derives the model matrices if the period is 1, and
 * then walks through time in order, storing the results in the corrected series. Later periods
 * reuse the model matrices of period 1, so that period has to run first. The observed matrices
 * must be in place before any walk, and the working series should already carry the mean
 * correction, because the statistics are taken from it.
 */
#include "askarn/askarn_correlation_correction.h"

#include "askarn/askarn_mean_correction.h"
#include "askarn/askarn_state.h"
#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "correction/correlation_walk.h"
#include "correction/pass_plan.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"

namespace askarn {

namespace {

// One walk object serves all scales. It carries state from step to step and holds the prepared
// cells, so every member calls start() before its first step.
CorrelationWalk walk("askarn_correlation_walk");

// One time step in cell `cell`: raw(i) is the uncorrected value of variable i, value(i) its working
// value, mean(i) and sd(i) its current statistics, out(i) the corrected slot it is written to.
template <typename Raw, typename Value, typename Mean, typename Sd, typename Out>
void walk_step(bool first, int cell, bool clip, float missing, const Raw& raw, const Value& value,
               const Mean& mean, const Sd& sd, const Out& out) {
  const int nvar = settings.nvar;
  // A missing value (a day at or below missing, a missing aggregate) keeps its working value,
  // unclipped, at every scale.
  walk.step(first, cell, nvar, missing, raw, value, mean, sd);
  for (int v = 1; v <= nvar; ++v) {
    // The result goes only to the corrected series, so the working series from which the
    // statistics were formed stays unchanged during the walk.
    out(v) = clip && !walk.kept(v) ? clip_to_bounds(walk.result(v), period, v) : walk.result(v);
  }
}

void daily_member() {
  const Settings& s = settings;
  // The current mean and SD come from the working series and are formed anew in each period,
  // unlike the model matrices below.
  SDSMOOTH(series_daily, mean_cur_daily, sd_cur_daily, lag1_cur_daily, s.window_half_width, s.nvar,
           days_in_month, nyears_period, base_year_period, period, s.calendar_switch,
           s.month_length_table, s.missing_value, min_cur, max_cur, s.months_per_year);
  // The model matrices describe the calibration period. They are formed in period 1 only and kept
  // in shared state for the periods that follow.
  if (period == 1) {
    C_G_CORL_DAILY(series_daily, coef_model_daily, innov_inv_model_daily, s.window_half_width,
                   s.nvar, days_in_month, nyears_period, base_year_period, period,
                   s.calendar_switch, s.month_length_table, inversion_mode, s.nesting_table,
                   s.missing_value, s.months_per_year);
  }
  walk.start();
  bool first = true;
  for (int y = 1; y <= nyears_period; ++y) {
    for (int m = 1; m <= s.months_per_year; ++m) {
      const int length = period_month_length(y, m);
      for (int d = 1; d <= length; ++d) {
        // Each month takes max_days slots, so no two calendar days share a cell: day 5 of month 3
        // is cell 2 * max_days + 5. Short months simply leave their last slots unused.
        const int cell = (m - 1) * max_days + d;
        // A calendar day is prepared when first met, normally in year 1, and reused in later
        // years. A day that first occurs in a later year, such as 29 February, is prepared then.
        if (!walk.ready(cell)) {
          walk.prepare(cell, s.nvar,
                       Lag1Matrices<4>{coef_obs_daily, innov_obs_daily, coef_model_daily,
                                       innov_inv_model_daily},
                       m, d);
        }
        walk_step(
            first, cell, true, s.missing_value, [&](int v) { return series_daily_raw(v, y, m, d); },
            [&](int v) { return series_daily(v, y, m, d); },
            [&](int v) { return mean_cur_daily(v, m, d); },
            [&](int v) { return sd_cur_daily(v, m, d); },
            [&](int v) -> float& { return series_daily_corrected(v, y, m, d); });
        // Cleared after the first day of the period and not set again, so the first day of year 2
        // continues from the last day of year 1.
        first = false;
      }
    }
  }
}

// Monthly (count months_per_year, time scale 2, extent 13) or seasonal (count nseasons, time
// scale 3, extent 6) series; the cells are the months or seasons.
void cell_member(int time_scale, const Array<float, 3>& raw, const Array<float, 3>& working,
                 Array<float, 3>& corrected, int count, int extent, RealMatrix& current_mean,
                 RealMatrix& current_sd, RealMatrix& current_lag1, const Array<float, 3>& coef_obs,
                 const Array<float, 3>& innov_obs, Array<float, 3>& coef_model,
                 Array<float, 3>& innov_inv_model, bool clip) {
  const Settings& s = settings;
  // The statistics use the working series as it stands at this call, so they include a mean
  // correction made before it.
  AVSDS(working, s.nvar, nyears_period, current_mean, current_sd, current_lag1, count, min_cur,
        max_cur, extent);
  if (period == 1) {
    C_G_CORL_SEASON(working, s.nvar, nyears_period, coef_model, innov_inv_model, inversion_mode,
                    s.nesting_table, count, time_scale, extent);
  }
  walk.start();
  bool first = true;
  // Years form the outer loop so that the steps run in time order: the last month or season of one
  // year is followed by the first of the next. Swapping the loops would pair values of the same
  // month in different years.
  for (int y = 1; y <= nyears_period; ++y) {
    for (int k = 1; k <= count; ++k) {
      if (!walk.ready(k)) {
        walk.prepare(k, s.nvar, Lag1Matrices<3>{coef_obs, innov_obs, coef_model, innov_inv_model},
                     k);
      }
      walk_step(
          first, k, clip, missing_aggregate, [&](int v) { return raw(v, y, k); },
          [&](int v) { return working(v, y, k); }, [&](int v) { return current_mean(v, k); },
          [&](int v) { return current_sd(v, k); },
          [&](int v) -> float& { return corrected(v, y, k); });
      first = false;
    }
  }
}

// Annual (time scale 4, years) or three-year (time scale 5, blocks) series: one cell; both keep
// their current statistics in the annual tables, formed afresh here.
void series_member(int time_scale, const RealMatrix& raw, const RealMatrix& working,
                   RealMatrix& corrected, int n, const RealMatrix& coef_obs,
                   const RealMatrix& innov_obs, RealMatrix& coef_model,
                   RealMatrix& innov_inv_model) {
  const Settings& s = settings;
  AVSDY(working, s.nvar, n, mean_cur_annual, sd_cur_annual, lag1_cur_annual, min_cur, max_cur);
  if (period == 1) {
    C_G_CORL_YEAR(working, s.nvar, n, coef_model, innov_inv_model, inversion_mode, s.nesting_table,
                  time_scale);
  }
  walk.start();
  // A period too short for a three-year block has n = 0 and nothing to walk.
  if (n < 1) return;
  // Years and blocks have no calendar position, so a single cell is prepared once and serves all
  // steps.
  walk.prepare(1, s.nvar, Lag1Matrices<2>{coef_obs, innov_obs, coef_model, innov_inv_model});
  for (int t = 1; t <= n; ++t) {
    // Annual and three-year results are not clipped, since the value bounds apply to the finest
    // scale of the data.
    walk_step(
        t == 1, 1, false, missing_aggregate, [&](int v) { return raw(v, t); },
        [&](int v) { return working(v, t); }, [&](int v) { return mean_cur_annual(v); },
        [&](int v) { return sd_cur_annual(v); }, [&](int v) -> float& { return corrected(v, t); });
  }
}

}  // namespace

void correlation_correction(int time_scale) {
  if (time_scale < 1 || time_scale > 5) return;
  const IntMatrix& nesting_table = settings.nesting_table;
  // A scale that is not switched on leaves its corrected series as the earlier steps stored it;
  // the same holds for every other early return here.
  if (!correlation_switched(nesting_table, time_scale)) return;
  if (is_extra_pass()) return;
  // A lag-1 model needs two consecutive calibration values.
  if (time_scale > 1 && calibration_steps(time_scale) < 2) return;
  switch (time_scale) {
    case TimeScale::daily:
      // Without daily data there is no daily series to walk, so a daily call does nothing.
      if (settings.data_kind == 0) daily_member();
      break;
    case TimeScale::monthly:
      // Monthly values are the finest scale only of monthly data.
      cell_member(2, series_monthly_raw, series_monthly, series_monthly_corrected,
                  settings.months_per_year, max_months, mean_cur_monthly, sd_cur_monthly,
                  lag1_cur_monthly, coef_obs_monthly, innov_obs_monthly, coef_model_monthly,
                  innov_inv_model_monthly, settings.data_kind != 0);
      break;
    case TimeScale::seasonal:
      cell_member(3, series_seasonal_raw, series_seasonal, series_seasonal_corrected,
                  settings.nseasons, max_seasons, mean_cur_seasonal, sd_cur_seasonal,
                  lag1_cur_seasonal, coef_obs_seasonal, innov_obs_seasonal, coef_model_seasonal,
                  innov_inv_model_seasonal, false);
      break;
    case TimeScale::annual:
      series_member(4, series_annual_raw, series_annual, series_annual_corrected, nyears_period,
                    coef_obs_annual, innov_obs_annual, coef_model_annual, innov_inv_model_annual);
      break;
    default:
      series_member(5, series_triannual_raw, series_triannual, series_triannual_corrected,
                    nblocks_period, coef_obs_triannual, innov_obs_triannual, coef_model_triannual,
                    innov_inv_model_triannual);
      break;
  }
}

}  // namespace askarn
