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
  const float4 zero = {};
  int4 count = {};
  float4 sum_x = {}, sum_y = {};
  for (int r = 0; r < nranges; ++r) {
    for (int q = first[r]; q <= last[r]; ++q) {
      const int4 in = load_mask(valid + 4L * (q - 1));
      count -= in;
      sum_x = add_term(sum_x, in ? load4(values + 4L * (q - 1)) : zero);
      sum_y = add_term(sum_y, in ? load4(values + 4L * (q - 2)) : zero);
    }
  }
  const int4 one = {1, 1, 1, 1};
  const double4 rn = widen(__builtin_convertvector(count == 0 ? one : count, float4));
  const float4 mean_x = narrow(widen(sum_x) / rn), mean_y = narrow(widen(sum_y) / rn);
  float4 sxx = {}, syy = {}, sxy = {};
  for (int r = 0; r < nranges; ++r) {
    for (int q = first[r]; q <= last[r]; ++q) {
      const int4 in = load_mask(valid + 4L * (q - 1));
      const double4 dx = widen(difference(in ? load4(values + 4L * (q - 1)) : mean_x, mean_x));
      const double4 dy = widen(difference(in ? load4(values + 4L * (q - 2)) : mean_y, mean_y));
      sxx = add_product(sxx, dx, dx);
      syy = add_product(syy, dy, dy);
      sxy = add_product(sxy, dx, dy);
    }
  }
  for (int k = 0; k < 4; ++k) {
    sums.count[k] = count[k];
    sums.mean_x[k] = mean_x[k];
    sums.mean_y[k] = mean_y[k];
    sums.sxx[k] = sxx[k];
    sums.syy[k] = syy[k];
    sums.sxy[k] = sxy[k];
  }
}
#pragma GCC pop_options

bool wide_calendar_day_sums() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide;
}

#else

bool wide_calendar_day_sums() { return false; }
void wide_pooled_pair_sums(const float*, const int*, const int*, const int*, int, PooledPairSums&) {
}

#endif
