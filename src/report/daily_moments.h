#pragma once
#include "report/report_tables.h"

// Daily row of the moment table (daily data only): for every variable and side, the mean, SD,
// lag-1 and lag-2 autocorrelation and skewness of the valid daily values in time order, the gaps
// closed up. Each sample is then sorted and kept as the daily empirical-distribution sample
// (pdf_observed_daily / pdf_modelled_daily, counts pdf_count_*_daily of variable nvar), both
// tables cleared first. The variables are taken on the run's threads.
void daily_moments(const StatsCall& call);
