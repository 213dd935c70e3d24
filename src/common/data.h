#pragma once
#include "common/array.h"
#include "common/dimension.h"

// The data sets shared by every subsystem, each (max_vars, max_years, max_months, max_days).
// obs_val belongs to the run driver. make_data_array() gives an array of the same shape.
extern DataArray obs_cal;
extern DataArray model_cal;
extern DataArray model_val;

DataArray make_data_array(const char* name);
