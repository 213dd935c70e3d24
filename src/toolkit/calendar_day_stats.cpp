#include "toolkit/calendar_day_stats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_sums.h"
#include "toolkit/sample_stats.h"
#include "toolkit/vector_support.h"

namespace {

// The days of one variable laid end to end in calendar order: position p holds the value of the
// p-th day of the data set. Shifting a date by k days with DAY_POS or DAY_NEG moves its position
// by k, a date outside the data set is a position outside 1..day_count, and the previous day of
// position p is p - 1, across month and year ends alike.
constexpr int max_positions = max_years * max_months * max_days;

// The working storage of one thread's variables, created on the calling thread (so that it returns
// to the system when the call ends instead of staying with the thread's own allocation pool):
// the pair series for AVSDCOR, or the lanes.
struct VariableWork {
  VariableWork(bool lanes, int day_count)
      : pair_x("sdsmooth_pair_x", {lanes ? 0 : max_series}),
        pair_y("sdsmooth_pair_y", {lanes ? 0 : max_series}),
        lane_values(lanes ? pooled_lanes * (long)std::max(day_count, 1) : 0),
        lane_valid(lanes ? pooled_lanes * (long)std::max(day_count, 1) : 0) {}
  RealVector day_values{"sdsmooth_day_values", {max_positions}};
  // 1 where the day and its previous day are both valid.
  Array<unsigned char, 1> pair_valid{"sdsmooth_pair_valid", {max_positions}};
  // One calendar day's pooled pairs: a day and its previous day.
  RealVector pair_x;
  RealVector pair_y;
  // The same days of pooled_lanes variables side by side, for the vector lanes: position q of
  // lane k at pooled_lanes (q - 1) + k (0-based), with -1 in lane_valid where the pair at q is
  // valid.
  std::vector<float> lane_values;
  std::vector<int> lane_valid;
};

// The window of one calendar day in every year, as ranges of positions: the window less the days
// outside the data set and the first day, which has no previous day.
struct CalendarDay {
  int month, day;
  std::vector<int> first, last;
};

float average(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2.0); }

bool plain_sums_only = false;

}  // namespace

