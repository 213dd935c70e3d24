#include "velbrin/correlation_correction.h"

#include <vector>

#include "common/dimension.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/matrix_products.h"
#include "toolkit/season_lag1.h"
#include "velbrin/core_state.h"

namespace {

// Cells of the walk: calendar days (month - 1) * max_days + day at the daily scale, months or
// seasons at the monthly and seasonal scales, 1 for a whole series.
constexpr int max_cells = max_months * max_days;

// G = B_O B_M^-1 and H = G A_M depend on the cell only, so each walk forms them once per cell
// (the same products as forming them at every time step) and keeps A_O beside them.
std::vector<RealMatrix> cell_matrices(const char* name) {
  return std::vector<RealMatrix>(max_cells + 1, RealMatrix(name, {max_vars, max_vars}));
}
std::vector<RealMatrix> cell_a_obs = cell_matrices("cell_a_obs");
std::vector<RealMatrix> cell_g = cell_matrices("cell_g");
std::vector<RealMatrix> cell_h = cell_matrices("cell_h");
IntVector cell_ready("cell_ready", {max_cells});

RealMatrix a_obs("a_obs", {max_vars, max_vars});
RealMatrix b_obs("b_obs", {max_vars, max_vars});
RealMatrix b_model_inverse("b_model_inverse", {max_vars, max_vars});
RealMatrix a_model("a_model", {max_vars, max_vars});

// The correlation state: corrected (previous) and standardised (uncorrected) anomalies of the
// previous time step; z the anomalies of the current one.
RealVector state_corrected("state_corrected", {max_vars});
RealVector state_standardised("state_standardised", {max_vars});
RealVector anomaly("anomaly", {max_vars});
RealVector g_z("g_z", {max_vars});
RealVector a_p("a_p", {max_vars});
RealVector h_u("h_u", {max_vars});

// Reads the four matrices of one cell into a_obs, b_obs, a_model, b_model_inverse through
// element(i, j, which) and stores A_O, G and H of the cell.
template <typename Element>
void prepare_cell(int cell, int nvar, const Element& element) {
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) {
      a_obs(i, j) = element(i, j, 0);
      b_obs(i, j) = element(i, j, 1);
      a_model(i, j) = element(i, j, 2);
      b_model_inverse(i, j) = element(i, j, 3);
    }
  }
  MATMAT(b_obs, b_model_inverse, cell_g.at(cell), nvar, max_vars);
  MATMAT(cell_g.at(cell), a_model, cell_h.at(cell), nvar, max_vars);
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) cell_a_obs.at(cell)(i, j) = a_obs(i, j);
  }
  cell_ready(cell) = 1;
}

// One time step of the walk in cell `cell`: value(i) is the working-series value of variable i,
// mean(i) and sd(i) its current statistics in the cell.
template <typename Value, typename Mean, typename Sd>
void correct_step(bool first, int cell, int nvar, int period, bool clip, const Value& value,
                  const Mean& mean, const Sd& sd) {
  for (int i = 1; i <= nvar; ++i) {
    const float s = sd(i);
    // A calendar-day SD of 0 (all window values equal) gives the anomaly 0, not a division.
    anomaly(i) =
        s == 0.0f
            ? 0.0f
            : static_cast<float>((static_cast<double>(value(i)) - static_cast<double>(mean(i))) /
                                 static_cast<double>(s));
  }
  if (first) {
    for (int i = 1; i <= nvar; ++i) {
      state_corrected(i) = anomaly(i);
      state_standardised(i) = anomaly(i);
    }
  }
  MATMUL(cell_g.at(cell), anomaly, g_z, nvar, max_vars);
  MATMUL(cell_a_obs.at(cell), state_corrected, a_p, nvar, max_vars);
  MATMUL(cell_h.at(cell), state_standardised, h_u, nvar, max_vars);
  for (int i = 1; i <= nvar; ++i) {
    const float corrected = static_cast<float>(
        (static_cast<double>(a_p(i)) + static_cast<double>(g_z(i))) - static_cast<double>(h_u(i)));
    state_corrected(i) = corrected;
    state_standardised(i) = anomaly(i);
    const float x = static_cast<float>(static_cast<double>(sd(i)) * static_cast<double>(corrected) +
                                       static_cast<double>(mean(i)));
    value(i) = clip ? clip_to_bounds(x, period, i) : x;
  }
}

