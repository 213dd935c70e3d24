/*
 * Runs the bias correction from control file to corrected series and statistics. The settings and
 * the data arrays are shared state that the stages read and change in place, so their order
 * matters: names are checked before outputs are opened, and raw statistics are taken before the
 * adjustment and correction. The same statistics routine then runs again on the corrected model
 * data. An error in a stage ends the run there, leaving the later stages undone.
 */
#include "driver/run_driver.h"

#include <algorithm>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/format.h"
#include "common/settings.h"
#include "common/standardise.h"
#include "common/text_file.h"
#include "driver/control_file.h"
#include "driver/file_clash.h"
#include "driver/series_reader.h"
#include "driver/series_writer.h"
#include "driver/settings_echo.h"
#include "report/stats.h"
#include "toolkit/calendar.h"
#include "toolkit/wet_day.h"

// The observed data of the validation period; only the reader and the statistics report see it.
DataArray obs_val = make_data_array("obs_val");

namespace {

const char* const control_file_name = "basic.dat";
// Filled by run_driver and read by the helpers here; statistics() also writes stats_file and
// period into it.
RunSettings settings;
// Opened before reading starts, given their header lines by READDATA, and filled with the
// corrected series at the end.
OutputFile corrected_cal;
OutputFile corrected_val;

// The window half-width the stages compute with. A window wider than every data set (at most
// months_per_year months of max_days days a year, plus a month for a centre day beyond the end
// of its month) reaches every day from any centre, so a wider one changes no result; bounding it
// there keeps every window bound far inside the int range and no walk longer than the data.
int computation_half_width(const RunSettings& s) {
  // The trailing 0 keeps the result from going negative when no data set has a positive number of
  // years.
  const int longest =
      std::max({s.nyears_obs_cal, s.nyears_obs_val, s.nyears_model_cal, s.nyears_model_val, 0});
  // The product is formed in long long so that large year counts cannot overflow int. With 1 year
  // at most and 12 months, the bound is 13 times max_days.
  const long long span = static_cast<long long>(longest) * s.months_per_year * max_days + max_days;
  // The cast loses nothing: the result is never above window_half_width, itself an int, and a
  // smaller setting passes through unchanged.
  return static_cast<int>(std::min<long long>(s.window_half_width, span));
}

void progress(const char* text) { console_line(free_form_line({text})); }

// One statistics file and its plot factor file; stats_file and period are set as the pair
// receives them.
void statistics(const DataArray& obs, const DataArray& model, int base_year_obs, int nyears_obs,
                int base_year_model, int nyears_model, const std::string& stats_file_name,
                int period, int stats_file_number) {
  RunSettings& s = settings;
  s.stats_file = stats_file_name;
  s.period = period;
  // Names the stage for a report of an arithmetic fault. It must be set before STATS, or a fault
  // would be blamed on the stage before.
  set_arithmetic_fault_stage("the statistics file " + trim_trailing_blanks(stats_file_name) +
                             ": values of extreme magnitude in the series files, or such a "
                             "missing_value, can cause it");
  STATS(obs, model, s.nvar, base_year_obs, nyears_obs, base_year_model, nyears_model,
        s.missing_value, s.stats_file, s.nseasons, s.data_kind, s.months_in_season, s.season_months,
        s.months_per_year, s.calendar_switch, s.month_length_table, s.aggregation_switch, s.period,
        s.threshold, s.threshold_switch);
  // Works on the file name just handed to STATS, so it has to follow that call.
  SCALE_STAT(s.stats_file, s.nvar, stats_file_number, max_vars, s.data_kind);
}

void statistics_of_both_periods(int first_stats_file_number, const std::string& cal_file,
                                const std::string& val_file) {
  const RunSettings& s = settings;
  // The calibration period is period 1 and the validation period is 2. The file numbers run on
  // from the first: a first number of 3 gives files 3 and 4.
  statistics(obs_cal, model_cal, s.base_year_obs_cal, s.nyears_obs_cal, s.base_year_model_cal,
             s.nyears_model_cal, cal_file, 1, first_stats_file_number);
  statistics(obs_val, model_val, s.base_year_obs_val, s.nyears_obs_val, s.base_year_model_val,
             s.nyears_model_val, val_file, 2, first_stats_file_number + 1);
}

}  // namespace

