/*
 * Compares the sizes and season tables of a run with the storage capacities and hands the first
 * violation to fail, with a message that gives the value and its permitted range.
 * check_core_settings chains the separate checks for a whole settings object, variables first,
 * then years, then seasons, and derives the series extent from the three year counts.
 */
#include "correction/core_checks.h"

#include <algorithm>
#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "toolkit/calendar.h"

void check_years(const char* setting, int nyears) {
  if (nyears < 0 || nyears > max_years) {
    fail(std::string(setting) + " = " + std::to_string(nyears) + " is outside 0 to " +
         std::to_string(max_years));
  }
}

void check_seasons(int nseasons, int months_per_year, const IntVector& months_in_season,
                   const IntMatrix& season_months) {
  if (nseasons < 0 || nseasons > max_seasons) {
    fail("number of seasons " + std::to_string(nseasons) + " is outside 0 to " +
         std::to_string(max_seasons));
  }
  // ISEAS yields 0 for a month that no season lists. The range check on nseasons comes first
  // because the searches below run up to season nseasons.
  for (int m = 1; m <= months_per_year; ++m) {
    if (ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months) == 0) {
      fail("month " + std::to_string(m) + " belongs to no season; the correction needs every " +
           "month in a season");
    }
  }
  for (int k = 1; k <= nseasons; ++k) {
    if (months_in_season(k) == 0) {
      fail("season " + std::to_string(k) + " has no months; the correction needs at least one");
    }
  }
}

void check_state_extents(int nvar, int nyears) {
  if (nvar < 0 || nvar > max_vars) {
    fail("number of variables " + std::to_string(nvar) + " is outside 0 to " +
         std::to_string(max_vars));
  }
  if (nyears < 0 || nyears > max_years) {
    fail("number of years " + std::to_string(nyears) + " is outside 0 to " +
         std::to_string(max_years));
  }
}

// Zero variables fail here, while check_state_extents accepts an extent of 0.
void check_variables(int nvar) {
  if (nvar < 1 || nvar > max_vars) {
    fail("number of variables " + std::to_string(nvar) + " is outside 1 to " +
         std::to_string(max_vars) + ": a correction needs at least one variable");
  }
}

int check_core_settings(const CoreSettings& s) {
  check_variables(s.nvar);
  check_years("nyears_obs_cal", s.nyears_obs_cal);
  check_years("nyears_model_cal", s.nyears_model_cal);
  check_years("nyears_model_val", s.nyears_model_val);
  check_seasons(s.nseasons, s.months_per_year, s.months_in_season, s.season_months);
  // The longest period decides: 3, 7 and 5 years give 7.
  return std::max({s.nyears_obs_cal, s.nyears_model_cal, s.nyears_model_val});
}
