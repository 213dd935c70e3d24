/*
 * Rebuilds a series step by step so that its anomalies follow the lag-1 dependence of the observed
 * model instead of the calibration model's. A walk clears the cell flags, then at each step forms
 * the products of the cell if they are not ready, reads the variables, advances the state, checks
 * its range and writes the result. The products stay for the rest of the walk, while two state
 * vectors carry the previous step's corrected and uncorrected anomalies. Steps must therefore come
 * in time order, the first one flagged as such.
 */
#include "correction/correlation_walk.h"

#include <cmath>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/missing.h"
#include "toolkit/matrix_products.h"

namespace {

// The daily walk needs the most cells: day 2 of month 3, for example, is cell 2 * max_days + 2.
// Months, seasons and the whole series use the low numbers of the same range.
constexpr int max_cells = max_months * max_days;

// One entry more than max_cells, so that a cell number from 1 indexes the vector directly; entry 0
// stays unused.
std::vector<RealMatrix> cell_matrices(const char* name) {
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
      kept_(name, {max_vars}),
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

// Clears the flags alone: the old products stay until prepare() overwrites them, and the state
// vectors keep the last walk's values until a step with first set replaces them.
void CorrelationWalk::start() { cell_ready_.fill(0); }

void CorrelationWalk::prepare(int cell, int nvar, const Lag1Matrices<4>& models, int m, int d) {
  copy_cell(
      nvar, [&](int i, int j) { return models.coef_obs(m, d, i, j); },
      [&](int i, int j) { return models.innov_obs(m, d, i, j); },
      [&](int i, int j) { return models.coef_model(m, d, i, j); },
      [&](int i, int j) { return models.innov_inv_model(m, d, i, j); });
  form_cell_products(cell, nvar);
}

void CorrelationWalk::prepare(int cell, int nvar, const Lag1Matrices<3>& models, int k) {
  copy_cell(
      nvar, [&](int i, int j) { return models.coef_obs(k, i, j); },
      [&](int i, int j) { return models.innov_obs(k, i, j); },
      [&](int i, int j) { return models.coef_model(k, i, j); },
      [&](int i, int j) { return models.innov_inv_model(k, i, j); });
  form_cell_products(cell, nvar);
}

void CorrelationWalk::prepare(int cell, int nvar, const Lag1Matrices<2>& models) {
  copy_cell(nvar, models.coef_obs, models.innov_obs, models.coef_model, models.innov_inv_model);
  form_cell_products(cell, nvar);
}

// Expects the scratch matrices to hold this cell's models, so copy_cell() must come directly
// before it. The lag transfer reads the innovation transfer, which fixes the order of the two
// products.
void CorrelationWalk::form_cell_products(int cell, int nvar) {
  RealMatrix& a_obs = cell_coef_obs_.at(cell);
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) a_obs(i, j) = coef_obs_(i, j);
  }
  MATMAT(innov_obs_, innov_inv_model_, cell_innov_transfer_.at(cell), nvar, max_vars);
  MATMAT(cell_innov_transfer_.at(cell), coef_model_, cell_lag_transfer_.at(cell), nvar, max_vars);
  cell_ready_(cell) = 1;
}

