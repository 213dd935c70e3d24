#pragma once
// What the wet-day adjustments' walks over the day slots of a data set share: the data set as
// they see it and the calendar settings of every walk.
#include "common/array.h"
#include "common/data.h"

namespace wet_day_walk {

// One data set as the walks see it.
struct DataSet {
  DataArray& values;
  int number;  // 1 model_cal, 2 model_val, 3 obs_cal
  int base_year;
  int nyears;
};

// Shared settings of every walk.
struct Walk {
  int data_kind;
  int months_per_year;
  const IntVector& calendar_switch;
  const IntMatrix& month_length_table;
  const IntVector& days_in_month;
};

}  // namespace wet_day_walk
