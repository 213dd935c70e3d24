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

// y(0..n-1) += a x for n = 4 V + rem (rem 0 to 3), the sums of y held in registers throughout:
// V vectors of four and up to three single sums, each one's terms in ascending j.
template <int V>
void held_matrix_vector(const float* a, int ld, const float* x, float* y, int n) {
  const int rem = n - 4 * V;
  float4 sums[V > 0 ? V : 1];
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) sums[v] = load4(y + 4 * v);
  float t0 = rem > 0 ? y[4 * V] : 0.0f;
  float t1 = rem > 1 ? y[4 * V + 1] : 0.0f;
  float t2 = rem > 2 ? y[4 * V + 2] : 0.0f;
  for (int j = 0; j < n; ++j) {
    const float* column = a + (long)j * ld;
    const double xj = (double)x[j];
    const double4 f = broadcast4(xj);
#pragma GCC unroll 8
    for (int v = 0; v < V; ++v) sums[v] = add_product(sums[v], widen(load4(column + 4 * v)), f);
    if (rem > 0) t0 = (float)((double)t0 + (double)column[4 * V] * xj);
    if (rem > 1) t1 = (float)((double)t1 + (double)column[4 * V + 1] * xj);
    if (rem > 2) t2 = (float)((double)t2 + (double)column[4 * V + 2] * xj);
  }
#pragma GCC unroll 8
  for (int v = 0; v < V; ++v) store4(y + 4 * v, sums[v]);
  if (rem > 0) y[4 * V] = t0;
  if (rem > 1) y[4 * V + 1] = t1;
  if (rem > 2) y[4 * V + 2] = t2;
}

void matrix_vector(const float* a, int ld, const float* x, float* y, int n) {
  switch (n / 4) {
    case 0:
      return held_matrix_vector<0>(a, ld, x, y, n);
    case 1:
      return held_matrix_vector<1>(a, ld, x, y, n);
    case 2:
      return held_matrix_vector<2>(a, ld, x, y, n);
    case 3:
      return held_matrix_vector<3>(a, ld, x, y, n);
    case 4:
      return held_matrix_vector<4>(a, ld, x, y, n);
    case 5:
      return held_matrix_vector<5>(a, ld, x, y, n);
    case 6:
      return held_matrix_vector<6>(a, ld, x, y, n);
    case 7:
      return held_matrix_vector<7>(a, ld, x, y, n);
    case 8:
      return held_matrix_vector<8>(a, ld, x, y, n);
  }
  for (int j = 0; j < n; ++j) add_column(y, a + (long)j * ld, (double)x[j], n);
}

}  // namespace

void wide_matrix_vector(const float* a, int ld, const float* x, float* y, int n) {
  matrix_vector(a, ld, x, y, n);
}

// Column j of c is a times column j of b, its sums in ascending k.
void wide_matrix_matrix(const float* a, const float* b, float* c, int ld, int n) {
  for (int j = 0; j < n; ++j) matrix_vector(a, ld, b + (long)j * ld, c + (long)j * ld, n);
}
#pragma GCC pop_options

#else

void wide_matrix_vector(const float*, int, const float*, float*, int) {}
void wide_matrix_matrix(const float*, const float*, float*, int, int) {}

#endif
