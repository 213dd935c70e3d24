#pragma once
// Four-lane single-precision vectors and their double-precision arithmetic, for the files compiled
// for processors with AVX2: include it after their `#pragma GCC target("avx2")`, and nowhere
// else. Every step is the IEEE operation of one element of the plain loops, lane by lane.
#include <immintrin.h>

#include <cstring>

namespace avx2_lanes {

// Four single-precision values, the same widened to double, and four lane masks.
typedef float float4 __attribute__((vector_size(16)));
typedef double double4 __attribute__((vector_size(32)));
typedef int int4 __attribute__((vector_size(16)));

inline float4 load4(const float* at) {
  float4 v;
  std::memcpy(&v, at, 16);
  return v;
}
inline void store4(float* at, float4 v) { std::memcpy(at, &v, 16); }
// Conversions by the single instructions; the generic vector conversion splits them into halves.
inline double4 widen(float4 v) { return (double4)_mm256_cvtps_pd((__m128)v); }
inline float4 narrow(double4 v) { return (float4)_mm256_cvtpd_ps((__m256d)v); }
inline float4 broadcast4(float v) { return float4{v, v, v, v}; }
inline double4 broadcast4(double v) { return double4{v, v, v, v}; }

// One step of four sums: sum + a * b, or sum + a, or a - b, in double and rounded back to single
// precision.
inline float4 add_product(float4 sum, double4 a, double4 b) { return narrow(widen(sum) + a * b); }
inline float4 add_term(float4 sum, float4 a) { return narrow(widen(sum) + widen(a)); }
inline float4 difference(float4 a, float4 b) { return narrow(widen(a) - widen(b)); }

}  // namespace avx2_lanes
