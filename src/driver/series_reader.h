#pragma once
#include <string>

#include "common/array.h"
#include "common/settings.h"
#include "common/text_file.h"

// Reads the four series files into model_cal, model_val, obs_cal (global) and obs_val, in the
// order raw calibration, raw validation, observed calibration, observed validation. Each value
// stored is jittered by a proportional RAN1 draw with seed (1000 draws are discarded first), so
// seed advances. The header line of each raw file is written, as exactly 280 characters, to the
// corrected series file of its period: corrected_cal and corrected_val are the two files the run
// driver has opened; they stay open. File names are texts padded with blanks (trailing blanks
// are not part of the path). A file that ends while a year before its last is due is reported on
// the console; the days it does not reach are set to missing_value (not jittered, no draw). An
// unreadable record is echoed and ends the run with "Stop - Program terminated." and exit status 1.
// The values are taken in calendar order whatever the records' dates say; the first record of a
// file whose date (calendar year, month, day; monthly data: year, month) is not the one the walk
// is at gives one warning on standard error, naming the line where the record starts (a date
// field the record leaves out is not compared).
// window_half_width and threshold are not read. A number of years above max_years, nvar above
// max_vars or a month length above max_days ends the run naming the setting.
void READDATA(int nyears_model_cal, int nyears_model_val, int nyears_obs_cal, int nyears_obs_val,
              const IntVector& days_in_month, int months_per_year, int nvar, int base_year_obs_cal,
              int base_year_obs_val, int base_year_model_cal, int base_year_model_val,
              const IntVector& calendar_switch, const IntMatrix& month_length_table,
              int window_half_width, const std::string& obs_cal_file,
              const std::string& obs_val_file, const std::string& model_cal_file,
              const std::string& model_val_file, DataArray& obs_val, int data_kind,
              const RealVector& threshold, int& seed, OutputFile& corrected_cal,
              OutputFile& corrected_val, float missing_value);

// Ends the run, naming the file, when a data set of at least one year holds no valid value (above
// missing_value) over its calendar walk: a calibration data set (model_cal, obs_cal) of one of its
// variables, naming the variable, and a validation data set (model_val, obs_val) of all of its
// variables. A file of nothing but missing values, or of its header line alone, is such a data set.
void check_valid_values(const RunSettings& settings, const DataArray& obs_val);
