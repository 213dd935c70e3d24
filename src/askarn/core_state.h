#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"
#include "correction/value_bounds.h"

// Storage of the Askarn correction core, shared by STANDARDISE and every step it calls. The
// settings of the run (CoreSettings) and the position of a step (PassPosition) reach every step
// as arguments; this storage holds only what the steps compute.
//
// How a unit uses it: include this header and read or write the objects of namespace askarn
// directly (`using namespace askarn;` inside a source file's own namespace block, or askarn::name);
// there is one instance of each for the whole run. allocate_core_state() sizes every array once,
// at the core's entry, and fills it with zeros; nothing is allocated afterwards. Every index is
// 1-based and bounds-checked.
//
// Extents:
//   series, working copy and observed aggregates: variables 1..nvar, year indices (or blocks)
//     1..the longest of the three data sets; months 1..13, days 1..31, seasons 1..6;
//   statistics tables: every max_vars variable slot (the toolkit's statistics clear all of them),
//     (30, 13, 31) daily, (30, 13) monthly, (30, 6) seasonal, (30) annual and three-year;
//   lag-1 model matrices at capacity: (13, 31, 30, 30) daily, (13, 30, 30) monthly, (6, 30, 30)
//     seasonal, (30, 30) annual and three-year, so every matrix is max_vars by max_vars.
//
// Who writes what:
//   observed tables (*_obs_*, obs_*), triannual_on, nblocks_obs: once per run, before the first
//     pass, then read only;
//   low_bound, high_bound: set to 100000 / -100000 once, moved only in the bounds pass (pass 1);
//   working_copy, series_daily_raw, series_daily, series_daily_corrected: the pass driver at the
//     start of each period;
//   series_<scale>_raw / series_<scale> / series_<scale>_corrected of the coarser scales and
//     nblocks_period: the aggregation; afterwards the mean and SD corrections change the working
//     series in place and copy it into the corrected series, the correlation correction writes
//     the corrected series;
//   mean_model_daily, sd_model_daily, lag1_model_daily: the pass driver (SDSMOOTH) in period 1;
//   the other model (calibration) tables: the correction steps, in period 1 only; period 2 of the
//     same pass reads them unchanged;
//   current tables (*_cur_*): the correction steps that need them, in both periods.
// Model innovation matrices are stored inverted (innov_inv_*: InversionMode::inverted), observed
// ones as fitted (innov_obs_*: InversionMode::as_fitted). The lag1 tables and the extremes are
// filled by the statistics calls and read by no step.

