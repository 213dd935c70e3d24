// SDSMOOTH's pooled sums in 256-bit vector lanes. The whole file is compiled for processors with
// AVX2 and only called where the processor has them.
#include "toolkit/calendar_day_sums.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <cstring>

// The standard headers come before the target region, so that only this file is compiled for AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "toolkit/avx2_lanes.h"

using namespace avx2_lanes;

namespace {

inline int4 load_mask(const int* at) {
  int4 v;
  std::memcpy(&v, at, 16);
  return v;
}

}  // namespace

// A position outside a lane's sample adds an exact 0 to each of its sums (a sum that starts at +0
// never becomes -0), so every lane's sums equal those over its own sample; values outside the
// sample are replaced before any arithmetic.
void wide_pooled_pair_sums(const float* values, const int* valid, const int* first, const int* last,
                           int nranges, PooledPairSums& sums) {
  static_assert(pooled_lanes == 8, "two vectors of four lanes");
  constexpr long row = pooled_lanes;
  const float4 zero = {};
  int4 count_a = {}, count_b = {};
  float4 sum_xa = {}, sum_ya = {}, sum_xb = {}, sum_yb = {};
  for (int r = 0; r < nranges; ++r) {
    for (int q = first[r]; q <= last[r]; ++q) {
      const float* x = values + row * (q - 1);
      const float* y = x - row;
      const int4 in_a = load_mask(valid + row * (q - 1)),
                 in_b = load_mask(valid + row * (q - 1) + 4);
      count_a -= in_a;
      count_b -= in_b;
      sum_xa = add_term(sum_xa, in_a ? load4(x) : zero);
      sum_ya = add_term(sum_ya, in_a ? load4(y) : zero);
      sum_xb = add_term(sum_xb, in_b ? load4(x + 4) : zero);
      sum_yb = add_term(sum_yb, in_b ? load4(y + 4) : zero);
    }
  }
  const int4 one = {1, 1, 1, 1};
  const double4 rn_a = widen(__builtin_convertvector(count_a == 0 ? one : count_a, float4));
  const double4 rn_b = widen(__builtin_convertvector(count_b == 0 ? one : count_b, float4));
  const float4 mean_xa = narrow(widen(sum_xa) / rn_a), mean_ya = narrow(widen(sum_ya) / rn_a);
  const float4 mean_xb = narrow(widen(sum_xb) / rn_b), mean_yb = narrow(widen(sum_yb) / rn_b);
  float4 sxxa = {}, syya = {}, sxya = {}, sxxb = {}, syyb = {}, sxyb = {};
  for (int r = 0; r < nranges; ++r) {
    for (int q = first[r]; q <= last[r]; ++q) {
      const float* x = values + row * (q - 1);
      const float* y = x - row;
      const int4 in_a = load_mask(valid + row * (q - 1)),
                 in_b = load_mask(valid + row * (q - 1) + 4);
      const double4 dxa = widen(difference(in_a ? load4(x) : mean_xa, mean_xa));
      const double4 dya = widen(difference(in_a ? load4(y) : mean_ya, mean_ya));
      const double4 dxb = widen(difference(in_b ? load4(x + 4) : mean_xb, mean_xb));
      const double4 dyb = widen(difference(in_b ? load4(y + 4) : mean_yb, mean_yb));
      sxxa = add_product(sxxa, dxa, dxa);
      syya = add_product(syya, dya, dya);
      sxya = add_product(sxya, dxa, dya);
      sxxb = add_product(sxxb, dxb, dxb);
      syyb = add_product(syyb, dyb, dyb);
      sxyb = add_product(sxyb, dxb, dyb);
    }
  }
  for (int k = 0; k < 4; ++k) {
    sums.count[k] = count_a[k];
    sums.count[k + 4] = count_b[k];
    sums.mean_x[k] = mean_xa[k];
    sums.mean_x[k + 4] = mean_xb[k];
    sums.mean_y[k] = mean_ya[k];
    sums.mean_y[k + 4] = mean_yb[k];
    sums.sxx[k] = sxxa[k];
    sums.sxx[k + 4] = sxxb[k];
    sums.syy[k] = syya[k];
    sums.syy[k + 4] = syyb[k];
    sums.sxy[k] = sxya[k];
    sums.sxy[k + 4] = sxyb[k];
  }
}
#pragma GCC pop_options

#else

void wide_pooled_pair_sums(const float*, const int*, const int*, const int*, int, PooledPairSums&) {
}

#endif
