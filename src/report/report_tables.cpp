/*
 * Defines the storage behind the statistics report and answers the questions its sections ask
 * about one side of a call. The tables are mutable globals shared by whatever code includes the
 * header, so two calls running at once would overwrite each other's results. The side functions
 * pick the observed or the model arguments out of the StatsCall, and the month-length lookup
 * builds on them. The month-to-step mapping works from the call's season lists alone and touches
 * none of the tables. The standard month lengths must be filled before a month length is asked
 * for.
 */
#include "report/report_tables.h"

#include "common/codes.h"
#include "toolkit/calendar.h"

// Sized by max_vars rather than by the call's nvar, so entries past nvar belong to no variable of
// the call.
RealVector mean_observed_annual{"mean_observed_annual", {max_vars}};
RealVector mean_modelled_annual{"mean_modelled_annual", {max_vars}};
RealVector sd_observed_annual{"sd_observed_annual", {max_vars}};
RealVector sd_modelled_annual{"sd_modelled_annual", {max_vars}};
RealVector lag1_observed_annual{"lag1_observed_annual", {max_vars}};
RealVector lag1_modelled_annual{"lag1_modelled_annual", {max_vars}};
RealVector lag2_observed_annual{"lag2_observed_annual", {max_vars}};
RealVector lag2_modelled_annual{"lag2_modelled_annual", {max_vars}};
RealVector skew_observed_annual{"skew_observed_annual", {max_vars}};
RealVector skew_modelled_annual{"skew_modelled_annual", {max_vars}};
RealVector mean_observed_daily{"mean_observed_daily", {max_vars}};
RealVector mean_modelled_daily{"mean_modelled_daily", {max_vars}};
RealVector sd_observed_daily{"sd_observed_daily", {max_vars}};
RealVector sd_modelled_daily{"sd_modelled_daily", {max_vars}};
RealVector lag1_observed_daily{"lag1_observed_daily", {max_vars}};
RealVector lag1_modelled_daily{"lag1_modelled_daily", {max_vars}};
RealVector lag2_observed_daily{"lag2_observed_daily", {max_vars}};
RealVector lag2_modelled_daily{"lag2_modelled_daily", {max_vars}};
RealVector skew_observed_daily{"skew_observed_daily", {max_vars}};
RealVector skew_modelled_daily{"skew_modelled_daily", {max_vars}};

RealMatrix mean_observed_seasonal{"mean_observed_seasonal", {max_seasons, max_vars}};
RealMatrix mean_modelled_seasonal{"mean_modelled_seasonal", {max_seasons, max_vars}};
RealMatrix sd_observed_seasonal{"sd_observed_seasonal", {max_seasons, max_vars}};
RealMatrix sd_modelled_seasonal{"sd_modelled_seasonal", {max_seasons, max_vars}};
RealMatrix lag1_observed_seasonal{"lag1_observed_seasonal", {max_seasons, max_vars}};
RealMatrix lag1_modelled_seasonal{"lag1_modelled_seasonal", {max_seasons, max_vars}};
RealMatrix lag2_observed_seasonal{"lag2_observed_seasonal", {max_seasons, max_vars}};
RealMatrix lag2_modelled_seasonal{"lag2_modelled_seasonal", {max_seasons, max_vars}};
RealMatrix skew_observed_seasonal{"skew_observed_seasonal", {max_seasons, max_vars}};
RealMatrix skew_modelled_seasonal{"skew_modelled_seasonal", {max_seasons, max_vars}};
RealMatrix mean_observed_monthly{"mean_observed_monthly", {max_months, max_vars}};
RealMatrix mean_modelled_monthly{"mean_modelled_monthly", {max_months, max_vars}};
RealMatrix sd_observed_monthly{"sd_observed_monthly", {max_months, max_vars}};
RealMatrix sd_modelled_monthly{"sd_modelled_monthly", {max_months, max_vars}};
RealMatrix lag1_observed_monthly{"lag1_observed_monthly", {max_months, max_vars}};
RealMatrix lag1_modelled_monthly{"lag1_modelled_monthly", {max_months, max_vars}};
RealMatrix lag2_observed_monthly{"lag2_observed_monthly", {max_months, max_vars}};
RealMatrix lag2_modelled_monthly{"lag2_modelled_monthly", {max_months, max_vars}};
RealMatrix skew_observed_monthly{"skew_observed_monthly", {max_months, max_vars}};
RealMatrix skew_modelled_monthly{"skew_modelled_monthly", {max_months, max_vars}};

