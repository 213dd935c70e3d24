// The matrix products in 256-bit vector lanes. The whole file is compiled for processors with
// AVX2 and only called where the processor has them.
#include "toolkit/matrix_products_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

// The standard headers come before the target region, so that only this file is compiled for AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "toolkit/avx2_lanes.h"

namespace {

using namespace avx2_lanes;

// out(0..n-1) += column(0..n-1) * factor: four elements a step, the rest one by one.
inline void add_column(float* out, const float* column, double factor, int n) {
  const double4 f = broadcast4(factor);
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    store4(out + i, narrow(widen(load4(out + i)) + widen(load4(column + i)) * f));
  }
  for (; i < n; ++i) out[i] = (float)((double)out[i] + (double)column[i] * factor);
}

}  // namespace

void wide_matrix_vector(const float* a, int ld, const float* x, float* y, int n) {
  for (int j = 0; j < n; ++j) add_column(y, a + (long)j * ld, (double)x[j], n);
}

void wide_matrix_matrix(const float* a, const float* b, float* c, int ld, int n) {
  for (int j = 0; j < n; ++j) {
    float* cj = c + (long)j * ld;
    const float* bj = b + (long)j * ld;
    for (int k = 0; k < n; ++k) add_column(cj, a + (long)k * ld, (double)bj[k], n);
  }
}
#pragma GCC pop_options

#else

void wide_matrix_vector(const float*, int, const float*, float*, int) {}
void wide_matrix_matrix(const float*, const float*, float*, int, int) {}

#endif
