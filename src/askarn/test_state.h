#pragma once
// Starting states of the Askarn core's unit tests: fresh settings and working state of a
// correction step or of a daily pass, set as a run would have them at that point.
#include "askarn/core_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace askarn {

// A correction step on nvar variables with nyears years of the calibration period in hand:
// default settings but 12 months and 4 seasons, wide value bounds, period 1 of nblocks blocks.
inline void set_up_correction_step(int nvar, int nyears, int base_year, int nblocks) {
  settings = Settings();
  settings.nvar = nvar;
  settings.months_per_year = 12;
  settings.nseasons = 4;
  settings.nyears_model_cal = nyears;
  allocate_core_state(nvar, nyears);
  DAY(days_in_month, max_months);
  low_bound.fill(-1.0e6f);
  high_bound.fill(1.0e6f);
  period = 1;
  nyears_period = nyears;
  base_year_period = base_year;
  nblocks_period = nblocks;
}

// A pass over the daily data of nvar variables and nyears years: 12 months of the standard
// calendar, the given missing value.
inline void set_up_daily_pass(int nvar, int nyears, float missing_value) {
  allocate_core_state(nvar, nyears);
  DAY(days_in_month, max_months);
  Settings& s = settings;
  s.nvar = nvar;
  s.data_kind = 0;
  s.months_per_year = 12;
  s.missing_value = missing_value;
  s.calendar_switch.fill(0);
}

}  // namespace askarn
