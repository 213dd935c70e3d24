#pragma once
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// The bounds pass (pass 1) of the period in hand. Nothing here writes the model data.

// Daily data: series_daily = series_daily_corrected := (series_daily_raw - mean_model_daily) x
// sd_obs_daily / sd_model_daily + mean_obs_daily for every day of the period's calendar, missing
// days included. A calendar day whose model SD is 0 (no pair of valid consecutive days in its
// window, or only equal values) is shifted onto the observed mean without rescaling.
void standardise_daily(const CoreSettings& settings, const PassPosition& at);

// Monthly data: in period 1 first the model's monthly statistics (AVSDS of series_monthly_raw);
// then series_monthly = series_monthly_corrected := (series_monthly_raw - mean_model_monthly) x
// sd_obs_monthly / sd_model_monthly + mean_obs_monthly.
void standardise_monthly(const CoreSettings& settings, const PassPosition& at);

// Row `period` of low_bound and high_bound: widened to every standardised value -/+ three
// observed SDs of its cell (daily data: only days valid in the working copy, reached as the
// working-copy value times its standardisation ratio; monthly data: every month), then narrowed
// to lower_limit and upper_limit.
void set_value_bounds(const CoreSettings& settings, const PassPosition& at);

// The bounds pass of one period: standardise_daily (daily data) or standardise_monthly (monthly
// data, whose monthly series the caller has aggregated), then set_value_bounds.
void bounds_pass(const CoreSettings& settings, const PassPosition& at);

}  // namespace askarn