namespace askarn {

// Value bounds and block counts.
extern RealMatrix low_bound;  // (10, 30) (period, variable); rows 1 and 2 used
extern RealMatrix high_bound;
extern int triannual_on;    // 1 when a switch of the triannual row of nesting_table is above 0
extern int nblocks_obs;     // complete three-year blocks of obs_cal
extern int nblocks_period;  // complete three-year blocks of the period in hand

// Observed statistics, from obs_cal, once per run.
extern Array<float, 3> mean_obs_daily;  // (30, 13, 31) (variable, month, day)
extern Array<float, 3> sd_obs_daily;
extern Array<float, 3> lag1_obs_daily;
extern Array<float, 4> coef_obs_daily;  // (13, 31, 30, 30) (month, day, variable, variable)
extern Array<float, 4> innov_obs_daily;
extern Array<float, 3> obs_monthly;   // (variable, year, month)
extern Array<float, 3> obs_seasonal;  // (variable, year, season)
extern RealMatrix obs_annual;         // (variable, year)
extern RealMatrix obs_triannual;      // (variable, block)
extern RealMatrix mean_obs_monthly;   // (30, 13) (variable, month)
extern RealMatrix sd_obs_monthly;
extern RealMatrix lag1_obs_monthly;
extern Array<float, 3> coef_obs_monthly;  // (13, 30, 30) (month, variable, variable)
extern Array<float, 3> innov_obs_monthly;
extern RealMatrix mean_obs_seasonal;  // (30, 6) (variable, season)
extern RealMatrix sd_obs_seasonal;
extern RealMatrix lag1_obs_seasonal;
extern Array<float, 3> coef_obs_seasonal;  // (6, 30, 30) (season, variable, variable)
extern Array<float, 3> innov_obs_seasonal;
extern RealVector mean_obs_annual;  // (30)
extern RealVector sd_obs_annual;
extern RealVector lag1_obs_annual;
extern RealMatrix coef_obs_annual;  // (30, 30)
extern RealMatrix innov_obs_annual;
extern RealVector mean_obs_triannual;  // (30)
extern RealVector sd_obs_triannual;
extern RealVector lag1_obs_triannual;
extern RealMatrix coef_obs_triannual;  // (30, 30)
extern RealMatrix innov_obs_triannual;

// The working copy and the three series of each time scale for the period in hand: uncorrected
// (_raw, ratio divisor), working (input and output of the mean and SD corrections) and corrected
// (_corrected, the scale's result: source of the next aggregation and ratio dividend). For
// monthly data the daily series hold one value per month in day slot 1.
extern DataArray working_copy;              // (variable, year, month, day)
extern DataArray series_daily_raw;          //
extern DataArray series_daily;              //
extern DataArray series_daily_corrected;    //
extern Array<float, 3> series_monthly_raw;  // (variable, year, month)
extern Array<float, 3> series_monthly;
extern Array<float, 3> series_monthly_corrected;
extern Array<float, 3> series_seasonal_raw;  // (variable, year, season)
extern Array<float, 3> series_seasonal;
extern Array<float, 3> series_seasonal_corrected;
extern RealMatrix series_annual_raw;  // (variable, year)
extern RealMatrix series_annual;
extern RealMatrix series_annual_corrected;
extern RealMatrix series_triannual_raw;  // (variable, block)
extern RealMatrix series_triannual;
extern RealMatrix series_triannual_corrected;

// Calibration statistics of the model, estimated in period 1 of every pass, used by period 2.
extern Array<float, 3> mean_model_daily;  // (30, 13, 31)
extern Array<float, 3> sd_model_daily;
extern Array<float, 3> lag1_model_daily;
extern Array<float, 4> coef_model_daily;  // (13, 31, 30, 30)
extern Array<float, 4> innov_inv_model_daily;
extern RealMatrix mean_model_monthly;  // (30, 13)
extern RealMatrix sd_model_monthly;
extern RealMatrix lag1_model_monthly;
extern Array<float, 3> coef_model_monthly;  // (13, 30, 30)
extern Array<float, 3> innov_inv_model_monthly;
extern RealMatrix mean_model_seasonal;  // (30, 6)
extern RealMatrix sd_model_seasonal;
extern RealMatrix lag1_model_seasonal;
extern Array<float, 3> coef_model_seasonal;  // (6, 30, 30)
extern Array<float, 3> innov_inv_model_seasonal;
extern RealVector mean_model_annual;  // (30)
extern RealVector sd_model_annual;
extern RealVector lag1_model_annual;
extern RealVector mean_model_triannual;
extern RealVector sd_model_triannual;
extern RealVector lag1_model_triannual;
extern RealMatrix coef_model_annual;  // (30, 30)
extern RealMatrix innov_inv_model_annual;
extern RealMatrix coef_model_triannual;
extern RealMatrix innov_inv_model_triannual;

// Current statistics of the working series; the annual set serves the annual and the three-year
// corrections alike.
extern Array<float, 3> mean_cur_daily;  // (30, 13, 31)
extern Array<float, 3> sd_cur_daily;
extern Array<float, 3> lag1_cur_daily;
extern RealMatrix mean_cur_monthly;  // (30, 13)
extern RealMatrix sd_cur_monthly;
extern RealMatrix lag1_cur_monthly;
extern RealMatrix mean_cur_seasonal;  // (30, 6)
extern RealMatrix sd_cur_seasonal;
extern RealMatrix lag1_cur_seasonal;
extern RealVector mean_cur_annual;  // (30)
extern RealVector sd_cur_annual;
extern RealVector lag1_cur_annual;

// Extremes returned by the statistics calls; read by no step. Each (30).
extern RealVector min_obs_daily, max_obs_daily;
extern RealVector min_obs_monthly, max_obs_monthly;
extern RealVector min_obs_seasonal, max_obs_seasonal;
extern RealVector min_obs_annual, max_obs_annual;
extern RealVector min_obs_triannual, max_obs_triannual;
extern RealVector min_model_daily, max_model_daily;
extern RealVector min_model_monthly, max_model_monthly;
extern RealVector min_model_seasonal, max_model_seasonal;
extern RealVector min_model_annual, max_model_annual;
extern RealVector min_model_triannual, max_model_triannual;
extern RealVector min_cur, max_cur;

// The three series of each time scale as the correction layer sees them.
inline ScaleSeries<4> daily_series() {
  return {series_daily_raw, series_daily, series_daily_corrected};
}
inline ScaleSeries<3> monthly_series() {
  return {series_monthly_raw, series_monthly, series_monthly_corrected};
}
inline ScaleSeries<3> seasonal_series() {
  return {series_seasonal_raw, series_seasonal, series_seasonal_corrected};
}
inline ScaleSeries<2> annual_series() {
  return {series_annual_raw, series_annual, series_annual_corrected};
}
inline ScaleSeries<2> triannual_series() {
  return {series_triannual_raw, series_triannual, series_triannual_corrected};
}

// The bounds of the period in hand as a correction at time_scale applies them: only the finest
// scale of the data clips.
inline StepBounds step_bounds(const CoreSettings& settings, const PassPosition& at,
                              int time_scale) {
  return {low_bound, high_bound, at.period,
          clips_at(time_scale, settings.data_kind, ClipScales::finest_only)};
}

// Gives every array above its extents (listed at the top; nvar variables and nyears year indices
// for the series, nyears being the longest of the three data sets) and sets everything to zero,
// the pass driver values included. Ends the run when
// nvar or nyears lies outside the capacities.
void allocate_core_state(int nvar, int nyears);

// The clipping rule of the corrections at the finest time scale and of the combination
// (clip_to_bounds of the correction layer) on low_bound and high_bound.
inline float clip_to_bounds(float value, int in_period, int variable) {
  return ::clip_to_bounds(value, low_bound, high_bound, in_period, variable);
}

}  // namespace askarn
