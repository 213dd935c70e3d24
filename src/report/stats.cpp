/*
 * Runs the whole statistics report for one period. The results live in tables shared with the
 * moment, correlation and writing routines, so each run first resets trackers, counters and
 * moments, then lays out the days of both sides, and only then computes. The daily pass comes
 * first, followed by moments and cross-correlations at each time scale; the daily scale is left
 * out unless data_kind is 0. The tables are written next, and the distribution samples are formed
 * last, between the lines that print them.
 */
#include "report/stats.h"

#include <memory>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/parallel.h"
#include "common/text_file.h"
#include "report/coarse_moments.h"
#include "report/cross_correlations.h"
#include "report/daily_moments.h"
#include "report/empirical_distributions.h"
#include "report/report_tables.h"
#include "report/side_days.h"
#include "report/stats_file.h"
#include "toolkit/calendar.h"

namespace {

// One file object serves every call of STATS, which opens it at the start and closes it at the
// end. Like the shared result tables, it allows one call at a time.
OutputFile stats_output;

// Entry steps 4 to 6: trackers, counters and the moment results that every call starts from.
void reset_results() {
  for (RealMatrix* tracker : {&max_observed_daily, &max_modelled_daily, &max_observed_monthly,
                              &max_modelled_monthly, &max_observed_seasonal, &max_modelled_seasonal,
                              &max_observed_annual, &max_modelled_annual}) {
    // Any valid daily value above -10000 replaces this start value at the first comparison. An
    // observed variable without valid days keeps it, and it then appears in the report as the
    // maximum.
    tracker->fill(-10000.0f);
  }
  for (RealMatrix* tracker : {&min_observed_daily, &min_modelled_daily, &min_observed_monthly,
                              &min_modelled_monthly, &min_observed_seasonal, &min_modelled_seasonal,
                              &min_observed_annual, &min_modelled_annual}) {
    tracker->fill(10000.0f);
  }
  for (IntVector* counter :
       {&wet_count_observed, &wet_count_modelled, &slot_count_observed, &slot_count_modelled}) {
    // The daily pass adds to these counters, so without the reset the second period's percentages
    // would include the days of the first.
    counter->fill(0);
  }
  // daily_moments runs only when data_kind is 0, so otherwise the daily results listed here would
  // still hold the values of an earlier call.
  for (RealVector* result :
       {&mean_observed_daily, &mean_modelled_daily, &sd_observed_daily, &sd_modelled_daily,
        &lag1_observed_daily, &lag1_modelled_daily, &lag2_observed_daily, &lag2_modelled_daily,
        &mean_observed_annual, &mean_modelled_annual, &sd_observed_annual, &sd_modelled_annual,
        &lag1_observed_annual, &lag1_modelled_annual, &lag2_observed_annual,
        &lag2_modelled_annual}) {
    result->fill(0.0f);
  }
  for (RealMatrix* result :
       {&mean_observed_monthly, &mean_modelled_monthly, &sd_observed_monthly, &sd_modelled_monthly,
        &lag1_observed_monthly, &lag1_modelled_monthly, &mean_observed_seasonal,
        &mean_modelled_seasonal, &sd_observed_seasonal, &sd_modelled_seasonal,
        &lag1_observed_seasonal, &lag1_modelled_seasonal}) {
    result->fill(0.0f);
  }
}

// Daily extremes and threshold counts of one side of variable v, walking its day slots in time
// order.
void daily_pass_side(const StatsCall& call, Side side, const SideDays& days, int v) {
  const bool observed = side == Side::observed;
  // The pointer is null for a side without slots. Every month length is then 0, so the day loop
  // below never reads through it.
  const float* column = day_column(days, v);
  RealMatrix& maximum = observed ? max_observed_daily : max_modelled_daily;
  RealMatrix& minimum = observed ? min_observed_daily : min_modelled_daily;
  IntVector& wet_count = observed ? wet_count_observed : wet_count_modelled;
  IntVector& slot_count = observed ? slot_count_observed : slot_count_modelled;
  const bool threshold_variable = call.threshold_switch(v) > 0;
  const float threshold = call.threshold(v);
  const int nyears = side_nyears(call, side);
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int first = days.month_start(y, m);
      for (int d = 1; d <= days.month_days(y, m); ++d) {
        // Slots count from 1 and the column from 0. With a month starting at slot 4, day 2 is slot
        // 5, which is column[4], and 4 + 2 - 2 = 4.
        const float x = column[first + d - 2];
        // A value equal to missing_value counts as missing, and so does anything below it.
        const bool valid = x > call.missing_value;
        if (valid) {
          if (x > maximum(1, v)) maximum(1, v) = x;
          if (x < minimum(1, v)) minimum(1, v) = x;
        }
        // The model's trackers start from its first day slot whenever that slot is valid.
        if (!observed && valid && y == 1 && m == 1 && d == 1) {
          // Assigning instead of comparing removes the start values: a first model value of 15000
          // makes the minimum 15000, where the comparison with 10000 would have left 10000.
          maximum(1, v) = x;
          minimum(1, v) = x;
        }
        // Counting does not depend on valid: a missing day still adds to the slot count, so the
        // percentage is a share of all day slots of the side.
        if (threshold_variable) {
          if (x >= threshold) wet_count(v) += 1;
          slot_count(v) += 1;
        }
      }
    }
  }
}

