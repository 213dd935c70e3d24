#pragma once
#include "common/array.h"
#include "correction/aggregation.h"
#include "correction/core_settings.h"

// The observed statistics of obs_cal, the same in both cores: formed once per run, before the
// first pass, into tables the core owns and names its own way.

// The tables of one statistics call: mean, population SD and lag-1 autocorrelation per variable
// and cell (Rank 3: (variable, month, day); 2: (variable, month or season); 1: (variable)), and
// the extremes per variable.
template <int Rank>
struct StatisticsTables {
  Array<float, Rank>& mean;
  Array<float, Rank>& sd;
  Array<float, Rank>& lag1;
  RealVector& minimum;
  RealVector& maximum;
};

// The lag-1 model of one time scale: coefficient and innovation matrices per cell. Rank 4:
// (month, day, i, j); 3: (month or season, i, j); 2: (i, j).
template <int Rank>
struct Lag1Tables {
  Array<float, Rank>& coefficient;
  Array<float, Rank>& innovation;
};

// Where the observed statistics go, scale by scale: the aggregates (the daily ones are obs_cal
// itself), the statistics and the lag-1 models.
struct ObservedTables {
  StatisticsTables<3> day;
  Lag1Tables<4> lag1_day;
  Array<float, 3>& month_series;  // (variable, year index, month)
  StatisticsTables<2> month;
  Lag1Tables<3> lag1_month;
  Array<float, 3>& season_series;  // (variable, year index, season)
  StatisticsTables<2> season;
  Lag1Tables<3> lag1_season;
  RealMatrix& year_series;  // (variable, year index)
  StatisticsTables<1> year;
  Lag1Tables<2> lag1_year;
  RealMatrix& triannual_series;  // (variable, block)
  StatisticsTables<1> triannual;
  Lag1Tables<2> lag1_triannual;
};

// What the observed statistics leave to the pass driver.
struct ObservedSummary {
  int triannual_on;  // 1 when a triannual switch of nesting_table is above 0
  int n_blocks;      // complete three-year blocks of obs_cal (0 when triannual_on is 0)
};

// The observed statistics of obs_cal (data set obs_cal) at all five time scales, with the lag-1
// models fitted as_fitted:
//   daily data only: the calendar-day statistics (SDSMOOTH) and lag-1 models (C_G_CORL_DAILY);
//   aggregates: month means of the valid days, their seasonal and annual means and, when the
//     triannual scale is on, the means of the complete three-year blocks, added as block_sum says
//     (missing ones missing_aggregate, left out of every statistic);
//   monthly, seasonal and annual statistics (AVSDS, AVSDY) and lag-1 models (C_G_CORL_SEASON,
//     C_G_CORL_YEAR); the three-year ones only when the triannual scale is on.
// Prints the triannual warning (triannual scale on and fewer than 40 observed years). Ends the
// run as check_observed_cover says and for a triannual scale switched on with fewer than 3
// observed years.
ObservedSummary form_observed_statistics(const CoreSettings& settings, BlockSum block_sum,
                                         ObservedTables& tables);

// Ends the run, naming the variable, the observed calibration data and what is empty, when a
// variable 1..nvar of obs has no valid value (above settings.missing_value) at all in any year for
// some statistic the run needs: a calendar day (daily data: the days d - w .. d + w of the month,
// w the window half-width), a month, a season or the year of tables' aggregates, or, with the
// triannual scale on, the three-year blocks (none of the n_blocks valid).
void check_observed_cover(const CoreSettings& settings, const DataArray& obs,
                          const ObservedTables& tables, bool triannual, int n_blocks);
