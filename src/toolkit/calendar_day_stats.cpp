#include "toolkit/calendar_day_stats.h"

#include <algorithm>
#include <string>
#include <vector>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// The days of one variable laid end to end in calendar order: position p holds the value of the
// p-th day of the data set. Shifting a date by k days with DAY_POS or DAY_NEG moves its position
// by k, a date outside the data set is a position outside 1..day_count, and the previous day of
// position p is p - 1, across month and year ends alike.
constexpr int max_positions = max_years * max_months * max_days;

// The working storage of one thread's variables.
struct VariableWork {
  RealVector day_values{"sdsmooth_day_values", {max_positions}};
  // 1 where the day and its previous day are both valid.
  Array<unsigned char, 1> pair_valid{"sdsmooth_pair_valid", {max_positions}};
  // One calendar day's pooled pairs: a day and its previous day.
  RealVector pair_x{"sdsmooth_pair_x", {max_series}};
  RealVector pair_y{"sdsmooth_pair_y", {max_series}};
};

float average(float a, float b) { return static_cast<float>((static_cast<double>(a) + b) / 2.0); }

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

  // Variable i's statistics; they read the series and write only variable i's results.
  auto variable_stats = [&](int i, VariableWork& work) {
    RealVector& day_values = work.day_values;
    Array<unsigned char, 1>& pair_valid = work.pair_valid;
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
      pair_valid(q) = q >= 2 && day_values(q) > missing_value && day_values(q - 1) > missing_value;
    }

    for (int m = 1; m <= months_per_year; ++m) {
      const int cell_days = own_calendar ? month_length_table(m, data_set) : days_in_month(m);
      for (int d = 1; d <= cell_days; ++d) {
        int n = 0;
        for (int y = 1; y <= nyears; ++y) {
          if (!own_calendar && m == 2) {
            int february = 0;
            DAYCOUNT(base_year, y, february);
            if (d > february) continue;
          }
          // The window, less the days outside the data set and the first day, which has no
          // previous day.
          const int centre = month_start(y, m) + d - 1;
          const int first = std::max(centre - window_half_width, 2);
          const int last = std::min(centre + window_half_width, day_count);
          for (int q = first; q <= last; ++q) {
            if (pair_valid(q) == 0) continue;
            if (n == max_series) {
              fail("SDSMOOTH: the moving window of month " + std::to_string(m) + " day " +
                   std::to_string(d) + " collects more than " + std::to_string(max_series) +
                   " pairs");
            }
            ++n;
            work.pair_x(n) = day_values(q);
            work.pair_y(n) = day_values(q - 1);
          }
        }
        if (n > 0) {
          float r, mean_x, mean_y, sd_x, sd_y;
          AVSDCOR(work.pair_x, work.pair_y, n, r, mean_x, mean_y, sd_x, sd_y);
          mean(i, m, d) = average(mean_x, mean_y);
          sd(i, m, d) = average(sd_x, sd_y);
          lag1(i, m, d) = r;
        }
      }
    }

    // February 29 takes the average of its neighbours in every calendar, also where it is an
    // ordinary day of an own calendar.
    mean(i, 2, 29) = average(mean(i, 2, 28), mean(i, 3, 1));
    sd(i, 2, 29) = average(sd(i, 2, 28), sd(i, 3, 1));
    lag1(i, 2, 29) = average(lag1(i, 2, 28), lag1(i, 3, 1));
  };

  // Contiguous runs of variables side by side on threads, one working storage each, created on
  // the calling thread. An error of a variable ends the run as it would have serially: the lowest
  // variable's is the one that reaches the caller.
  if (nvar < 1) return;
  const int threads = std::min(available_threads(), nvar);
  std::vector<VariableWork> works(threads);
  parallel_for(threads, threads, [&](int t) {
    const int first = (int)((long)(t - 1) * nvar / threads) + 1;
    const int last = (int)((long)t * nvar / threads);
    for (int i = first; i <= last; ++i) variable_stats(i, works[t - 1]);
  });
}
