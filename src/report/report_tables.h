#pragma once
#include <string>

#include "common/array.h"
#include "common/dimension.h"

// Time steps of one side at a coarse scale (months, seasons or years): at most 13 a year.
constexpr int max_steps = max_years * max_months;

// The result tables of the statistics report, named quantity_side_scale (side observed: the
// observed data set of the period, data set period + 2; modelled: its model data set, data set
// period). They live for the whole run; each STATS call rewrites what it writes (the frame resets
// the extremes, threshold counters and moment results on entry). Single precision throughout.

// Moment table, annual and daily: (variable).
extern RealVector mean_observed_annual, mean_modelled_annual;
extern RealVector sd_observed_annual, sd_modelled_annual;
extern RealVector lag1_observed_annual, lag1_modelled_annual;
extern RealVector lag2_observed_annual, lag2_modelled_annual;
extern RealVector skew_observed_annual, skew_modelled_annual;

extern RealVector mean_observed_daily, mean_modelled_daily;
extern RealVector sd_observed_daily, sd_modelled_daily;
extern RealVector lag1_observed_daily, lag1_modelled_daily;
extern RealVector lag2_observed_daily, lag2_modelled_daily;
extern RealVector skew_observed_daily, skew_modelled_daily;

// Moment table, seasonal: (season slot, variable), (max_seasons, max_vars); slot 1 holds the
// statistic of the whole seasonal series.
extern RealMatrix mean_observed_seasonal, mean_modelled_seasonal;
extern RealMatrix sd_observed_seasonal, sd_modelled_seasonal;
extern RealMatrix lag1_observed_seasonal, lag1_modelled_seasonal;
extern RealMatrix lag2_observed_seasonal, lag2_modelled_seasonal;
extern RealMatrix skew_observed_seasonal, skew_modelled_seasonal;

// Moment table, monthly: (month slot, variable), (max_months, max_vars); slot 1 holds the
// statistic of the whole monthly series.
extern RealMatrix mean_observed_monthly, mean_modelled_monthly;
extern RealMatrix sd_observed_monthly, sd_modelled_monthly;
extern RealMatrix lag1_observed_monthly, lag1_modelled_monthly;
extern RealMatrix lag2_observed_monthly, lag2_modelled_monthly;
extern RealMatrix skew_observed_monthly, skew_modelled_monthly;

// Lag-0 cross-correlations, (max_vars, max_vars) by (i, j); cells i < j are written.
extern RealMatrix cross_observed_daily, cross_modelled_daily;
extern RealMatrix cross_observed_monthly, cross_modelled_monthly;
extern RealMatrix cross_observed_seasonal, cross_modelled_seasonal;
extern RealMatrix cross_observed_annual, cross_modelled_annual;

// Lagged cross-correlations (variable i with variable j one time step earlier), (max_vars,
// max_vars) by (i, j); cells i != j are written.
extern RealMatrix lagcross_observed_daily, lagcross_modelled_daily;
extern RealMatrix lagcross_observed_monthly, lagcross_modelled_monthly;
extern RealMatrix lagcross_observed_seasonal, lagcross_modelled_seasonal;
extern RealMatrix lagcross_observed_annual, lagcross_modelled_annual;

// Extremes trackers, (5, max_vars) by (slot, variable); slot 1 holds the running extreme and no
// other slot is read. Maxima start each call at -10000.0, minima at +10000.0.
extern RealMatrix min_observed_daily, min_modelled_daily, max_observed_daily, max_modelled_daily;
extern RealMatrix min_observed_monthly, min_modelled_monthly;
extern RealMatrix max_observed_monthly, max_modelled_monthly;
extern RealMatrix min_observed_seasonal, min_modelled_seasonal;
extern RealMatrix max_observed_seasonal, max_modelled_seasonal;
extern RealMatrix min_observed_annual, min_modelled_annual;
extern RealMatrix max_observed_annual, max_modelled_annual;

// Threshold counters by variable (threshold variables only): day slots at or above the
// threshold, and day slots visited.
extern IntVector wet_count_observed, wet_count_modelled;
extern IntVector slot_count_observed, slot_count_modelled;

// Empirical distributions. pdf_observed and pdf_modelled, (max_steps, max_vars) by (rank,
// variable), hold the sorted samples of the annual, seasonal and monthly block in turn;
// pdf_observed_daily and pdf_modelled_daily the sorted daily samples. The counts hold the sample
// sizes of the last variable stored (variable nvar once a block is complete); pdf_rows is the
// number of rows of the block being written, the larger of its two counts.
extern RealMatrix pdf_observed, pdf_modelled;
extern RealMatrix pdf_observed_daily, pdf_modelled_daily;
extern int pdf_count_observed, pdf_count_modelled;
extern int pdf_count_observed_daily, pdf_count_modelled_daily;
extern int pdf_rows;
// Plotting positions of the row being written.
extern float prob_observed, prob_modelled;
// Entry v is v, set while the annual samples are formed; the PDF heading line writes 1..nvar.
extern IntVector var_number;
// 200 two-character texts; entries 1 to nvar hold "NA" (set on entry of every call).
extern Array<std::string, 1> na_marker;

// The report's own table of the standard month lengths, filled by DAY on entry of every call.
extern IntVector report_days_in_month;

struct SideDays;

// Which side of a STATS call a section treats.
enum class Side { observed, modelled };

// The arguments of the STATS call in hand, as every section reads them (nothing is changed).
struct StatsCall {
  const DataArray& observed;  // data set period + 2
  const DataArray& model;     // data set period
  int nvar;
  int base_year_obs;
  int nyears_obs;
  int base_year_model;
  int nyears_model;
  float missing_value;
  int nseasons;
  int data_kind;  // 0 daily data, any other value monthly data
  const IntVector& months_in_season;
  const IntMatrix& season_months;
  int months_per_year;
  const IntVector& calendar_switch;
  const IntMatrix& month_length_table;
  const IntVector& aggregation_switch;
  int period;
  const RealVector& threshold;
  const IntVector& threshold_switch;
  // Both sides laid out once for the call (report/side_days.h); without them each section lays
  // out the sides it reads.
  const SideDays* observed_days = nullptr;
  const SideDays* modelled_days = nullptr;
};

// The data array, base year, number of years and data-set number of one side of the call.
const DataArray& side_data(const StatsCall& call, Side side);
int side_base_year(const StatsCall& call, Side side);
int side_nyears(const StatsCall& call, Side side);
int side_data_set(const StatsCall& call, Side side);

// Day slots of month m in year index y of a side: 1 for monthly data; else the side's own
// month-length table entry when its calendar switch is set; else the standard length, February
// from DAYCOUNT. A length beyond max_days ends the run.
int side_month_length(const StatsCall& call, Side side, int year_index, int month);

// The time step within its year of each month at a coarse time scale (2 monthly: the month
// itself; 3 seasonal: its season from ISEAS, 0 for a month that no season lists; 4 annual: the
// year's single step) into step_of_month(1..months_per_year); gives the number of steps a year
// can hold, the largest step. A season beyond the last one that lists a month has no days, so it
// is never a time step.
int steps_of_months(const StatsCall& call, int time_scale, IntVector& step_of_month);
