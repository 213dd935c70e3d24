#pragma once
#include <memory>

#include "common/array.h"

namespace velbrin {

// A daily quantile table: per variable and calendar day the sorted moving-window sample of one
// daily series, in descending order (rank 1 the largest). The table keeps the series as it was
// filled and the window of every calendar day, not the samples: a DaySampleWalk forms one
// variable's samples day after day, each from the day before's by the window days that leave and
// enter, so a run holds one sample per walk rather than every calendar day of every variable.
class DaySampleTable {
 public:
  explicit DaySampleTable(const char* name);
  ~DaySampleTable();
  // Variables 1..nvar() of the last fill; 0 before the first.
  int nvar() const;

  // The table's storage, defined with the fill and the walk.
  struct Store;
  Store& store() const { return *store_; }

 private:
  std::unique_ptr<Store> store_;
};

// The three tables:
//   cdf_model_cal  selector 1: the calibration period's daily working series (both periods read it)
//   cdf_working    selector 2: the daily working series of the validation period
//   cdf_obs        selector 3: obs_cal, filled once per run before the first pass
extern DaySampleTable cdf_model_cal;
extern DaySampleTable cdf_working;
extern DaySampleTable cdf_obs;

// Fills the table chosen by selector (1 cdf_model_cal, 2 cdf_working, 3 cdf_obs; any other value
// fills none) with variables 1..nvar of series, whose samples are the moving windows of every
// calendar day of data set data_set's calendar: the days d - w .. d + w of every year index
// 1..nyears, shifted across month and year ends, left out where they fall outside the years; in
// the standard calendar February 29 pools the leap years only. No value is left out for its value.
// sample_size(m, d) receives each calendar day's sample size; entries of days outside the
// calendar keep their content. A sample of more than max_window_values values ends the run.
// Called by the observed statistics (selector 3, data set 3, daily data only) and by the daily
// distribution correction (selector 1 in the calibration period, 2 in the validation period).
void CDFSMOOTH(const DataArray& series, IntMatrix& sample_size, int window_half_width, int nvar,
               const IntVector& days_in_month, int nyears, int base_year, int months_per_year,
               int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
               int selector);

// One variable's samples of a table, formed in calendar order. A walk holds its own storage, so
// walks of different variables may run side by side; their table must not be refilled meanwhile.
class DaySampleWalk {
 public:
  DaySampleWalk(const DaySampleTable& table, int variable);
  ~DaySampleWalk();
  // Forms the samples of the table's calendar days up to (month, day), which must not come
  // before the day of the last call, and returns the size of that day's sample: 0 for a day
  // outside the calendar of the table's fill.
  int advance_to(int month, int day);
  // Ranks 1..size of the sample of the day last advanced to, as contiguous storage.
  const float* sample() const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Sorts, per variable 1..nvar and month or season j = 1..count, aggregates(v, 1..nyears, j) in
// descending order into sorted(v, j, 1..nyears); ranks beyond nyears are not written.
// aggregates is (variable, year index, month or season), sorted (variable, month or season, rank);
// var_extent, year_extent and extent are the capacities the caller declares (30, 150, 13 for
// months, 30, 150, 6 for seasons). Called by the observed statistics and by the monthly and
// seasonal distribution corrections.
void CDFMS(const Array<float, 3>& aggregates, int nvar, int nyears, Array<float, 3>& sorted,
           int count, int var_extent, int year_extent, int extent);

// Sorts, per variable 1..nvar, series(v, 1..nyears) in descending order into sorted(v, 1..nyears);
// for a three-year series nyears is its number of blocks. Ranks beyond nyears are not written.
// Called by the observed statistics and by the annual and triannual distribution corrections.
void CDFY(const RealMatrix& series, int nvar, int nyears, RealMatrix& sorted, int var_extent,
          int year_extent);

}  // namespace velbrin