void SDSMOOTH(const DataArray& series, Array<float, 3>& mean, Array<float, 3>& sd,
              Array<float, 3>& lag1, int window_half_width, int nvar,
              const IntVector& days_in_month, int nyears, int base_year, int data_set,
              const IntVector& calendar_switch, const IntMatrix& month_length_table,
              float missing_value, RealVector& minimum, RealVector& maximum, int months_per_year) {
  mean.fill(0.0f);
  sd.fill(0.0f);
  lag1.fill(0.0f);
  const bool own_calendar = calendar_switch(data_set) != 0;

  // Where each month of each year starts in the end-to-end layout.
  IntMatrix month_start("sdsmooth_month_start", {max_years, max_months});
  IntMatrix month_days("sdsmooth_month_days", {max_years, max_months});
  int day_count = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= months_per_year; ++m) {
      const int length = month_length(m, y, base_year, data_set, calendar_switch,
                                      month_length_table, days_in_month);
      month_start(y, m) = day_count + 1;
      month_days(y, m) = length;
      day_count += length;
    }
  }

  // The calendar days and their windows, the same for every variable.
  std::vector<CalendarDay> cells;
  long widest = 0;
  for (int m = 1; m <= months_per_year; ++m) {
    const int cell_days = own_calendar ? month_length_table(m, data_set) : days_in_month(m);
    for (int d = 1; d <= cell_days; ++d) {
      CalendarDay cell{m, d, {}, {}};
      long span = 0;
      for (int y = 1; y <= nyears; ++y) {
        if (!own_calendar && m == 2) {
          int february = 0;
          DAYCOUNT(base_year, y, february);
          if (d > february) continue;
        }
        const int centre = month_start(y, m) + d - 1;
        const int first = std::max(centre - window_half_width, 2);
        const int last = std::min(centre + window_half_width, day_count);
        if (first > last) continue;
        cell.first.push_back(first);
        cell.last.push_back(last);
        span += last - first + 1;
      }
      widest = std::max(widest, span);
      cells.push_back(std::move(cell));
    }
  }

  // Variable i's values laid end to end, its extremes and the valid pairs.
  auto lay_out = [&](int i, VariableWork& work) {
    RealVector& day_values = work.day_values;
    // Extremes over every day of the series; a value equal to missing_value counts.
    minimum(i) = 100000.0f;
    maximum(i) = -100000.0f;
    int p = 0;
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        for (int d = 1; d <= month_days(y, m); ++d) {
          const float value = series(i, y, m, d);
          day_values(++p) = value;
          if (value >= missing_value) {
            if (value > maximum(i)) maximum(i) = value;
            if (value < minimum(i)) minimum(i) = value;
          }
        }
      }
    }
    for (int q = 1; q <= day_count; ++q) {
      work.pair_valid(q) =
          q >= 2 && day_values(q) > missing_value && day_values(q - 1) > missing_value;
    }
  };

  // Stores the statistics of variable i at a calendar day from AVSDCOR's sums of its n pairs.
  auto store = [&](int i, const CalendarDay& cell, int n, float mean_x, float mean_y, float sxx,
                   float syy, float sxy) {
    const float rn = static_cast<float>(n);
    const float r =
        static_cast<float>(static_cast<double>(sxy) / (std::sqrt(static_cast<double>(sxx) * syy) +
                                                       static_cast<double>(1.0e-20f)));
    const float sd_x = static_cast<float>(std::sqrt(static_cast<double>(sxx) / rn));
    const float sd_y = static_cast<float>(std::sqrt(static_cast<double>(syy) / rn));
    mean(i, cell.month, cell.day) = average(mean_x, mean_y);
    sd(i, cell.month, cell.day) = average(sd_x, sd_y);
    lag1(i, cell.month, cell.day) = r;
  };

  // February 29 takes the average of its neighbours in every calendar, also where it is an
  // ordinary day of an own calendar.
  auto february_29 = [&](int i) {
    mean(i, 2, 29) = average(mean(i, 2, 28), mean(i, 3, 1));
    sd(i, 2, 29) = average(sd(i, 2, 28), sd(i, 3, 1));
    lag1(i, 2, 29) = average(lag1(i, 2, 28), lag1(i, 3, 1));
  };

  // Variable i's statistics, its pairs copied for AVSDCOR; they read the series and write only
  // variable i's results.
  auto variable_stats = [&](int i, VariableWork& work) {
    lay_out(i, work);
    for (const CalendarDay& cell : cells) {
      int n = 0;
      for (std::size_t r = 0; r < cell.first.size(); ++r) {
        for (int q = cell.first[r]; q <= cell.last[r]; ++q) {
          if (work.pair_valid(q) == 0) continue;
          if (n == max_series) {
            fail("SDSMOOTH: the moving window of month " + std::to_string(cell.month) + " day " +
                 std::to_string(cell.day) + " collects more than " + std::to_string(max_series) +
                 " pairs");
          }
          ++n;
          work.pair_x(n) = work.day_values(q);
          work.pair_y(n) = work.day_values(q - 1);
        }
      }
      if (n > 0) {
        float r, mean_x, mean_y, sd_x, sd_y;
        AVSDCOR(work.pair_x, work.pair_y, n, r, mean_x, mean_y, sd_x, sd_y);
        mean(i, cell.month, cell.day) = average(mean_x, mean_y);
        sd(i, cell.month, cell.day) = average(sd_x, sd_y);
        lag1(i, cell.month, cell.day) = r;
      }
    }
    february_29(i);
  };

  // Variables first .. first + pooled_lanes - 1 (those up to nvar) laid out in the vector lanes.
  auto lay_out_lanes = [&](int first, VariableWork& work) {
    constexpr long row = pooled_lanes;
    const int lanes = std::min(pooled_lanes, nvar - first + 1);
    std::fill(work.lane_values.begin(), work.lane_values.end(), 0.0f);
    std::fill(work.lane_valid.begin(), work.lane_valid.end(), 0);
    for (int k = 0; k < lanes; ++k) {
      lay_out(first + k, work);
      for (int q = 1; q <= day_count; ++q) {
        work.lane_values[row * (q - 1) + k] = work.day_values(q);
        work.lane_valid[row * (q - 1) + k] = work.pair_valid(q) ? -1 : 0;
      }
    }
  };

  // Their statistics at the calendar days first_cell .. last_cell (0-based).
  auto lane_stats = [&](int first, const VariableWork& work, int first_cell, int last_cell) {
    const int lanes = std::min(pooled_lanes, nvar - first + 1);
    PooledPairSums sums;
    for (int c = first_cell; c <= last_cell; ++c) {
      const CalendarDay& cell = cells[c];
      wide_pooled_pair_sums(work.lane_values.data(), work.lane_valid.data(), cell.first.data(),
                            cell.last.data(), (int)cell.first.size(), sums);
      for (int k = 0; k < lanes; ++k) {
        if (sums.count[k] == 0) continue;
        store(first + k, cell, sums.count[k], sums.mean_x[k], sums.mean_y[k], sums.sxx[k],
              sums.syy[k], sums.sxy[k]);
      }
    }
  };

  if (nvar < 1) return;
  const int available = available_threads();
  const bool lanes = cpu_has_avx2() && !plain_sums_only && widest <= max_series;
  if (lanes) {
    // pooled_lanes variables at a time share the vector lanes: each group is laid out once, then
    // its calendar days are taken in runs side by side on threads, every group and run writing
    // only its own cells.
    const int groups = (nvar + pooled_lanes - 1) / pooled_lanes;
    const int ncells = (int)cells.size();
    const int runs = std::max(1, std::min(ncells, available / groups));
    std::vector<VariableWork> works;
    works.reserve(groups);
    for (int g = 1; g <= groups; ++g) works.emplace_back(true, day_count);
    parallel_for(groups, std::min(available, groups),
                 [&](int g) { lay_out_lanes(pooled_lanes * (g - 1) + 1, works[g - 1]); });
    parallel_for(groups * runs, std::min(available, groups * runs), [&](int task) {
      const int g = (task - 1) / runs + 1, r = (task - 1) % runs + 1;
      const int first_cell = (int)((long)(r - 1) * ncells / runs);
      const int last_cell = (int)((long)r * ncells / runs) - 1;
      lane_stats(pooled_lanes * (g - 1) + 1, works[g - 1], first_cell, last_cell);
    });
    for (int i = 1; i <= nvar; ++i) february_29(i);
    return;
  }

  // Runs of variables side by side on threads, one working storage each, each variable's pairs
  // copied for AVSDCOR. Where a window may hold more pairs than the work series, this is the form
  // taken, so that the first overflow of the lowest such variable ends the run, as it would
  // serially.
  const int threads = std::min(available, nvar);
  std::vector<VariableWork> works;
  works.reserve(threads);
  for (int t = 1; t <= threads; ++t) works.emplace_back(false, day_count);
  parallel_for(threads, threads, [&](int t) {
    const int first = (int)((long)(t - 1) * nvar / threads) + 1;
    const int last = (int)((long)t * nvar / threads);
    for (int i = first; i <= last; ++i) variable_stats(i, works[t - 1]);
  });
}

void use_plain_sdsmooth_sums(bool plain) { plain_sums_only = plain; }
