#include "velbrin/distribution_correction.h"

#include <algorithm>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "common/parallel.h"
#include "correction/day_source.h"
#include "toolkit/across_year_stats.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"
#include "velbrin/quantile_tables.h"

namespace velbrin {

namespace {

// x + yO - yC with x placed in T, each sample read over its n valid values; a cell with an empty
// sample and a missing value (at or below missing) keep their value.
template <typename Working, typename Calibration, typename Observed>
bool map_value(float& x, const Working& t, int n_t, const Calibration& c, int n_c,
               const Observed& o, int n_o, float missing) {
  if (n_t < 1 || n_c < 1 || n_o < 1 || !(x > missing)) return false;
  const float p = exceedance_position(t, n_t, x);
  const float y_obs = value_at_position(o, n_o, p);
  const float y_cal = value_at_position(c, n_c, p);
  x = static_cast<float>(static_cast<double>(x) + static_cast<double>(y_obs) -
                         static_cast<double>(y_cal));
  return true;
}

// One variable's samples of a table for the calendar days of another calendar. A day that the
// table's calendar lacks reads the sample of the source's common day of the month, copied as the
// walk passes that day (it always comes first), since a walk cannot go back.
class BorrowingWalk {
 public:
  BorrowingWalk(const DaySampleTable& table, int variable, const DaySource& source)
      : walk_(table, variable), source_(source) {}

  // The size of the sample that serves calendar day (month, day); days must come in order.
  int advance_to(int month, int day) {
    if (source_.day(month, day) != day) {
      sample_ = borrowed_.data();
      return borrowed_month_ == month ? borrowed_size_ : 0;
    }
    const int n = walk_.advance_to(month, day);
    sample_ = walk_.sample();
    if (day == source_.common_day(month) && source_.lacks(month)) {
      borrowed_.assign(sample_, sample_ + n);
      borrowed_month_ = month;
      borrowed_size_ = n;
    }
    return n;
  }
  // Ranks 1..size of the sample of the day last advanced to.
  const float* sample() const { return sample_; }

