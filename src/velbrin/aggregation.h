#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"

namespace velbrin {

// Aggregation of the working series of the period being corrected: each coarser time scale starts
// from the corrected series of the next finer one. Every step writes the reference series
// (aggregate_*) and sets the working series (working_*) equal to it. Aggregates are means, never
// sums; sums accumulate in single precision in ascending order. A missing day or aggregate is
// left out as correction/aggregation.h says: a month without a valid day, and a season, year or
// block with a missing part, are missing_aggregate.

// aggregate_month = working_month = mean of the valid days of working_day over the days 1..month
// length of each month; for monthly data the value of day slot 1. The period (1 or 2) gives the
// base year and calendar of the month lengths.
void aggregate_months(const CoreSettings& settings, const PassPosition& at);

// aggregate_season = working_season = sum of working_month over the months ISEAS gives the season,
// divided by months_in_season of the season.
void aggregate_seasons(const CoreSettings& settings, const PassPosition& at);

// aggregate_year = working_year = sum of working_season over seasons 1..nseasons / nseasons.
void aggregate_years(const CoreSettings& settings, const PassPosition& at);

// aggregate_triannual = working_triannual = mean of working_year over each complete block of
// three years (years 1-3, 4-6, ...; an incomplete last block is dropped; the three added in one
// double-precision sum); sets n_blocks_model and, in period 1, n_blocks_cal.
void aggregate_blocks(const CoreSettings& settings, const PassPosition& at);

}  // namespace velbrin
