#include "velbrin/observed_stats.h"

#include <string>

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
#include "velbrin/aggregation.h"
#include "velbrin/core_state.h"
#include "velbrin/quantile_tables.h"

void form_observed_statistics(int nvar, int data_kind, int window_half_width, int nyears_obs_cal,
                              int base_year_obs_cal, const IntVector& calendar_switch,
                              const IntMatrix& month_length_table, const IntMatrix& nesting_table,
                              int months_per_year, int nseasons, const IntVector& months_in_season,
                              const IntMatrix& season_months, float missing_value) {
  const int nyears = nyears_obs_cal;
  const int base_year = base_year_obs_cal;
  triannual_on = triannual_switched_on(nesting_table);
  // Three-year statistics need at least one complete block.
  if (triannual_on == 1 && nyears < 3) {
    fail("the triannual time scale is switched on, but the observed calibration data cover " +
         std::to_string(nyears) + " years; at least 3 are needed");
  }

  if (data_kind == 0) {
    SDSMOOTH(obs_cal, obs_stats_day.mean, obs_stats_day.sd, obs_stats_day.lag1, window_half_width,
             nvar, days_in_month, nyears, base_year, DataSetNumber::obs_cal, calendar_switch,
             month_length_table, missing_value, obs_stats_day.minimum, obs_stats_day.maximum,
             months_per_year);
    CDFSMOOTH(obs_cal, obs_day_sample_size, window_half_width, nvar, days_in_month, nyears,
              base_year, months_per_year, DataSetNumber::obs_cal, calendar_switch,
              month_length_table, QuantileTable::obs);
    C_G_CORL_DAILY(obs_cal, obs_lag1_model_day.coefficient, obs_lag1_model_day.innovation,
                   window_half_width, nvar, days_in_month, nyears, base_year,
                   DataSetNumber::obs_cal, calendar_switch, month_length_table, inversion_mode,
                   nesting_table, missing_value, months_per_year);
  }

  n_blocks_obs = 0;
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        const int length = core_month_length(data_kind, DataSetNumber::obs_cal, base_year, y, m,
                                             calendar_switch, month_length_table);
        obs_month(v, y, m) =
            observed_month_mean(obs_cal, v, y, m, length, base_year, missing_value);
      }
      season_means(v, y, obs_month, months_per_year, nseasons, months_in_season, season_months,
                   obs_season);
      obs_year(v, y) = year_mean(v, y, obs_season, nseasons);
    }
    if (triannual_on == 1) {
      if (nyears < 40 && v == 1) print_triannual_warning();
      n_blocks_obs = complete_blocks(nyears);
      for (int b = 1; b <= n_blocks_obs; ++b)
        obs_triannual(v, b) = block_mean(obs_year, v, 3 * b - 2, BlockSum::double_precision);
    }
  }

  CDFMS(obs_month, nvar, nyears, obs_sorted_month, months_per_year, 30, 150, 13);
  AVSDS(obs_month, nvar, nyears, obs_stats_month.mean, obs_stats_month.sd, obs_stats_month.lag1,
        months_per_year, obs_stats_month.minimum, obs_stats_month.maximum, 13);
  C_G_CORL_SEASON(obs_month, nvar, nyears, obs_lag1_model_month.coefficient,
                  obs_lag1_model_month.innovation, inversion_mode, nesting_table, months_per_year,
                  2, 13);

  CDFMS(obs_season, nvar, nyears, obs_sorted_season, nseasons, 30, 150, 6);
  AVSDS(obs_season, nvar, nyears, obs_stats_season.mean, obs_stats_season.sd, obs_stats_season.lag1,
        nseasons, obs_stats_season.minimum, obs_stats_season.maximum, 6);
  C_G_CORL_SEASON(obs_season, nvar, nyears, obs_lag1_model_season.coefficient,
                  obs_lag1_model_season.innovation, inversion_mode, nesting_table, nseasons, 3, 6);

  CDFY(obs_year, nvar, nyears, obs_sorted_year, 30, 150);
  AVSDY(obs_year, nvar, nyears, obs_stats_year.mean, obs_stats_year.sd, obs_stats_year.lag1,
        obs_stats_year.minimum, obs_stats_year.maximum);
  C_G_CORL_YEAR(obs_year, nvar, nyears, obs_lag1_model_year.coefficient,
                obs_lag1_model_year.innovation, inversion_mode, nesting_table, 4);

  CDFY(obs_triannual, nvar, n_blocks_obs, obs_sorted_triannual, 30, 150);
  if (triannual_on == 1) {
    AVSDY(obs_triannual, nvar, n_blocks_obs, obs_stats_triannual.mean, obs_stats_triannual.sd,
          obs_stats_triannual.lag1, obs_stats_triannual.minimum, obs_stats_triannual.maximum);
    C_G_CORL_YEAR(obs_triannual, nvar, n_blocks_obs, obs_lag1_model_triannual.coefficient,
                  obs_lag1_model_triannual.innovation, inversion_mode, nesting_table, 5);
  }
}
