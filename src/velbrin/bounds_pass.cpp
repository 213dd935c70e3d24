/*
 * Maps model values linearly onto the observed mean and SD and grows the period's bounds around
 * the results. The data kind selects the daily or the monthly route; both widen the bounds value
 * by value, and the limits are applied once at the end. Both periods are mapped with the same
 * calibration statistics, which the daily route expects ready-made and the monthly route forms in
 * period 1.
 */
#include "velbrin/bounds_pass.h"

#include "common/missing.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"
#include "velbrin/core_state.h"

namespace velbrin {

namespace {

void daily_bounds(const CoreSettings& s, int period, int nvar, int nyears, int base_year,
                  int months_per_year, float missing_value) {
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        // The length depends on the period's calendar and the actual year, so day slots beyond it
        // keep their old content in working_day.
        const int length = s.month_length(period, base_year, y, m);
        for (int d = 1; d <= length; ++d) {
          const float w = working_copy(v, y, m, d);
          // A missing value stays missing and widens no bound.
          if (!(w > missing_value)) {
            working_day(v, y, m, d) = w;
            continue;
          }
          // With w = 3, model mean 1 and SD 2, observed mean 10 and SD 4, the mapped value is (3 -
          // 1) * 4 / 2 + 10 = 14.
          const double cal_mean = cal_stats_day.mean(v, m, d);
          const double cal_sd = cal_stats_day.sd(v, m, d);
          const double obs_mean = obs_stats_day.mean(v, m, d);
          const double obs_sd = obs_stats_day.sd(v, m, d);
          // A window of equal model values has no spread to rescale: shift only.
          working_day(v, y, m, d) = cal_sd != 0.0
                                        ? (float)((w - cal_mean) * obs_sd / cal_sd + obs_mean)
                                        : (float)(w - cal_mean + obs_mean);
          // The bounds follow w times its single-precision ratio, not the mapped value itself. The
          // two agree up to rounding except at w = 0, where the ratio is set to 1 to avoid
          // dividing by zero and the bounds widen around 0.
          const float ratio = w != 0.0f ? (float)((double)working_day(v, y, m, d) / w) : 1.0f;
          const float u = (float)((double)w * ratio);
          widen_bounds(bound_low, bound_high, period, v, u, obs_stats_day.sd(v, m, d));
        }
      }
    }
  }
}

void monthly_bounds(int period, int nvar, int nyears, int months_per_year) {
  // Period 2 reuses these statistics, so period 1 must have run before it.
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

void bounds_pass(const CoreSettings& s, const PassPosition& at) {
  if (s.data_kind == 0) {
    daily_bounds(s, at.period, s.nvar, at.nyears, at.base_year, s.months_per_year, s.missing_value);
  } else {
    monthly_bounds(at.period, s.nvar, at.nyears, s.months_per_year);
  }
  // Must follow the widening, because a later value could push a bound past its limit again.
  limit_bounds(bound_low, bound_high, at.period, s.nvar, s.lower_limit, s.upper_limit);
}

}  // namespace velbrin
