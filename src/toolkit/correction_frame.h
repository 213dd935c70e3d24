#pragma once
#include <limits>
#include <vector>

#include "common/array.h"

// What both correction cores do alike: the gate and the pass plan, the checks of the settings,
// the value bounds and their clipping rule, the seasonal and annual means, the three-year blocks,
// the observed monthly means, the triannual warning, the combination and write-back, and the walk
// of the correlation correction. Each routine works on its arguments only (the walk on its own
// object); the cores keep their own storage and pass it in.

// The 25 switches of nesting_table (n_time_scales by n_correction_types) added as a real sum.
float nesting_switch_sum(const IntMatrix& nesting_table);

// Whether that sum is 0: the core then returns at once without touching anything.
bool nesting_switches_sum_to_zero(const IntMatrix& nesting_table);

// cross_switch_sum := nesting_table(t, 4) + nesting_table(t, 5) over the five scales (a -1 counts
// as -1); pass_count := n_iterations + 1, or n_iterations + 2 (the extra pass) when
// cross_switch_sum is above 0.
void plan_passes(const IntMatrix& nesting_table, int n_iterations, int& cross_switch_sum,
                 int& pass_count);

// Whether pass is the extra pass (the last one while cross_switch_sum is above 0), in which every
// correlation correction is skipped.
bool is_extra_pass(int pass, int pass_count, int cross_switch_sum);

// Whether one of the correlation switches (types 3 to 5) of time scale t is non-zero.
bool correlation_switched(const IntMatrix& nesting_table, int t);

// Ends the run when nyears, the value of the setting named `setting`, lies outside 0..max_years.
void check_years(const char* setting, int nyears);

// Ends the run when nseasons lies outside 0..max_seasons, a month 1..months_per_year belongs to no
// season, or a season 1..nseasons lists no month: the seasonal means divide by months_in_season
// and every seasonal ratio needs the season of its month.
void check_seasons(int nseasons, int months_per_year, const IntVector& months_in_season,
                   const IntMatrix& season_months);

// Ends the run unless 1 <= nvar <= max_vars: a core has no variable to correct otherwise.
void check_variables(int nvar);

// The checks of a core's entry: check_variables, check_years for the three data sets' numbers of
// years and check_seasons; returns the longest number of years, the extent of the core's series.
int check_core_settings(int nvar, int nyears_obs_cal, int nyears_model_cal, int nyears_model_val,
                        int nseasons, int months_per_year, const IntVector& months_in_season,
                        const IntMatrix& season_months);

// Widens the value bounds low(period, v) and high(period, v) to hold value plus and minus three
// times sd (formed in double precision, stored in single).
void widen_bounds(RealMatrix& low, RealMatrix& high, int period, int v, float value, float sd);

// Narrows the value bounds of period to the limits lower_limit(v) and upper_limit(v) of each
// variable v = 1..nvar.
void limit_bounds(RealMatrix& low, RealMatrix& high, int period, int nvar,
                  const RealVector& lower_limit, const RealVector& upper_limit);

// The clipping rule of the corrections and of the combination: a value above high(period,
// variable) becomes that bound; then a value below low(period, variable) becomes that one (so
// crossed bounds give the low bound).
inline float clip_to_bounds(float value, const RealMatrix& low, const RealMatrix& high, int period,
                            int variable) {
  if (value > high(period, variable)) value = high(period, variable);
  if (value < low(period, variable)) value = low(period, variable);
  return value;
}

// The three-year block of year index y: y / 3 + 0.99 in real arithmetic, truncated, lowered to
// n_blocks when above it and raised to 1 when below 1.
int block_of_year(int y, int n_blocks);

// The threshold rule for a valid value x with combination factor f and threshold t: a dry value
// (0 <= x < t) gets the factor 1; a wet value (x >= t) whose scaled value x * f would fall below
// t gets t / x * 1.001; any other value keeps f.
float threshold_factor(float x, float f, float t);

// Seasonal means of variable v and year index y: seasonal(v, y, k) = the sum of the months of
// monthly(v, y, 1..months_per_year) that ISEAS gives season k, divided by months_in_season(k),
// for k = 1..nseasons. Sums accumulate in single precision in month order.
void season_means(int v, int y, const Array<float, 3>& monthly, int months_per_year, int nseasons,
                  const IntVector& months_in_season, const IntMatrix& season_months,
                  Array<float, 3>& seasonal);

// Annual mean of variable v and year index y: sum of seasonal(v, y, 1..nseasons) / nseasons.
float year_mean(int v, int y, const Array<float, 3>& seasonal, int nseasons);

// Number of complete three-year blocks of nyears years (nyears / 3, 0 for fewer than 3).
int complete_blocks(int nyears);

// Mean of the values of obs(v, y, m, 1..length) above missing_value; a month without one has no
// mean and ends the run naming the calendar year base_year + y.
float observed_month_mean(const DataArray& obs, int v, int y, int m, int length, int base_year,
                          float missing_value);

// 1 when one of nesting_table(5, 1..5) is above 0, else 0 (a -1 does not count).
int triannual_switched_on(const IntMatrix& nesting_table);

