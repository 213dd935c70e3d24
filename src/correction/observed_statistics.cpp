#include "correction/observed_statistics.h"

#include <string>

#include "common/codes.h"
#include "common/console.h"
#include "common/data.h"
#include "common/fail.h"
#include "common/format.h"
#include "correction/aggregation.h"
#include "correction/pass_plan.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"

float observed_month_mean(const DataArray& obs, int v, int y, int m, int length, int base_year,
                          float missing_value) {
  float sum = 0.0f;
  int count = 0;
  for (int d = 1; d <= length; ++d) {
    const float x = obs(v, y, m, d);
    if (x > missing_value) {
      sum = (float)((double)sum + x);
      ++count;
    }
  }
  // Every later observed statistic needs a value for every month.
  if (count == 0) {
    fail("observed calibration data: variable " + std::to_string(v) + " has no valid value in " +
         "year " + std::to_string(base_year + y) + " month " + std::to_string(m));
  }
  return (float)((double)sum / count);
}

void print_triannual_warning() {
  console_line(free_form_line({"           ******WARNING****** "}));
  console_line(free_form_line({" with <40 years of data triannual parameters may be unstable!"}));
}

ObservedSummary form_observed_statistics(const CoreSettings& s, BlockSum block_sum,
                                         ObservedTables& t) {
  const int nvar = s.nvar;
  const int nyears = s.nyears_obs_cal;
  const int base_year = s.base_year_obs_cal;
  const int obs = DataSetNumber::obs_cal;
  const int mode = InversionMode::as_fitted;
  ObservedSummary summary{triannual_switched_on(s.nesting_table), 0};
  const bool triannual = summary.triannual_on == 1;
  // Three-year statistics need at least one complete block.
  if (triannual && nyears < 3) {
    fail("the triannual time scale is switched on, but the observed calibration data cover " +
         std::to_string(nyears) + " years; at least 3 are needed");
  }

  if (s.data_kind == 0) {
    SDSMOOTH(obs_cal, t.day.mean, t.day.sd, t.day.lag1, s.window_half_width, nvar, s.days_in_month,
             nyears, base_year, obs, s.calendar_switch, s.month_length_table, s.missing_value,
             t.day.minimum, t.day.maximum, s.months_per_year);
    C_G_CORL_DAILY(obs_cal, t.lag1_day.coefficient, t.lag1_day.innovation, s.window_half_width,
                   nvar, s.days_in_month, nyears, base_year, obs, s.calendar_switch,
                   s.month_length_table, mode, s.nesting_table, s.missing_value, s.months_per_year);
  }

  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        t.month_series(v, y, m) = observed_month_mean(
            obs_cal, v, y, m, s.month_length(obs, base_year, y, m), base_year, s.missing_value);
      }
      season_means(v, y, t.month_series, s.months_per_year, s.nseasons, s.months_in_season,
                   s.season_months, t.season_series);
      t.year_series(v, y) = year_mean(v, y, t.season_series, s.nseasons);
    }
    if (triannual) {
      if (nyears < 40 && v == 1) print_triannual_warning();
      summary.n_blocks = complete_blocks(nyears);
      for (int b = 1; b <= summary.n_blocks; ++b) {
        t.triannual_series(v, b) = block_mean(t.year_series, v, 3 * b - 2, block_sum);
      }
    }
  }

  AVSDS(t.month_series, nvar, nyears, t.month.mean, t.month.sd, t.month.lag1, s.months_per_year,
        t.month.minimum, t.month.maximum, max_months);
  C_G_CORL_SEASON(t.month_series, nvar, nyears, t.lag1_month.coefficient, t.lag1_month.innovation,
                  mode, s.nesting_table, s.months_per_year, TimeScale::monthly, max_months);
  AVSDS(t.season_series, nvar, nyears, t.season.mean, t.season.sd, t.season.lag1, s.nseasons,
        t.season.minimum, t.season.maximum, max_seasons);
  C_G_CORL_SEASON(t.season_series, nvar, nyears, t.lag1_season.coefficient,
                  t.lag1_season.innovation, mode, s.nesting_table, s.nseasons, TimeScale::seasonal,
                  max_seasons);
  AVSDY(t.year_series, nvar, nyears, t.year.mean, t.year.sd, t.year.lag1, t.year.minimum,
        t.year.maximum);
  C_G_CORL_YEAR(t.year_series, nvar, nyears, t.lag1_year.coefficient, t.lag1_year.innovation, mode,
                s.nesting_table, TimeScale::annual);
  if (triannual) {
    AVSDY(t.triannual_series, nvar, summary.n_blocks, t.triannual.mean, t.triannual.sd,
          t.triannual.lag1, t.triannual.minimum, t.triannual.maximum);
    C_G_CORL_YEAR(t.triannual_series, nvar, summary.n_blocks, t.lag1_triannual.coefficient,
                  t.lag1_triannual.innovation, mode, s.nesting_table, TimeScale::triannual);
  }
  return summary;
}
