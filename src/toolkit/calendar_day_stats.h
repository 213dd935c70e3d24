#pragma once
#include "common/array.h"

// Moving-window statistics per calendar day of a daily series of data set data_set (its month
// lengths, base year and nyears years): mean, sd and lag1, each (max_vars, max_months, max_days)
// indexed (variable, month, day), are cleared and then hold, per variable and calendar day, the
// mean and SD (averages over the window days and their previous days) and the lag-1
// autocorrelation of the window sample pooled over all years; February 29 ends as the average of
// February 28 and March 1. minimum and maximum (max_vars) receive the extremes of the values at or
// above missing_value, starting from 100000 and -100000. Variables are done side by side on
// threads.
void SDSMOOTH(const DataArray& series, Array<float, 3>& mean, Array<float, 3>& sd,
              Array<float, 3>& lag1, int window_half_width, int nvar,
              const IntVector& days_in_month, int nyears, int base_year, int data_set,
              const IntVector& calendar_switch, const IntMatrix& month_length_table,
              float missing_value, RealVector& minimum, RealVector& maximum, int months_per_year);

// For tests: with plain true SDSMOOTH copies each variable's pairs for AVSDCOR even where 256-bit
// vectors are available, so that both forms can be checked; the results are the same either way.
void use_plain_sdsmooth_sums(bool plain);
