#include "common/standardise.h"

#include "askarn/aggregation.h"
#include "askarn/bounds_pass.h"
#include "askarn/combination.h"
#include "askarn/core_state.h"
#include "askarn/correlation_correction.h"
#include "askarn/mean_correction.h"
#include "askarn/observed_stats.h"
#include "askarn/sd_correction.h"
#include "common/codes.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "correction/core_checks.h"
#include "correction/core_settings.h"
#include "correction/day_source.h"
#include "correction/pass_plan.h"
#include "correction/value_bounds.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_stats.h"

// Askarn's correction core: the gate, the observed statistics, then n_passes passes over the
// calibration and the validation period. Pass 1 only sets the value bounds; every later pass
// corrects mean, SD and correlations scale by scale, from daily to triannual, each coarser scale
// aggregated from the corrected finer one, and writes the combined correction back into
// model_cal and model_val.

namespace askarn {
namespace {

// Starts the period in hand from its model data: the working copy as it stands, and the three
// daily series with every value at or below missing_value raised to missing_value.
void form_working_copy(const CoreSettings& s, const PassPosition& at, const DataArray& model) {
  const float missing_value = s.missing_value;
  for (int v = 1; v <= s.nvar; ++v) {
    for (int i = 1; i <= at.nyears; ++i) {
      for (int j = 1; j <= s.months_per_year; ++j) {
        const int month_days = s.month_length(at.period, at.base_year, i, j);
        for (int k = 1; k <= month_days; ++k) {
          const float x = model(v, i, j, k);
          working_copy(v, i, j, k) = x;
          const float raw = x > missing_value ? x : missing_value;
          series_daily_raw(v, i, j, k) = raw;
          series_daily(v, i, j, k) = raw;
          series_daily_corrected(v, i, j, k) = raw;
        }
      }
    }
  }
}

// The three corrections of time scale t in their order; each checks its own switch, the
// correlation one also the extra pass.
void correct_scale(const CoreSettings& s, const PassPosition& at, int t) {
  correct_mean(s, at, t);
  correct_sd(s, at, t);
  correct_correlation(s, at, t);
}

void run_period(const CoreSettings& s, const PassPosition& at) {
  form_working_copy(s, at, at.period == 1 ? model_cal : model_val);
  if (s.data_kind == 0 && at.period == 1) {
    SDSMOOTH(series_daily_raw, mean_model_daily, sd_model_daily, lag1_model_daily,
             s.window_half_width, s.nvar, s.days_in_month, at.nyears, at.base_year, at.period,
             s.calendar_switch, s.month_length_table, s.missing_value, min_model_daily,
             max_model_daily, s.months_per_year);
    fill_lacking_days(calibration_day_source(s), s.nvar, mean_model_daily, sd_model_daily,
                      lag1_model_daily);
  }

  if (at.pass == 1) {
    if (s.data_kind != 0) aggregate_months(s, at);
    bounds_pass(s, at);
    return;
  }

  if (s.data_kind == 0) correct_scale(s, at, TimeScale::daily);
  aggregate_months(s, at);
  correct_scale(s, at, TimeScale::monthly);
  aggregate_seasons(s, at);
  correct_scale(s, at, TimeScale::seasonal);
  aggregate_years(s, at);
  correct_scale(s, at, TimeScale::annual);
  aggregate_blocks(s, at);
  correct_scale(s, at, TimeScale::triannual);
  combine_and_write_back(s, at);
}

}  // namespace
}  // namespace askarn

void STANDARDISE(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                 int nyears_model_cal, int nvar, int window_half_width,
                 const IntMatrix& nesting_table, int data_kind, int n_iterations,
                 int nyears_model_val, int base_year_model_val, const IntVector& calendar_switch,
                 const IntMatrix& month_length_table, const IntMatrix& season_months,
                 const IntVector& months_in_season, int nseasons, int months_per_year,
                 float missing_value, int debug_print, const RealVector& lower_limit,
                 const RealVector& upper_limit, const RealVector& threshold,
                 const IntVector& threshold_switch, int seed) {
  using namespace askarn;
  if (nesting_switches_sum_to_zero(nesting_table)) return;

  const CoreSettings settings =
      core_settings(base_year_obs_cal, base_year_model_cal, nyears_obs_cal, nyears_model_cal, nvar,
                    window_half_width, nesting_table, data_kind, n_iterations, nyears_model_val,
                    base_year_model_val, calendar_switch, month_length_table, season_months,
                    months_in_season, nseasons, months_per_year, missing_value, debug_print,
                    lower_limit, upper_limit, threshold, threshold_switch, seed);
  allocate_core_state(nvar, check_core_settings(settings));

  start_bounds(low_bound, high_bound);
  form_observed_statistics(settings);

  run_passes(settings, [&](const PassPosition& at) { run_period(settings, at); });
}
