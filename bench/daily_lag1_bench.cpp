// C_G_CORL_DAILY at capacity: 30 variables, 150 years, window half-width 15, every switch of the
// daily row on, the inverted innovation matrix as the correction cores request it for model data.
#include <benchmark/benchmark.h>

#include "common/array.h"
#include "common/data.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/daily_lag1.h"

namespace {

struct Capacity {
  DataArray series = make_data_array("series");
  Array<float, 4> coefficient{"coefficient", {max_months, max_days, max_vars, max_vars}};
  Array<float, 4> innovation{"innovation", {max_months, max_days, max_vars, max_vars}};
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntMatrix nesting{"nesting_table", {n_time_scales, n_correction_types}};

  // Correlated AR(1) series; a share of values set missing when missing_share is above 0.
  explicit Capacity(double missing_share) {
    DAY(days_in_month, max_months);
    for (int c = 3; c <= 5; ++c) nesting(1, c) = 1;
    unsigned state = 12345;
    auto uniform = [&state] {
      state = state * 1664525u + 1013904223u;
      return (double)(state >> 8) / 16777216.0;
    };
    double level[max_vars + 1] = {};
    for (int y = 1; y <= max_years; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= max_days; ++d) {
          for (int v = 1; v <= max_vars; ++v) {
            level[v] = 0.8 * level[v] + (uniform() - 0.5) + (v > 1 ? 0.2 * level[v - 1] : 0.0);
            series(v, y, m, d) = (float)(5.0 + level[v]);
            if (uniform() < missing_share) series(v, y, m, d) = -999.0f;
          }
        }
      }
    }
  }

  void fit(int inversion_mode) {
    C_G_CORL_DAILY(series, coefficient, innovation, 15, max_vars, days_in_month, max_years, 1850, 1,
                   calendar_switch, month_length_table, inversion_mode, nesting, -999.0f, 12);
  }
};

void BM_DailyLag1AtCapacity(benchmark::State& state) {
  static Capacity data(0.0);
  for (auto _ : state) {
    data.fit(2);
    benchmark::DoNotOptimize(data.innovation.data());
  }
}
BENCHMARK(BM_DailyLag1AtCapacity)->Unit(benchmark::kMillisecond);

// Observed data with gaps: one value in a thousand missing, so that most pairs of most calendar
// days have samples of their own.
void BM_DailyLag1AtCapacityWithGaps(benchmark::State& state) {
  static Capacity data(0.001);
  for (auto _ : state) {
    data.fit(0);
    benchmark::DoNotOptimize(data.innovation.data());
  }
}
BENCHMARK(BM_DailyLag1AtCapacityWithGaps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
