#include "toolkit/daily_lag1.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "toolkit/calendar.h"
#include "toolkit/daily_lag1_sums.h"
#include "toolkit/lag1_model.h"

// The fit forms nvar * nvar pair samples per calendar day, each of up to nyears * (2w + 1) days.
// Instead of copying every pair's sample into the work series and calling AVSDCOR on it, the
// window's dates are listed once per calendar day, the values of all variables at each date and
// at its previous day are gathered once, and every sum of AVSDCOR is formed for all pairs at once,
// each sum still taken in the sample's order with the same single-precision rounding after every
// term, so the correlations are bit-identical to those of AVSDCOR on the copied samples.
//
// Calendar days are sampled side by side on threads, each into its own storage; the carry-over of
// pairs with an empty sample from one calendar day to the next then runs in calendar order, and
// the cell fits of the calendar days run side by side again. Every value is formed by the same
// operations whatever the number of threads.

namespace {

constexpr int stride = daily_stride;

bool plain_sums_only = false;

const DailySums& chosen_sums() {
  const DailySums* wide = wide_daily_sums();
  return wide != nullptr && !plain_sums_only ? *wide : plain_daily_sums;
}

// What every calendar day of one call reads.
struct Walk {
  const DataArray& series;
  int window_half_width, nvar;
  const IntVector& days_in_month;
  int nyears, base_year, data_set;
  const IntVector& calendar_switch;
  const IntMatrix& month_length_table;
  float missing_value;
  int months_per_year;
  bool own_calendar;
  long window_days;
  // Window days beyond this reach are skipped (see C_G_CORL_DAILY).
  long skipped;
  const DailySums& sums;
  // With a 12-month year, the days of the data set laid end to end: day p (1-based) at
  // series.data() + position_offset[p], and the position of the first day of month m of year y at
  // month_start(y, m). Empty for other years and in the plain form, whose windows are walked date
  // by date.
  const std::vector<long>& position_offset;
  const IntMatrix& month_start;
};

// The working storage of one thread's calendar days. Per window day l (second index): the
// values of every variable at the day t and at its previous day, centred on their means in place
// once the pairs with gaps are done.
struct Window {
  explicit Window(int capacity)
      : value_t("C_G_CORL_DAILY values", {stride, capacity}),
        value_p("C_G_CORL_DAILY previous values", {stride, capacity}) {}
  RealMatrix value_t;
  RealMatrix value_p;
  // Sums of the pairs (i, j) over the shared sample, indexed (j, i): cross_lag1 of the centred
  // x_i(t) x_j(t - 1), cross_lag0 of x_i(t) x_j(t).
  RealMatrix cross_lag1{"C_G_CORL_DAILY lag-1 cross sums", {stride, stride}};
  RealMatrix cross_lag0{"C_G_CORL_DAILY lag-0 cross sums", {stride, stride}};
  // Per variable over the shared sample: means and sums of squares at t and at t - 1.
  RealVector mean_t{"C_G_CORL_DAILY means", {stride}};
  RealVector mean_p{"C_G_CORL_DAILY previous means", {stride}};
  RealVector square_t{"C_G_CORL_DAILY sums of squares", {stride}};
  RealVector square_p{"C_G_CORL_DAILY previous sums of squares", {stride}};
};

// One calendar day: M0 and M1 of the pairs with a sample (sampled(i, j) = 1), then, once the
// carry-over is done, of every pair.
struct Day {
  int month = 0, day = 0;
  RealMatrix lag0{"C_G_CORL_DAILY M0", {max_vars, max_vars}};
  RealMatrix lag1{"C_G_CORL_DAILY M1", {max_vars, max_vars}};
  Array<unsigned char, 2> sampled{"C_G_CORL_DAILY sampled pairs", {max_vars, max_vars}};
};

// M1 and M0 of the pairs of column j (by_column) or row i, 1-based.
void fit_gap_pairs(const Walk& walk, Window& window, bool by_column, int fixed, int days,
                   Day& out) {
  float lane_lag1[stride], lane_lag0[stride];
  int lane_count[stride];
  walk.sums.gap_pairs(window.value_t, window.value_p, by_column, fixed, walk.nvar, days,
                      walk.missing_value, lane_lag1, lane_lag0, lane_count);
  for (int k = 1; k <= walk.nvar; ++k) {
    if (lane_count[k - 1] == 0) continue;
    const int i = by_column ? k : fixed, j = by_column ? fixed : k;
    out.lag1(i, j) = lane_lag1[k - 1];
    out.lag0(i, j) = lane_lag0[k - 1];
    out.sampled(i, j) = 1;
  }
}

// The correlations of the pairs of calendar day (out.month, out.day) that have a sample.
void sample_day(const Walk& walk, Window& window, Day& out) {
  const int m = out.month, d = out.day, nvar = walk.nvar;
  const DataArray& series = walk.series;
  // The window's dates, years in order and within a year the window days in order, each with its
  // previous day; the values of all variables at both are gathered row by row.
  int days = 0;
  int invalid_t[stride] = {}, invalid_p[stride] = {};
  auto gather = [&](const float* at_t, const float* at_p) {
    if (days == max_series) {
      fail("C_G_CORL_DAILY: the moving window of month " + std::to_string(m) + ", day " +
           std::to_string(d) + " holds more than " + std::to_string(max_series) + " days");
    }
    if (days == window.value_t.upper(2)) {
      fail("C_G_CORL_DAILY: window beyond its working storage");
    }
    ++days;
    float* row_t = &window.value_t(1, days);
    float* row_p = &window.value_p(1, days);
    // A plain loop: the library copy's call costs more than copying a row this short.
    for (int v = 0; v < nvar; ++v) {
      row_t[v] = at_t[v];
      row_p[v] = at_p[v];
    }
    for (int v = nvar; v < stride; ++v) row_t[v] = row_p[v] = 0.0f;
    for (int v = 0; v < stride; ++v) {
      invalid_t[v] |= !(row_t[v] > walk.missing_value);
      invalid_p[v] |= !(row_p[v] > walk.missing_value);
    }
  };
  const int day_count = (int)walk.position_offset.size() - 1;
  for (int y = 1; y <= walk.nyears; ++y) {
    if (!walk.own_calendar && m == 2) {
      int february = 0;
      DAYCOUNT(walk.base_year, y, february);
      if (d > february) continue;
    }
    if (day_count >= 0) {
      // Shifting a date by k days moves its position by k, a date outside the data set is a
      // position outside 1 .. day_count, and the previous day of position p is p - 1; the first
      // day of the data set has none.
      const long centre = walk.month_start(y, m) + d - 1;
      const long first = std::max(centre - walk.window_half_width, 2L);
      const long last = std::min(centre + walk.window_half_width, (long)day_count);
      const float* data = series.data();
      for (long p = first; p <= last; ++p) {
        gather(data + walk.position_offset[p], data + walk.position_offset[p - 1]);
      }
      continue;
    }
    for (long k = 1 + walk.skipped; k <= walk.window_days - walk.skipped; ++k) {
      int yy = y, mm = m, dd = (int)(d - walk.window_half_width - 1 + k), end_flag = 0;
      if (dd < 1) {
        DAY_NEG(yy, mm, dd, walk.months_per_year, walk.base_year, walk.data_set,
                walk.calendar_switch, walk.month_length_table, 0, walk.days_in_month, max_months,
                end_flag);
      } else {
        DAY_POS(yy, mm, dd, walk.months_per_year, walk.base_year, walk.data_set,
                walk.calendar_switch, walk.month_length_table, walk.days_in_month, walk.nyears,
                max_months, end_flag);
      }
      if (end_flag == 1) continue;
      int py = yy, pm = mm, pd = dd - 1;
      if (dd == 1) {
        if (yy == 1 && mm == 1) continue;
        if (mm > 1) {
          pm = mm - 1;
        } else {
          pm = 12;
          py = yy - 1;
        }
        pd = month_length(pm, py, walk.base_year, walk.data_set, walk.calendar_switch,
                          walk.month_length_table, walk.days_in_month);
      }
      // The variables of one date are adjacent in the data array (nvar checked by the caller).
      gather(&series(1, yy, mm, dd), &series(1, py, pm, pd));
    }
  }
  if (days == 0) return;

  // Variables valid throughout the window share one sample in every pair they form: a pair
  // (i, j) does when i is valid at every t and j at every t and t - 1.
  bool keep_t[stride] = {}, keep_p[stride] = {};
  for (int v = 0; v < nvar; ++v) {
    keep_t[v] = !invalid_t[v];
    keep_p[v] = !invalid_t[v] && !invalid_p[v];
  }
  // The other pairs, from the values as gathered: every pair of a column whose variable has gaps
  // at t or t - 1, and every pair of a row whose variable has gaps at t, by column or by row,
  // whichever takes fewer passes; a pair reached twice gets the same values twice.
  int gap_columns = 0, gap_rows = 0;
  for (int v = 0; v < nvar; ++v) {
    if (!keep_p[v]) ++gap_columns;
    if (!keep_t[v]) ++gap_rows;
  }
  if (gap_columns + gap_rows > 0) {
    if (gap_columns + gap_rows < nvar) {
      for (int v = 1; v <= nvar; ++v) {
        if (!keep_p[v - 1]) fit_gap_pairs(walk, window, true, v, days, out);
        if (!keep_t[v - 1]) fit_gap_pairs(walk, window, false, v, days, out);
      }
    } else {
      for (int j = 1; j <= nvar; ++j) fit_gap_pairs(walk, window, true, j, days, out);
    }
  }

  walk.sums.column_means(window.value_t, keep_t, nvar, days, window.mean_t);
  walk.sums.column_means(window.value_p, keep_p, nvar, days, window.mean_p);
  walk.sums.centre(window.value_t, keep_t, window.mean_t, nvar, days, window.square_t);
  walk.sums.centre(window.value_p, keep_p, window.mean_p, nvar, days, window.square_p);
  walk.sums.cross_sums(window.value_t, window.value_p, nvar, days, window.cross_lag1,
                       window.cross_lag0);
  for (int i = 1; i <= nvar; ++i) {
    for (int j = 1; j <= nvar; ++j) {
      if (!keep_t[i - 1] || !keep_p[j - 1]) continue;
      out.lag1(i, j) =
          daily_correlation_of(window.cross_lag1(j, i), window.square_t(i), window.square_p(j));
      out.lag0(i, j) = daily_correlation_of(window.cross_lag0(std::max(i, j), std::min(i, j)),
                                            window.square_t(i), window.square_t(j));
      out.sampled(i, j) = 1;
    }
  }
}

// Pairs without a sample take the correlations of the calendar day before (current, which then
// holds this day's).
void carry_over(int nvar, RealMatrix& current_lag0, RealMatrix& current_lag1, Day& day) {
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) {
      if (day.sampled(i, j)) {
        current_lag0(i, j) = day.lag0(i, j);
        current_lag1(i, j) = day.lag1(i, j);
      } else {
        day.lag0(i, j) = current_lag0(i, j);
        day.lag1(i, j) = current_lag1(i, j);
      }
    }
  }
}

}  // namespace

