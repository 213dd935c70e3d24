#include "askarn/aggregation.h"

#include "askarn/core_state.h"
#include "correction/aggregation.h"

namespace askarn {

void aggregate_months() {
  ::aggregate_months(settings, position(), series_daily_corrected, monthly_series());
}

void aggregate_seasons() {
  ::aggregate_seasons(settings, nyears_period, series_monthly_corrected, seasonal_series());
}

void aggregate_years() {
  ::aggregate_years(settings, nyears_period, series_seasonal_corrected, annual_series());
}

void aggregate_blocks() {
  nblocks_period = ::aggregate_blocks(settings, nyears_period, series_annual_corrected,
                                      BlockSum::single_precision, triannual_series());
}

}  // namespace askarn
