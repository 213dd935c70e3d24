#pragma once
#include "common/array.h"
#include "correction/core_settings.h"

namespace askarn {

// The observed statistics of obs_cal (data set 3), formed once per run before the first pass with
// the lag-1 models as fitted, from settings:
//   daily data only: mean_obs_daily, sd_obs_daily, lag1_obs_daily (SDSMOOTH) and coef_obs_daily,
//     innov_obs_daily (C_G_CORL_DAILY);
//   aggregates obs_monthly (mean of the valid days of each month), obs_seasonal, obs_annual and,
//     when triannual_on, obs_triannual over nblocks_obs complete three-year blocks;
//   monthly, seasonal and annual statistics (AVSDS, AVSDY) and lag-1 models (C_G_CORL_SEASON,
//     C_G_CORL_YEAR); the three-year ones only when triannual_on.
// Sets triannual_on and nblocks_obs and prints the triannual warning (a positive triannual switch
// and fewer than 40 observed years). Ends the run for an observed month without a valid value and
// for a triannual scale switched on with fewer than 3 observed years.
void form_observed_statistics(const CoreSettings& settings);

}  // namespace askarn