// Each variable is one task (observed side, then model side), so a failure is the one that the
// walk over the variables in order meets first.
void daily_pass(const StatsCall& call) {
  const BothSides sides(call);
  // Each task writes only the cells of its own variable v in the trackers and counters, so the
  // tasks need no lock.
  parallel_for(call.nvar, [&](int v) {
    daily_pass_side(call, Side::observed, sides.observed, v);
    daily_pass_side(call, Side::modelled, sides.modelled, v);
  });
}

// The closing part of the file: the empirical distributions, block by block, each block's
// samples formed just before its lines.
void empirical_distributions(OutputFile& file, const StatsCall& call) {
  // The annual, seasonal and monthly samples go through the same pdf tables and counts, so each
  // block must be written before the next pdf_samples call replaces them.
  pdf_samples(call, TimeScale::annual);
  write_pdf_heading(file, call.nvar);
  write_pdf_annual_count(file);
  write_pdf_rows(file, call.nvar, pdf_observed, pdf_modelled, pdf_count_observed,
                 pdf_count_modelled);
  pdf_samples(call, TimeScale::seasonal);
  write_title(file, "Empirical PDFs at seasonal time scale");
  write_pdf_rows(file, call.nvar, pdf_observed, pdf_modelled, pdf_count_observed,
                 pdf_count_modelled);
  pdf_samples(call, TimeScale::monthly);
  write_title(file, "Empirical PDFs at monthly time scale");
  write_pdf_rows(file, call.nvar, pdf_observed, pdf_modelled, pdf_count_observed,
                 pdf_count_modelled);
  // Daily samples have tables and counts of their own, so this block is not affected by the three
  // sampling calls above.
  if (call.data_kind == 0) {
    write_pdf_daily_count(file);
    write_pdf_rows(file, call.nvar, pdf_observed_daily, pdf_modelled_daily,
                   pdf_count_observed_daily, pdf_count_modelled_daily);
  }
}

}  // namespace

void STATS(const DataArray& obs, const DataArray& model, int nvar, int base_year_obs,
           int nyears_obs, int base_year_model, int nyears_model, float missing_value,
           const std::string& stats_file, int nseasons, int data_kind,
           const IntVector& months_in_season, const IntMatrix& season_months, int months_per_year,
           const IntVector& calendar_switch, const IntMatrix& month_length_table,
           const IntVector& aggregation_switch, int period, const RealVector& threshold,
           const IntVector& threshold_switch) {
  DAY(report_days_in_month, 13);
  // The distribution rows print these markers for the side that has run out of samples. Marker 1
  // also stands in for the missing plotting position, so the markers must be set before any row is
  // written.
  for (int v = 1; v <= nvar; ++v) na_marker(v) = "NA";
  stats_output.open(trim_trailing_blanks(stats_file));
  reset_results();

  // Both sides are laid out once, each variable's days together, for every section to read.
  const auto observed_days = std::make_unique<SideDays>();
  const auto modelled_days = std::make_unique<SideDays>();
  // The call takes the addresses of both layouts while they are still empty. lay_out_days fills
  // them through those objects, so no section that reads days may run before both layouts below
  // are done.
  const StatsCall call{obs,
                       model,
                       nvar,
                       base_year_obs,
                       nyears_obs,
                       base_year_model,
                       nyears_model,
                       missing_value,
                       nseasons,
                       data_kind,
                       months_in_season,
                       season_months,
                       months_per_year,
                       calendar_switch,
                       month_length_table,
                       aggregation_switch,
                       period,
                       threshold,
                       threshold_switch,
                       observed_days.get(),
                       modelled_days.get()};
  lay_out_days(call, Side::observed, *observed_days);
  lay_out_days(call, Side::modelled, *modelled_days);

  daily_pass(call);
  if (data_kind == 0) {
    daily_moments(call);
    cross_correlations(call, TimeScale::daily);
  }
  monthly_moments(call);
  cross_correlations(call, TimeScale::monthly);
  seasonal_moments(call);
  cross_correlations(call, TimeScale::seasonal);
  annual_moments(call);
  cross_correlations(call, TimeScale::annual);

  // Lines are appended as they are produced, so the order of these two calls is the order of the
  // parts in the file.
  write_statistics_tables(stats_output, call);
  empirical_distributions(stats_output, call);
  stats_output.close();
}
