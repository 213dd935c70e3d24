#pragma once
#include "common/array.h"

// Combination and write-back, the last step of every period of a correction pass in both cores:
// one factor per value from the correction ratios of the five time scales, the threshold rule and
// the clamp to the value bounds.

// The threshold rule for a valid value x with combination factor f and threshold t: a dry value
// (0 <= x < t) gets the factor 1; a wet value (x >= t) whose scaled value x * f would fall below
// t gets t / x * 1.001; any other value keeps f.
float threshold_factor(float x, float f, float t);

// The series of one period that the combination reads: per time scale the reference
// (uncorrected) series and the result (corrected) series; the scale's correction ratio is result
// over reference, or 1 where the reference is 0 or either is missing.
struct CombinationSeries {
  const DataArray& day_reference;  // (variable, year index, month, day)
  const DataArray& day_result;
  const Array<float, 3>& month_reference;  // (variable, year index, month)
  const Array<float, 3>& month_result;
  const Array<float, 3>& season_reference;  // (variable, year index, season)
  const Array<float, 3>& season_result;
  const RealMatrix& year_reference;  // (variable, year index)
  const RealMatrix& year_result;
  const RealMatrix& triannual_reference;  // (variable, block)
  const RealMatrix& triannual_result;
};

// Combination and write-back of one period: every value x of model within the calendar of data
// set `period` that lies above missing_value is multiplied by the product of the triannual,
// annual, seasonal, monthly and daily correction ratios of series (the triannual one only when
// triannual_on is 1 and n_blocks > 0, the daily one only for daily data); a variable whose
// threshold_switch is above 0 then follows threshold_factor, and the result is clipped to
// low and high of the period. A value at or below missing_value is written back as missing_value.
void combine_period(DataArray& model, int period, int nvar, int nyears, int base_year,
                    int data_kind, const IntVector& calendar_switch,
                    const IntMatrix& month_length_table, const IntVector& days_in_month,
                    int months_per_year, int nseasons, const IntVector& months_in_season,
                    const IntMatrix& season_months, float missing_value,
                    const RealVector& threshold, const IntVector& threshold_switch,
                    int triannual_on, int n_blocks, const RealMatrix& low, const RealMatrix& high,
                    const CombinationSeries& series);
