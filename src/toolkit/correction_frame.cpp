/*
 * Turns corrected and uncorrected series into ratios that rescale model values, and steps a lag-1
 * correction through standardised anomalies; around these stand the setting checks, value bounds,
 * means and block numbering they rely on. The setting checks have to come first, because
 * season_means and combine_period index with the season from ISEAS, which is 0 for a month in no
 * season. season_sum and coarse_product are shared work arrays, refilled before each use, so they
 * carry nothing between calls. A CorrelationWalk needs start, then prepare for a cell before the
 * first step in that cell.
 */
#include "toolkit/correction_frame.h"

#include <algorithm>
#include <string>

#include "common/console.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/format.h"
#include "toolkit/calendar.h"
#include "toolkit/matrix_products.h"

namespace {

// Seasonal sums of one variable and year; every season ISEAS can return lies within them.
RealVector season_sum("season_sum", {max_seasons});

// The product of the four coarser ratios of each variable for one month.
DoubleVector coarse_product("coarse_product", {max_vars});

// numerator / denominator, or 1 when the denominator is 0 (a negative zero included).
float ratio(float numerator, float denominator) {
  return denominator != 0.0f ? (float)((double)numerator / denominator) : 1.0f;
}

}  // namespace

float nesting_switch_sum(const IntMatrix& nesting_table) {
  // Switches are small integers, so the real sum is exact in any order.
  float sum = 0.0f;
  for (int k = 1; k <= n_correction_types; ++k) {
    for (int t = 1; t <= n_time_scales; ++t) sum = (float)((double)sum + nesting_table(t, k));
  }
  return sum;
}

// Switches of opposite sign cancel: a table whose only entries are 1 and -1 sums to 0 and counts
// as switched off.
bool nesting_switches_sum_to_zero(const IntMatrix& nesting_table) {
  return nesting_switch_sum(nesting_table) == 0.0f;
}

void plan_passes(const IntMatrix& nesting_table, int n_iterations, int& cross_switch_sum,
                 int& pass_count) {
  cross_switch_sum = 0;
  for (int t = 1; t <= n_time_scales; ++t) {
    cross_switch_sum += nesting_table(t, 4) + nesting_table(t, 5);
  }
  // With n_iterations = 3, a cross sum of 1 gives 5 passes, the fifth being the extra one; a cross
  // sum of 0 or below gives 4.
  pass_count = cross_switch_sum > 0 ? n_iterations + 2 : n_iterations + 1;
}

bool is_extra_pass(int pass, int pass_count, int cross_switch_sum) {
  return pass == pass_count && cross_switch_sum > 0;
}

// Any non-zero switch counts here, -1 included, whereas triannual_switched_on accepts positive
// ones only.
bool correlation_switched(const IntMatrix& nesting_table, int t) {
  return nesting_table(t, 3) != 0 || nesting_table(t, 4) != 0 || nesting_table(t, 5) != 0;
}

void check_years(const char* setting, int nyears) {
  if (nyears < 0 || nyears > max_years) {
    fail(std::string(setting) + " = " + std::to_string(nyears) + " is outside 0 to " +
         std::to_string(max_years));
  }
}

void check_seasons(int nseasons, int months_per_year, const IntVector& months_in_season,
                   const IntMatrix& season_months) {
  // The range is tested first because the loops below read the season tables up to nseasons. A
  // value of 0 gets through here, but then the first month is found to have no season.
  if (nseasons < 0 || nseasons > max_seasons) {
    fail("number of seasons " + std::to_string(nseasons) + " is outside 0 to " +
         std::to_string(max_seasons));
  }
  for (int m = 1; m <= months_per_year; ++m) {
    if (ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months) == 0) {
      fail("month " + std::to_string(m) + " belongs to no season; the correction needs every " +
           "month in a season");
    }
  }
  // The month loop cannot notice an empty season, whose month count of 0 would become a divisor in
  // season_means.
  for (int k = 1; k <= nseasons; ++k) {
    if (months_in_season(k) == 0) {
      fail("season " + std::to_string(k) + " has no months; the correction needs at least one");
    }
  }
}

