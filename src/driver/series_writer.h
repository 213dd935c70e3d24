#pragma once
#include "common/array.h"
#include "common/text_file.h"

// One value as the corrected series file holds it. A value at or below missing_value is
// missing_value itself. Otherwise, for a threshold variable (threshold_switch > 0), a positive
// value at most 0.01 times its threshold becomes 0; then the value is raised to lower_limit and
// lowered to upper_limit, in that order.
float clean_and_clamp(float x, int threshold_switch, float threshold, float lower_limit,
                      float upper_limit, float missing_value);

// Writes the model data of one period to its corrected series file and closes the file: one
// record per time step of the calendar walk of data set `data_set` (1 calibration, 2
// validation), "(I5,2I3,300G18.8)" with year, month, day and variables 1 to nvar for daily data
// (data_kind 0), "(I5,I3,300G18.8)" without the day for monthly data. Each value is cleaned and
// clamped (clean_and_clamp) and the result replaces it in `model`. The header line was written
// by READDATA. A number of years above max_years, nvar above max_vars or a month length above
// max_days ends the run naming the setting.
void write_corrected_series(OutputFile& corrected_file, DataArray& model, int nyears_model,
                            int base_year_model, int data_set, int nvar, int data_kind,
                            int months_per_year, const IntVector& days_in_month,
                            const IntVector& calendar_switch, const IntMatrix& month_length_table,
                            const IntVector& threshold_switch, const RealVector& threshold,
                            const RealVector& lower_limit, const RealVector& upper_limit,
                            float missing_value);
