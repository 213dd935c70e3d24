/*
 * Prints the settings of a run to the console as one block of lines in a fixed order. Each line
 * takes one of two routes: free_form writes a list of items without a format, while formatted lays
 * items out by a Fortran-style format string; both end in console_line. name_line and nesting_row
 * only build the item list, from a file name or from one row of the nesting table, and pass it to
 * formatted. Lines and rows that make sense for daily data alone depend on data_kind.
 */
#include "driver/settings_echo.h"

#include <string>
#include <vector>

#include "common/console.h"
#include "common/format.h"

namespace {

void free_form(const std::vector<FormatItem>& items) { console_line(free_form_line(items)); }

void formatted(const std::string& format, const std::vector<FormatItem>& items) {
  console_line(format_line(format, items));
}

// A file name goes to its "200A1" codes one character per item: always the first character, then
// the following ones up to the first blank after it.
void name_line(const std::string& format, const std::string& name) {
  std::vector<FormatItem> characters;
  // Taken without a look at its value, so a leading blank does not end the name; for an empty
  // name, substr(0, 1) is still valid and gives one empty item.
  characters.push_back(name.substr(0, 1));
  // Only the blank character ends the name, a tab does not: "ab cd" gives the items a and b.
  for (std::size_t k = 1; k < name.size() && name[k] != ' '; ++k) {
    characters.push_back(name.substr(k, 1));
  }
  formatted(format, characters);
}

void nesting_row(const std::string& format, const IntMatrix& nesting_table, int time_scale) {
  std::vector<FormatItem> switches;
  // Types count from 1 and fill the codes 2I4,3I9 in order, so the first two switches stand in
  // narrow columns and the other three in wide ones, under the headings printed above the rows.
  for (int type = 1; type <= n_correction_types; ++type) {
    switches.push_back(nesting_table(time_scale, type));
  }
  formatted(format, switches);
}

}  // namespace

void echo_settings(const RunSettings& s) {
  const std::string rule = " -----------------------------------------------------";
  free_form({" Following data related information is provided"});
  free_form({rule});
  // The base year is the year before the first data year: a base of 1960 is shown as 1961.
  free_form({" Start year of observed data                 :", s.base_year_obs_cal + 1});
  free_form({" Number of years of observed data            :", s.nyears_obs_cal});
  free_form({" Start year of data used in calibration      :", s.base_year_model_cal + 1});
  free_form({" Number of years of data used in calibration :", s.nyears_model_cal});
  free_form({" Start year of data used in validation       :", s.base_year_model_val + 1});
  free_form({" Number of years of data used in validation  :", s.nyears_model_val});
  free_form({});
  free_form({" File names supplied"});
  free_form({rule});
  // The first character of a formatted line does not reach the console, so 2X shows as a single
  // blank.
  name_line("(2X,'Calibration period observed data file name  :  ',200A1)", s.obs_cal_file);
  name_line("(2X,'Calibration period raw data file name       :  ',200A1)", s.model_cal_file);
  name_line("(2X,'Calibration period bias corr. data file name:  ',200A1)", s.corrected_cal_file);
  name_line("(2X,'Validation period raw data file name        :  ',200A1)", s.model_val_file);
  name_line("(2X,'Validation period bias corr. data file name :  ',200A1)", s.corrected_val_file);
  name_line("(2X,'Validation period observed data file name   :  ',200A1)", s.obs_val_file);
  name_line("(2X,'File for stats of obs&raw cali. period data :  ',200A1)", s.stats_raw_cal_file);
  name_line("(2X,'File for stats of obs&BC cali. period data  :  ',200A1)",
            s.stats_corrected_cal_file);
  name_line("(2X,'File for stats of obs&raw vali. period data :  ',200A1)", s.stats_raw_val_file);
  name_line("(2X,'File for stats of obs&BC vali. period data  :  ',200A1)",
            s.stats_corrected_val_file);
  free_form({"++++++++++++++++++++++++++++++++++++++++++++++++++++++"});
  free_form({" Information on other parameters"});
  free_form({rule});
  const bool daily = s.data_kind == 0;
  if (daily) free_form({" Width of moving window                  :", s.window_half_width});
  free_form({" Number of iterations                    :", s.n_iterations});
  free_form({" Number of variables considered          :", s.nvar});
  free_form({" Time nesting and type of bias correction:"});
  free_form({"      1-included         0-excluded"});
  free_form({rule});
  free_form({"Time       MEAN  SD/  LAG1 Auto LAG0 CROSS  LAG1 CROSS"});
  free_form({"                Dist."});
  // The second argument is the row of the nesting table, 1 for daily up to 5 for triannual; the
  // other four rows are printed for every data kind.
  if (daily) nesting_row("(' Daily     ',2I4,3I9)", s.nesting_table, 1);
  nesting_row("(' Monthly   ',2I4,3I9)", s.nesting_table, 2);
  nesting_row("(' Quarterly ',2I4,3I9)", s.nesting_table, 3);
  nesting_row("(' Annual    ',2I4,3I9)", s.nesting_table, 4);
  nesting_row("(' Triannual ',2I4,3I9)", s.nesting_table, 5);
  free_form({});
  free_form({" Lower and upper limit on the variables"});
  // Shows 49 signs, one less than the repeat count, as the first character is dropped.
  formatted("(50('='))", {});
  formatted("(' Variable             Lower Limit            Upper Limit')", {});
  for (int i = 1; i <= s.nvar; ++i) {
    formatted("(2X,I5,5X,G20.5,5X,G20.5)", {i, s.lower_limit(i), s.upper_limit(i)});
  }
  formatted("(50('='))", {});
  free_form({});
}
