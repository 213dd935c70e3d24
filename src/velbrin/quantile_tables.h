#pragma once
#include "common/array.h"

namespace velbrin {

// The quantile tables: per variable and calendar day the sorted moving-window sample of one daily
// series, in descending order (rank 1 the largest). Indexed (rank, variable, month, day) with the
// rank fastest, so that one calendar day's sample is contiguous. Each table is sized from the run
// when it is first filled (ranks up to the longest sample of the fill, variables up to nvar) and
// grows only when a later fill needs more; ranks beyond a calendar day's sample size hold 0.
//   cdf_model_cal  selector 1: the calibration period's daily working series (both periods read it)
//   cdf_working    selector 2: the daily working series of the period being corrected
//   cdf_obs        selector 3: obs_cal, filled once per run before the first pass
extern Array<float, 4> cdf_model_cal;
extern Array<float, 4> cdf_working;
extern Array<float, 4> cdf_obs;

// Clears the table chosen by selector (1 cdf_model_cal, 2 cdf_working, 3 cdf_obs; any other value
// fills none) and fills it with the sorted moving-window sample of every variable 1..nvar and
// calendar day of data set data_set's calendar: the days d - w .. d + w of every year index
// 1..nyears, shifted across month and year ends, left out where they fall outside the years; in
// the standard calendar February 29 pools the leap years only. No value is left out for its value.
// sample_size(m, d) receives each calendar day's sample size; entries of days outside the
// calendar keep their content. work_x holds the last sample built. A sample of more than
// max_window_values values ends the run.
// Called by the observed statistics (selector 3, data set 3, daily data only) and by the daily
// distribution correction (selector 1 in the calibration period, selector 2 in every period).
void CDFSMOOTH(const DataArray& series, IntMatrix& sample_size, int window_half_width, int nvar,
               const IntVector& days_in_month, int nyears, int base_year, int months_per_year,
               int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
               int selector);

// Sorts, per variable 1..nvar and month or season j = 1..count, aggregates(v, 1..nyears, j) in
// descending order into sorted(v, j, 1..nyears); ranks beyond nyears are not written.
// aggregates is (variable, year index, month or season), sorted (variable, month or season, rank);
// var_extent, year_extent and extent are the capacities the caller declares (30, 150, 13 for
// months, 30, 150, 6 for seasons). Called by the observed statistics and by the monthly and
// seasonal distribution corrections.
void CDFMS(const Array<float, 3>& aggregates, int nvar, int nyears, Array<float, 3>& sorted,
           int count, int var_extent, int year_extent, int extent);

// Sorts, per variable 1..nvar, series(v, 1..nyears) in descending order into sorted(v, 1..nyears);
// for a three-year series nyears is its number of blocks. Ranks beyond nyears are not written.
// Called by the observed statistics and by the annual and triannual distribution corrections.
void CDFY(const RealMatrix& series, int nvar, int nyears, RealMatrix& sorted, int var_extent,
          int year_extent);

}  // namespace velbrin