void check_variables(int nvar) {
  if (nvar < 1 || nvar > max_vars) {
    fail("number of variables " + std::to_string(nvar) + " is outside 1 to " +
         std::to_string(max_vars) + ": a correction needs at least one variable");
  }
}

int check_core_settings(int nvar, int nyears_obs_cal, int nyears_model_cal, int nyears_model_val,
                        int nseasons, int months_per_year, const IntVector& months_in_season,
                        const IntMatrix& season_months) {
  check_variables(nvar);
  check_years("nyears_obs_cal", nyears_obs_cal);
  check_years("nyears_model_cal", nyears_model_cal);
  check_years("nyears_model_val", nyears_model_val);
  check_seasons(nseasons, months_per_year, months_in_season, season_months);
  return std::max({nyears_obs_cal, nyears_model_cal, nyears_model_val});
}

// Bounds only ever move outwards, so they need starting values before the first call. Value 10
// with sd 2 asks for at least 4 to 16.
void widen_bounds(RealMatrix& low, RealMatrix& high, int period, int v, float value, float sd) {
  const double upper = (double)value + 3.0 * sd;
  const double lower = (double)value - 3.0 * sd;
  if (upper > high(period, v)) high(period, v) = (float)upper;
  if (lower < low(period, v)) low(period, v) = (float)lower;
}

// Belongs after the last widen_bounds of the period, since a later widening could push a bound
// past its limit again.
void limit_bounds(RealMatrix& low, RealMatrix& high, int period, int nvar,
                  const RealVector& lower_limit, const RealVector& upper_limit) {
  for (int v = 1; v <= nvar; ++v) {
    if (low(period, v) < lower_limit(v)) low(period, v) = lower_limit(v);
    if (high(period, v) > upper_limit(v)) high(period, v) = upper_limit(v);
  }
}

int block_of_year(int y, int n_blocks) {
  // Years 1 to 3 give 1.32, 1.66 and 1.99, all truncated to block 1, and year 4 gives 2.32, block
  // 2. With 8 years and 2 blocks, year 7 gives 3.32 and is lowered to 2, so leftover years share
  // the last complete block.
  int b = (int)((double)y / 3.0 + (double)0.99f);
  if (b > n_blocks) b = n_blocks;
  if (b < 1) b = 1;
  return b;
}

float threshold_factor(float x, float f, float t) {
  if (x < t && x >= 0.0f) return 1.0f;
  // With x = 2, f = 0.3 and t = 1 the scaled value 0.6 would turn a wet value dry; the factor
  // 0.5005 lands it at 1.001, just above t. x cannot be 0 at this division, as 0 * f < t and t <=
  // 0 exclude each other.
  if (x >= t && (double)x * f < t) return (float)((double)t / x * (double)1.001f);
  return f;
}

void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal) {
  season_sum.fill(0.0f);
  for (int m = 1; m <= months_per_year; ++m) {
    // For a season of months 12, 1 and 2, all three come from the same year index y; December is
    // not taken from the year before.
    const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
    season_sum(s) = (float)((double)season_sum(s) + monthly(v, y, m));
  }
  for (int k = 1; k <= nseasons; ++k) {
    seasonal(v, y, k) = (float)((double)season_sum(k) / months_in_season(k));
  }
}

// Seasons weigh equally whatever their number of months, so this equals the mean of the months
// only when the seasons are equally long. nseasons must be at least 1.
float year_mean(int v, int y, const Array<float, 3>& seasonal, int nseasons) {
  float sum = 0.0f;
  for (int k = 1; k <= nseasons; ++k) sum = (float)((double)sum + seasonal(v, y, k));
  return (float)((double)sum / nseasons);
}

int complete_blocks(int nyears) { return nyears >= 3 ? nyears / 3 : 0; }

float observed_month_mean(const DataArray& obs, int v, int y, int m, int length, int base_year,
                          float missing_value) {
  float sum = 0.0f;
  int count = 0;
  for (int d = 1; d <= length; ++d) {
    const float x = obs(v, y, m, d);
    // A NaN fails this comparison too and is left out of both sum and count.
    if (x > missing_value) {
      sum = (float)((double)sum + x);
      ++count;
    }
  }
  // Every later observed statistic needs a value for every month.
  if (count == 0) {
    fail("observed calibration data: variable " + std::to_string(v) + " has no valid value in " +
         "year " + std::to_string(base_year + y) + " month " + std::to_string(m));
  }
  return (float)((double)sum / count);
}

