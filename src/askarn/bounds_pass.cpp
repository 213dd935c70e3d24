/*
 * Standardises the model values onto the observed mean and SD and derives from them the lowest and
 * highest value allowed per variable in the period. bounds_pass picks daily or monthly data by
 * data_kind and standardises first, because set_value_bounds reads the corrected series written by
 * that step. The bounds are widened from what low_bound and high_bound already hold, so the caller
 * must give them starting values.
 */
#include "askarn/bounds_pass.h"

#include "askarn/core_state.h"
#include "common/missing.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"

namespace askarn {
void standardise_daily(const CoreSettings& settings, const PassPosition& at) {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int i = 1; i <= at.nyears; ++i) {
      for (int j = 1; j <= settings.months_per_year; ++j) {
        const int month_days = settings.month_length(at.period, at.base_year, i, j);
        for (int k = 1; k <= month_days; ++k) {
          const float raw = series_daily_raw(v, i, j, k);
          // A missing day stays missing.
          if (!(raw > settings.missing_value)) continue;
          const double anomaly = (double)raw - mean_model_daily(v, j, k);
          const float sd_model = sd_model_daily(v, j, k);
          // With raw 6, model mean 4 and SD 2, observed mean 10 and SD 3, the anomaly 2 scales to
          // 3 and the value becomes 13. A model SD of 0 would divide by zero, so the anomaly is
          // then kept and the value becomes 12.
          const double scaled =
              sd_model != 0.0f ? anomaly * sd_obs_daily(v, j, k) / sd_model : anomaly;
          const float value = (float)(scaled + (double)mean_obs_daily(v, j, k));
          series_daily(v, i, j, k) = value;
          series_daily_corrected(v, i, j, k) = value;
        }
      }
    }
  }
}

void standardise_monthly(const CoreSettings& settings, const PassPosition& at) {
  const CoreSettings& s = settings;
  // Later periods are standardised with the statistics of period 1, so period 1 must come first.
  if (at.period == 1) {
    AVSDS(series_monthly_raw, s.nvar, at.nyears, mean_model_monthly, sd_model_monthly,
          lag1_model_monthly, s.months_per_year, min_model_monthly, max_model_monthly, 13);
  }
  for (int v = 1; v <= s.nvar; ++v) {
    for (int i = 1; i <= at.nyears; ++i) {
      for (int j = 1; j <= s.months_per_year; ++j) {
        const float raw = series_monthly_raw(v, i, j);
        // A missing month is skipped and keeps what its series held before.
        if (!valid_aggregate(raw)) continue;
        const float value = (float)(((double)raw - mean_model_monthly(v, j)) *
                                        sd_obs_monthly(v, j) / sd_model_monthly(v, j) +
                                    mean_obs_monthly(v, j));
        series_monthly(v, i, j) = value;
        series_monthly_corrected(v, i, j) = value;
      }
    }
  }
}

void set_value_bounds(const CoreSettings& settings, const PassPosition& at) {
  const CoreSettings& s = settings;
  for (int v = 1; v <= s.nvar; ++v) {
    for (int i = 1; i <= at.nyears; ++i) {
      for (int j = 1; j <= s.months_per_year; ++j) {
        if (s.data_kind != 0) {
          if (!valid_aggregate(series_monthly_corrected(v, i, j))) continue;
          widen_bounds(low_bound, high_bound, at.period, v, series_monthly_corrected(v, i, j),
                       sd_obs_monthly(v, j));
          continue;
        }
        const int month_days = settings.month_length(at.period, at.base_year, i, j);
        for (int k = 1; k <= month_days; ++k) {
          float day_ratio = 1.0f;
          const float raw = series_daily_raw(v, i, j, k);
          // A raw zero has no ratio, so it keeps 1 and a valid zero enters the bounds as zero,
          // whatever its standardised value.
          if (raw > s.missing_value && raw != 0.0f) {
            day_ratio = (float)((double)series_daily_corrected(v, i, j, k) / raw);
          }
          float bound_value = working_copy(v, i, j, k);
          if (bound_value > s.missing_value) {
            // A working copy of 4 with raw 4 and corrected 6 has the ratio 1.5 and gives 6; with
            // an observed SD of 1 the bounds then reach from 3 to 9.
            bound_value = (float)((double)bound_value * day_ratio);
            widen_bounds(low_bound, high_bound, at.period, v, bound_value, sd_obs_daily(v, j, k));
          }
        }
      }
    }
  }
  // The limits are applied after all values have been seen, since later widening could otherwise
  // move the bounds past them again.
  limit_bounds(low_bound, high_bound, at.period, s.nvar, s.lower_limit, s.upper_limit);
}

void bounds_pass(const CoreSettings& settings, const PassPosition& at) {
  if (settings.data_kind == 0) {
    standardise_daily(settings, at);
  } else {
    standardise_monthly(settings, at);
  }
  set_value_bounds(settings, at);
}

}  // namespace askarn
