#pragma once
#include "report/report_tables.h"

// Lag-0 and lagged cross-correlations of every pair of variables, observed and modelled side, at
// one time scale each. A pair's series holds one value of each variable per time step that has a
// joint valid day (both values above missing_value): the day itself at the daily scale, else the
// mean over the step's joint valid days, or their sum when the variable's aggregation_switch is
// non-zero. cross_<side>_<scale>(i, j), i < j, is the lag-0 correlation of the two members;
// lagcross_<side>_<scale>(i, j), i != j, that of variable i at a time step with variable j at the
// previous time step of the series (the first step pairs with itself, except at the annual scale,
// where it starts no pair). A pair series without any pair gives 0. Other cells are left alone.
// Each reads the call's two data arrays (or their layout the call carries) and
// report_days_in_month; the pairs are taken on the run's threads.

// time_scale 1 daily (every joint valid day in calendar order; daily data only, for monthly data
// the daily tables are left alone), 2 monthly (each month of each year), 3 seasonal (each season
// of each year, pooling the months that ISEAS gives the season within one calendar year; a month
// in no season enters no seasonal value), 4 annual (each year). Both sides, observed first.
void cross_correlations(const StatsCall& call, int time_scale);
