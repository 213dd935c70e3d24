#pragma once
#include "common/array.h"

// Aggregation of the working series of the period being corrected: each coarser time scale starts
// from the corrected series of the next finer one. Every step writes the reference series
// (aggregate_*) and sets the working series (working_*) equal to it. Aggregates are means, never
// sums; sums accumulate in single precision in ascending order. A missing month, season, year or
// block is missing_aggregate, as the shared aggregation rules say.

// aggregate_month = working_month = mean of the valid days (above missing_value) of working_day
// over the days 1..month length of each month; for monthly data the value of day slot 1. data_set
// is the period (1 or 2), whose base year and calendar give the month lengths.
void aggregate_months(int data_set, int nvar, int nyears, int base_year, int data_kind,
                      const IntVector& calendar_switch, const IntMatrix& month_length_table,
                      int months_per_year, float missing_value);

// aggregate_season = working_season = sum of working_month over the months ISEAS gives the season,
// divided by months_in_season of the season, whatever number of months was added.
void aggregate_seasons(int nvar, int nyears, int months_per_year, int nseasons,
                       const IntVector& months_in_season, const IntMatrix& season_months);

// aggregate_year = working_year = sum of working_season over seasons 1..nseasons / nseasons.
void aggregate_years(int nvar, int nyears, int nseasons);

// aggregate_triannual = working_triannual = mean of working_year over each complete block of
// three years (years 1-3, 4-6, ...; an incomplete last block is dropped); sets n_blocks_model
// and, in period 1, n_blocks_cal.
void aggregate_blocks(int period, int nvar, int nyears);
