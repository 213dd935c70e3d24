/*
 * Binds the Askarn core's observed tables into one ObservedTables value, passes it to the shared
 * routine in the global namespace with single-precision block sums, and keeps the returned
 * triannual switch and block count in the core's state.
 */
#include "askarn/observed_stats.h"

#include "askarn/core_state.h"
#include "correction/observed_statistics.h"

namespace askarn {

void form_observed_statistics(const CoreSettings& settings) {
  // Members are matched by position, so two swapped tables of the same type would still compile.
  ObservedTables tables{
      {mean_obs_daily, sd_obs_daily, lag1_obs_daily, min_obs_daily, max_obs_daily},
      {coef_obs_daily, innov_obs_daily},
      obs_monthly,
      {mean_obs_monthly, sd_obs_monthly, lag1_obs_monthly, min_obs_monthly, max_obs_monthly},
      {coef_obs_monthly, innov_obs_monthly},
      obs_seasonal,
      {mean_obs_seasonal, sd_obs_seasonal, lag1_obs_seasonal, min_obs_seasonal, max_obs_seasonal},
      {coef_obs_seasonal, innov_obs_seasonal},
      obs_annual,
      {mean_obs_annual, sd_obs_annual, lag1_obs_annual, min_obs_annual, max_obs_annual},
      {coef_obs_annual, innov_obs_annual},
      obs_triannual,
      {mean_obs_triannual, sd_obs_triannual, lag1_obs_triannual, min_obs_triannual,
       max_obs_triannual},
      {coef_obs_triannual, innov_obs_triannual}};
  // The leading :: selects the shared routine, not this wrapper of the same name.
  const ObservedSummary summary =
      ::form_observed_statistics(settings, BlockSum::single_precision, tables);
  triannual_on = summary.triannual_on;
  nblocks_obs = summary.n_blocks;
}

}  // namespace askarn
