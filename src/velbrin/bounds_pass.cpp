#include "velbrin/bounds_pass.h"

#include "common/missing.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"
#include "velbrin/core_state.h"

namespace {

void daily_bounds(int period, int nvar, int nyears, int base_year, const IntVector& calendar_switch,
                  const IntMatrix& month_length_table, int months_per_year, float missing_value) {
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        const int length =
            core_month_length(0, period, base_year, y, m, calendar_switch, month_length_table);
        for (int d = 1; d <= length; ++d) {
          const float w = working_copy(v, y, m, d);
          // A missing value stays missing and widens no bound.
          if (!(w > missing_value)) {
            working_day(v, y, m, d) = w;
            continue;
          }
          const double cal_mean = cal_stats_day.mean(v, m, d);
          const double cal_sd = cal_stats_day.sd(v, m, d);
          const double obs_mean = obs_stats_day.mean(v, m, d);
          const double obs_sd = obs_stats_day.sd(v, m, d);
          // A window of equal model values has no spread to rescale: shift only.
          working_day(v, y, m, d) = cal_sd != 0.0
                                        ? (float)((w - cal_mean) * obs_sd / cal_sd + obs_mean)
                                        : (float)(w - cal_mean + obs_mean);
          const float ratio = w != 0.0f ? (float)((double)working_day(v, y, m, d) / w) : 1.0f;
          const float u = (float)((double)w * ratio);
          widen_bounds(bound_low, bound_high, period, v, u, obs_stats_day.sd(v, m, d));
        }
      }
    }
  }
}

void monthly_bounds(int period, int nvar, int nyears, int months_per_year) {
  if (period == 1) {
    AVSDS(aggregate_month, nvar, nyears, cal_stats_month.mean, cal_stats_month.sd,
          cal_stats_month.lag1, months_per_year, cal_stats_month.minimum, cal_stats_month.maximum,
          13);
  }
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        if (!valid_aggregate(aggregate_month(v, y, m))) {
          working_month(v, y, m) = aggregate_month(v, y, m);
          continue;
        }
        working_month(v, y, m) =
            (float)(((double)aggregate_month(v, y, m) - cal_stats_month.mean(v, m)) *
                        obs_stats_month.sd(v, m) / cal_stats_month.sd(v, m) +
                    obs_stats_month.mean(v, m));
        widen_bounds(bound_low, bound_high, period, v, working_month(v, y, m),
                     obs_stats_month.sd(v, m));
      }
    }
  }
}

}  // namespace

void bounds_pass(int period, int nvar, int nyears, int base_year, int data_kind,
                 const IntVector& calendar_switch, const IntMatrix& month_length_table,
                 int months_per_year, float missing_value, const RealVector& lower_limit,
                 const RealVector& upper_limit) {
  if (data_kind == 0) {
    daily_bounds(period, nvar, nyears, base_year, calendar_switch, month_length_table,
                 months_per_year, missing_value);
  } else {
    monthly_bounds(period, nvar, nyears, months_per_year);
  }
  limit_bounds(bound_low, bound_high, period, nvar, lower_limit, upper_limit);
}
