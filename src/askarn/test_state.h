#pragma once
// Starting states of the Askarn core's unit tests: the settings and the pass position a test hands
// to the steps, and fresh working state of a correction step or of a daily pass, set as a run
// would have them at that point.
#include "askarn/core_state.h"
#include "common/dimension.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"
#include "toolkit/calendar.h"

namespace askarn_testing {

// What a run's pass driver would hand to the step under test; each test sets what it needs.
inline CoreSettings settings;
inline int pass = 2;
inline int period = 1;
inline int nyears_period = 0;
inline int base_year_period = 0;
inline bool extra_pass = false;

// The position of the step under test.
inline PassPosition at() { return {pass, period, nyears_period, base_year_period, extra_pass}; }

// A correction step on nvar variables with nyears years of the calibration period in hand:
// default settings but 12 months and 4 seasons, wide value bounds, period 1 of nblocks blocks.
inline void set_up_correction_step(int nvar, int nyears, int base_year, int nblocks) {
  settings = CoreSettings();
  settings.nvar = nvar;
  settings.months_per_year = 12;
  settings.nseasons = 4;
  settings.nyears_model_cal = nyears;
  askarn::allocate_core_state(nvar, nyears);
  askarn::low_bound.fill(-1.0e6f);
  askarn::high_bound.fill(1.0e6f);
  pass = 2;
  period = 1;
  nyears_period = nyears;
  base_year_period = base_year;
  extra_pass = false;
  askarn::nblocks_period = nblocks;
}

// A pass over the daily data of nvar variables and nyears years: 12 months of the standard
// calendar, the given missing value.
inline void set_up_daily_pass(int nvar, int nyears, float missing_value) {
  askarn::allocate_core_state(nvar, nyears);
  CoreSettings& s = settings;
  s.nvar = nvar;
  s.data_kind = 0;
  s.months_per_year = 12;
  s.missing_value = missing_value;
  s.calendar_switch.fill(0);
}

}  // namespace askarn_testing