// A lag-0 correlation is the same in both directions, so the upper triangle is enough: with three
// variables the cells are (1,2), (1,3) and (2,3).
RealMatrix cross_observed_daily{"cross_observed_daily", {max_vars, max_vars}};
RealMatrix cross_modelled_daily{"cross_modelled_daily", {max_vars, max_vars}};
RealMatrix cross_observed_monthly{"cross_observed_monthly", {max_vars, max_vars}};
RealMatrix cross_modelled_monthly{"cross_modelled_monthly", {max_vars, max_vars}};
RealMatrix cross_observed_seasonal{"cross_observed_seasonal", {max_vars, max_vars}};
RealMatrix cross_modelled_seasonal{"cross_modelled_seasonal", {max_vars, max_vars}};
RealMatrix cross_observed_annual{"cross_observed_annual", {max_vars, max_vars}};
RealMatrix cross_modelled_annual{"cross_modelled_annual", {max_vars, max_vars}};
// Lagging one partner makes the order matter, so (1,2) and (2,1) are different results; three
// variables fill six cells.
RealMatrix lagcross_observed_daily{"lagcross_observed_daily", {max_vars, max_vars}};
RealMatrix lagcross_modelled_daily{"lagcross_modelled_daily", {max_vars, max_vars}};
RealMatrix lagcross_observed_monthly{"lagcross_observed_monthly", {max_vars, max_vars}};
RealMatrix lagcross_modelled_monthly{"lagcross_modelled_monthly", {max_vars, max_vars}};
RealMatrix lagcross_observed_seasonal{"lagcross_observed_seasonal", {max_vars, max_vars}};
RealMatrix lagcross_modelled_seasonal{"lagcross_modelled_seasonal", {max_vars, max_vars}};
RealMatrix lagcross_observed_annual{"lagcross_observed_annual", {max_vars, max_vars}};
RealMatrix lagcross_modelled_annual{"lagcross_modelled_annual", {max_vars, max_vars}};

RealMatrix min_observed_daily{"min_observed_daily", {5, max_vars}};
RealMatrix min_modelled_daily{"min_modelled_daily", {5, max_vars}};
RealMatrix max_observed_daily{"max_observed_daily", {5, max_vars}};
RealMatrix max_modelled_daily{"max_modelled_daily", {5, max_vars}};
RealMatrix min_observed_monthly{"min_observed_monthly", {5, max_vars}};
RealMatrix min_modelled_monthly{"min_modelled_monthly", {5, max_vars}};
RealMatrix max_observed_monthly{"max_observed_monthly", {5, max_vars}};
RealMatrix max_modelled_monthly{"max_modelled_monthly", {5, max_vars}};
RealMatrix min_observed_seasonal{"min_observed_seasonal", {5, max_vars}};
RealMatrix min_modelled_seasonal{"min_modelled_seasonal", {5, max_vars}};
RealMatrix max_observed_seasonal{"max_observed_seasonal", {5, max_vars}};
RealMatrix max_modelled_seasonal{"max_modelled_seasonal", {5, max_vars}};
RealMatrix min_observed_annual{"min_observed_annual", {5, max_vars}};
RealMatrix min_modelled_annual{"min_modelled_annual", {5, max_vars}};
RealMatrix max_observed_annual{"max_observed_annual", {5, max_vars}};
RealMatrix max_modelled_annual{"max_modelled_annual", {5, max_vars}};

