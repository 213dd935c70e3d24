#pragma once
#include "common/array.h"
#include "report/report_tables.h"

// Samples of the empirical distributions at the closing part of the statistics file: per variable
// and side, the sorted valid values (daily) or the sorted aggregates of the time steps with a
// valid value (monthly, seasonal, annual), kept in the pdf_* tables with their counts.
//
// How the writer uses it, between the lines of the file:
//   rule; pdf_samples(call, 4); heading line; annual count line; rows of pdf_observed and
//   pdf_modelled; pdf_samples(call, 3); seasonal title; rows; pdf_samples(call, 2); monthly
//   title; rows; daily data only: daily count line; rows of pdf_observed_daily and
//   pdf_modelled_daily (stored during the daily moments through clear_daily_samples and
//   store_daily_sample).

// Sorts x(1..n) ascending in place; x(n + 1..size) is not touched. n must not exceed size.
void RANK(RealVector& x, int n, int size);

// Clears pdf_observed_daily and pdf_modelled_daily to 0.0; called before the first daily sample
// of a call is stored.
void clear_daily_samples();

// Sorts the daily sample(1..n) of variable v on one side (after its moments are formed from it
// in time order) and copies it to column v of pdf_observed_daily or pdf_modelled_daily; the
// counts are left to the caller. Variables may be stored from several threads at once.
void store_daily_sample(Side side, int v, RealVector& sample, int n);

// The samples of one block, time_scale 4 annual, 3 seasonal or 2 monthly, for every variable,
// observed then model side per variable: pdf_observed and pdf_modelled are first cleared to 0.0,
// column v then holds the sorted sample of variable v, and pdf_count_observed and
// pdf_count_modelled end with the sizes of variable nvar. The aggregate of a time step is the mean
// of its valid values, or their sum when the variable's aggregation_switch is non-zero; a time step
// without a valid value is left out. The annual block also sets var_number(v) = v for v = 1 to
// nvar. The variables are taken on the run's threads.
void pdf_samples(const StatsCall& call, int time_scale);
