#pragma once
#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"

// Combination and write-back, the last step of every period of a correction pass in both cores:
// one factor per value from the correction ratios of the five time scales, the threshold rule and
// the clamp to the value bounds.

// The threshold rule for a valid value x with combination factor f and threshold t: a dry value
// (0 <= x < t) gets the factor 1; a wet value (x >= t) whose scaled value x * f would fall below
// t gets t / x * 1.001; any other value keeps f.
float threshold_factor(float x, float f, float t);

// The series of one period that the combination reads: per time scale the reference
// (uncorrected) and the result (corrected) series; the scale's correction ratio is result over
// reference, or 1 where the reference is 0 or either of them is missing (a missing day or a
// missing aggregate).
struct CombinationSeries {
  ScaleSeries<4> day;
  ScaleSeries<3> month;
  ScaleSeries<3> season;
  ScaleSeries<2> year;
  ScaleSeries<2> triannual;
};

// Combination and write-back of period at.period: every value x of its model data (model_cal or
// model_val) within the calendar of the period that lies above missing_value is multiplied by the
// product of the triannual, annual, seasonal, monthly and daily correction ratios of series (the
// triannual one only when triannual_on is 1 and n_blocks > 0, the daily one only for daily data);
// a variable whose threshold_switch is above 0 then follows threshold_factor, and the result is
// clipped to low and high of the period. A value at or below missing_value is written back as
// missing_value.
void combine_period(const CoreSettings& settings, const PassPosition& at,
                    const CombinationSeries& series, int triannual_on, int n_blocks,
                    const RealMatrix& low, const RealMatrix& high);
