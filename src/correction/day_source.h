#pragma once
#include "common/array.h"
#include "correction/core_settings.h"

// Calendar days that the statistics of one data set lack while another data set's days need
// them. Each data set has its own calendar, and a correction reads the statistics of a calendar
// day (month, day) of one data set for the same calendar day of another: the observed ones for
// both model periods, the calibration period's for the validation period. The source has a day
// when some year of it holds that day (a standard calendar with a leap year among its years has
// February 29). A day it lacks (February 30 of a 360-day model against observations in the
// standard calendar, the 31st against 360-day observations) reads the last day of the same month
// that every year of the source holds: February 28 of a standard or 365-day calendar, the 30th of
// a 360-day one. That day's sample pools every year, where a standard February 29 pools the leap
// years only. Daily data only.
struct DaySource {
  IntVector last_day{"last_day", {max_months}};      // (month): the source's longest month
  IntVector common_day{"common_day", {max_months}};  // (month): its shortest month
  IntVector last_needed_day{"last_needed_day", {max_months}};  // (month)

  // The day of month whose source statistics serve calendar day (month, day).
  int day(int month, int day) const {
    return day > last_day(month) && common_day(month) >= 1 ? common_day(month) : day;
  }
  // Whether some needed day of month lies beyond the source's days.
  bool lacks(int month) const {
    return common_day(month) >= 1 && last_needed_day(month) > last_day(month);
  }
};

// The observed calibration data as the source of both model periods.
DaySource observed_day_source(const CoreSettings& settings);
// The model calibration data as the source of the validation period.
DaySource calibration_day_source(const CoreSettings& settings);

// Copies, for every variable 1..nvar and month that the source lacks days of, the cell (variable,
// month, common day) of table into the needed days beyond the source's last day. Cells the source
// has are left alone, so a table whose source has every needed day is unchanged.
void fill_lacking_days(const DaySource& source, int nvar, Array<float, 3>& table);
// The same for a table of matrices per calendar day, indexed (month, day, i, j).
void fill_lacking_days(const DaySource& source, Array<float, 4>& table);

// The calendar-day statistics of one data set (mean, SD, lag-1 autocorrelation) and its daily
// lag-1 models, each table filled as above. The observed tables are filled once, as they are
// formed; the calibration period's ones, which the validation period reads, right after each is
// formed in the calibration period (with calibration_day_source()).
void fill_lacking_days(const DaySource& source, int nvar, Array<float, 3>& mean,
                       Array<float, 3>& sd, Array<float, 3>& lag1);
void fill_lacking_days(const DaySource& source, Array<float, 4>& coefficient,
                       Array<float, 4>& innovation);
