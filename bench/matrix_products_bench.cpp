// MATMUL and MATMAT at the order of a capacity run (30 variables), as the correlation walk and the
// lag-1 cell fits call them.
#include <benchmark/benchmark.h>

#include "common/array.h"
#include "common/dimension.h"
#include "toolkit/matrix_products.h"

namespace {

struct Operands {
  RealMatrix a{"a", {max_vars, max_vars}};
  RealMatrix b{"b", {max_vars, max_vars}};
  RealMatrix c{"c", {max_vars, max_vars}};
  RealVector x{"x", {max_vars}};
  RealVector y{"y", {max_vars}};
  Operands() {
    for (int j = 1; j <= max_vars; ++j) {
      x(j) = 0.1f * (float)j - 1.0f;
      for (int i = 1; i <= max_vars; ++i) {
        a(i, j) = 1.0f / (float)(i + j);
        b(i, j) = (float)(i - j) / 7.0f;
      }
    }
  }
};

void BM_Matmul(benchmark::State& state) {
  Operands o;
  for (auto _ : state) {
    MATMUL(o.a, o.x, o.y, max_vars, max_vars);
    benchmark::DoNotOptimize(o.y.data());
  }
}
BENCHMARK(BM_Matmul);

void BM_Matmat(benchmark::State& state) {
  Operands o;
  for (auto _ : state) {
    MATMAT(o.a, o.b, o.c, max_vars, max_vars);
    benchmark::DoNotOptimize(o.c.data());
  }
}
BENCHMARK(BM_Matmat);

}  // namespace
BENCHMARK_MAIN();
