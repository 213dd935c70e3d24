#pragma once
#include "common/array.h"

// Statistics across years of the coarse time scales. A missing aggregate (missing_aggregate)
// enters no mean, SD, extreme or pair.

// Monthly (count months_per_year, extent 13) or seasonal (count nseasons, extent 6) aggregates
// (max_vars, max_years, extent): per variable and slot 1..count the mean and population SD across
// years (SD at least 0.001) and the lag-1 correlation with the previous slot in time order; mean,
// sd and lag1 are (max_vars, extent) and cleared first; minimum and maximum (max_vars) start at
// 10000 and -10000. Uses work_x and work_y.
void AVSDS(const Array<float, 3>& aggregates, int nvar, int nyears, RealMatrix& mean,
           RealMatrix& sd, RealMatrix& lag1, int count, RealVector& minimum, RealVector& maximum,
           int extent);

// Annual or three-year series (max_vars, max_years) of nyears values: per variable the mean, the
// population SD (at least 0.01), the lag-1 autocorrelation (at most 1) and the extremes. All
// results are (max_vars). Uses work_x, work_y and work_z.
void AVSDY(const RealMatrix& series, int nvar, int nyears, RealVector& mean, RealVector& sd,
           RealVector& lag1, RealVector& minimum, RealVector& maximum);