int run_driver() {
  RunSettings& s = settings;
  s.debug_print = 0;
  s.months_per_year = 12;
  s.calendar_switch.fill(0);
  // Must be negative: the first draw in READDATA uses the sign to build the generator's table.
  s.seed = -1341;

  read_control_file(control_file_name, s);
  echo_settings(s);
  // Has to precede the two opens below. Coming after the echo, it leaves the settings on the
  // console even when a clash ends the run.
  check_file_clashes(s, control_file_name);

  // Opening here makes a name that cannot be written end the run before any series is read, and
  // READDATA needs both files open to copy the header lines.
  corrected_cal.open(trim_trailing_blanks(s.corrected_cal_file));
  corrected_val.open(trim_trailing_blanks(s.corrected_val_file));

  DAY(s.days_in_month, max_months);
  const int window_half_width = computation_half_width(s);

  // Advances s.seed with every jittered value, and STANDARDISE later carries on from that state,
  // so an extra draw in between would change the results.
  READDATA(s.nyears_model_cal, s.nyears_model_val, s.nyears_obs_cal, s.nyears_obs_val,
           s.days_in_month, s.months_per_year, s.nvar, s.base_year_obs_cal, s.base_year_obs_val,
           s.base_year_model_cal, s.base_year_model_val, s.calendar_switch, s.month_length_table,
           window_half_width, s.obs_cal_file, s.obs_val_file, s.model_cal_file, s.model_val_file,
           obs_val, s.data_kind, s.threshold, s.seed, corrected_cal, corrected_val,
           s.missing_value);
  progress(" Finished data reading");
  // Can run only once the arrays are filled: it ends the run if a variable has no value above
  // missing_value in a data set of at least one year.
  check_valid_values(s, obs_val);

  // Must stay ahead of the adjustment and correction, since model_cal and model_val later hold the
  // corrected values and no raw copy is kept here.
  statistics_of_both_periods(1, s.stats_raw_cal_file, s.stats_raw_val_file);
  progress(" Finished calculating statistics of RAW data");

  set_arithmetic_fault_stage(
      "the wet-day adjustment: a threshold or values of extreme magnitude can cause it");
  ADJ_THRES(s.nvar, s.base_year_obs_cal, s.nyears_obs_cal, s.base_year_model_cal,
            s.nyears_model_cal, s.nyears_model_val, s.base_year_model_val, s.missing_value,
            s.data_kind, s.months_per_year, s.calendar_switch, s.month_length_table, s.threshold,
            s.threshold_switch, s.days_in_month);

  set_arithmetic_fault_stage(
      "the bias correction: values, limits, thresholds or a missing_value of extreme magnitude "
      "in " +
      std::string(control_file_name) + " or the series files can cause it");
  STANDARDISE(s.base_year_obs_cal, s.base_year_model_cal, s.nyears_obs_cal, s.nyears_model_cal,
              s.nvar, window_half_width, s.nesting_table, s.data_kind, s.n_iterations,
              s.nyears_model_val, s.base_year_model_val, s.calendar_switch, s.month_length_table,
              s.season_months, s.months_in_season, s.nseasons, s.months_per_year, s.missing_value,
              s.debug_print, s.lower_limit, s.upper_limit, s.threshold, s.threshold_switch, s.seed);
  progress(" Finished Bias correction");
  set_arithmetic_fault_stage("");

  write_corrected_series(corrected_cal, model_cal, s.nyears_model_cal, s.base_year_model_cal, 1,
                         s.nvar, s.data_kind, s.months_per_year, s.days_in_month, s.calendar_switch,
                         s.month_length_table, s.threshold_switch, s.threshold, s.lower_limit,
                         s.upper_limit, s.missing_value);
  write_corrected_series(corrected_val, model_val, s.nyears_model_val, s.base_year_model_val, 2,
                         s.nvar, s.data_kind, s.months_per_year, s.days_in_month, s.calendar_switch,
                         s.month_length_table, s.threshold_switch, s.threshold, s.lower_limit,
                         s.upper_limit, s.missing_value);

  // Reads the model arrays again, now corrected, against the same observations. Starting at 3
  // keeps these file numbers apart from 1 and 2 of the raw statistics.
  statistics_of_both_periods(3, s.stats_corrected_cal_file, s.stats_corrected_val_file);
  progress(" Finished calculations of statistics of BIAS CORRECTED data");
  return 0;
}
