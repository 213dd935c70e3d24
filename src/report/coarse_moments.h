#pragma once
#include "report/report_tables.h"

// Monthly, seasonal and annual aggregates of every variable and side (mean of the valid daily
// values, or their sum when the variable's aggregation_switch is non-zero), laid out as one series
// over the years; fills slot 1 of the moment tables of the scale (element v for the annual scale)
// and slot 1 of its extremes trackers. The variables are taken on the run's threads.
void monthly_moments(const StatsCall& call);
void seasonal_moments(const StatsCall& call);
void annual_moments(const StatsCall& call);