 private:
  DaySampleWalk walk_;
  const DaySource& source_;
  const float* sample_ = nullptr;
  std::vector<float> borrowed_;
  int borrowed_month_ = 0;
  int borrowed_size_ = 0;
};

// Month lengths of the period being walked, (year index, month).
IntMatrix period_month_length("period_month_length", {max_years, max_months});

void correct_daily(const CoreSettings& s, const PassPosition& at) {
  const int period = at.period;
  const int nvar = s.nvar;
  const int nyears = at.nyears;
  const int base_year = at.base_year;
  const int months_per_year = s.months_per_year;
  const float missing_value = s.missing_value;
  // The calibration period's working samples are its calibration samples, read from one table.
  if (period == 1) {
    CDFSMOOTH(working_day, cal_day_sample_size, s.window_half_width, nvar, s.days_in_month, nyears,
              base_year, months_per_year, DataSetNumber::model_cal, s.calendar_switch,
              s.month_length_table, QuantileTable::model_cal);
    for (int d = 1; d <= max_days; ++d)
      for (int m = 1; m <= max_months; ++m) cur_day_sample_size(m, d) = cal_day_sample_size(m, d);
  } else {
    CDFSMOOTH(working_day, cur_day_sample_size, s.window_half_width, nvar, s.days_in_month, nyears,
              base_year, months_per_year, period, s.calendar_switch, s.month_length_table,
              QuantileTable::working);
  }
  const DaySampleTable& working_table = period == 1 ? cdf_model_cal : cdf_working;

  IntVector longest("longest", {max_months});
  for (int m = 1; m <= months_per_year; ++m) {
    for (int y = 1; y <= nyears; ++y) {
      period_month_length(y, m) = month_length(m, y, base_year, period, s.calendar_switch,
                                               s.month_length_table, s.days_in_month);
      longest(m) = std::max(longest(m), period_month_length(y, m));
    }
  }

  // A calendar day that obs_cal (or, for the validation period, the calibration period) lacks
  // reads the samples of the last day of its month that every year of it has.
  const DaySource observed_days = observed_day_source(s);
  const DaySource calibration_days = calibration_day_source(s);

  // Every value is mapped on its own from samples that the tables formed before the walk, so the
  // variables go side by side: each walks the calendar days with its own three samples and writes
  // only its own values.
  parallel_for(nvar, [&](int v) {
    DaySampleWalk working(working_table, v);
    BorrowingWalk calibration(cdf_model_cal, v, calibration_days);
    BorrowingWalk observed(cdf_obs, v, observed_days);
    for (int m = 1; m <= months_per_year; ++m) {
      for (int d = 1; d <= longest(m); ++d) {
        const int n_t = working.advance_to(m, d);
        const int n_c = period == 1 ? n_t : calibration.advance_to(m, d);
        const int n_o = observed.advance_to(m, d);
        if (n_t < 1 || n_c < 1 || n_o < 1) continue;  // an empty sample leaves the day alone
        // The searches read ranks 1..n of each sample only.
        const float* working_sample = working.sample();
        const float* calibration_sample = period == 1 ? working_sample : calibration.sample();
        const float* observed_sample = observed.sample();
        auto t = [&](int r) { return working_sample[r - 1]; };
        auto c = [&](int r) { return calibration_sample[r - 1]; };
        auto o = [&](int r) { return observed_sample[r - 1]; };
        const int valid_t = valid_count(t, n_t, missing_value);
        const int valid_c = valid_count(c, n_c, missing_value);
        const int valid_o = valid_count(o, n_o, missing_value);
        for (int y = 1; y <= nyears; ++y) {
          if (d > period_month_length(y, m)) continue;
          float x = working_day(v, y, m, d);
          if (map_value(x, t, valid_t, c, valid_c, o, valid_o, missing_value)) {
            working_day(v, y, m, d) = clip_to_bounds(x, period, v);
          }
        }
      }
    }
  });
}

// Monthly or seasonal scale: cells 1..count of working (variable, year index, cell), with the
// sorted samples of the calibration period, the period in hand and obs_cal.
void correct_cells(const CoreSettings& s, const PassPosition& at, bool clip,
                   Array<float, 3>& working, int count, int extent, Array<float, 3>& cal_sorted,
                   Array<float, 3>& cur_sorted, const Array<float, 3>& obs_sorted) {
  const int period = at.period;
  const int nvar = s.nvar;
  const int nyears = at.nyears;
  const int nyears_cal = s.nyears_model_cal;
  const int nyears_obs_cal = s.nyears_obs_cal;
  if (period == 1) {
    CDFMS(working, nvar, nyears_cal, cal_sorted, count, max_vars, max_years, extent);
  }
  CDFMS(working, nvar, nyears, cur_sorted, count, max_vars, max_years, extent);
  for (int v = 1; v <= nvar; ++v) {
    for (int j = 1; j <= count; ++j) {
      auto t = [&](int r) { return cur_sorted(v, j, r); };
      auto c = [&](int r) { return cal_sorted(v, j, r); };
      auto o = [&](int r) { return obs_sorted(v, j, r); };
      const int valid_t = valid_count(t, nyears, missing_aggregate);
      const int valid_c = valid_count(c, nyears_cal, missing_aggregate);
      const int valid_o = valid_count(o, nyears_obs_cal, missing_aggregate);
      for (int y = 1; y <= nyears; ++y) {
        float x = working(v, y, j);
        if (map_value(x, t, valid_t, c, valid_c, o, valid_o, missing_aggregate)) {
          working(v, y, j) = clip ? clip_to_bounds(x, period, v) : x;
        }
      }
    }
  }
}

// Annual or triannual scale: time steps 1..n_steps of working (variable, year index or block),
// one cell per variable; n_cal and n_obs are the calibration and obs_cal steps.
void correct_series(const PassPosition& at, int nvar, RealMatrix& working, RealMatrix& cal_sorted,
                    RealMatrix& cur_sorted, const RealMatrix& obs_sorted, int n_steps, int n_cal,
                    int n_obs) {
  const int period = at.period;
  if (period == 1) CDFY(working, nvar, n_cal, cal_sorted, max_vars, max_years);
  CDFY(working, nvar, n_steps, cur_sorted, max_vars, max_years);
  for (int v = 1; v <= nvar; ++v) {
    auto t = [&](int r) { return cur_sorted(v, r); };
    auto c = [&](int r) { return cal_sorted(v, r); };
    auto o = [&](int r) { return obs_sorted(v, r); };
    const int valid_t = valid_count(t, n_steps, missing_aggregate);
    const int valid_c = valid_count(c, n_cal, missing_aggregate);
    const int valid_o = valid_count(o, n_obs, missing_aggregate);
    for (int y = 1; y <= n_steps; ++y) {
      float x = working(v, y);
      if (map_value(x, t, valid_t, c, valid_c, o, valid_o, missing_aggregate))
        working(v, y) = clip_to_bounds(x, period, v);
    }
  }
}

}  // namespace

void correct_distribution(const CoreSettings& s, const PassPosition& at, int time_scale) {
  if (s.nesting_table(time_scale, CorrectionType::sd_or_distribution) == 0) return;
  const int period = at.period;
  const int nvar = s.nvar;
  const int nyears_model_cal = s.nyears_model_cal;

  switch (time_scale) {
    case TimeScale::daily:
      correct_daily(s, at);
      break;
    case TimeScale::monthly:
      // The monthly working series of daily data is never clipped.
      correct_cells(s, at, s.data_kind != 0, working_month, s.months_per_year, max_months,
                    cal_sorted_month, cur_sorted_month, obs_sorted_month);
      break;
    case TimeScale::seasonal:
      // The statistics of the series as the step finds it replace the calibration set; the
      // validation period's mean and SD corrections of this scale read them.
      if (period == 1) {
        AVSDS(working_season, nvar, nyears_model_cal, cal_stats_season.mean, cal_stats_season.sd,
              cal_stats_season.lag1, s.nseasons, cal_stats_season.minimum, cal_stats_season.maximum,
              max_seasons);
      }
      correct_cells(s, at, true, working_season, s.nseasons, max_seasons, cal_sorted_season,
                    cur_sorted_season, obs_sorted_season);
      break;
    case TimeScale::annual:
      if (period == 1) {
        AVSDY(working_year, nvar, nyears_model_cal, cal_stats_year.mean, cal_stats_year.sd,
              cal_stats_year.lag1, cal_stats_year.minimum, cal_stats_year.maximum);
      }
      correct_series(at, nvar, working_year, cal_sorted_year, cur_sorted_year, obs_sorted_year,
                     at.nyears, nyears_model_cal, s.nyears_obs_cal);
      break;
    case TimeScale::triannual:
      if (period == 1) {
        AVSDY(working_triannual, nvar, n_blocks_cal, cal_stats_triannual.mean,
              cal_stats_triannual.sd, cal_stats_triannual.lag1, cal_stats_triannual.minimum,
              cal_stats_triannual.maximum);
      }
      correct_series(at, nvar, working_triannual, cal_sorted_triannual, cur_sorted_triannual,
                     obs_sorted_triannual, n_blocks_model, n_blocks_cal, n_blocks_obs);
      break;
    default:
      break;
  }
}

}  // namespace velbrin
