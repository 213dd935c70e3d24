#pragma once
#include "correction/core_settings.h"

namespace velbrin {

// The observed statistics of obs_cal at all five time scales, formed once per run before the
// first pass (form_observed_statistics of the correction layer, block means added in double
// precision), and Velbrin's sorted samples of them:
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
void form_observed_statistics(const CoreSettings& settings);

}  // namespace velbrin
