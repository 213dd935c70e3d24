#pragma once
#include "common/array.h"

// Additive quantile mapping of the working series of time scale time_scale (1 daily, 2 monthly,
// 3 seasonal, 4 annual, 5 triannual) in period (1 calibration, 2 validation). Each value x is
// placed in the sorted working sample T of its cell by its exceedance position p (r / (n + 1) at
// rank r, linear between ranks); the values yO and yC at p in the observed sample O and in the
// calibration sample C are read, and x becomes x + yO - yC, clipped to the period's value bounds
// (except at the monthly scale with daily data). The calibration period builds C and T from its
// working series; the validation period builds T and reuses C. In the calibration period the
// seasonal, annual and triannual scales also replace their calibration statistics set with that
// of the working series as the step finds it. A value whose T, C or O sample is empty is left
// unchanged. Does nothing when nesting_table(time_scale, 2) is 0.
//
// Called by the pass driver in every correction pass (the extra pass included), period 1 then 2:
// daily as step 2 (after the daily mean correction), monthly, seasonal and annual as the second
// half of steps 6, 10 and 14 (right after correct_sd of the same scale), triannual as step 18
// (after the triannual mean correction).
void correct_distribution(int time_scale, int period, const IntMatrix& nesting_table, int nvar,
                          int data_kind, int window_half_width, const IntVector& days_in_month,
                          const IntVector& calendar_switch, const IntMatrix& month_length_table,
                          int months_per_year, int nseasons, int nyears_obs_cal,
                          int nyears_model_cal, int base_year_model_cal, int nyears_model_val,
                          int base_year_model_val);
