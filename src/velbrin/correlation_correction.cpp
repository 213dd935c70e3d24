#include "velbrin/correlation_correction.h"

#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "correction/correlation_walk.h"
#include "correction/pass_plan.h"
#include "correction/value_bounds.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_stats.h"
#include "toolkit/daily_lag1.h"
#include "toolkit/lag1_model.h"
#include "toolkit/season_lag1.h"
#include "velbrin/core_state.h"

namespace {

CorrelationWalk walk("velbrin_correlation_walk");

// One time step of the walk in cell `cell`: reference(i) is the reference (uncorrected) value of
// variable i, value(i) its working-series value, corrected in place, mean(i) and sd(i) its
// current statistics in the cell.
template <typename Reference, typename Value, typename Mean, typename Sd>
void correct_step(bool first, int cell, int nvar, int period, bool clip, float missing_value,
                  const Reference& reference, const Value& value, const Mean& mean, const Sd& sd) {
  walk.step(first, cell, nvar, missing_value, reference, value, mean, sd);
  for (int i = 1; i <= nvar; ++i) {
    value(i) = clip && !walk.kept(i) ? clip_to_bounds(walk.result(i), period, i) : walk.result(i);
  }
}

void walk_daily(int period, int nvar, const IntVector& days_in_month,
                const IntVector& calendar_switch, const IntMatrix& month_length_table,
                int months_per_year, float missing_value, int nyears, int base_year) {
  walk.start();
  bool first = true;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      const int length = data_month_length(0, m, y, base_year, period, calendar_switch,
                                           month_length_table, days_in_month);
      for (int d = 1; d <= length; ++d) {
        const int cell = (m - 1) * max_days + d;
        if (!walk.ready(cell)) {
          walk.prepare(
              cell, nvar,
              Lag1Matrices<4>{obs_lag1_model_day.coefficient, obs_lag1_model_day.innovation,
                              cal_lag1_model_day.coefficient, cal_lag1_model_day.innovation},
              m, d);
        }
        correct_step(
            first, cell, nvar, period, true, missing_value,
            [&](int i) { return working_copy(i, y, m, d); },
            [&](int i) -> float& { return working_day(i, y, m, d); },
            [&](int i) { return cur_stats_day.mean(i, m, d); },
            [&](int i) { return cur_stats_day.sd(i, m, d); });
        first = false;
      }
    }
  }
}

// Monthly or seasonal scale: cells 1..count of working (variable, year index, cell), whose
// reference series is reference.
void walk_cells(int period, int nvar, bool clip, float missing_value,
                const Array<float, 3>& reference, Array<float, 3>& working, int count, int nyears,
                const Lag1ModelRecord<3>& obs_model, const Lag1ModelRecord<3>& cal_model,
                const CellStatistics& cur) {
  walk.start();
  bool first = true;
  for (int y = 1; y <= nyears; ++y) {
    for (int k = 1; k <= count; ++k) {
      if (!walk.ready(k)) {
        walk.prepare(k, nvar,
                     Lag1Matrices<3>{obs_model.coefficient, obs_model.innovation,
                                     cal_model.coefficient, cal_model.innovation},
                     k);
      }
      correct_step(
          first, k, nvar, period, clip, missing_value, [&](int i) { return reference(i, y, k); },
          [&](int i) -> float& { return working(i, y, k); }, [&](int i) { return cur.mean(i, k); },
          [&](int i) { return cur.sd(i, k); });
      first = false;
    }
  }
}

