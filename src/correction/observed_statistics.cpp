/*
 * Forms the statistics and lag-1 models of the observed data at each time scale in use. Daily
 * tables come straight from obs_cal and are then extended to days that only the models have.
 * Coarser scales are built in a chain, months to seasons to years to blocks, each step reading the
 * one before. Once the aggregates stand, check_observed_cover() ends the run if a needed cell has
 * no valid value, and only then are the coarser statistics computed.
 */
#include "correction/observed_statistics.h"

#include <algorithm>
#include <string>

#include "common/codes.h"
#include "common/console.h"
#include "common/data.h"
#include "common/fail.h"
#include "common/format.h"
#include "common/missing.h"
#include "correction/aggregation.h"
#include "correction/day_source.h"
#include "correction/pass_plan.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"

namespace {

// The text in what completes the sentence, as in "in season 2 of any year".
[[noreturn]] void fail_empty(int v, const std::string& what) {
  fail("observed calibration data: variable " + std::to_string(v) + " has no valid value " + what +
       ", so its statistics cannot be formed");
}

// Whether the aggregates series(v, 1..n, k) hold a valid one.
bool any_valid(const Array<float, 3>& series, int v, int n, int k) {
  for (int y = 1; y <= n; ++y) {
    if (valid_aggregate(series(v, y, k))) return true;
  }
  return false;
}

bool any_valid(const RealMatrix& series, int v, int n) {
  for (int t = 1; t <= n; ++t) {
    if (valid_aggregate(series(v, t))) return true;
  }
  return false;
}

// Whether variable v of obs holds a valid value on days d - w .. d + w of month m in some year.
bool calendar_day_covered(const CoreSettings& s, const DataArray& obs, int v, int m, int d) {
  const int obs_set = DataSetNumber::obs_cal;
  for (int y = 1; y <= s.nyears_obs_cal; ++y) {
    const int length = s.month_length(obs_set, s.base_year_obs_cal, y, m);
    const int first = std::max(1, d - s.window_half_width);
    // The window is cut at the ends of the month and does not reach into its neighbours: with
    // half-width 5, day 2 looks at days 1 to 7. In a year whose month ends before d - w the range
    // is empty and the year adds nothing.
    const int last = std::min(length, d + s.window_half_width);
    for (int k = first; k <= last; ++k) {
      if (obs(v, y, m, k) > s.missing_value) return true;
    }
  }
  return false;
}

}  // namespace

void check_observed_cover(const CoreSettings& s, const DataArray& obs, const ObservedTables& t,
                          bool triannual, int n_blocks) {
  const int nyears = s.nyears_obs_cal;
  if (nyears < 1) return;
  for (int v = 1; v <= s.nvar; ++v) {
    if (s.data_kind == 0) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        // The longest the month is in any year (February 29 in a leap year).
        int longest = 0;
        for (int y = 1; y <= nyears; ++y) {
          longest =
              std::max(longest, s.month_length(DataSetNumber::obs_cal, s.base_year_obs_cal, y, m));
        }
        // February is checked to day 29 if one year has it; with half-width 0 that day needs a
        // valid value in a leap year.
        for (int d = 1; d <= longest; ++d) {
          if (!calendar_day_covered(s, obs, v, m, d)) {
            fail_empty(v, "around calendar day " + std::to_string(d) + " of month " +
                              std::to_string(m) + " in any year");
          }
        }
      }
    }
    for (int m = 1; m <= s.months_per_year; ++m) {
      if (!any_valid(t.month_series, v, nyears, m))
        fail_empty(v, "in month " + std::to_string(m) + " of any year");
    }
    for (int k = 1; k <= s.nseasons; ++k) {
      if (!any_valid(t.season_series, v, nyears, k)) {
        fail_empty(v, "in season " + std::to_string(k) + " of any year");
      }
    }
    if (!any_valid(t.year_series, v, nyears)) fail_empty(v, "in any whole year");
    if (triannual && n_blocks > 0 && !any_valid(t.triannual_series, v, n_blocks)) {
      fail_empty(v, "in any complete three-year block");
    }
  }
}

namespace {

// Prints the two lines of the triannual warning on the console.
void print_triannual_warning() {
  console_line(free_form_line({"           ******WARNING****** "}));
  console_line(free_form_line({" with <40 years of data triannual parameters may be unstable!"}));
}

}  // namespace

