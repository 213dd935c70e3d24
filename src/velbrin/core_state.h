#pragma once
#include "common/array.h"
#include "correction/observed_statistics.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"
#include "correction/value_bounds.h"

namespace velbrin {

// Storage of the Velbrin correction core, shared by STANDARDISE and the correction steps it calls.
// The settings of the run (CoreSettings) and the position of a step (PassPosition) reach every
// step as arguments; this storage holds only what the steps compute.
//
// How a unit uses it: include this header and read or write the objects of namespace velbrin
// below directly; there is one instance of each for the whole run. allocate_core_state() sizes
// every array from the run's settings (variables 1..nvar, year indices or blocks 1..the longest of
// the three data sets) once, at the core's entry, and fills it with zeros; nothing is allocated
// afterwards. The statistics sets keep all max_vars variable slots (the across-year statistics
// clear every slot). Cells keep their fixed extents: months 1..13, days 1..31, seasons 1..6. Every
// index is 1-based and bounds-checked. "Period" p is 1 (calibration, model_cal) or 2 (validation,
// model_val).
//
// Who writes what:
//   bound_*: set wide open by the pass driver, moved only by the bounds pass (pass 1);
//   observed family (obs_*), triannual_on, n_blocks_obs: once per run, before the first pass,
//     then read only;
//   working_copy / working_day: the pass driver at the start of each period;
//   aggregate_* / working_* of the coarser scales, n_blocks_model, n_blocks_cal: the aggregation;
//   afterwards the mean, SD, distribution and correlation corrections change working_* in place
//   (Velbrin's result series is its working series);
//   cal_stats_day: the pass driver in period 1; the other calibration and current members: the
//   steps that use them;
//   cdf_* quantile tables (quantile_tables.h): the observed statistics and the daily
//   distribution correction.
// Data and statistics are single precision; lag-1 model records of model data hold the inverted
// innovation matrix (InversionMode::inverted), observed ones the matrix as fitted.

// Statistics of one time scale: mean, population SD and lag-1 autocorrelation per variable and
// cell (Rank 3: (variable, month, day); 2: (variable, month or season); 1: (variable)), and the
// extremes per variable.
template <int Rank>
struct StatisticsSet {
  Array<float, Rank> mean;
  Array<float, Rank> sd;
  Array<float, Rank> lag1;
  RealVector minimum;
  RealVector maximum;
};

// Lag-1 model of one time scale: coefficient matrices A and innovation matrices B (or their
// inverses) per cell. Rank 4: (month, day, i, j); 3: (month or season, i, j); 2: (i, j).
template <int Rank>
struct Lag1ModelRecord {
  Array<float, Rank> coefficient;
  Array<float, Rank> innovation;
};

// The statistics set or lag-1 model record as the tables the correction layer fills.
template <int Rank>
StatisticsTables<Rank> view(StatisticsSet<Rank>& set) {
  return {set.mean, set.sd, set.lag1, set.minimum, set.maximum};
}
template <int Rank>
Lag1Tables<Rank> view(Lag1ModelRecord<Rank>& record) {
  return {record.coefficient, record.innovation};
}

using DayStatistics = StatisticsSet<3>;
using CellStatistics = StatisticsSet<2>;    // months or seasons
using SeriesStatistics = StatisticsSet<1>;  // annual or three-year series

// Core-wide scalars and tables.
extern RealMatrix bound_low;  // (10, nvar) indexed (period, variable); rows 1 and 2 used
extern RealMatrix bound_high;
extern int triannual_on;    // 1 when a triannual switch of nesting_table is above 0
extern int n_blocks_obs;    // complete three-year blocks of obs_cal (0 when triannual_on is 0)
extern int n_blocks_model;  // of the period being corrected
extern int n_blocks_cal;    // of the calibration period

// Reference and working series of the period being corrected. For monthly data the daily pair
// holds one value per month in day slot 1.
extern DataArray working_copy;            // (variable, year index, month, day)
extern DataArray working_day;             //
extern Array<float, 3> aggregate_month;   // (variable, year index, month)
extern Array<float, 3> working_month;     //
extern Array<float, 3> aggregate_season;  // (variable, year index, season)
extern Array<float, 3> working_season;    //
extern RealMatrix aggregate_year;         // (variable, year index)
extern RealMatrix working_year;           //
extern RealMatrix aggregate_triannual;    // (variable, block)
extern RealMatrix working_triannual;      //

// Observed family, from obs_cal.
extern Array<float, 3> obs_month;   // (variable, year index, month)
extern Array<float, 3> obs_season;  // (variable, year index, season)
extern RealMatrix obs_year;         // (variable, year index)
extern RealMatrix obs_triannual;    // (variable, block)
extern DayStatistics obs_stats_day;
extern CellStatistics obs_stats_month;
extern CellStatistics obs_stats_season;
extern SeriesStatistics obs_stats_year;
extern SeriesStatistics obs_stats_triannual;
extern Lag1ModelRecord<4> obs_lag1_model_day;
extern Lag1ModelRecord<3> obs_lag1_model_month;
extern Lag1ModelRecord<3> obs_lag1_model_season;
extern Lag1ModelRecord<2> obs_lag1_model_year;
extern Lag1ModelRecord<2> obs_lag1_model_triannual;

// Calibration family, re-estimated in period 1 of every pass, read by period 2.
extern DayStatistics cal_stats_day;
extern CellStatistics cal_stats_month;
extern CellStatistics cal_stats_season;
extern SeriesStatistics cal_stats_year;
extern SeriesStatistics cal_stats_triannual;
extern Lag1ModelRecord<4> cal_lag1_model_day;
extern Lag1ModelRecord<3> cal_lag1_model_month;
extern Lag1ModelRecord<3> cal_lag1_model_season;
extern Lag1ModelRecord<2> cal_lag1_model_year;
extern Lag1ModelRecord<2> cal_lag1_model_triannual;

// Current family: statistics of the working series as they stand when a step needs them.
extern DayStatistics cur_stats_day;
extern CellStatistics cur_stats_month;
extern CellStatistics cur_stats_season;
extern SeriesStatistics cur_stats_year;
extern SeriesStatistics cur_stats_triannual;

// Sorted samples (descending, rank 1 the largest) of the coarser scales, indexed (variable, month
// or season, rank) or (variable, rank); the daily samples live in the quantile tables, their sizes
// per calendar day (month, day) here.
extern IntMatrix obs_day_sample_size;  // (13, 31)
extern IntMatrix cal_day_sample_size;
extern IntMatrix cur_day_sample_size;
extern Array<float, 3> obs_sorted_month;  // (variable, 13, rank)
extern Array<float, 3> cal_sorted_month;
extern Array<float, 3> cur_sorted_month;
extern Array<float, 3> obs_sorted_season;  // (variable, 6, rank)
extern Array<float, 3> cal_sorted_season;
extern Array<float, 3> cur_sorted_season;
extern RealMatrix obs_sorted_year;  // (variable, rank)
extern RealMatrix cal_sorted_year;
extern RealMatrix cur_sorted_year;
extern RealMatrix obs_sorted_triannual;  // (variable, rank)
extern RealMatrix cal_sorted_triannual;
extern RealMatrix cur_sorted_triannual;

// Sizes every array above for nvar variables and nyears year indices (the longest of the three
// data sets; blocks and ranks use the same extent) and sets everything to zero, the scalars
// included. Ends the run when nvar or nyears lies outside the capacities.
void allocate_core_state(int nvar, int nyears);

// The clipping rule of every correction step (clip_to_bounds of the correction layer) on the
// bounds of the given period and variable.
inline float clip_to_bounds(float value, int period, int variable) {
  return ::clip_to_bounds(value, bound_low, bound_high, period, variable);
}

// The bounds of the period as a correction at time_scale applies them: every scale clips but the
// monthly one of daily data.
inline StepBounds step_bounds(const CoreSettings& settings, const PassPosition& at,
                              int time_scale) {
  return {bound_low, bound_high, at.period,
          clips_at(time_scale, settings.data_kind, ClipScales::all_but_monthly_of_daily_data)};
}

// The reference and working series of each time scale as the correction layer sees them; the
// result series is the working series, corrected in place.
inline ScaleSeries<4> day_series() { return {working_copy, working_day, working_day}; }
inline ScaleSeries<3> month_series() { return {aggregate_month, working_month, working_month}; }
inline ScaleSeries<3> season_series() { return {aggregate_season, working_season, working_season}; }
inline ScaleSeries<2> year_series() { return {aggregate_year, working_year, working_year}; }
inline ScaleSeries<2> triannual_series() {
  return {aggregate_triannual, working_triannual, working_triannual};
}

}  // namespace velbrin
