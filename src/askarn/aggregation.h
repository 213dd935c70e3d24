#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace askarn {

// Aggregation of the series of the period in hand (core_state.h): each coarser time scale is
// formed from the corrected series of the next finer one and written into all three series of
// its scale (uncorrected, working, corrected). Aggregates are means; sums accumulate in single
// precision in ascending order. A missing day or aggregate is left out as
// correction/aggregation.h says: a month without a valid day, and a season, year or block with a
// missing part, are missing_aggregate. Each step reads the run's settings and the position of the
// period in hand.

// series_monthly_* (v, y, m) := mean of the valid days of series_daily_corrected over days 1..the
// month length of data set `period`; for monthly data the day-1 value.
void aggregate_months(const CoreSettings& settings, const PassPosition& at);

// series_seasonal_* (v, y, s) := sum of series_monthly_corrected over the months that ISEAS gives
// season s, divided by months_in_season(s).
void aggregate_seasons(const CoreSettings& settings, const PassPosition& at);

// series_annual_* (v, y) := sum of series_seasonal_corrected over seasons 1..nseasons / nseasons.
void aggregate_years(const CoreSettings& settings, const PassPosition& at);

// series_triannual_* (v, b) := mean of series_annual_corrected over the years of each complete
// three-year block (years 1-3, 4-6, ...; an incomplete last block is dropped); sets
// nblocks_period.
void aggregate_blocks(const CoreSettings& settings, const PassPosition& at);

}  // namespace askarn