ObservedSummary form_observed_statistics(const CoreSettings& s, BlockSum block_sum,
                                         ObservedTables& t) {
  const int nvar = s.nvar;
  const int nyears = s.nyears_obs_cal;
  const int base_year = s.base_year_obs_cal;
  const int obs = DataSetNumber::obs_cal;
  const int mode = InversionMode::as_fitted;
  // A triannual row holding only -1 counts as off: n_blocks then stays 0 and the triannual tables
  // are not written.
  ObservedSummary summary{triannual_switched_on(s.nesting_table), 0};
  const bool triannual = summary.triannual_on == 1;
  // Three-year statistics need at least one complete block.
  if (triannual && nyears < 3) {
    fail("the triannual time scale is switched on, but the observed calibration data cover " +
         std::to_string(nyears) + " years; at least 3 are needed");
  }

  if (s.data_kind == 0) {
    SDSMOOTH(obs_cal, t.day.mean, t.day.sd, t.day.lag1, s.window_half_width, nvar, s.days_in_month,
             nyears, base_year, obs, s.calendar_switch, s.month_length_table, s.missing_value,
             t.day.minimum, t.day.maximum, s.months_per_year);
    C_G_CORL_DAILY(obs_cal, t.lag1_day.coefficient, t.lag1_day.innovation, s.window_half_width,
                   nvar, s.days_in_month, nyears, base_year, obs, s.calendar_switch,
                   s.month_length_table, mode, s.nesting_table, s.missing_value, s.months_per_year);
    // Model calendar days that obs_cal lacks read the last day of their month it always has.
    const DaySource days = observed_day_source(s);
    // The fill copies finished cells, so it must follow the two calls above.
    fill_lacking_days(days, nvar, t.day.mean, t.day.sd, t.day.lag1);
    fill_lacking_days(days, t.lag1_day.coefficient, t.lag1_day.innovation);
  }

  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= s.months_per_year; ++m) {
        t.month_series(v, y, m) =
            month_mean(obs_cal, v, y, m, s.month_length(obs, base_year, y, m), s.missing_value);
      }
      // All months of year y must be in place by now, since the seasons average them; the annual
      // mean in turn averages the seasons, not the months or days.
      season_means(v, y, t.month_series, s.months_per_year, s.nseasons, s.months_in_season,
                   s.season_months, t.season_series);
      t.year_series(v, y) = year_mean(v, y, t.season_series, s.nseasons);
    }
    if (triannual) {
      // Tested for the first variable only, so the warning appears once however many variables
      // there are.
      if (nyears < 40 && v == 1) print_triannual_warning();
      summary.n_blocks = complete_blocks(nyears);
      for (int b = 1; b <= summary.n_blocks; ++b) {
        // Block b starts at year 3b - 2: block 1 covers years 1 to 3, block 2 years 4 to 6. With 7
        // years there are two blocks and year 7 enters neither. The loop over years has to be
        // finished first, as a block reads three annual means.
        t.triannual_series(v, b) = block_mean(t.year_series, v, 3 * b - 2, block_sum);
      }
    }
  }

  // The aggregates must be formed before this check, and the check must come before the statistics
  // below, which would otherwise be taken over empty cells.
  check_observed_cover(s, obs_cal, t, triannual, summary.n_blocks);

  // months_per_year is the number of cells to form, max_months the extent of the tables, which
  // stays the same when fewer months are in use.
  AVSDS(t.month_series, nvar, nyears, t.month.mean, t.month.sd, t.month.lag1, s.months_per_year,
        t.month.minimum, t.month.maximum, max_months);
  C_G_CORL_SEASON(t.month_series, nvar, nyears, t.lag1_month.coefficient, t.lag1_month.innovation,
                  mode, s.nesting_table, s.months_per_year, TimeScale::monthly, max_months);
  AVSDS(t.season_series, nvar, nyears, t.season.mean, t.season.sd, t.season.lag1, s.nseasons,
        t.season.minimum, t.season.maximum, max_seasons);
  C_G_CORL_SEASON(t.season_series, nvar, nyears, t.lag1_season.coefficient,
                  t.lag1_season.innovation, mode, s.nesting_table, s.nseasons, TimeScale::seasonal,
                  max_seasons);
  AVSDY(t.year_series, nvar, nyears, t.year.mean, t.year.sd, t.year.lag1, t.year.minimum,
        t.year.maximum);
  C_G_CORL_YEAR(t.year_series, nvar, nyears, t.lag1_year.coefficient, t.lag1_year.innovation, mode,
                s.nesting_table, TimeScale::annual);
  if (triannual) {
    // Here the sample is the blocks, not the years: 30 observed years give 10 values per variable.
    AVSDY(t.triannual_series, nvar, summary.n_blocks, t.triannual.mean, t.triannual.sd,
          t.triannual.lag1, t.triannual.minimum, t.triannual.maximum);
    C_G_CORL_YEAR(t.triannual_series, nvar, summary.n_blocks, t.lag1_triannual.coefficient,
                  t.lag1_triannual.innovation, mode, s.nesting_table, TimeScale::triannual);
  }
  return summary;
}
