/*
 * Binds the shared aggregation steps to this namespace's core state, passing the corrected series
 * of the finer scale as source and the series of the coarser scale as destination. The order is
 * months, seasons, years, blocks, since each later step reads a series the step before it fills.
 */
#include "askarn/aggregation.h"

#include "askarn/core_state.h"
#include "correction/aggregation.h"

namespace askarn {

// The leading :: reaches the shared function; the bare name would find this one.
void aggregate_months(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_months(settings, at, series_daily_corrected, monthly_series());
}

void aggregate_seasons(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_seasons(settings, at.nyears, series_monthly_corrected, seasonal_series());
}

void aggregate_years(const CoreSettings& settings, const PassPosition& at) {
  ::aggregate_years(settings, at.nyears, series_seasonal_corrected, annual_series());
}

void aggregate_blocks(const CoreSettings& settings, const PassPosition& at) {
  nblocks_period = ::aggregate_blocks(settings, at.nyears, series_annual_corrected,
                                      BlockSum::single_precision, triannual_series());
}

}  // namespace askarn
