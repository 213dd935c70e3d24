#pragma once
#include <limits>
#include <vector>

#include "common/array.h"
#include "correction/core_settings.h"
#include "correction/pass_plan.h"
#include "correction/scale_series.h"
#include "correction/value_bounds.h"

// The walk of the correlation correction, the same in both cores.

// The four lag-1 matrices a walk reads per cell: the observed model (A_O, B_O) and the
// calibration period's model (A_M, B_M^-1, its innovation matrix stored inverted). Rank 4 holds
// one cell per calendar day (month, day, i, j), rank 3 one per month or season (cell, i, j), rank
// 2 one for the whole series (i, j).
template <int Rank>
struct Lag1Matrices {
  const Array<float, Rank>& coef_obs;         // A_O
  const Array<float, Rank>& innov_obs;        // B_O
  const Array<float, Rank>& coef_model;       // A_M
  const Array<float, Rank>& innov_inv_model;  // B_M^-1
};

// The walk over one series of one period, cell by cell. A cell is the unit that one set of lag-1
// models belongs to (a calendar day, a month, a season, or the whole series), numbered
// 1..max_months * max_days. With z(t) the standardised anomalies of a time step and A, B the
// lag-1 models of its cell (O observed, M calibration model):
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

  // Forms the matrices of cell from the leading nvar by nvar part of the lag-1 matrices of
  // calendar day (m, d), of month or season k, or of the whole series.
  void prepare(int cell, int nvar, const Lag1Matrices<4>& models, int m, int d);
  void prepare(int cell, int nvar, const Lag1Matrices<3>& models, int k);
  void prepare(int cell, int nvar, const Lag1Matrices<2>& models);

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
  // The lowest of variables 1..nvar whose corrected anomaly or result the last step left beyond
  // the range of single precision (an infinity or NaN, as a held trap gives them), or 0.
  int first_out_of_range(int nvar) const;
  // Whether the last step left value i as it was, its reference value being missing: such a value
  // is not clipped either.
  bool kept(int i) const { return kept_(i) != 0; }

 private:
  // Copies the leading nvar by nvar part of the four matrices, each read through (i, j).
  template <typename CoefObs, typename InnovObs, typename CoefModel, typename InnovInvModel>
  void copy_cell(int nvar, const CoefObs& coef_obs, const InnovObs& innov_obs,
                 const CoefModel& coef_model, const InnovInvModel& innov_inv_model) {
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        coef_obs_(i, j) = coef_obs(i, j);
        innov_obs_(i, j) = innov_obs(i, j);
        coef_model_(i, j) = coef_model(i, j);
        innov_inv_model_(i, j) = innov_inv_model(i, j);
      }
    }
  }
  void form_cell_products(int cell, int nvar);
  void advance(bool first, int cell, int nvar, float missing_value);

  RealMatrix coef_obs_, innov_obs_, coef_model_, innov_inv_model_;
  RealVector reference_, value_, mean_, sd_, result_;
  IntVector kept_;
  // Per cell: A_O, G = B_O B_M^-1 and H = G A_M; a cell's matrices do not change within a walk.
  std::vector<RealMatrix> cell_coef_obs_, cell_innov_transfer_, cell_lag_transfer_;
  IntVector cell_ready_;
  RealVector anomaly_, state_corrected_, state_uncorrected_, innov_term_, persist_term_, lag_term_;
};

// The walks of the correlation correction over the series of one scale of the period in hand, in
// time order: the state passes across month, season and year ends unchanged. Each step reads the
// reference and the working series and the current mean and SD of its cell and writes the
// corrected value, through bounds, into the result series; a missing value (a day at or below
// the settings' missing value, a missing aggregate) enters with an anomaly of 0 and is kept as it
// is, unclipped. Models fitted from few values can make the corrected anomalies grow from step to
// step without bound: the arithmetic-fault trap is held during a walk, and the first step that
// leaves the range of single precision ends the run with a message naming the variable, the time
// step and what avoids it.

// Daily scale: cell the calendar day (m, d), over the calendar of data set at.period.
void walk_days(CorrelationWalk& walk, const CoreSettings& settings, const PassPosition& at,
               const ScaleSeries<4>& days, const Lag1Matrices<4>& models,
               const Array<float, 3>& mean, const Array<float, 3>& sd, const StepBounds& bounds);

// Monthly (time_scale monthly, count months_per_year) or seasonal (count nseasons) scale: cell the
// month or season.
void walk_cells(CorrelationWalk& walk, const CoreSettings& settings, const PassPosition& at,
                int time_scale, const ScaleSeries<3>& cells, int count,
                const Lag1Matrices<3>& models, const RealMatrix& mean, const RealMatrix& sd,
                const StepBounds& bounds);

// Annual (time_scale annual, n years) or three-year (time_scale triannual, n blocks) scale: one
// cell.
void walk_series(CorrelationWalk& walk, const CoreSettings& settings, const PassPosition& at,
                 int time_scale, const ScaleSeries<2>& series, int n, const Lag1Matrices<2>& models,
                 const RealVector& mean, const RealVector& sd, const StepBounds& bounds);