// These are integer counts, so a share formed from them needs a floating-point conversion first: 6
// / 24 in integers is 0.
IntVector wet_count_observed{"wet_count_observed", {max_vars}};
IntVector wet_count_modelled{"wet_count_modelled", {max_vars}};
IntVector slot_count_observed{"slot_count_observed", {max_vars}};
IntVector slot_count_modelled{"slot_count_modelled", {max_vars}};

// The three coarse blocks reuse these rows, so the extent has to cover the monthly one, the
// longest. Rows beyond the current count are not samples of the current block.
RealMatrix pdf_observed{"pdf_observed", {max_steps, max_vars}};
RealMatrix pdf_modelled{"pdf_modelled", {max_steps, max_vars}};
RealMatrix pdf_observed_daily{"pdf_observed_daily", {max_series, max_vars}};
RealMatrix pdf_modelled_daily{"pdf_modelled_daily", {max_series, max_vars}};
int pdf_count_observed = 0;
int pdf_count_modelled = 0;
int pdf_count_observed_daily = 0;
int pdf_count_modelled_daily = 0;
int pdf_rows = 0;
float prob_observed = 0.0f;
float prob_modelled = 0.0f;
IntVector var_number{"var_number", {max_vars}};
// The extent is a fixed 200, not tied to max_vars, so nvar may not exceed 200.
Array<std::string, 1> na_marker{"na_marker", {200}};

IntVector report_days_in_month{"report_days_in_month", {max_months}};

// Hands back a reference to the caller's array without copying it; it stays valid as long as that
// array does, even after the StatsCall is gone.
const DataArray& side_data(const StatsCall& call, Side side) {
  return side == Side::observed ? call.observed : call.model;
}

// The sides may start in different years, so one year index can mean different calendar years on
// each.
int side_base_year(const StatsCall& call, Side side) {
  return side == Side::observed ? call.base_year_obs : call.base_year_model;
}

int side_nyears(const StatsCall& call, Side side) {
  return side == Side::observed ? call.nyears_obs : call.nyears_model;
}

// With period 2 the observed side is data set 4 and the modelled side data set 2. The number
// selects a side's calendar switch and month-length column.
int side_data_set(const StatsCall& call, Side side) {
  return side == Side::observed ? call.period + 2 : call.period;
}

int side_month_length(const StatsCall& call, Side side, int year_index, int month) {
  // data_month_length takes the month before the year index, the reverse of this function's own
  // order; both are ints, so a swap would still compile. Base year and data set must come from the
  // same side, or February and the calendar would be taken from the other one.
  return data_month_length(call.data_kind, month, year_index, side_base_year(call, side),
                           side_data_set(call, side), call.calendar_switch, call.month_length_table,
                           report_days_in_month);
}

// For seasons {12, 1, 2} and {6, 7}, months 12, 1 and 2 get step 1, months 6 and 7 get step 2, the
// others 0, and the result is 2. Entries past months_per_year keep their old values, and with no
// months the result is 0.
int steps_of_months(const StatsCall& call, int time_scale, IntVector& step_of_month) {
  int steps = 0;
  for (int m = 1; m <= call.months_per_year; ++m) {
    // Starts afresh for each month; a scale that is neither monthly nor seasonal keeps this single
    // step.
    int step = 1;
    if (time_scale == TimeScale::monthly) step = m;
    if (time_scale == TimeScale::seasonal) {
      step = ISEAS(m, call.nseasons, call.months_in_season, call.season_months, max_seasons,
                   max_months);
    }
    step_of_month(m) = step;
    // Takes the largest step, not a count of distinct ones, so steps can serve as indices 1 to the
    // result. Months at step 0 never raise it.
    if (step > steps) steps = step;
  }
  return steps;
}