// Works out one step for all variables from the copies that step() took. With one variable, A_O =
// 0.25, G = 0.75 and H = 0.5625, a first anomaly of 1 gives 0.25 + 0.75 - 0.5625 = 0.4375; a next
// anomaly of -0.5 gives 0.25 * 0.4375 - 0.375 - 0.5625 = -0.828125.
void CorrelationWalk::advance(bool first, int cell, int nvar, float missing_value) {
  for (int i = 1; i <= nvar; ++i) {
    const float s = sd_(i);
    // A missing value taken as it stands would lie tens of SDs off and, through the state, pull
    // the following time steps off for about ten steps.
    anomaly_(i) = reference_(i) <= missing_value || s == 0.0f
                      ? 0.0f
                      : (float)(((double)value_(i) - (double)mean_(i)) / (double)s);
  }
  // The first step has no predecessor, so its own anomaly stands in for both earlier states. The
  // recursion below still runs on it, so the first corrected anomaly in general differs from the
  // uncorrected one.
  if (first) {
    for (int i = 1; i <= nvar; ++i) {
      state_corrected_(i) = anomaly_(i);
      state_uncorrected_(i) = anomaly_(i);
    }
  }
  // All three products are complete before either state changes: each row reads the previous
  // anomalies of every variable, and an update in between would mix two time steps.
  MATMUL(cell_innov_transfer_.at(cell), anomaly_, innov_term_, nvar, max_vars);
  MATMUL(cell_coef_obs_.at(cell), state_corrected_, persist_term_, nvar, max_vars);
  MATMUL(cell_lag_transfer_.at(cell), state_uncorrected_, lag_term_, nvar, max_vars);
  for (int i = 1; i <= nvar; ++i) {
    // The state carries the corrected anomaly before any clipping.
    const float corrected =
        (float)(((double)persist_term_(i) + (double)innov_term_(i)) - (double)lag_term_(i));
    // Set for a missing value too: its own anomaly is 0, but the persistence and lag terms go on,
    // so the state does not simply drop to 0.
    state_corrected_(i) = corrected;
    state_uncorrected_(i) = anomaly_(i);
    kept_(i) = reference_(i) <= missing_value ? 1 : 0;
    result_(i) =
        kept_(i) != 0 ? value_(i) : (float)((double)sd_(i) * (double)corrected + (double)mean_(i));
  }
}

// Both are tested because either can fail alone: the state while a missing value keeps its finite
// working value, the result when a large SD scales a finite anomaly past the float range.
int CorrelationWalk::first_out_of_range(int nvar) const {
  for (int i = 1; i <= nvar; ++i) {
    if (!std::isfinite(state_corrected_(i)) || !std::isfinite(result_(i))) return i;
  }
  return 0;
}

namespace {

// Ends the run for variable i, whose walk at time_scale left the range of single precision at the
// time step that `step` names, in the model data of period at.period.
[[noreturn]] void fail_out_of_range(const CoreSettings& s, const PassPosition& at, int time_scale,
                                    int i, const std::string& step) {
  static const char* const scales[] = {"daily", "monthly", "seasonal", "annual", "three-year"};
  static const char* const cells[] = {"calendar days", "months", "seasons", "years",
                                      "three-year blocks"};
  const bool daily = time_scale == TimeScale::daily;
  const std::string window =
      daily ? "moving windows of half-width " + std::to_string(s.window_half_width) + " over " : "";
  fail("the " + std::string(scales[time_scale - 1]) + " correlation correction of variable " +
       std::to_string(i) + " leaves the range of single precision at " + step + " in the model " +
       (at.period == 1 ? "calibration" : "validation") + " data: the lag-1 models of the " +
       cells[time_scale - 1] + ", fitted from " + window + std::to_string(s.nyears_obs_cal) +
       " observed and " + std::to_string(s.nyears_model_cal) +
       " model calibration years, let the corrected anomalies grow from step to step without "
       "bound; " +
       (daily ? "a wider moving window (window_half_width) or more years of data avoid it"
              : "more years of data avoid it"));
}

// One time step in cell of variables 1..nvar; the result goes through bounds into out(i), but for
// a missing value, which is kept as it is. A step that leaves the range of single precision ends
// the run through out_of_range(i).
template <typename Reference, typename Value, typename Mean, typename Sd, typename Out,
          typename OutOfRange>
void walk_step(CorrelationWalk& walk, bool first, int cell, int nvar, float missing_value,
               const StepBounds& bounds, const Reference& reference, const Value& value,
               const Mean& mean, const Sd& sd, const Out& out, const OutOfRange& out_of_range) {
  // Takes copies of all inputs before anything is written, so out may refer to the same series as
  // value.
  walk.step(first, cell, nvar, missing_value, reference, value, mean, sd);
  // Comes ahead of the writes, so no value of a step that left the range reaches the bounds or the
  // result series.
  if (const int i = walk.first_out_of_range(nvar)) out_of_range(i);
  for (int i = 1; i <= nvar; ++i)
    out(i) = walk.kept(i) ? walk.result(i) : bounds(walk.result(i), i);
}

}  // namespace

