#pragma once
#include <string>

#include "common/array.h"

// Writes the statistics report of one period, observed against model data, into the file named by
// stats_file (trailing blanks are not part of the name), created or emptied, and closes it.
// period is 1 (calibration: obs_cal, model_cal) or 2 (validation: obs_val, model_val). Reads the
// data arrays only and changes none of its arguments.
void STATS(const DataArray& obs, const DataArray& model, int nvar, int base_year_obs,
           int nyears_obs, int base_year_model, int nyears_model, float missing_value,
           const std::string& stats_file, int nseasons, int data_kind,
           const IntVector& months_in_season, const IntMatrix& season_months, int months_per_year,
           const IntVector& calendar_switch, const IntMatrix& month_length_table,
           const IntVector& aggregation_switch, int period, const RealVector& threshold,
           const IntVector& threshold_switch);

// Reads the statistics file just written by STATS back up to its maximum values and writes the
// plot factor file "P<n>_fact.plt" (n = stats_file_number, 1 to 4) in the working directory.
// var_extent is the variable capacity, 30. Changes none of its arguments. Defined with the plot
// factors (report/plot_factors.h).
void SCALE_STAT(const std::string& stats_file, int nvar, int stats_file_number, int var_extent,
                int data_kind);