// Works in place: x is read from model and its scaled value is stored back, so a second call on
// the same period would apply the ratios again.
void combine_period(DataArray& model, int period, int nvar, int nyears, int base_year,
                    int data_kind, const IntVector& calendar_switch,
                    const IntMatrix& month_length_table, const IntVector& days_in_month,
                    int months_per_year, int nseasons, const IntVector& months_in_season,
                    const IntMatrix& season_months, float missing_value,
                    const RealVector& threshold, const IntVector& threshold_switch,
                    int triannual_on, int n_blocks, const RealMatrix& low, const RealMatrix& high,
                    const CombinationSeries& series) {
  // A period without a complete three-year block has no triannual correction to carry: its
  // years take a triannual ratio of 1 rather than a block another period left behind.
  const bool with_blocks = triannual_on == 1 && n_blocks > 0;
  for (int y = 1; y <= nyears; ++y) {
    // Block 0 is a placeholder that is never used as an index, because the triannual series are
    // read only when with_blocks holds.
    const int b = with_blocks ? block_of_year(y, n_blocks) : 0;
    for (int m = 1; m <= months_per_year; ++m) {
      const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
      // Held in double as the running product of the one expression
      // f = triannual x annual x seasonal x monthly x daily.
      for (int v = 1; v <= nvar; ++v) {
        const float monthly = ratio(series.month_result(v, y, m), series.month_reference(v, y, m));
        const float seasonal =
            ratio(series.season_result(v, y, s), series.season_reference(v, y, s));
        const float annual = ratio(series.year_result(v, y), series.year_reference(v, y));
        const float triannual =
            with_blocks ? ratio(series.triannual_result(v, b), series.triannual_reference(v, b))
                        : 1.0f;
        // Formed once per month, as none of these four ratios depends on the day; the day loop
        // only multiplies in the daily one.
        coarse_product(v) = (double)triannual * annual * seasonal * monthly;
      }
      const int length = data_month_length(data_kind, m, y, base_year, period, calendar_switch,
                                           month_length_table, days_in_month);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v) {
          const float x = model(v, y, m, d);
          // Written as a negation so that a NaN also takes this branch and is replaced by
          // missing_value.
          if (!(x > missing_value)) {
            model(v, y, m, d) = missing_value;
            continue;
          }
          const float daily = data_kind == 0 ? ratio(series.day_result(v, y, m, d),
                                                     series.day_reference(v, y, m, d))
                                             : 1.0f;
          // This is the one rounding of the whole product to single precision. A coarse product of
          // 1.2 and a daily ratio of 0.5 give f = 0.6, so x = 10 becomes 6 before clipping.
          float f = (float)(coarse_product(v) * daily);
          // The threshold rule looks at x before scaling and may replace f, so it has to precede
          // the clipping, which has the last word on the stored value.
          if (threshold_switch(v) > 0) f = threshold_factor(x, f, threshold(v));
          model(v, y, m, d) = clip_to_bounds((float)((double)x * f), low, high, period, v);
        }
      }
    }
  }
}

int triannual_switched_on(const IntMatrix& nesting_table) {
  for (int k = 1; k <= n_correction_types; ++k) {
    if (nesting_table(5, k) > 0) return 1;
  }
  return 0;
}

void print_triannual_warning() {
  console_line(free_form_line({"           ******WARNING****** "}));
  console_line(free_form_line({" with <40 years of data triannual parameters may be unstable!"}));
}

namespace {

constexpr int max_cells = max_months * max_days;

std::vector<RealMatrix> cell_matrices(const char* name) {
  // One element more than there are cells, because cells are numbered from 1 and element 0 stays
  // unused.
  return std::vector<RealMatrix>(max_cells + 1, RealMatrix(name, {max_vars, max_vars}));
}

}  // namespace

