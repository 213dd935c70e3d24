/*
 * Gathers the arguments of a run into one settings object and answers month length queries from
 * it. The object's calendar fields and its standard month table feed data_month_length, so callers
 * pass just the data set, base year, year index and month.
 */
#include "correction/core_settings.h"

#include "toolkit/calendar.h"

IntVector standard_month_lengths() {
  IntVector lengths("days_in_month", {max_months});
  DAY(lengths, max_months);
  return lengths;
}

// The base year is a parameter because the data sets can start in different years; it must belong
// to data_set, or the leap years shift.
int CoreSettings::month_length(int data_set, int base_year, int year_index, int month) const {
  return data_month_length(data_kind, month, year_index, base_year, data_set, calendar_switch,
                           month_length_table, days_in_month);
}

// Many neighbouring parameters share the type int, so swapped arguments still compile; keep calls
// in exactly this order.
CoreSettings core_settings(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                           int nyears_model_cal, int nvar, int window_half_width,
                           const IntMatrix& nesting_table, int data_kind, int n_iterations,
                           int nyears_model_val, int base_year_model_val,
                           const IntVector& calendar_switch, const IntMatrix& month_length_table,
                           const IntMatrix& season_months, const IntVector& months_in_season,
                           int nseasons, int months_per_year, float missing_value, int debug_print,
                           const RealVector& lower_limit, const RealVector& upper_limit,
                           const RealVector& threshold, const IntVector& threshold_switch,
                           int seed) {
  CoreSettings s;
  s.base_year_obs_cal = base_year_obs_cal;
  s.base_year_model_cal = base_year_model_cal;
  s.nyears_obs_cal = nyears_obs_cal;
  s.nyears_model_cal = nyears_model_cal;
  s.nvar = nvar;
  s.window_half_width = window_half_width;
  s.nesting_table = nesting_table;
  s.data_kind = data_kind;
  s.n_iterations = n_iterations;
  s.nyears_model_val = nyears_model_val;
  s.base_year_model_val = base_year_model_val;
  s.calendar_switch = calendar_switch;
  s.month_length_table = month_length_table;
  s.season_months = season_months;
  s.months_in_season = months_in_season;
  s.nseasons = nseasons;
  s.months_per_year = months_per_year;
  s.missing_value = missing_value;
  s.debug_print = debug_print;
  s.lower_limit = lower_limit;
  s.upper_limit = upper_limit;
  s.threshold = threshold;
  s.threshold_switch = threshold_switch;
  s.seed = seed;
  // days_in_month has no argument: it holds the table that its member initialiser filled when s
  // was constructed.
  return s;
}
