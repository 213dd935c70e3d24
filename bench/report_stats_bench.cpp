// The statistics report at capacity: one STATS call on 30 variables and 150 years of daily data
// (observed against model), without and with missing values, the file written to a temporary
// directory.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "common/array.h"
#include "common/data.h"
#include "common/dimension.h"
#include "report/report_test_fixture.h"
#include "report/stats.h"

namespace {

struct Capacity : report_test::StatsArrays {
  std::string dir;
  std::string file;

  explicit Capacity(double missing_share) {
    unsigned state = 4321;
    auto uniform = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<double>(state >> 8) / 16777216.0;
    };
    for (DataArray* data : {&observed, &model}) {
      for (int y = 1; y <= max_years; ++y)
        for (int m = 1; m <= 12; ++m)
          for (int d = 1; d <= max_days; ++d)
            for (int v = 1; v <= max_vars; ++v)
              (*data)(v, y, m, d) =
                  uniform() < missing_share ? -999.0f : static_cast<float>(10.0 * uniform());
    }
    // Winter, spring, summer, autumn; every third variable a summed wet-day variable.
    const int seasons[4][3] = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
    for (int s = 1; s <= 4; ++s) {
      months_in_season(s) = 3;
      for (int k = 1; k <= 3; ++k) season_months(s, k) = seasons[s - 1][k - 1];
    }
    for (int v = 1; v <= max_vars; v += 3) {
      aggregation_switch(v) = 1;
      threshold_switch(v) = 1;
      threshold(v) = 0.1f;
    }
    char pattern[] = "/tmp/report_stats_bench_XXXXXX";
    if (mkdtemp(pattern) != nullptr) dir = pattern;
    file = (dir.empty() ? std::string("/tmp") : dir) + "/report_stats_bench.txt";
  }
  ~Capacity() {
    unlink(file.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
  }

  void run() {
    STATS(observed, model, max_vars, 1960, max_years, 1960, max_years, -999.0f, file, 4, 0,
          months_in_season, season_months, 12, calendar_switch, month_length_table,
          aggregation_switch, 1, threshold, threshold_switch);
  }
};

// Argument: missing values per thousand.
void BM_StatsAtCapacity(benchmark::State& state) {
  static Capacity clean(0.0), gaps(0.01);
  Capacity& data = state.range(0) == 0 ? clean : gaps;
  for (auto _ : state) data.run();
}
BENCHMARK(BM_StatsAtCapacity)->Arg(0)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
