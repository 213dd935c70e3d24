#pragma once
#include "common/array.h"
#include "common/missing.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"

// The means both correction cores aggregate with: months of the daily series, seasons of the
// months, years of the seasons and three-year blocks of the years. Sums accumulate in single
// precision in calendar order unless a routine says otherwise.
//
// A day at or below missing_value is missing. A month is the mean of its valid days and is
// missing when it has none; a season, a year or a block with a missing part is missing, so that
// the seasonal cycle cannot bias it. A missing aggregate is stored as missing_aggregate.

// Mean of the valid values of daily(v, y, m, 1..length), or missing_aggregate when there is none.
// A length below 1, which no run gives (the control file refuses a month of no days), gives 0.
float month_mean(const DataArray& daily, int v, int y, int m, int length, float missing_value);

// Seasonal means of variable v and year index y: seasonal(v, y, k) = the sum of the months of
// monthly(v, y, 1..months_per_year) that ISEAS gives season k, divided by months_in_season(k),
// for k = 1..nseasons; missing_aggregate when one of those months is missing.
void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal);

// Annual mean of variable v and year index y: sum of seasonal(v, y, 1..nseasons) / nseasons, or
// missing_aggregate when a season is missing.
float year_mean(int v, int y, const Array<float, 3>& seasonal, int nseasons);

// Number of complete three-year blocks of nyears years (nyears / 3, 0 for fewer than 3).
int complete_blocks(int nyears);

// The three-year block of year index y: y / 3 + 0.99 in real arithmetic, truncated, lowered to
// n_blocks when above it and raised to 1 when below 1.
int block_of_year(int y, int n_blocks);

// How a block mean adds its three years: Velbrin adds them in double precision and rounds once,
// Askarn rounds the running sum to single precision after each addition.
enum class BlockSum { double_precision, single_precision };

// Mean of annual(v, first..first + 2), added as `sum` says and divided by 3, or
// missing_aggregate when one of the three years is missing.
float block_mean(const RealMatrix& annual, int v, int first, BlockSum sum);

// The aggregation of the period in hand, each coarser scale formed from the result series of the
// next finer one and written into all three series of its scale (reference, working, result).
// Aggregates are means of the valid values, missing ones being missing_aggregate.

// monthly(v, y, m) := month_mean of daily over the days 1..the month length of data set
// at.period (for monthly data the day-1 value), a day at or below settings.missing_value missing.
void aggregate_months(const CoreSettings& settings, const PassPosition& at, const DataArray& daily,
                      const ScaleSeries<3>& monthly);

// seasonal(v, y, k) := season_means of monthly.
void aggregate_seasons(const CoreSettings& settings, int nyears, const Array<float, 3>& monthly,
                       const ScaleSeries<3>& seasonal);

// annual(v, y) := year_mean of seasonal.
void aggregate_years(const CoreSettings& settings, int nyears, const Array<float, 3>& seasonal,
                     const ScaleSeries<2>& annual);

// triannual(v, b) := block_mean of annual over each complete three-year block (years 1-3, 4-6,
// ...; an incomplete last block is dropped); returns the number of blocks.
int aggregate_blocks(const CoreSettings& settings, int nyears, const RealMatrix& annual,
                     BlockSum block_sum, const ScaleSeries<2>& triannual);
