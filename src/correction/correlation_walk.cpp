#include "correction/correlation_walk.h"

#include "common/dimension.h"
#include "toolkit/matrix_products.h"

namespace {

constexpr int max_cells = max_months * max_days;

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

void CorrelationWalk::form_cell_products(int cell, int nvar) {
  RealMatrix& a_obs = cell_coef_obs_.at(cell);
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) a_obs(i, j) = coef_obs_(i, j);
  }
  MATMAT(innov_obs_, innov_inv_model_, cell_innov_transfer_.at(cell), nvar, max_vars);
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
  if (first) {
    for (int i = 1; i <= nvar; ++i) {
      state_corrected_(i) = anomaly_(i);
      state_uncorrected_(i) = anomaly_(i);
    }
  }
  MATMUL(cell_innov_transfer_.at(cell), anomaly_, innov_term_, nvar, max_vars);
  MATMUL(cell_coef_obs_.at(cell), state_corrected_, persist_term_, nvar, max_vars);
  MATMUL(cell_lag_transfer_.at(cell), state_uncorrected_, lag_term_, nvar, max_vars);
  for (int i = 1; i <= nvar; ++i) {
    // The state carries the corrected anomaly before any clipping.
    const float corrected =
        (float)(((double)persist_term_(i) + (double)innov_term_(i)) - (double)lag_term_(i));
    state_corrected_(i) = corrected;
    state_uncorrected_(i) = anomaly_(i);
    kept_(i) = reference_(i) <= missing_value ? 1 : 0;
    result_(i) =
        kept_(i) != 0 ? value_(i) : (float)((double)sd_(i) * (double)corrected + (double)mean_(i));
  }
}
