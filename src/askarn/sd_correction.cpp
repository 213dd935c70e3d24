#include "askarn/sd_correction.h"

#include "askarn/core_state.h"
#include "askarn/mean_correction.h"
#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "correction/day_source.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"

namespace askarn {

namespace {

// The cell's ratio of observed to calibration SD, rounded to single precision. Cells whose SDs
// are both below 0.1 keep their spread; a calibration SD of 0 (a calendar day without a pair of
// valid values) also gives 1 rather than a division by 0.
float sd_ratio(float observed_sd, float calibration_sd) {
  float r = 1.0f;
  if (calibration_sd > 0.0f) {
    r = static_cast<float>(static_cast<double>(observed_sd) / static_cast<double>(calibration_sd));
  }
  if (observed_sd < 0.1f && calibration_sd < 0.1f) r = 1.0f;
  return r;
}

// (x - c) * r + c about the current mean c, rounded once; a missing aggregate is left as it is.
float rescaled(float x, float current_mean, float ratio) {
  if (!valid_aggregate(x)) return x;
  return static_cast<float>((static_cast<double>(x) - static_cast<double>(current_mean)) *
                                static_cast<double>(ratio) +
                            static_cast<double>(current_mean));
}

void daily_member(const CoreSettings& settings, const PassPosition& at) {
  const CoreSettings& s = settings;
  // The calibration call's mean output lands in the current mean, which the second call
  // replaces; the model's calendar-day mean of the mean correction is left alone.
  if (at.period == 1) {
    SDSMOOTH(series_daily, mean_cur_daily, sd_model_daily, lag1_model_daily, s.window_half_width,
             s.nvar, settings.days_in_month, at.nyears, at.base_year, at.period, s.calendar_switch,
             s.month_length_table, s.missing_value, min_cur, max_cur, s.months_per_year);
    // The validation period reads the calibration SD and lag-1; the current mean is formed anew
    // below.
    const DaySource days = calibration_day_source(s);
    fill_lacking_days(days, s.nvar, sd_model_daily);
    fill_lacking_days(days, s.nvar, lag1_model_daily);
  }
  SDSMOOTH(series_daily, mean_cur_daily, sd_cur_daily, lag1_cur_daily, s.window_half_width, s.nvar,
           settings.days_in_month, at.nyears, at.base_year, at.period, s.calendar_switch,
           s.month_length_table, s.missing_value, min_cur, max_cur, s.months_per_year);
  for (int v = 1; v <= s.nvar; ++v) {
    for (int y = 1; y <= at.nyears; ++y) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        const int length = settings.month_length(at.period, at.base_year, y, m);
        for (int d = 1; d <= length; ++d) {
          const float r = sd_ratio(sd_obs_daily(v, m, d), sd_model_daily(v, m, d));
          // A missing day stays missing.
          if (!(series_daily_raw(v, y, m, d) > s.missing_value)) continue;
          const float x = clip_to_bounds(
              rescaled(series_daily(v, y, m, d), mean_cur_daily(v, m, d), r), at.period, v);
          series_daily(v, y, m, d) = x;
          series_daily_corrected(v, y, m, d) = x;
        }
      }
    }
  }
}

// Monthly (count months_per_year, extent 13) or seasonal (count nseasons, extent 6) series.
void cell_member(const CoreSettings& settings, const PassPosition& at, Array<float, 3>& working,
                 Array<float, 3>& corrected, int count, int extent, RealMatrix& model_sd,
                 RealMatrix& model_lag1, RealMatrix& current_mean, RealMatrix& current_sd,
                 RealMatrix& current_lag1, const RealMatrix& observed_sd, bool clip) {
  const int nvar = settings.nvar;
  if (at.period == 1) {
    AVSDS(working, nvar, at.nyears, current_mean, model_sd, model_lag1, count, min_cur, max_cur,
          extent);
  }
  AVSDS(working, nvar, at.nyears, current_mean, current_sd, current_lag1, count, min_cur, max_cur,
        extent);
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= at.nyears; ++y) {
      for (int k = 1; k <= count; ++k) {
        const float r = sd_ratio(observed_sd(v, k), model_sd(v, k));
        float x = rescaled(working(v, y, k), current_mean(v, k), r);
        if (clip && valid_aggregate(x)) x = clip_to_bounds(x, at.period, v);
        working(v, y, k) = x;
        corrected(v, y, k) = x;
      }
    }
  }
}

// Annual (years) or three-year (blocks) series; both keep their current statistics in the annual
// tables, formed afresh here.
void series_member(const CoreSettings& settings, const PassPosition& at, RealMatrix& working,
                   RealMatrix& corrected, int n, RealVector& model_sd, RealVector& model_lag1,
                   const RealVector& observed_sd) {
  const int nvar = settings.nvar;
  if (at.period == 1) {
    AVSDY(working, nvar, n, mean_cur_annual, model_sd, model_lag1, min_cur, max_cur);
  }
  AVSDY(working, nvar, n, mean_cur_annual, sd_cur_annual, lag1_cur_annual, min_cur, max_cur);
  for (int v = 1; v <= nvar; ++v) {
    const float r = sd_ratio(observed_sd(v), model_sd(v));
    for (int t = 1; t <= n; ++t) {
      const float x = rescaled(working(v, t), mean_cur_annual(v), r);
      working(v, t) = x;
      corrected(v, t) = x;
    }
  }
}

}  // namespace

void correct_sd(const CoreSettings& settings, const PassPosition& at, int time_scale) {
  if (time_scale < TimeScale::daily || time_scale > TimeScale::triannual) return;
  if (settings.nesting_table(time_scale, CorrectionType::sd_or_distribution) == 0) return;
  // A single calibration value has no spread: its floored SD would blow the other period up.
  if (too_few_calibration_steps(settings, time_scale, 2)) return;
  switch (time_scale) {
    case TimeScale::daily:
      if (settings.data_kind == 0) daily_member(settings, at);
      break;
    case TimeScale::monthly:
      // Monthly values are the finest scale only of monthly data.
      cell_member(settings, at, series_monthly, series_monthly_corrected, settings.months_per_year,
                  max_months, sd_model_monthly, lag1_model_monthly, mean_cur_monthly,
                  sd_cur_monthly, lag1_cur_monthly, sd_obs_monthly, settings.data_kind != 0);
      break;
    case TimeScale::seasonal:
      cell_member(settings, at, series_seasonal, series_seasonal_corrected, settings.nseasons,
                  max_seasons, sd_model_seasonal, lag1_model_seasonal, mean_cur_seasonal,
                  sd_cur_seasonal, lag1_cur_seasonal, sd_obs_seasonal, false);
      break;
    case TimeScale::annual:
      series_member(settings, at, series_annual, series_annual_corrected, at.nyears,
                    sd_model_annual, lag1_model_annual, sd_obs_annual);
      break;
    default:
      series_member(settings, at, series_triannual, series_triannual_corrected, nblocks_period,
                    sd_model_triannual, lag1_model_triannual, sd_obs_triannual);
      break;
  }
}

}  // namespace askarn
