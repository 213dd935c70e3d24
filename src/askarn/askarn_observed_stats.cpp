/*
 * Forms the observed statistics that the corrections aim at, from the observed calibration data.
 * Daily statistics come straight from the data; the coarser ones need the monthly, seasonal,
 * annual and three-year means built first, each from the scale below. For every scale the mean, SD
 * and lag-1 tables are formed together with the lag-1 matrices. It has to run before any
 * correction, and it also sets triannual_on, which the write-back reads later.
 */
#include "askarn/askarn_observed_stats.h"

#include <string>

#include "askarn/askarn_aggregation.h"
#include "askarn/askarn_state.h"
#include "common/codes.h"
#include "common/data.h"
#include "common/fail.h"
#include "correction/aggregation.h"
#include "correction/observed_statistics.h"
#include "correction/pass_plan.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"

namespace askarn {
void form_observed_statistics() {
  const Settings& s = settings;
  const int nvar = s.nvar;
  const int nyears = s.nyears_obs_cal;
  const int base_year = s.base_year_obs_cal;

  triannual_on = triannual_switched_on(s.nesting_table);
  // The three-year statistics need at least one complete block.
  if (triannual_on == 1 && nyears < 3) {
    fail("the triannual time scale is switched on, but the observed calibration data cover " +
         std::to_string(nyears) + " years; at least 3 are needed");
  }

  // Other data have no daily values, so the daily tables are not filled here.
  if (s.data_kind == 0) {
    SDSMOOTH(obs_cal, mean_obs_daily, sd_obs_daily, lag1_obs_daily, s.window_half_width, nvar,
             days_in_month, nyears, base_year, DataSetNumber::obs_cal, s.calendar_switch,
             s.month_length_table, s.missing_value, min_obs_daily, max_obs_daily,
             s.months_per_year);
    C_G_CORL_DAILY(obs_cal, coef_obs_daily, innov_obs_daily, s.window_half_width, nvar,
                   days_in_month, nyears, base_year, DataSetNumber::obs_cal, s.calendar_switch,
                   s.month_length_table, inversion_mode, s.nesting_table, s.missing_value,
                   s.months_per_year);
  }

  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        obs_monthly(v, y, m) = observed_month_mean(
            obs_cal, v, y, m, month_length_of(DataSetNumber::obs_cal, base_year, y, m), base_year,
            s.missing_value);
      }
      // The order within a year matters: seasons are averaged from the months just stored, and the
      // annual mean from those seasons.
      season_means(v, y, obs_monthly, s.months_per_year, s.nseasons, s.months_in_season,
                   s.season_months, obs_seasonal);
      obs_annual(v, y) = year_mean(v, y, obs_seasonal, s.nseasons);
    }
    if (triannual_on == 1) {
      // The test on v prints the warning once and not again for each variable.
      if (nyears < 40 && v == 1) print_triannual_warning();
      // Blocks are formed after the year loop, because each one averages three annual means of the
      // same variable.
      nblocks_obs = complete_blocks(nyears);
      for (int b = 1; b <= nblocks_obs; ++b)
        obs_triannual(v, b) = block_mean(obs_annual, v, 3 * b - 2, BlockSum::single_precision);
    }
  }

  // 13 and 6 are the storage extents of the month and season dimensions, not the number of cells
  // in use, which is passed separately. They must match the arrays' declared sizes.
  AVSDS(obs_monthly, nvar, nyears, mean_obs_monthly, sd_obs_monthly, lag1_obs_monthly,
        s.months_per_year, min_obs_monthly, max_obs_monthly, 13);
  C_G_CORL_SEASON(obs_monthly, nvar, nyears, coef_obs_monthly, innov_obs_monthly, inversion_mode,
                  s.nesting_table, s.months_per_year, 2, 13);
  AVSDS(obs_seasonal, nvar, nyears, mean_obs_seasonal, sd_obs_seasonal, lag1_obs_seasonal,
        s.nseasons, min_obs_seasonal, max_obs_seasonal, 6);
  C_G_CORL_SEASON(obs_seasonal, nvar, nyears, coef_obs_seasonal, innov_obs_seasonal, inversion_mode,
                  s.nesting_table, s.nseasons, 3, 6);
  AVSDY(obs_annual, nvar, nyears, mean_obs_annual, sd_obs_annual, lag1_obs_annual, min_obs_annual,
        max_obs_annual);
  C_G_CORL_YEAR(obs_annual, nvar, nyears, coef_obs_annual, innov_obs_annual, inversion_mode,
                s.nesting_table, 4);
  // With the three-year scale off, nblocks_obs and obs_triannual are not set here, so their
  // statistics must be skipped as well.
  if (triannual_on > 0) {
    AVSDY(obs_triannual, nvar, nblocks_obs, mean_obs_triannual, sd_obs_triannual,
          lag1_obs_triannual, min_obs_triannual, max_obs_triannual);
    C_G_CORL_YEAR(obs_triannual, nvar, nblocks_obs, coef_obs_triannual, innov_obs_triannual,
                  inversion_mode, s.nesting_table, 5);
  }
}

}  // namespace askarn
