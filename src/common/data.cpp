/*
 * Allocates the shared data sets at full capacity, zero-filled, when globals are initialised.
 */
#include "common/data.h"

DataArray make_data_array(const char* name) {
  return DataArray(name, {max_vars, max_years, max_months, max_days});
}

DataArray obs_cal = make_data_array("obs_cal");
DataArray model_cal = make_data_array("model_cal");
DataArray model_val = make_data_array("model_val");
