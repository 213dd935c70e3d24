/*
 * Prepares the observed side of the correction in two stages. The shared routine first fills
 * Velbrin's aggregates, statistics and lag-1 records through the tables it is given, then the
 * sorted samples are built from those aggregates, so the stages cannot be swapped.
 */
#include "velbrin/observed_stats.h"

#include <string>

#include "common/codes.h"
#include "common/data.h"
#include "common/dimension.h"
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

namespace velbrin {

void form_observed_statistics(const CoreSettings& s) {
  // The entries are matched by position, so their order must follow the declaration of
  // ObservedTables.
  ObservedTables tables{view(obs_stats_day),       view(obs_lag1_model_day),      obs_month,
                        view(obs_stats_month),     view(obs_lag1_model_month),    obs_season,
                        view(obs_stats_season),    view(obs_lag1_model_season),   obs_year,
                        view(obs_stats_year),      view(obs_lag1_model_year),     obs_triannual,
                        view(obs_stats_triannual), view(obs_lag1_model_triannual)};
  // The leading :: selects the global function rather than the one of the same name being defined
  // here.
  const ObservedSummary summary = ::form_observed_statistics(s, BlockSum::double_precision, tables);
  triannual_on = summary.triannual_on;
  n_blocks_obs = summary.n_blocks;

  // Velbrin's own part: the sorted samples of every scale for the distribution correction.
  const int nvar = s.nvar;
  const int nyears = s.nyears_obs_cal;
  if (s.data_kind == 0) {
    // This stores the series and the window sizes in cdf_obs; the day samples are sorted later, as
    // a DaySampleWalk advances.
    CDFSMOOTH(obs_cal, obs_day_sample_size, s.window_half_width, nvar, s.days_in_month, nyears,
              s.base_year_obs_cal, s.months_per_year, DataSetNumber::obs_cal, s.calendar_switch,
              s.month_length_table, QuantileTable::obs);
  }
  CDFMS(obs_month, nvar, nyears, obs_sorted_month, s.months_per_year, max_vars, max_years,
        max_months);
  CDFMS(obs_season, nvar, nyears, obs_sorted_season, s.nseasons, max_vars, max_years, max_seasons);
  CDFY(obs_year, nvar, nyears, obs_sorted_year, max_vars, max_years);
  // The length is in blocks, so 10 years give 3 values; with 0 blocks nothing is written.
  CDFY(obs_triannual, nvar, n_blocks_obs, obs_sorted_triannual, max_vars, max_years);
}

}  // namespace velbrin
