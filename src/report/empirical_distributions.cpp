#include "report/empirical_distributions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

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

// Key whose unsigned order is the ascending order of the value: negative values have every bit
// inverted, non-negative ones the sign bit set (-0.0 comes just before +0.0).
std::uint32_t ascending_key(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x80000000u) != 0 ? ~bits : bits | 0x80000000u;
}

float value_of_key(std::uint32_t key) {
  const std::uint32_t bits = (key & 0x80000000u) != 0 ? key & 0x7FFFFFFFu : ~key;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// values[0..n) sorted ascending by a least-significant-digit radix sort of their keys, four passes
// of 8 bits; a pass whose digit is the same for every key is left out.
void sort_by_keys(float* values, int n) {
  std::vector<std::uint32_t> keys(static_cast<std::size_t>(n));
  std::vector<std::uint32_t> passed(static_cast<std::size_t>(n));
  std::uint32_t* from = keys.data();
  std::uint32_t* to = passed.data();
  for (int k = 0; k < n; ++k) from[k] = ascending_key(values[k]);
  for (int shift = 0; shift < 32; shift += 8) {
    // start[digit + 1] counts the keys of digit; then start[digit] is the first place of its run.
    int start[257] = {};
    for (int k = 0; k < n; ++k) ++start[((from[k] >> shift) & 0xFFu) + 1];
    if (start[((from[0] >> shift) & 0xFFu) + 1] == n) continue;
    for (int digit = 1; digit <= 256; ++digit) start[digit] += start[digit - 1];
    for (int k = 0; k < n; ++k) to[start[(from[k] >> shift) & 0xFFu]++] = from[k];
    std::swap(from, to);
  }
  for (int k = 0; k < n; ++k) values[k] = value_of_key(from[k]);
}

}  // namespace

void RANK(RealVector& x, int n, int size) {
  if (n <= 1) return;
  if (n > size) {
    fail("RANK: " + std::to_string(n) + " values exceed the series of " + std::to_string(size));
  }
  x.check(1, 1);
  x.check(1, n);
  // Any ascending order is the same file: equal values are written identically (-0.0 as 0.0).
  float* first = &x(1);
  if (n < 512) {
    std::sort(first, first + n);
    return;
  }
  sort_by_keys(first, n);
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
  const BothSides sides(call);
  parallel_for(call.nvar, [&](int v) {
    RealVector sample("distribution sample", {max_steps});
    if (time_scale == TimeScale::annual) var_number(v) = v;
    int n = aggregate_sample(call, Side::observed, sides.observed, v, step_of_month, steps_per_year,
                             sample);
    store_sample(sample, n, v, pdf_observed);
    observed_count(v) = n;
    n = aggregate_sample(call, Side::modelled, sides.modelled, v, step_of_month, steps_per_year,
                         sample);
    store_sample(sample, n, v, pdf_modelled);
    modelled_count(v) = n;
  });
  if (call.nvar >= 1) {
    pdf_count_observed = observed_count(call.nvar);
    pdf_count_modelled = modelled_count(call.nvar);
  }
}