// Annual or triannual scale: working (variable, year index or block), one cell.
void walk_series(int period, int nvar, float missing_value, const RealMatrix& reference,
                 RealMatrix& working, int n_steps, const Lag1ModelRecord<2>& obs_model,
                 const Lag1ModelRecord<2>& cal_model, const SeriesStatistics& cur) {
  walk.start();
  if (n_steps < 1) return;
  walk.prepare(1, nvar,
               Lag1Matrices<2>{obs_model.coefficient, obs_model.innovation, cal_model.coefficient,
                               cal_model.innovation});
  for (int t = 1; t <= n_steps; ++t) {
    correct_step(
        t == 1, 1, nvar, period, true, missing_value, [&](int i) { return reference(i, t); },
        [&](int i) -> float& { return working(i, t); }, [&](int i) { return cur.mean(i); },
        [&](int i) { return cur.sd(i); });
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
  if (!correlation_switched(nesting_table, time_scale)) return;
  if (is_extra_pass(pass, pass_count, cross_switch_sum)) return;
  const int nyears = period == 1 ? nyears_model_cal : nyears_model_val;
  const int base_year = period == 1 ? base_year_model_cal : base_year_model_val;

  switch (time_scale) {
    case TimeScale::daily:
      SDSMOOTH(working_day, cur_stats_day.mean, cur_stats_day.sd, cur_stats_day.lag1,
               window_half_width, nvar, days_in_month, nyears, base_year, period, calendar_switch,
               month_length_table, missing_value, cur_stats_day.minimum, cur_stats_day.maximum,
               months_per_year);
      if (period == 1) {
        C_G_CORL_DAILY(working_day, cal_lag1_model_day.coefficient, cal_lag1_model_day.innovation,
                       window_half_width, nvar, days_in_month, nyears_model_cal,
                       base_year_model_cal, 1, calendar_switch, month_length_table,
                       InversionMode::inverted, nesting_table, missing_value, months_per_year);
      }
      walk_daily(period, nvar, days_in_month, calendar_switch, month_length_table, months_per_year,
                 missing_value, nyears, base_year);
      break;
    case TimeScale::monthly:
      AVSDS(working_month, nvar, nyears, cur_stats_month.mean, cur_stats_month.sd,
            cur_stats_month.lag1, months_per_year, cur_stats_month.minimum, cur_stats_month.maximum,
            max_months);
      if (period == 1) {
        C_G_CORL_SEASON(working_month, nvar, nyears_model_cal, cal_lag1_model_month.coefficient,
                        cal_lag1_model_month.innovation, InversionMode::inverted, nesting_table,
                        months_per_year, 2, max_months);
      }
      // The monthly working series of daily data is never clipped.
      walk_cells(period, nvar, data_kind != 0, missing_aggregate, aggregate_month, working_month,
                 months_per_year, nyears, obs_lag1_model_month, cal_lag1_model_month,
                 cur_stats_month);
      break;
    case TimeScale::seasonal:
      AVSDS(working_season, nvar, nyears, cur_stats_season.mean, cur_stats_season.sd,
            cur_stats_season.lag1, nseasons, cur_stats_season.minimum, cur_stats_season.maximum,
            max_seasons);
      if (period == 1) {
        C_G_CORL_SEASON(working_season, nvar, nyears_model_cal, cal_lag1_model_season.coefficient,
                        cal_lag1_model_season.innovation, InversionMode::inverted, nesting_table,
                        nseasons, 3, max_seasons);
      }
      walk_cells(period, nvar, true, missing_aggregate, aggregate_season, working_season, nseasons,
                 nyears, obs_lag1_model_season, cal_lag1_model_season, cur_stats_season);
      break;
    case TimeScale::annual:
      AVSDY(working_year, nvar, nyears, cur_stats_year.mean, cur_stats_year.sd, cur_stats_year.lag1,
            cur_stats_year.minimum, cur_stats_year.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_year, nvar, nyears_model_cal, cal_lag1_model_year.coefficient,
                      cal_lag1_model_year.innovation, InversionMode::inverted, nesting_table, 4);
      }
      walk_series(period, nvar, missing_aggregate, aggregate_year, working_year, nyears,
                  obs_lag1_model_year, cal_lag1_model_year, cur_stats_year);
      break;
    case TimeScale::triannual:
      AVSDY(working_triannual, nvar, n_blocks_model, cur_stats_triannual.mean,
            cur_stats_triannual.sd, cur_stats_triannual.lag1, cur_stats_triannual.minimum,
            cur_stats_triannual.maximum);
      if (period == 1) {
        C_G_CORL_YEAR(working_triannual, nvar, n_blocks_model, cal_lag1_model_triannual.coefficient,
                      cal_lag1_model_triannual.innovation, InversionMode::inverted, nesting_table,
                      5);
      }
      walk_series(period, nvar, missing_aggregate, aggregate_triannual, working_triannual,
                  n_blocks_model, obs_lag1_model_triannual, cal_lag1_model_triannual,
                  cur_stats_triannual);
      break;
    default:
      break;
  }
}