void start_walk() { cell_ready.fill(0); }

void walk_daily(int period, int nvar, const IntVector& days_in_month,
                const IntVector& calendar_switch, const IntMatrix& month_length_table,
                int months_per_year, int nyears, int base_year) {
  start_walk();
  bool first = true;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      const int length =
          month_length(m, y, base_year, period, calendar_switch, month_length_table, days_in_month);
      for (int d = 1; d <= length; ++d) {
        const int cell = (m - 1) * max_days + d;
        if (cell_ready(cell) == 0) {
          prepare_cell(cell, nvar, [&](int i, int j, int which) {
            switch (which) {
              case 0:
                return obs_lag1_model_day.coefficient(m, d, i, j);
              case 1:
                return obs_lag1_model_day.innovation(m, d, i, j);
              case 2:
                return cal_lag1_model_day.coefficient(m, d, i, j);
              default:
                return cal_lag1_model_day.innovation(m, d, i, j);
            }
          });
        }
        correct_step(
            first, cell, nvar, period, true,
            [&](int i) -> float& { return working_day(i, y, m, d); },
            [&](int i) { return cur_stats_day.mean(i, m, d); },
            [&](int i) { return cur_stats_day.sd(i, m, d); });
        first = false;
      }
    }
  }
}

// Monthly or seasonal scale: cells 1..count of working (variable, year index, cell).
void walk_cells(int period, int nvar, bool clip, Array<float, 3>& working, int count, int nyears,
                const Lag1ModelRecord<3>& obs_model, const Lag1ModelRecord<3>& cal_model,
                const CellStatistics& cur) {
  start_walk();
  bool first = true;
  for (int y = 1; y <= nyears; ++y) {
    for (int k = 1; k <= count; ++k) {
      if (cell_ready(k) == 0) {
        prepare_cell(k, nvar, [&](int i, int j, int which) {
          switch (which) {
            case 0:
              return obs_model.coefficient(k, i, j);
            case 1:
              return obs_model.innovation(k, i, j);
            case 2:
              return cal_model.coefficient(k, i, j);
            default:
              return cal_model.innovation(k, i, j);
          }
        });
      }
      correct_step(
          first, k, nvar, period, clip, [&](int i) -> float& { return working(i, y, k); },
          [&](int i) { return cur.mean(i, k); }, [&](int i) { return cur.sd(i, k); });
      first = false;
    }
  }
}

// Annual or triannual scale: working (variable, year index or block), one cell.
void walk_series(int period, int nvar, RealMatrix& working, int n_steps,
                 const Lag1ModelRecord<2>& obs_model, const Lag1ModelRecord<2>& cal_model,
                 const SeriesStatistics& cur) {
  start_walk();
  if (n_steps < 1) return;
  prepare_cell(1, nvar, [&](int i, int j, int which) {
    switch (which) {
      case 0:
        return obs_model.coefficient(i, j);
      case 1:
        return obs_model.innovation(i, j);
      case 2:
        return cal_model.coefficient(i, j);
      default:
        return cal_model.innovation(i, j);
    }
  });
  for (int t = 1; t <= n_steps; ++t) {
    correct_step(
        t == 1, 1, nvar, period, true, [&](int i) -> float& { return working(i, t); },
        [&](int i) { return cur.mean(i); }, [&](int i) { return cur.sd(i); });
  }
}

}  // namespace

