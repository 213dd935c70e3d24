// Velbrin's daily quantile tables at capacity: 30 variables, 150 years, window half-width 15
// (4650 values per calendar-day sample), as the daily distribution correction fills and walks them.
#include <benchmark/benchmark.h>

#include "common/array.h"
#include "common/data.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "velbrin/quantile_tables.h"

namespace {

struct Capacity {
  DataArray series = make_data_array("series");
  IntMatrix sample_size{"sample_size", {max_months, max_days}};
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};

  // Values of three decimals, so that ties occur as in observed data; every fourth one 0.
  Capacity() {
    DAY(days_in_month, max_months);
    unsigned state = 4321;
    for (int y = 1; y <= max_years; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= max_days; ++d)
          for (int v = 1; v <= max_vars; ++v) {
            state = state * 1664525u + 1013904223u;
            const unsigned k = state >> 12;
            series(v, y, m, d) = k % 4 == 0 ? 0.0f : static_cast<float>(k % 40000) / 1000.0f;
          }
  }

  void fill() {
    velbrin::CDFSMOOTH(series, sample_size, 15, max_vars, days_in_month, max_years, 1850, 12, 1,
                       calendar_switch, month_length_table, 1);
  }
};

Capacity& capacity() {
  static Capacity data;
  return data;
}

// A fill of a table whose calendar it already knows, as in every pass after the first.
void BM_FillAtCapacity(benchmark::State& state) {
  Capacity& data = capacity();
  data.fill();
  for (auto _ : state) data.fill();
}
BENCHMARK(BM_FillAtCapacity)->Unit(benchmark::kMillisecond);

// One variable's samples over every calendar day, as one thread of the correction forms them.
void BM_WalkOneVariable(benchmark::State& state) {
  Capacity& data = capacity();
  data.fill();
  for (auto _ : state) {
    velbrin::DaySampleWalk walk(velbrin::cdf_model_cal, 1);
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= data.days_in_month(m); ++d) {
        benchmark::DoNotOptimize(walk.advance_to(m, d));
        benchmark::DoNotOptimize(walk.sample()[0]);
      }
  }
}
BENCHMARK(BM_WalkOneVariable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
