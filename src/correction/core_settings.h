#pragma once
#include "common/array.h"
#include "common/dimension.h"

// The table of standard month lengths (February 29) that DAY fills.
IntVector standard_month_lengths();

// The settings of one correction run: the 24 arguments of STANDARDISE, in their order, copied once
// at the core's entry so that every step reads them from one object, plus the core's own table of
// standard month lengths. A core builds one with core_settings() and hands it to each step as
// const; no step changes it.
struct CoreSettings {
  int base_year_obs_cal = 0;
  int base_year_model_cal = 0;
  int nyears_obs_cal = 0;
  int nyears_model_cal = 0;
  int nvar = 0;
  int window_half_width = 0;
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  int data_kind = 0;  // 0 daily data, otherwise monthly data
  int n_iterations = 0;
  int nyears_model_val = 0;
  int base_year_model_val = 0;
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};  // (month, set)
  IntMatrix season_months{"season_months", {max_seasons, max_months}};            // (season, entry)
  IntVector months_in_season{"months_in_season", {max_months}};
  int nseasons = 0;
  int months_per_year = 12;
  float missing_value = 0.0f;  // a valid value is strictly greater
  int debug_print = 0;
  RealVector lower_limit{"lower_limit", {max_vars}};
  RealVector upper_limit{"upper_limit", {max_vars}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
  int seed = 0;

  // Standard month lengths (February 29), filled by DAY.
  IntVector days_in_month = standard_month_lengths();

  // Length of month in year_index of data set data_set whose base year is base_year: 1 for
  // monthly data, else the data set's own calendar or the standard one with the leap-year rule.
  int month_length(int data_set, int base_year, int year_index, int month) const;
};

// The settings of a run from the arguments of STANDARDISE.
CoreSettings core_settings(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal,
                           int nyears_model_cal, int nvar, int window_half_width,
                           const IntMatrix& nesting_table, int data_kind, int n_iterations,
                           int nyears_model_val, int base_year_model_val,
                           const IntVector& calendar_switch, const IntMatrix& month_length_table,
                           const IntMatrix& season_months, const IntVector& months_in_season,
                           int nseasons, int months_per_year, float missing_value, int debug_print,
                           const RealVector& lower_limit, const RealVector& upper_limit,
                           const RealVector& threshold, const IntVector& threshold_switch,
                           int seed);
