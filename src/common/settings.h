#pragma once
#include <string>

#include "common/array.h"
#include "common/dimension.h"

// The settings of one run. The run driver owns the one instance; the control file fills it, the
// driver fixes months_per_year, seed and debug_print, and each stage receives the members it needs
// by reference. Everything starts at zero (texts: name_length blanks); a setting the control file
// does not supply keeps that zero.
struct RunSettings {
  // Fixed by the driver before the control file is read.
  int debug_print = 0;
  int months_per_year = 0;
  int seed = 0;  // advanced in place by RAN1 while the series files are read

  // Numbers of years and base years (start year minus 1) of the four data sets.
  int nyears_obs_cal = 0;
  int base_year_obs_cal = 0;
  int nyears_obs_val = 0;
  int base_year_obs_val = 0;
  int nyears_model_cal = 0;
  int base_year_model_cal = 0;
  int nyears_model_val = 0;
  int base_year_model_val = 0;

  // File names: left-justified, filled up with blanks to name_length characters.
  std::string obs_cal_file = std::string(name_length, ' ');
  std::string obs_val_file = std::string(name_length, ' ');
  std::string model_cal_file = std::string(name_length, ' ');
  std::string model_val_file = std::string(name_length, ' ');
  std::string corrected_cal_file = std::string(name_length, ' ');
  std::string corrected_val_file = std::string(name_length, ' ');
  std::string stats_raw_cal_file = std::string(name_length, ' ');
  std::string stats_raw_val_file = std::string(name_length, ' ');
  std::string stats_corrected_cal_file = std::string(name_length, ' ');
  std::string stats_corrected_val_file = std::string(name_length, ' ');

  int nvar = 0;
  int data_kind = 0;  // 0 daily data, any other value monthly data
  int n_iterations = 0;
  float missing_value = 0.0f;  // a valid value is strictly greater
  int window_half_width = 0;   // daily data only

  // (time scale, correction type): 1 included, 0 excluded; the lag-0 cross switch may be -1.
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};

  int nseasons = 0;
  IntVector months_in_season{"months_in_season", {max_months}};         // by season
  IntMatrix season_months{"season_months", {max_seasons, max_months}};  // (season, entry)

  // Per variable.
  RealVector lower_limit{"lower_limit", {max_vars}};
  RealVector upper_limit{"upper_limit", {max_vars}};
  IntVector aggregation_switch{"aggregation_switch", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};  // positive: a threshold variable
  RealVector threshold{"threshold", {max_vars}};               // 1.0E-8 where none or 0 is given

  // Own calendars (daily data): per data set a switch and, when switches add up to more than 0,
  // the length of each month, indexed (month, data set).
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};

  // The standard month lengths (February 29), filled by DAY.
  IntVector days_in_month{"days_in_month", {max_months}};

  // The statistics file of the current STATS and SCALE_STAT pair, and its period (1 or 2).
  std::string stats_file = std::string(name_length, ' ');
  int period = 0;
};
