#pragma once
#include "common/array.h"

// The correction core's entry, the same in both programs and bound to the core of the program
// being built. Reads obs_cal and replaces model_cal (year indices 1 to nyears_model_cal) and
// model_val (1 to nyears_model_val), variables 1 to nvar, with corrected values. Changes none of
// its arguments; seed and debug_print are not read. Returns at once when the 25 switches of
// nesting_table add up to 0.
void STANDARDISE(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                 int nyears_model_cal, int nvar, int window_half_width,
                 const IntMatrix& nesting_table, int data_kind, int n_iterations,
                 int nyears_model_val, int base_year_model_val, const IntVector& calendar_switch,
                 const IntMatrix& month_length_table, const IntMatrix& season_months,
                 const IntVector& months_in_season, int nseasons, int months_per_year,
                 float missing_value, int debug_print, const RealVector& lower_limit,
                 const RealVector& upper_limit, const RealVector& threshold,
                 const IntVector& threshold_switch, int seed);