void walk_days(CorrelationWalk& walk, const CoreSettings& s, const PassPosition& at,
               const ScaleSeries<4>& days, const Lag1Matrices<4>& models,
               const Array<float, 3>& mean, const Array<float, 3>& sd, const StepBounds& bounds) {
  const ArithmeticFaultHold held;
  walk.start();
  bool first = true;
  for (int y = 1; y <= at.nyears; ++y) {
    for (int m = 1; m <= s.months_per_year; ++m) {
      // Monthly data has length 1 here, so each month then makes one step, in the cell of its day
      // 1.
      const int length = s.month_length(at.period, at.base_year, y, m);
      for (int d = 1; d <= length; ++d) {
        const int cell = (m - 1) * max_days + d;
        // A calendar day's products are formed when the walk first reaches it and reused in later
        // years; February 29 waits for a year whose calendar has it.
        if (!walk.ready(cell)) walk.prepare(cell, s.nvar, models, m, d);
        walk_step(
            walk, first, cell, s.nvar, s.missing_value, bounds,
            [&](int i) { return days.reference(i, y, m, d); },
            [&](int i) { return days.working(i, y, m, d); }, [&](int i) { return mean(i, m, d); },
            [&](int i) { return sd(i, m, d); },
            [&](int i) -> float& { return days.result(i, y, m, d); },
            [&](int i) {
              fail_out_of_range(s, at, TimeScale::daily, i,
                                "month " + std::to_string(m) + ", day " + std::to_string(d) +
                                    " of " + std::to_string(at.base_year + y));
            });
        first = false;
      }
    }
  }
}

void walk_cells(CorrelationWalk& walk, const CoreSettings& s, const PassPosition& at,
                int time_scale, const ScaleSeries<3>& cells, int count,
                const Lag1Matrices<3>& models, const RealMatrix& mean, const RealMatrix& sd,
                const StepBounds& bounds) {
  const ArithmeticFaultHold held;
  // Needed even when the same object has just walked days: month or season k shares its slot with
  // day k of the first month, whose products would otherwise pass as ready.
  walk.start();
  bool first = true;
  for (int y = 1; y <= at.nyears; ++y) {
    for (int k = 1; k <= count; ++k) {
      if (!walk.ready(k)) walk.prepare(k, s.nvar, models, k);
      walk_step(
          walk, first, k, s.nvar, missing_aggregate, bounds,
          [&](int i) { return cells.reference(i, y, k); },
          [&](int i) { return cells.working(i, y, k); }, [&](int i) { return mean(i, k); },
          [&](int i) { return sd(i, k); }, [&](int i) -> float& { return cells.result(i, y, k); },
          [&](int i) {
            fail_out_of_range(s, at, time_scale, i,
                              (time_scale == TimeScale::monthly ? "month " : "season ") +
                                  std::to_string(k) + " of " + std::to_string(at.base_year + y));
          });
      first = false;
    }
  }
}

void walk_series(CorrelationWalk& walk, const CoreSettings& s, const PassPosition& at,
                 int time_scale, const ScaleSeries<2>& series, int n, const Lag1Matrices<2>& models,
                 const RealVector& mean, const RealVector& sd, const StepBounds& bounds) {
  const ArithmeticFaultHold held;
  walk.start();
  if (n < 1) return;
  walk.prepare(1, s.nvar, models);
  for (int t = 1; t <= n; ++t) {
    walk_step(
        walk, t == 1, 1, s.nvar, missing_aggregate, bounds,
        [&](int i) { return series.reference(i, t); }, [&](int i) { return series.working(i, t); },
        [&](int i) { return mean(i); }, [&](int i) { return sd(i); },
        [&](int i) -> float& { return series.result(i, t); },
        [&](int i) {
          // Block t covers the three years that end at year index 3 t.
          const int last = at.base_year + (time_scale == TimeScale::triannual ? 3 * t : t);
          // With base year 1999, block 2 ends at 1999 + 6 = 2005 and is named 2003 to 2005; annual
          // step 2 is 2001.
          fail_out_of_range(s, at, time_scale, i,
                            time_scale == TimeScale::triannual
                                ? "the three-year block " + std::to_string(last - 2) + " to " +
                                      std::to_string(last)
                                : std::to_string(last));
        });
  }
}
