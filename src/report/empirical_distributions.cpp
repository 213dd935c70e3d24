#include "report/empirical_distributions.h"

#include <algorithm>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "report/side_days.h"
#include "toolkit/calendar.h"

namespace {

// Sorts sample(1..n) and copies it to column v of table, rank k in row k.
void store_sample(RealVector& sample, int n, int v, RealMatrix& table) {
  RANK(sample, n, sample.upper(1));
  for (int k = 1; k <= n; ++k) table(k, v) = sample(k);
}

// The sample of variable v on one side into sample(1..n): per year and time step in time order,
// the aggregate of the step's valid values; a step without any is left out.
int aggregate_sample(const StatsCall& call, Side side, const SideDays& days, int v,
                     const IntVector& step_of_month, int steps_per_year, RealVector& sample) {
  const float* column = day_column(days, v);
  const int nyears = side_nyears(call, side);
  const bool summed = call.aggregation_switch(v) != 0;
  int n = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int step = 1; step <= steps_per_year; ++step) {
      float sum = 0.0f;
      float count = 0.0f;
      for (int m = 1; m <= call.months_per_year; ++m) {
        if (step_of_month(m) != step) continue;
        const int first = days.month_start(y, m);
        for (int d = 1; d <= days.month_days(y, m); ++d) {
          const float x = column[first + d - 2];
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
        sample(n) = summed ? sum : static_cast<float>(static_cast<double>(sum) / count);
      }
    }
  }
  return n;
}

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

void store_daily_sample(Side side, int v, RealVector& sample, int n) {
  store_sample(sample, n, v, side == Side::observed ? pdf_observed_daily : pdf_modelled_daily);
}

void pdf_samples(const StatsCall& call, int time_scale) {
  if (time_scale != TimeScale::monthly && time_scale != TimeScale::seasonal &&
      time_scale != TimeScale::annual) {
    fail("pdf_samples: time scale " + std::to_string(time_scale) + " has no aggregate samples");
  }
  pdf_observed.fill(0.0f);
  pdf_modelled.fill(0.0f);
  IntVector step_of_month("distribution step of month", {max_months});
  const int steps_per_year = steps_of_months(call, time_scale, step_of_month);
  // Each variable is one task (observed side, then model side), so a failure is the one that the
  // walk over the variables in order meets first.
  IntVector observed_count("distribution sample sizes, observed", {max_vars});
  IntVector modelled_count("distribution sample sizes, modelled", {max_vars});
  std::unique_ptr<SideDays> own_observed, own_modelled;
  const SideDays& observed = side_days(call, Side::observed, own_observed);
  const SideDays& modelled = side_days(call, Side::modelled, own_modelled);
  parallel_for(call.nvar, [&](int v) {
    RealVector sample("distribution sample", {max_series});
    if (time_scale == TimeScale::annual) var_number(v) = v;
    int n =
        aggregate_sample(call, Side::observed, observed, v, step_of_month, steps_per_year, sample);
    store_sample(sample, n, v, pdf_observed);
    observed_count(v) = n;
    n = aggregate_sample(call, Side::modelled, modelled, v, step_of_month, steps_per_year, sample);
    store_sample(sample, n, v, pdf_modelled);
    modelled_count(v) = n;
  });
  if (call.nvar >= 1) {
    pdf_count_observed = observed_count(call.nvar);
    pdf_count_modelled = modelled_count(call.nvar);
  }
}
