// The cost of one parallel_for call: threads started and joined around trivial work, per call.
#include <benchmark/benchmark.h>

#include <atomic>

#include "common/parallel.h"

namespace {

void BM_ParallelForOverhead(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const int threads = static_cast<int>(state.range(1));
  std::atomic<long> sink{0};
  for (auto _ : state) {
    parallel_for(n, threads, [&sink](int i) { sink.fetch_add(i, std::memory_order_relaxed); });
  }
  benchmark::DoNotOptimize(sink.load());
}
BENCHMARK(BM_ParallelForOverhead)
    ->Args({30, 1})
    ->Args({30, 4})
    ->Args({30, 8})
    ->Args({366, 8})
    ->Args({366, 15})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
