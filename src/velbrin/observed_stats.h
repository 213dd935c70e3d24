#pragma once
#include "common/array.h"

// The observed statistics of obs_cal (data set 3) at all five time scales, formed once per run
// before the first pass, with the core's inversion_mode (0):
//   daily (daily data only): obs_stats_day (SDSMOOTH), cdf_obs with obs_day_sample_size
//     (CDFSMOOTH), obs_lag1_model_day (C_G_CORL_DAILY);
//   aggregates obs_month (mean of the valid days), obs_season, obs_year and, when triannual_on,
//     obs_triannual over n_blocks_obs complete three-year blocks;
//   monthly, seasonal, annual: sorted samples (CDFMS, CDFY), statistics sets (AVSDS, AVSDY) and
//     lag-1 model records (C_G_CORL_SEASON, C_G_CORL_YEAR);
//   triannual: obs_sorted_triannual always (empty when triannual_on is 0), obs_stats_triannual and
//     obs_lag1_model_triannual only when triannual_on is 1.
// Sets triannual_on and n_blocks_obs and prints the triannual warning (triannual scale on and
// fewer than 40 observed years). Ends the run for an observed month without a valid value and for
// a triannual scale switched on with fewer than 3 observed years.
void form_observed_statistics(int nvar, int data_kind, int window_half_width, int nyears_obs_cal,
                              int base_year_obs_cal, const IntVector& calendar_switch,
                              const IntMatrix& month_length_table, const IntMatrix& nesting_table,
                              int months_per_year, int nseasons, const IntVector& months_in_season,
                              const IntMatrix& season_months, float missing_value);
