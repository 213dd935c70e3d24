#pragma once
// Capacities shared by both programs and every subsystem. Settings are checked against them at
// their first use; nothing is ever stored beyond them.

// Variables per data set; matrices are max_vars by max_vars.
constexpr int max_vars = 30;
constexpr int max_years = 150;           // years per data set
constexpr int max_months = 13;           // month slots (months 1 to 12 are used)
constexpr int max_days = 31;             // day-of-month slots
constexpr int max_series = 54900;        // values of one work series (150 years of 366 days)
constexpr int max_window_values = 4650;  // values of one calendar day's sorted sample
constexpr int max_seasons = 6;
// 1 daily, 2 monthly, 3 seasonal, 4 annual, 5 triannual (named in common/codes.h).
constexpr int n_time_scales = 5;
// 1 mean, 2 SD/distribution, 3 lag-1, 4 lag-0 cross, 5 lag-1 cross (named in common/codes.h).
constexpr int n_correction_types = 5;
// 1 model_cal, 2 model_val, 3 obs_cal, 4 obs_val (named in common/codes.h).
constexpr int n_data_sets = 4;
constexpr int max_record_values = 300;  // values of one data record on input and on output
constexpr int name_length = 200;        // characters of a file name
constexpr int header_length = 280;      // characters of the header line of a series file