void correct_correlation(int time_scale, int period, int pass, int pass_count, int cross_switch_sum,
                         const IntMatrix& nesting_table, int nvar, int data_kind,
                         int window_half_width, const IntVector& days_in_month,
                         const IntVector& calendar_switch, const IntMatrix& month_length_table,
                         int months_per_year, int nseasons, float missing_value,
                         int nyears_model_cal, int base_year_model_cal, int nyears_model_val,
                         int base_year_model_val) {
  if (time_scale < 1 || time_scale > n_time_scales) return;
  if (nesting_table(time_scale, 3) == 0 && nesting_table(time_scale, 4) == 0 &&
      nesting_table(time_scale, 5) == 0) {
    return;
  }
  if (pass == pass_count && cross_switch_sum > 0) return;  // the extra pass
  const int nyears = period == 1 ? nyears_model_cal : nyears_model_val;
  const int base_year = period == 1 ? base_year_model_cal : base_year_model_val;
  // The calibration lag-1 models hold the inverted innovation matrix.
  const int model_inversion = 2;

  switch (time_scale) {
    case 1:
      SDSMOOTH(working_day, cur_stats_day.mean, cur_stats_day.sd, cur_stats_day.lag1,
               window_half_width, nvar, days_in_month, nyears, base_year, period, calendar_switch,
               month_length_table, missing_value, cur_stats_day.minimum, cur_stats_day.maximum,
               months_per_year);
      if (period == 1) {
        C_G_CORL_DAILY(working_day, cal_lag1_model_day.coefficient, cal_lag1_model_day.innovation,
                       window_half_width, nvar, days_in_month, nyears_model_cal,
                       base_year_model_cal, 1, calendar_switch, month_length_table, model_inversion,
                       nesting_table, missing_value, months_per_year);
      }
      walk_daily(period, nvar, days_in_month, calendar_switch, month_length_table, months_per_year,
                 nyears, base_year);
      break;
    case 2:
      AVSDS(working_month, nvar, nyears, cur_stats_month.mean, cur_stats_month.sd,
            cur_stats_month.lag1, months_per_year, cur_stats_month.minimum, cur_stats_month.maximum,
            max_months);
      if (period == 1) {
        C_G_CORL_SEASON(working_month, nvar, nyears_model_cal, cal_lag1_model_month.coefficient,
                        cal_lag1_model_month.innovation, model_inversion, nesting_table,
                        months_per_year, 2, max_months);
      }
      // The monthly working series of daily data is never clipped.
      walk_cells(period, nvar, data_kind != 0, working_month, months_per_year, nyears,
                 obs_lag1_model_month, cal_lag1_model_month, cur_stats_month);
      break;
    case 3:
      AVSDS(working_season, nvar, nyears, cur_stats_season.mean, cur_stats_season.sd,
            cur_stats_season.lag1, nseasons, cur_stats_season.minimum, cur_stats_season.maximum,
            max_seasons);
      if (period == 1) {
        C_G_CORL_SEASON(working_season, nvar, nyears_model_cal, cal_lag1_model_season.coefficient,
                        cal_lag1_model_season.innovation, model_inversion, nesting_table, nseasons,
                        3, max_seasons);
      }
      walk_cells(period, nvar, true, working_season, nseasons, nyears, obs_lag1_model_season,
                 cal_lag1_model_season, cur_stats_season);
      break;
    case 4:
      AVSDY(working_year, nvar, nyears, cur_stats_year.mean, cur_stats_year.sd, cur_stats_year.lag1,
            cur_stats_year.minimum, cur_stats_year.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_year, nvar, nyears_model_cal, cal_lag1_model_year.coefficient,
                      cal_lag1_model_year.innovation, model_inversion, nesting_table, 4);
      }
      walk_series(period, nvar, working_year, nyears, obs_lag1_model_year, cal_lag1_model_year,
                  cur_stats_year);
      break;
    case 5:
      AVSDY(working_triannual, nvar, n_blocks_model, cur_stats_triannual.mean,
            cur_stats_triannual.sd, cur_stats_triannual.lag1, cur_stats_triannual.minimum,
            cur_stats_triannual.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_triannual, nvar, n_blocks_model, cal_lag1_model_triannual.coefficient,
                      cal_lag1_model_triannual.innovation, model_inversion, nesting_table, 5);
      }
      walk_series(period, nvar, working_triannual, n_blocks_model, obs_lag1_model_triannual,
                  cal_lag1_model_triannual, cur_stats_triannual);
      break;
    default:
      break;
  }
}
