#pragma once
#include "common/array.h"

// Lag-1 model of a daily series for every calendar day (month, day) of the data set's calendar.
// The sample of calendar day (m, d) is its moving window (window_half_width days on each side,
// shifted across month and year ends, dates outside the data set left out) in every year, each
// day t paired with its previous day; for the pair of variables (i, j) a day enters when x_i(t),
// x_j(t - 1) and x_j(t) all exceed missing_value. M1(i, j) correlates x_i(t) with x_j(t - 1),
// M0(i, j) x_i(t) with x_j(t); they go through fit_lag1_cell with row 1 of nesting_table.
//
// series is indexed (variable, year index, month, day); coefficient and innovation are indexed
// (month, day, i, j) with max_months by max_days by max_vars by max_vars extent, cleared over
// their whole extent and then filled for months 1 to months_per_year, days 1 to the month length.
// innovation holds B, or its inverse when inversion_mode is InversionMode::inverted. February 29
// becomes the mean of the February 28 and March 1 cells in every calendar. Each call starts from M0
// = identity and M1 = 0; a pair with an empty sample keeps the correlations of the calendar day
// fitted before it. A calendar day with more than max_series window days ends the run.
void C_G_CORL_DAILY(const DataArray& series, Array<float, 4>& coefficient,
                    Array<float, 4>& innovation, int window_half_width, int nvar,
                    const IntVector& days_in_month, int nyears, int base_year, int data_set,
                    const IntVector& calendar_switch, const IntMatrix& month_length_table,
                    int inversion_mode, const IntMatrix& nesting_table, float missing_value,
                    int months_per_year);

// For tests: with plain true the fit forms its sums with plain loops even where 256-bit vectors
// are available, and walks every window date by date instead of over the days laid end to end,
// so that both forms can be checked; the results are the same either way.
void use_plain_daily_sums(bool plain);
