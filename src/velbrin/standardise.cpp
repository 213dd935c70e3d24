#include "common/standardise.h"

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
#include "velbrin/aggregation.h"
#include "velbrin/bounds_pass.h"
#include "velbrin/combination.h"
#include "velbrin/core_state.h"
#include "velbrin/correlation_correction.h"
#include "velbrin/distribution_correction.h"
#include "velbrin/mean_correction.h"
#include "velbrin/observed_stats.h"
#include "velbrin/sd_correction.h"

// Velbrin's correction core: the gate, the observed statistics, then pass_count passes over the
// calibration and the validation period. Pass 1 only sets the value bounds; every later pass
// corrects the working series scale by scale, from daily to triannual, and writes the combined
// correction back into model_cal and model_val.

namespace velbrin {
namespace {

// Starts a period from its model data: values above missing_value as they are, every other value
// as missing_value, in both working_copy and working_day.
void form_working_copy(const CoreSettings& s, const PassPosition& at, const DataArray& model) {
  for (int y = 1; y <= at.nyears; ++y) {
    for (int m = 1; m <= s.months_per_year; ++m) {
      const int length = s.month_length(at.period, at.base_year, y, m);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= s.nvar; ++v) {
          const float x = model(v, y, m, d);
          const float value = x > s.missing_value ? x : s.missing_value;
          working_copy(v, y, m, d) = value;
          working_day(v, y, m, d) = value;
        }
      }
    }
  }
}

// One period of a pass: the working copy, the calibration period's calendar-day statistics, then
// either the bounds (pass 1) or the steps of a correction pass in their order, each coarser scale
// starting from its aggregation of the scale below, and the write-back.
void run_period(const CoreSettings& s, const PassPosition& at) {
  form_working_copy(s, at, at.period == 1 ? model_cal : model_val);
  if (s.data_kind == 0 && at.period == 1) {
    SDSMOOTH(working_copy, cal_stats_day.mean, cal_stats_day.sd, cal_stats_day.lag1,
             s.window_half_width, s.nvar, s.days_in_month, at.nyears, at.base_year,
             DataSetNumber::model_cal, s.calendar_switch, s.month_length_table, s.missing_value,
             cal_stats_day.minimum, cal_stats_day.maximum, s.months_per_year);
    fill_lacking_days(calibration_day_source(s), s.nvar, cal_stats_day.mean, cal_stats_day.sd,
                      cal_stats_day.lag1);
  }

  if (at.pass == 1) {
    if (s.data_kind != 0) aggregate_months(s, at);
    bounds_pass(s, at);
    return;
  }

  const IntMatrix& nt = s.nesting_table;
  const int sd = CorrectionType::sd_or_distribution;
  // Daily scale (daily data only): mean, distribution, correlation.
  if (s.data_kind == 0) {
    correct_mean(s, at, TimeScale::daily);
    correct_distribution(s, at, TimeScale::daily);
    correct_correlation(s, at, TimeScale::daily);
  }
  // Monthly, seasonal and annual scales: aggregation, mean, SD then distribution, correlation.
  aggregate_months(s, at);
  correct_mean(s, at, TimeScale::monthly);
  if (nt(TimeScale::monthly, sd) != 0) {
    correct_sd(s, at, TimeScale::monthly);
    correct_distribution(s, at, TimeScale::monthly);
  }
  correct_correlation(s, at, TimeScale::monthly);
  aggregate_seasons(s, at);
  correct_mean(s, at, TimeScale::seasonal);
  if (nt(TimeScale::seasonal, sd) != 0) {
    correct_sd(s, at, TimeScale::seasonal);
    correct_distribution(s, at, TimeScale::seasonal);
  }
  correct_correlation(s, at, TimeScale::seasonal);
  aggregate_years(s, at);
  correct_mean(s, at, TimeScale::annual);
  if (nt(TimeScale::annual, sd) != 0) {
    correct_sd(s, at, TimeScale::annual);
    correct_distribution(s, at, TimeScale::annual);
  }
  correct_correlation(s, at, TimeScale::annual);
  // Triannual scale: aggregation, mean, distribution (no SD correction), correlation; they run on
  // their switches whatever triannual_on is.
  aggregate_blocks(s, at);
  correct_mean(s, at, TimeScale::triannual);
  correct_distribution(s, at, TimeScale::triannual);
  correct_correlation(s, at, TimeScale::triannual);
  // One combined factor per value, written back into the model data.
  combine_and_write_back(s, at);
}

}  // namespace
}  // namespace velbrin

void STANDARDISE(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                 int nyears_model_cal, int nvar, int window_half_width,
                 const IntMatrix& nesting_table, int data_kind, int n_iterations,
                 int nyears_model_val, int base_year_model_val, const IntVector& calendar_switch,
                 const IntMatrix& month_length_table, const IntMatrix& season_months,
                 const IntVector& months_in_season, int nseasons, int months_per_year,
                 float missing_value, int debug_print, const RealVector& lower_limit,
                 const RealVector& upper_limit, const RealVector& threshold,
                 const IntVector& threshold_switch, int seed) {
  using namespace velbrin;
  if (nesting_switches_sum_to_zero(nesting_table)) return;

  const CoreSettings settings =
      core_settings(base_year_obs_cal, base_year_model_cal, nyears_obs_cal, nyears_model_cal, nvar,
                    window_half_width, nesting_table, data_kind, n_iterations, nyears_model_val,
                    base_year_model_val, calendar_switch, month_length_table, season_months,
                    months_in_season, nseasons, months_per_year, missing_value, debug_print,
                    lower_limit, upper_limit, threshold, threshold_switch, seed);
  allocate_core_state(nvar, check_core_settings(settings));

  start_bounds(bound_low, bound_high);
  form_observed_statistics(settings);

  run_passes(settings, [&](const PassPosition& at) { run_period(settings, at); });
}
