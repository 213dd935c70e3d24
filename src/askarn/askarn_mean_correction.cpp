/*
 * Moves the mean of the model series onto the observed mean, one time scale per call. Every value
 * is shifted from the raw series, so repeating a call does not add the shift twice, and the result
 * replaces both the working and the corrected value. Above the daily scale the model means are
 * formed in period 1 and reused for later periods, which keeps a change of mean between periods in
 * the result. The daily member forms no statistics, so the daily model means must already be
 * filled, as must the observed means of every scale.
 */
#include "askarn/askarn_mean_correction.h"

#include "askarn/askarn_state.h"
#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "toolkit/across_year_stats.h"

namespace askarn {

namespace {

// (value - model mean) + observed mean: subtracted first, then added, rounded once; a missing
// aggregate is left as it is.
float shifted(float value, float model_mean, float observed_mean) {
  // A missing aggregate must not be shifted, or it would turn into an ordinary-looking number. For
  // a valid value of 5, a model mean of 4 and an observed mean of 10 the result is 11.
  if (!valid_aggregate(value)) return value;
  return static_cast<float>((static_cast<double>(value) - static_cast<double>(model_mean)) +
                            static_cast<double>(observed_mean));
}

// Stores a corrected value in the working and the corrected series of its scale.
template <typename Series, typename... Index>
void store(Series& working, Series& corrected, float value, Index... index) {
  // Both copies are needed: the correlation correction takes its statistics from the working
  // series, while the aggregation and the write-back read the corrected one.
  working(index...) = value;
  corrected(index...) = value;
}

void daily_member() {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      for (int m = 1; m <= settings.months_per_year; ++m) {
        const int length = period_month_length(y, m);
        for (int d = 1; d <= length; ++d) {
          const float raw = series_daily_raw(v, y, m, d);
          // Missing days are tested before the shift and the clipping, because clipping could lift
          // the missing marker into the valid range.
          const float value =
              raw > settings.missing_value
                  ? clip_to_bounds(shifted(raw, mean_model_daily(v, m, d), mean_obs_daily(v, m, d)),
                                   period, v)
                  : raw;
          store(series_daily, series_daily_corrected, value, v, y, m, d);
        }
      }
    }
  }
}

void monthly_member() {
  // Only period 1 is used for the model statistics. Forming them again in a later period would
  // remove that period's own change of mean.
  if (period == 1) {
    AVSDS(series_monthly_raw, settings.nvar, nyears_period, mean_model_monthly, sd_model_monthly,
          lag1_model_monthly, settings.months_per_year, min_model_monthly, max_model_monthly,
          max_months);
  }
  // Monthly values are the finest scale only of monthly data.
  const bool clip = settings.data_kind != 0;
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      for (int m = 1; m <= settings.months_per_year; ++m) {
        float value =
            shifted(series_monthly_raw(v, y, m), mean_model_monthly(v, m), mean_obs_monthly(v, m));
        // A missing month passes through shifted unchanged and must skip the clipping too, so that
        // it stays recognisable as missing.
        if (clip && valid_aggregate(value)) value = clip_to_bounds(value, period, v);
        store(series_monthly, series_monthly_corrected, value, v, y, m);
      }
    }
  }
}

void seasonal_member() {
  if (period == 1) {
    AVSDS(series_seasonal_raw, settings.nvar, nyears_period, mean_model_seasonal, sd_model_seasonal,
          lag1_model_seasonal, settings.nseasons, min_model_seasonal, max_model_seasonal,
          max_seasons);
  }
  // No clipping here: seasonal values are aggregates, and the bounds apply to the finest scale of
  // the data.
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      for (int s = 1; s <= settings.nseasons; ++s) {
        store(series_seasonal, series_seasonal_corrected,
              shifted(series_seasonal_raw(v, y, s), mean_model_seasonal(v, s),
                      mean_obs_seasonal(v, s)),
              v, y, s);
      }
    }
  }
}

// Annual series (years) or three-year series (blocks): one cell per variable.
void series_member(const RealMatrix& raw, RealMatrix& working, RealMatrix& corrected, int n,
                   RealVector& model_mean, RealVector& model_sd, RealVector& model_lag1,
                   RealVector& model_min, RealVector& model_max, const RealVector& observed_mean) {
  // For the three-year series n counts blocks, so the model mean is a mean over blocks and not
  // over years.
  if (period == 1) {
    AVSDY(raw, settings.nvar, n, model_mean, model_sd, model_lag1, model_min, model_max);
  }
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int t = 1; t <= n; ++t) {
      store(working, corrected, shifted(raw(v, t), model_mean(v), observed_mean(v)), v, t);
    }
  }
}

}  // namespace

int calibration_steps(int time_scale) {
  // Integer division counts complete blocks only: 10 calibration years give 3 blocks, and 2 years
  // give 0, which switches the three-year correction off.
  return time_scale == 5 ? settings.nyears_model_cal / 3 : settings.nyears_model_cal;
}

void mean_correction(int time_scale) {
  if (time_scale < 1 || time_scale > 5) return;
  // A zero in the first column of the scale's row turns its mean correction off and leaves both
  // series as they were.
  if (settings.nesting_table(time_scale, 1) == 0) return;
  // Without a calibration value there is no model mean to move from.
  if (time_scale > 1 && calibration_steps(time_scale) < 1) return;
  switch (time_scale) {
    case TimeScale::daily:
      if (settings.data_kind == 0) daily_member();
      break;
    case TimeScale::monthly:
      monthly_member();
      break;
    case TimeScale::seasonal:
      seasonal_member();
      break;
    case TimeScale::annual:
      series_member(series_annual_raw, series_annual, series_annual_corrected, nyears_period,
                    mean_model_annual, sd_model_annual, lag1_model_annual, min_model_annual,
                    max_model_annual, mean_obs_annual);
      break;
    default:
      series_member(series_triannual_raw, series_triannual, series_triannual_corrected,
                    nblocks_period, mean_model_triannual, sd_model_triannual, lag1_model_triannual,
                    min_model_triannual, max_model_triannual, mean_obs_triannual);
      break;
  }
}

}  // namespace askarn