void use_plain_daily_sums(bool plain) { plain_sums_only = plain; }

void C_G_CORL_DAILY(const DataArray& series, Array<float, 4>& coefficient,
                    Array<float, 4>& innovation, int window_half_width, int nvar,
                    const IntVector& days_in_month, int nyears, int base_year, int data_set,
                    const IntVector& calendar_switch, const IntMatrix& month_length_table,
                    int inversion_mode, const IntMatrix& nesting_table, float missing_value,
                    int months_per_year) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  if (nvar > max_vars) {
    fail("C_G_CORL_DAILY: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  if (nvar > 0) series.check(1, nvar);
  const long window_days = 2L * window_half_width + 1;
  const int capacity =
      (int)std::max(1L, std::min((long)max_series, (long)std::max(nyears, 0) * window_days));
  const int c3 = nesting_table(TimeScale::daily, CorrectionType::lag1_auto);
  const int c4 = nesting_table(TimeScale::daily, CorrectionType::lag0_cross);
  const int c5 = nesting_table(TimeScale::daily, CorrectionType::lag1_cross);
  const bool own_calendar = calendar_switch(data_set) != 0;
  // A shift longer than the data set (at most 12 months of 31 days a year) always lands outside
  // its years, so window days beyond that reach are skipped without walking the calendar.
  const long reach = std::min((long)window_half_width, (long)std::max(nyears, 0) * 372L + 31L);
  const long skipped = window_half_width - reach;
  // The days of a 12-month year laid end to end (see Walk).
  std::vector<long> position_offset;
  IntMatrix month_start("C_G_CORL_DAILY month starts", {max_years, max_months});
  if (months_per_year == 12 && nvar > 0 && nyears <= max_years && !plain_sums_only) {
    position_offset.push_back(0);
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= 12; ++m) {
        month_start(y, m) = (int)position_offset.size();
        const int length = month_length(m, y, base_year, data_set, calendar_switch,
                                        month_length_table, days_in_month);
        for (int d = 1; d <= length; ++d) {
          position_offset.push_back((long)(&series(1, y, m, d) - series.data()));
        }
      }
    }
  }
  const Walk walk{series,
                  window_half_width,
                  nvar,
                  days_in_month,
                  nyears,
                  base_year,
                  data_set,
                  calendar_switch,
                  month_length_table,
                  missing_value,
                  months_per_year,
                  own_calendar,
                  window_days,
                  skipped,
                  chosen_sums(),
                  position_offset,
                  month_start};

  std::vector<Day> cells;
  for (int m = 1; m <= months_per_year; ++m) {
    const int month_days = own_calendar ? month_length_table(m, data_set) : days_in_month(m);
    for (int d = 1; d <= month_days; ++d) {
      cells.emplace_back();
      cells.back().month = m;
      cells.back().day = d;
    }
  }
  const int ncells = (int)cells.size();

  // Each call starts from M0 = identity and M1 = 0.
  RealMatrix current_lag0("C_G_CORL_DAILY M0", {max_vars, max_vars});
  RealMatrix current_lag1("C_G_CORL_DAILY M1", {max_vars, max_vars});
  for (int i = 1; i <= max_vars; ++i) current_lag0(i, i) = 1.0f;
  auto fit = [&](int k) {
    Day& cell = cells[k - 1];
    RealMatrix a("C_G_CORL_DAILY A", {max_vars, max_vars});
    RealMatrix b("C_G_CORL_DAILY B", {max_vars, max_vars});
    fit_lag1_cell(nvar, cell.lag0, cell.lag1, cell.lag0, false, c3, c4, c5, inversion_mode, a, b);
    for (int j = 1; j <= nvar; ++j) {
      for (int i = 1; i <= nvar; ++i) {
        coefficient(cell.month, cell.day, i, j) = a(i, j);
        innovation(cell.month, cell.day, i, j) = b(i, j);
      }
    }
  };

  // A window that may hold more days than the work series ends the run at the first calendar
  // day that does, after every calendar day before it: such calls run in calendar order.
  const bool may_overflow =
      (long)std::max(nyears, 0) * (window_days - 2 * skipped) > (long)max_series;
  const int threads = may_overflow ? 1 : std::min(available_threads(), ncells);
  if (threads <= 1) {
    Window window(capacity);
    for (int k = 1; k <= ncells; ++k) {
      sample_day(walk, window, cells[k - 1]);
      carry_over(nvar, current_lag0, current_lag1, cells[k - 1]);
      fit(k);
    }
  } else {
    // Contiguous runs of calendar days, one working storage each. The storage is created here,
    // on the calling thread, so that it returns to the system when the call ends instead of
    // staying with the threads' own allocation pools.
    std::vector<Window> windows;
    windows.reserve(threads);
    for (int t = 1; t <= threads; ++t) windows.emplace_back(capacity);
    parallel_for(threads, threads, [&](int t) {
      const int first = (int)((long)(t - 1) * ncells / threads) + 1;
      const int last = (int)((long)t * ncells / threads);
      for (int k = first; k <= last; ++k) sample_day(walk, windows[t - 1], cells[k - 1]);
    });
    for (Day& cell : cells) carry_over(nvar, current_lag0, current_lag1, cell);
    parallel_for(ncells, threads, fit);
  }

  // February 29 is the mean of its neighbours in every calendar, whatever was fitted for it.
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) {
      coefficient(2, 29, i, j) =
          (float)(((double)coefficient(3, 1, i, j) + (double)coefficient(2, 28, i, j)) / 2.0);
      innovation(2, 29, i, j) =
          (float)(((double)innovation(3, 1, i, j) + (double)innovation(2, 28, i, j)) / 2.0);
    }
  }
}
