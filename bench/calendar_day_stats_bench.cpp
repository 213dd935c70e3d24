// SDSMOOTH at capacity: 30 variables, 150 years, window half-width 15, as the correction cores
// call it for daily data, without and with missing values.
#include <benchmark/benchmark.h>

#include "common/array.h"
#include "common/data.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/calendar_day_stats.h"

namespace {

struct Capacity {
  DataArray series = make_data_array("series");
  Array<float, 3> mean{"mean", {max_vars, max_months, max_days}};
  Array<float, 3> sd{"sd", {max_vars, max_months, max_days}};
  Array<float, 3> lag1{"lag1", {max_vars, max_months, max_days}};
  RealVector minimum{"minimum", {max_vars}}, maximum{"maximum", {max_vars}};
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};

  explicit Capacity(double missing_share) {
    DAY(days_in_month, max_months);
    unsigned state = 4321;
    // A linear congruential generator whose unsigned arithmetic wraps modulo 2^32. The fixed seed
    // gives the same series on each run. Dropping the low 8 bits leaves 24, so dividing by 2^24
    // yields values from 0 up to but not including 1.
    auto uniform = [&state] {
      state = state * 1664525u + 1013904223u;
      return (double)(state >> 8) / 16777216.0;
    };
    // All 31 day slots are filled, even in short months. A kept value takes two draws, a missing
    // one takes one; with a share of 0 no draw is below it, so no gaps arise.
    for (int y = 1; y <= max_years; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= max_days; ++d)
          for (int v = 1; v <= max_vars; ++v)
            series(v, y, m, d) = uniform() < missing_share ? -999.0f : (float)(10.0 * uniform());
  }

  void run() {
    SDSMOOTH(series, mean, sd, lag1, 15, max_vars, days_in_month, max_years, 1850, 1,
             calendar_switch, month_length_table, -999.0f, minimum, maximum, 12);
  }
};

// Arguments: missing values per thousand, and 1 for the plain form of the sums.
void BM_SdsmoothAtCapacity(benchmark::State& state) {
  // Built on the first call and kept, so filling the arrays stays outside the timed loop.
  static Capacity clean(0.0), gaps(0.01);
  // A nonzero first argument selects the 0.01 series but does not set its share; another share
  // needs another Capacity.
  Capacity& data = state.range(0) == 0 ? clean : gaps;
  use_plain_sdsmooth_sums(state.range(1) != 0);
  for (auto _ : state) {
    data.run();
    benchmark::DoNotOptimize(data.sd.data());
  }
  // The switch outlives this call, so it is put back for whatever runs next in the process.
  use_plain_sdsmooth_sums(false);
}
BENCHMARK(BM_SdsmoothAtCapacity)
    ->Args({0, 0})
    ->Args({10, 0})
    ->Args({0, 1})
    ->Args({10, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
