#include "velbrin/mean_correction.h"

#include "common/codes.h"
#include "common/missing.h"
#include "toolkit/across_year_stats.h"
#include "velbrin/core_state.h"

namespace {

// A missing value (a day at or below missing_value, or a missing aggregate) is left as it is.
float shifted(float x, float calibration_mean, float observed_mean, float missing_value) {
  if (!(x > missing_value)) return x;
  return (float)((double)x - calibration_mean + observed_mean);
}

// The clipping rule for a value that is not missing.
float clipped(float x, int period, int v, float missing_value) {
  return x > missing_value ? clip_to_bounds(x, period, v) : x;
}

}  // namespace

void correct_mean(int time_scale, int period, const IntMatrix& nesting_table, int nvar,
                  int data_kind, int months_per_year, int nseasons, int nyears_model_cal,
                  int base_year_model_cal, int nyears_model_val, int base_year_model_val,
                  const IntVector& calendar_switch, const IntMatrix& month_length_table,
                  float missing_value) {
  if (nesting_table(time_scale, 1) == 0) return;
  const int nyears = period == 1 ? nyears_model_cal : nyears_model_val;
  const int base_year = period == 1 ? base_year_model_cal : base_year_model_val;
  const int k = period;

  switch (time_scale) {
    case TimeScale::daily:
      // Each value is shifted on its own, so the loops may run in storage order.
      for (int y = 1; y <= nyears; ++y) {
        for (int m = 1; m <= months_per_year; ++m) {
          const int length =
              core_month_length(data_kind, k, base_year, y, m, calendar_switch, month_length_table);
          for (int d = 1; d <= length; ++d) {
            for (int v = 1; v <= nvar; ++v) {
              working_day(v, y, m, d) =
                  clipped(shifted(working_copy(v, y, m, d), cal_stats_day.mean(v, m, d),
                                  obs_stats_day.mean(v, m, d), missing_value),
                          k, v, missing_value);
            }
          }
        }
      }
      break;
    case TimeScale::monthly:
      if (k == 1) {
        AVSDS(aggregate_month, nvar, nyears_model_cal, cal_stats_month.mean, cal_stats_month.sd,
              cal_stats_month.lag1, months_per_year, cal_stats_month.minimum,
              cal_stats_month.maximum, 13);
      }
      for (int v = 1; v <= nvar; ++v) {
        for (int y = 1; y <= nyears; ++y) {
          for (int m = 1; m <= months_per_year; ++m) {
            float value = shifted(working_month(v, y, m), cal_stats_month.mean(v, m),
                                  obs_stats_month.mean(v, m), missing_aggregate);
            // The monthly series of daily data is never clipped.
            if (data_kind != 0) value = clipped(value, k, v, missing_aggregate);
            working_month(v, y, m) = value;
          }
        }
      }
      break;
    case TimeScale::seasonal:
      if (k == 1) {
        AVSDS(aggregate_season, nvar, nyears_model_cal, cal_stats_season.mean, cal_stats_season.sd,
              cal_stats_season.lag1, nseasons, cal_stats_season.minimum, cal_stats_season.maximum,
              6);
      }
      for (int v = 1; v <= nvar; ++v) {
        for (int y = 1; y <= nyears; ++y) {
          for (int s = 1; s <= nseasons; ++s) {
            working_season(v, y, s) =
                clipped(shifted(aggregate_season(v, y, s), cal_stats_season.mean(v, s),
                                obs_stats_season.mean(v, s), missing_aggregate),
                        k, v, missing_aggregate);
          }
        }
      }
      break;
    case TimeScale::annual:
      if (k == 1) {
        AVSDY(aggregate_year, nvar, nyears_model_cal, cal_stats_year.mean, cal_stats_year.sd,
              cal_stats_year.lag1, cal_stats_year.minimum, cal_stats_year.maximum);
      }
      for (int v = 1; v <= nvar; ++v) {
        for (int y = 1; y <= nyears; ++y) {
          working_year(v, y) = clipped(shifted(aggregate_year(v, y), cal_stats_year.mean(v),
                                               obs_stats_year.mean(v), missing_aggregate),
                                       k, v, missing_aggregate);
        }
      }
      break;
    case TimeScale::triannual:
      if (k == 1) {
        AVSDY(aggregate_triannual, nvar, n_blocks_model, cal_stats_triannual.mean,
              cal_stats_triannual.sd, cal_stats_triannual.lag1, cal_stats_triannual.minimum,
              cal_stats_triannual.maximum);
      }
      for (int v = 1; v <= nvar; ++v) {
        for (int b = 1; b <= n_blocks_model; ++b) {
          working_triannual(v, b) =
              clipped(shifted(aggregate_triannual(v, b), cal_stats_triannual.mean(v),
                              obs_stats_triannual.mean(v), missing_aggregate),
                      k, v, missing_aggregate);
        }
      }
      break;
    default:
      break;
  }
}
