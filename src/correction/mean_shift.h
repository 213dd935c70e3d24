#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/observed_statistics.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"
#include "correction/value_bounds.h"

// The mean correction of both cores: every value of a scale's reference series is moved by the
// difference of the observed and the calibration mean of its cell, then passed through the step's
// bounds, and stored in the working and the result series. The calibration means come from the
// daily pass (days) or from this step in period 1 (the coarser scales); period 2 reads what
// period 1 of the same pass left. A missing day (at or below settings.missing_value) or aggregate
// (missing_aggregate) is stored as it is and enters no statistic.

// (x - model mean) + observed mean: subtracted first, then added, rounded once.
float shifted(float x, float model_mean, float observed_mean);

// Daily scale: cell the calendar day, over the calendar of data set at.period.
void shift_days(const CoreSettings& settings, const PassPosition& at, const ScaleSeries<4>& days,
                const Array<float, 3>& model_mean, const Array<float, 3>& observed_mean,
                const StepBounds& bounds);

// Monthly (count months_per_year, extent max_months) or seasonal (count nseasons, extent
// max_seasons) scale: in period 1 AVSDS of the reference series fills model first.
void shift_cells(const CoreSettings& settings, const PassPosition& at, const ScaleSeries<3>& cells,
                 int count, int extent, const StatisticsTables<2>& model,
                 const RealMatrix& observed_mean, const StepBounds& bounds);

// Annual (n years) or three-year (n blocks) scale: in period 1 AVSDY of the reference series
// fills model first.
void shift_series(const CoreSettings& settings, const PassPosition& at,
                  const ScaleSeries<2>& series, int n, const StatisticsTables<1>& model,
                  const RealVector& observed_mean, const StepBounds& bounds);
