#include "askarn/askarn_aggregation.h"

#include "askarn/askarn_state.h"
#include "correction/aggregation.h"

namespace askarn {

void aggregate_monthly() {
  ::aggregate_months(settings, position(), series_daily_corrected, monthly_series());
}

void aggregate_seasonal() {
  ::aggregate_seasons(settings, nyears_period, series_monthly_corrected, seasonal_series());
}

void aggregate_annual() {
  ::aggregate_years(settings, nyears_period, series_seasonal_corrected, annual_series());
}

void aggregate_triannual() {
  nblocks_period = ::aggregate_blocks(settings, nyears_period, series_annual_corrected,
                                      BlockSum::single_precision, triannual_series());
}

}  // namespace askarn