CorrelationWalk::CorrelationWalk(const char* name)
    : coef_obs_(name, {max_vars, max_vars}),
      innov_obs_(name, {max_vars, max_vars}),
      coef_model_(name, {max_vars, max_vars}),
      innov_inv_model_(name, {max_vars, max_vars}),
      reference_(name, {max_vars}),
      value_(name, {max_vars}),
      mean_(name, {max_vars}),
      sd_(name, {max_vars}),
      result_(name, {max_vars}),
      cell_coef_obs_(cell_matrices(name)),
      cell_innov_transfer_(cell_matrices(name)),
      cell_lag_transfer_(cell_matrices(name)),
      cell_ready_(name, {max_cells}),
      anomaly_(name, {max_vars}),
      state_corrected_(name, {max_vars}),
      state_uncorrected_(name, {max_vars}),
      innov_term_(name, {max_vars}),
      persist_term_(name, {max_vars}),
      lag_term_(name, {max_vars}) {}

// Clearing the flags is enough: old matrices stay in memory until prepare overwrites them. step
// does not test the flag, so the caller must ask ready and prepare the cell.
void CorrelationWalk::start() { cell_ready_.fill(0); }

void CorrelationWalk::form_cell_products(int cell, int nvar) {
  RealMatrix& a_obs = cell_coef_obs_.at(cell);
  for (int j = 1; j <= nvar; ++j) {
    // Copied per cell because the next prepare overwrites coef_obs_.
    for (int i = 1; i <= nvar; ++i) a_obs(i, j) = coef_obs_(i, j);
  }
  MATMAT(innov_obs_, innov_inv_model_, cell_innov_transfer_.at(cell), nvar, max_vars);
  // Uses the product formed on the line before, so the order of the two calls matters.
  MATMAT(cell_innov_transfer_.at(cell), coef_model_, cell_lag_transfer_.at(cell), nvar, max_vars);
  cell_ready_(cell) = 1;
}

void CorrelationWalk::advance(bool first, int cell, int nvar, float missing_value) {
  for (int i = 1; i <= nvar; ++i) {
    const float s = sd_(i);
    // A missing value taken as it stands would lie tens of SDs off and, through the state, pull
    // the following time steps off for about ten steps.
    anomaly_(i) = reference_(i) <= missing_value || s == 0.0f
                      ? 0.0f
                      : (float)(((double)value_(i) - (double)mean_(i)) / (double)s);
  }
  // Both states start at the first anomaly. For one variable with A_O = 0.5, G = 1, H = 0.3 and
  // z(1) = 1, z'(1) = 0.5 + 1 - 0.3 = 1.2; a next anomaly of 0 gives 0.5 * 1.2 + 0 - 0.3 * 1 =
  // 0.3.
  if (first) {
    for (int i = 1; i <= nvar; ++i) {
      state_corrected_(i) = anomaly_(i);
      state_uncorrected_(i) = anomaly_(i);
    }
  }
  // All three products are finished before the loop below overwrites the states, since each
  // corrected variable depends on the previous step of all variables.
  MATMUL(cell_innov_transfer_.at(cell), anomaly_, innov_term_, nvar, max_vars);
  MATMUL(cell_coef_obs_.at(cell), state_corrected_, persist_term_, nvar, max_vars);
  MATMUL(cell_lag_transfer_.at(cell), state_uncorrected_, lag_term_, nvar, max_vars);
  for (int i = 1; i <= nvar; ++i) {
    // The state carries the corrected anomaly before any clipping.
    const float corrected =
        (float)(((double)persist_term_(i) + (double)innov_term_(i)) - (double)lag_term_(i));
    state_corrected_(i) = corrected;
    state_uncorrected_(i) = anomaly_(i);
    // A missing value is passed through, though its state was still advanced with an anomaly of 0.
    // Otherwise a corrected anomaly of 1.2 with mean 10 and SD 2 gives 12.4, and an SD of 0 gives
    // the mean.
    result_(i) = reference_(i) <= missing_value
                     ? value_(i)
                     : (float)((double)sd_(i) * (double)corrected + (double)mean_(i));
  }
}
