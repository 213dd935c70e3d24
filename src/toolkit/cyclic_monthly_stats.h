#pragma once
#include "common/array.h"

// No stage of a run calls this unit; it is kept and tested as a routine its library offers.
// The cores form their monthly statistics with AVSDS and their monthly lag-1 models with
// C_G_CORL_SEASON.

// Monthly statistics of monthly aggregates (max_vars, max_years, max_months), indexed (variable,
// year index, month), over a cyclic three-month window: month m pools the lag-1 pairs of months
// m - 1, m and m + 1 of the same year (month 0 is month count, month count + 1 is month 1). A lag
// pair is a month's value with that of the month before in time; January pairs with December of
// the year before, so it has no pair in year 1. No value is tested against the missing value and
// no correlation is capped. The statistics of month m are stored under m; months count + 1 to 13
// and variables above nvar stay 0. Both overwrite work_x and work_y, C_G_CORL_MONTH work_z too.
// nvar above max_vars or count above max_months ends the run.

// Per variable and month: mean and SD (averages of those of the pairs' current-month and
// previous-month members) and the lag-1 correlation of the window sample. mean, sd and lag1 are
// (max_vars, max_months); an empty window sample (no year, or one month a year and one year) gives
// 0 for all.
void AVSDM(const Array<float, 3>& aggregates, int nvar, int nyears, RealMatrix& mean,
           RealMatrix& sd, RealMatrix& lag1, int count);

// Per month m and variables i, j: lag0(m, i, j) the correlation of i and j in the pairs' month
// and lag1(m, i, j) that of i with j in the month before, over the window sample. lag0 and lag1
// are (max_months, max_vars, max_vars); not_read keeps its place in the argument list. An empty
// window sample gives lag0 the identity over variables 1 to nvar and lag1 0.
void C_G_CORL_MONTH(const Array<float, 3>& aggregates, int nvar, int nyears, int not_read,
                    Array<float, 3>& lag0, Array<float, 3>& lag1, int count);
