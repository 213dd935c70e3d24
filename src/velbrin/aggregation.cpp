/*
 * Binds the shared aggregation routines to the core state: a wrapper passes the finer working
 * series as input and the next coarser series as output, so the calls must run from months up to
 * blocks.
 */
#include "velbrin/aggregation.h"

#include "correction/aggregation.h"
#include "velbrin/core_state.h"

namespace velbrin {

void aggregate_months(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_months(settings, at, working_day, month_series());
}

void aggregate_seasons(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_seasons(settings, at.nyears, working_month, season_series());
}

void aggregate_years(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_years(settings, at.nyears, working_season, year_series());
}

void aggregate_blocks(const CoreSettings& settings, const PassPosition& at) {
  n_blocks_model = ::aggregate_blocks(settings, at.nyears, working_year, BlockSum::double_precision,
                                      triannual_series());
  // The next call overwrites n_blocks_model, so the period 1 count is kept apart: 10 years and
  // then 2 leave 3 here and 0 there.
  if (at.period == 1) n_blocks_cal = n_blocks_model;
}

}  // namespace velbrin
