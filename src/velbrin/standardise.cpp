#include "common/standardise.h"

#include "common/codes.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "correction/core_checks.h"
#include "correction/pass_plan.h"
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

namespace {

// Starts a period from its model data: values above missing_value as they are, every other value
// as missing_value, in both working_copy and working_day.
void form_working_copy(const DataArray& model, int data_set, int nvar, int nyears, int base_year,
                       int data_kind, const IntVector& calendar_switch,
                       const IntMatrix& month_length_table, int months_per_year,
                       float missing_value) {
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      const int length = core_month_length(data_kind, data_set, base_year, y, m, calendar_switch,
                                           month_length_table);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v) {
          const float x = model(v, y, m, d);
          const float value = x > missing_value ? x : missing_value;
          working_copy(v, y, m, d) = value;
          working_day(v, y, m, d) = value;
        }
      }
    }
  }
}

}  // namespace

void STANDARDISE(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                 int nyears_model_cal, int nvar, int window_half_width,
                 const IntMatrix& nesting_table, int data_kind, int n_iterations,
                 int nyears_model_val, int base_year_model_val, const IntVector& calendar_switch,
                 const IntMatrix& month_length_table, const IntMatrix& season_months,
                 const IntVector& months_in_season, int nseasons, int months_per_year,
                 float missing_value, int /*debug_print*/, const RealVector& lower_limit,
                 const RealVector& upper_limit, const RealVector& threshold,
                 const IntVector& threshold_switch, int /*seed*/) {
  if (nesting_switches_sum_to_zero(nesting_table)) return;

  allocate_core_state(
      nvar, check_core_settings(nvar, nyears_obs_cal, nyears_model_cal, nyears_model_val, nseasons,
                                months_per_year, months_in_season, season_months));

  bound_low.fill(100000.0f);
  bound_high.fill(-100000.0f);
  DAY(days_in_month, max_months);
  inversion_mode = InversionMode::as_fitted;
  form_observed_statistics(nvar, data_kind, window_half_width, nyears_obs_cal, base_year_obs_cal,
                           calendar_switch, month_length_table, nesting_table, months_per_year,
                           nseasons, months_in_season, season_months, missing_value);
  inversion_mode = InversionMode::inverted;
  plan_passes(nesting_table, n_iterations);

  const IntMatrix& nt = nesting_table;
  for (int pass = 1; pass <= pass_count; ++pass) {
    const bool correlations = !is_extra_pass(pass);
    for (int p = 1; p <= 2; ++p) {
      const DataArray& model = p == 1 ? model_cal : model_val;
      const int nyears = p == 1 ? nyears_model_cal : nyears_model_val;
      const int base_year = p == 1 ? base_year_model_cal : base_year_model_val;

      form_working_copy(model, p, nvar, nyears, base_year, data_kind, calendar_switch,
                        month_length_table, months_per_year, missing_value);
      if (data_kind == 0 && p == 1) {
        SDSMOOTH(working_copy, cal_stats_day.mean, cal_stats_day.sd, cal_stats_day.lag1,
                 window_half_width, nvar, days_in_month, nyears, base_year,
                 DataSetNumber::model_cal, calendar_switch, month_length_table, missing_value,
                 cal_stats_day.minimum, cal_stats_day.maximum, months_per_year);
      }

      if (pass == 1) {
        if (data_kind != 0) {
          aggregate_months(p, nvar, nyears, base_year, data_kind, calendar_switch,
                           month_length_table, months_per_year, missing_value);
        }
        bounds_pass(p, nvar, nyears, base_year, data_kind, calendar_switch, month_length_table,
                    months_per_year, missing_value, lower_limit, upper_limit);
        continue;
      }

      auto mean_step = [&](int t) {
        correct_mean(t, p, nt, nvar, data_kind, months_per_year, nseasons, nyears_model_cal,
                     base_year_model_cal, nyears_model_val, base_year_model_val, calendar_switch,
                     month_length_table, missing_value);
      };
      auto sd_step = [&](int t) {
        correct_sd(t, p, nt, nvar, data_kind, months_per_year, nseasons, nyears_model_cal,
                   nyears_model_val);
      };
      auto distribution_step = [&](int t) {
        correct_distribution(t, p, nt, nvar, data_kind, window_half_width, days_in_month,
                             calendar_switch, month_length_table, months_per_year, nseasons,
                             nyears_obs_cal, nyears_model_cal, base_year_model_cal,
                             nyears_model_val, base_year_model_val, missing_value);
      };
      auto correlation_step = [&](int t) {
        correct_correlation(t, p, pass, pass_count, cross_switch_sum, nt, nvar, data_kind,
                            window_half_width, days_in_month, calendar_switch, month_length_table,
                            months_per_year, nseasons, missing_value, nyears_model_cal,
                            base_year_model_cal, nyears_model_val, base_year_model_val);
      };

      // The steps of a correction pass, in order, each coarser scale starting from its
      // aggregation of the scale below.
      // Daily scale (daily data only): steps 1 mean, 2 distribution, 3 correlation.
      if (data_kind == 0) {
        if (nt(1, 1) != 0) mean_step(1);
        if (nt(1, 2) != 0) distribution_step(1);
        if (correlation_switched(nt, 1) && correlations) correlation_step(1);
      }
      // Monthly scale: steps 4 aggregation, 5 mean, 6 SD then distribution, 7 correlation.
      aggregate_months(p, nvar, nyears, base_year, data_kind, calendar_switch, month_length_table,
                       months_per_year, missing_value);
      if (nt(2, 1) != 0) mean_step(2);
      if (nt(2, 2) != 0) {
        sd_step(2);
        distribution_step(2);
      }
      if (correlation_switched(nt, 2) && correlations) correlation_step(2);
      // Seasonal scale: steps 8 to 11.
      aggregate_seasons(nvar, nyears, months_per_year, nseasons, months_in_season, season_months);
      if (nt(3, 1) != 0) mean_step(3);
      if (nt(3, 2) != 0) {
        sd_step(3);
        distribution_step(3);
      }
      if (correlation_switched(nt, 3) && correlations) correlation_step(3);
      // Annual scale: steps 12 to 15.
      aggregate_years(nvar, nyears, nseasons);
      if (nt(4, 1) != 0) mean_step(4);
      if (nt(4, 2) != 0) {
        sd_step(4);
        distribution_step(4);
      }
      if (correlation_switched(nt, 4) && correlations) correlation_step(4);
      // Triannual scale: steps 16 aggregation, 17 mean, 18 distribution (no SD correction),
      // 19 correlation; they run on their switches whatever triannual_on is.
      aggregate_blocks(p, nvar, nyears);
      if (nt(5, 1) != 0) mean_step(5);
      if (nt(5, 2) != 0) distribution_step(5);
      if (correlation_switched(nt, 5) && correlations) correlation_step(5);
      // Step 20: one combined factor per value, written back into the model data.
      combine_and_write_back(p, nvar, nyears, base_year, data_kind, calendar_switch,
                             month_length_table, months_in_season, season_months, nseasons,
                             months_per_year, missing_value, threshold, threshold_switch);
    }
  }
}
