#include "report/empirical_distributions.h"

#include <algorithm>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/calendar.h"

namespace {

// Sorts work_x(1..n) and copies it to column v of table, rank k in row k.
void store_sample(int n, int v, RealMatrix& table, int& count) {
  RANK(work_x, n, max_series);
  for (int k = 1; k <= n; ++k) table(k, v) = work_x(k);
  count = n;
}

// The sample of variable v on one side into work_x(1..n): per year and time step in time order,
// the aggregate of the step's valid values; a step without any is left out.
int aggregate_sample(const StatsCall& call, Side side, int v, const IntVector& step_of_month,
                     int steps_per_year) {
  const DataArray& data = side_data(call, side);
  const int nyears = side_nyears(call, side);
  const bool summed = call.aggregation_switch(v) != 0;
  int n = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int step = 1; step <= steps_per_year; ++step) {
      float sum = 0.0f;
      float count = 0.0f;
      for (int m = 1; m <= call.months_per_year; ++m) {
        if (step_of_month(m) != step) continue;
        const int length = side_month_length(call, side, y, m);
        for (int d = 1; d <= length; ++d) {
          const float x = data(v, y, m, d);
          if (x > call.missing_value) {
            sum = static_cast<float>(static_cast<double>(sum) + x);
            count = static_cast<float>(static_cast<double>(count) + 1.0);
          }
        }
      }
      if (count > 0.0f) {
        if (n == max_series) {
          fail("statistics report: the distribution sample of variable " + std::to_string(v) +
               " has more than " + std::to_string(max_series) + " values");
        }
        ++n;
        work_x(n) = summed ? sum : static_cast<float>(static_cast<double>(sum) / count);
      }
    }
  }
  return n;
}

IntVector step_of_month("distribution step of month", {max_months});

}  // namespace

void RANK(RealVector& x, int n, int size) {
  if (n <= 1) return;
  if (n > size) {
    fail("RANK: " + std::to_string(n) + " values exceed the series of " + std::to_string(size));
  }
  x.check(1, 1);
  x.check(1, n);
  // Any ascending order is the same file: equal values are written identically.
  float* first = &x(1);
  std::sort(first, first + n);
}

void clear_daily_samples() {
  pdf_observed_daily.fill(0.0f);
  pdf_modelled_daily.fill(0.0f);
}

void store_daily_sample(Side side, int v, int n) {
  if (side == Side::observed) {
    store_sample(n, v, pdf_observed_daily, pdf_count_observed_daily);
  } else {
    store_sample(n, v, pdf_modelled_daily, pdf_count_modelled_daily);
  }
}

void pdf_samples(const StatsCall& call, int time_scale) {
  if (time_scale != TimeScale::monthly && time_scale != TimeScale::seasonal &&
      time_scale != TimeScale::annual) {
    fail("pdf_samples: time scale " + std::to_string(time_scale) + " has no aggregate samples");
  }
  pdf_observed.fill(0.0f);
  pdf_modelled.fill(0.0f);
  const int steps_per_year = steps_of_months(call, time_scale, step_of_month);
  for (int v = 1; v <= call.nvar; ++v) {
    if (time_scale == TimeScale::annual) var_number(v) = v;
    int n = aggregate_sample(call, Side::observed, v, step_of_month, steps_per_year);
    store_sample(n, v, pdf_observed, pdf_count_observed);
    n = aggregate_sample(call, Side::modelled, v, step_of_month, steps_per_year);
    store_sample(n, v, pdf_modelled, pdf_count_modelled);
  }
}