// Prints the two lines of the triannual warning on the console.
void print_triannual_warning();

// The series of one period that the combination reads: per time scale the reference
// (uncorrected) series and the result (corrected) series; the scale's correction ratio is result
// over reference, or 1 where the reference is 0.
struct CombinationSeries {
  const DataArray& day_reference;  // (variable, year index, month, day)
  const DataArray& day_result;
  const Array<float, 3>& month_reference;  // (variable, year index, month)
  const Array<float, 3>& month_result;
  const Array<float, 3>& season_reference;  // (variable, year index, season)
  const Array<float, 3>& season_result;
  const RealMatrix& year_reference;  // (variable, year index)
  const RealMatrix& year_result;
  const RealMatrix& triannual_reference;  // (variable, block)
  const RealMatrix& triannual_result;
};

// Combination and write-back of one period: every value x of model within the calendar of data
// set `period` that lies above missing_value is multiplied by the product of the triannual,
// annual, seasonal, monthly and daily correction ratios of series (the triannual one only when
// triannual_on is 1 and n_blocks > 0, the daily one only for daily data); a variable whose
// threshold_switch is above 0 then follows threshold_factor, and the result is clipped to
// low and high of the period. A value at or below missing_value is written back as missing_value.
void combine_period(DataArray& model, int period, int nvar, int nyears, int base_year,
                    int data_kind, const IntVector& calendar_switch,
                    const IntMatrix& month_length_table, const IntVector& days_in_month,
                    int months_per_year, int nseasons, const IntVector& months_in_season,
                    const IntMatrix& season_months, float missing_value,
                    const RealVector& threshold, const IntVector& threshold_switch,
                    int triannual_on, int n_blocks, const RealMatrix& low, const RealMatrix& high,
                    const CombinationSeries& series);

// The missing value the coarser scales hand to the walk: their values are aggregates, never
// missing values themselves, so no value lies at or below it.
constexpr float no_missing_value = -std::numeric_limits<float>::infinity();

// The walk of the correlation correction over one series of one period, cell by cell. A cell is
// the unit that one set of lag-1 models belongs to (a calendar day, a month, a season, or the
// whole series), numbered 1..max_months * max_days. With z(t) the standardised anomalies of a
// time step and A, B the lag-1 models of its cell (O observed, M calibration model):
//   z'(t) = A_O z'(t-1) + B_O B_M^-1 z(t) - (B_O B_M^-1 A_M) z(t-1),
// z'(0) and z(0) taken as z(1). A value whose reference (uncorrected) value is at or below
// missing_value enters the state with an anomaly of 0 and keeps its working value; a current SD
// of 0 gives an anomaly of 0 with no division. Each core has one walk object in static storage.
class CorrelationWalk {
 public:
  explicit CorrelationWalk(const char* name);

  // Forgets the matrices of every cell; each walk starts afresh.
  void start();
  bool ready(int cell) const { return cell_ready_(cell) != 0; }

  // Forms the matrices of cell from the leading nvar by nvar part of its lag-1 models, read
  // through element(i, j, which): which 0 A_O, 1 B_O, 2 A_M, 3 B_M^-1.
  template <typename Element>
  void prepare(int cell, int nvar, const Element& element) {
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        coef_obs_(i, j) = element(i, j, 0);
        innov_obs_(i, j) = element(i, j, 1);
        coef_model_(i, j) = element(i, j, 2);
        innov_inv_model_(i, j) = element(i, j, 3);
      }
    }
    form_cell_products(cell, nvar);
  }

  // One time step in cell of variables 1..nvar: reference(i) the reference (uncorrected) value,
  // value(i) the working value, mean(i) and sd(i) the current statistics of the cell. Afterwards
  // result(i) is sd(i) z'_i + mean(i), or value(i) for a missing value, unclipped. first starts
  // the state.
  template <typename Reference, typename Value, typename Mean, typename Sd>
  void step(bool first, int cell, int nvar, float missing_value, const Reference& reference,
            const Value& value, const Mean& mean, const Sd& sd) {
    for (int i = 1; i <= nvar; ++i) {
      reference_(i) = reference(i);
      value_(i) = value(i);
      mean_(i) = mean(i);
      sd_(i) = sd(i);
    }
    advance(first, cell, nvar, missing_value);
  }
  float result(int i) const { return result_(i); }

 private:
  void form_cell_products(int cell, int nvar);
  void advance(bool first, int cell, int nvar, float missing_value);

  RealMatrix coef_obs_, innov_obs_, coef_model_, innov_inv_model_;
  RealVector reference_, value_, mean_, sd_, result_;
  // Per cell: A_O, G = B_O B_M^-1 and H = G A_M; a cell's matrices do not change within a walk.
  std::vector<RealMatrix> cell_coef_obs_, cell_innov_transfer_, cell_lag_transfer_;
  IntVector cell_ready_;
  RealVector anomaly_, state_corrected_, state_uncorrected_, innov_term_, persist_term_, lag_term_;
};
