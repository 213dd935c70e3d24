#pragma once
#include "common/array.h"
#include "correction/core_settings.h"

// The checks of a correction core's entry: settings that would take an index beyond a capacity,
// or that the correction cannot work with, end the run naming the setting.

// Ends the run when nyears, the value of the setting named `setting`, lies outside 0..max_years.
void check_years(const char* setting, int nyears);

// Ends the run when nseasons lies outside 0..max_seasons, a month 1..months_per_year belongs to no
// season, or a season 1..nseasons lists no month: the seasonal means divide by months_in_season
// and every seasonal ratio needs the season of its month.
void check_seasons(int nseasons, int months_per_year, const IntVector& months_in_season,
                   const IntMatrix& season_months);

// Ends the run when the extents of a core's storage, nvar variables and nyears year indices,
// lie outside 0..max_vars and 0..max_years.
void check_state_extents(int nvar, int nyears);

// Ends the run unless 1 <= nvar <= max_vars: a core has no variable to correct otherwise.
void check_variables(int nvar);

// check_variables, check_years for the three data sets' numbers of years and check_seasons on the
// settings of a run; returns the longest number of years, the extent of the core's series.
int check_core_settings(const CoreSettings& settings);
