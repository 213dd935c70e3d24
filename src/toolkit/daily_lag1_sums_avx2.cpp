// The sums of the daily lag-1 fit in 256-bit vector lanes. The whole file is compiled for
// processors with AVX2, so that the vector types below map onto single instructions; it is only
// called where the processor has them. The arithmetic of every element is the same IEEE
// operations as in the plain loops, so both give identical results.
#include "toolkit/daily_lag1_sums.h"
#include "toolkit/vector_support.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstring>

// The standard headers come before the target region, so that only this file is compiled for AVX2.
#pragma GCC push_options
#pragma GCC target("avx2")
#include "toolkit/avx2_lanes.h"

namespace {

using namespace avx2_lanes;

constexpr int stride = daily_stride;

// Days per block of the cross sums: the rows of a block stay in the first-level cache while every
// tile of sums passes over them.
constexpr int block_days = 64;

// sums(j, i) += x_i * y_j for the tile of rows i0 .. i0 + 3 and columns j0 .. j0 + 7 (0-based)
// over the days l0 .. l1 - 1, each element's terms in ascending day order. Works on the
// contiguous storage of arrays whose extents the caller has checked; the accumulators are named
// so that the whole tile stays in registers.
void cross_tile(const float* x, const float* y, float* sums, int i0, int j0, int l0, int l1) {
  float* row0 = sums + (i0 + 0) * stride + j0;
  float* row1 = sums + (i0 + 1) * stride + j0;
  float* row2 = sums + (i0 + 2) * stride + j0;
  float* row3 = sums + (i0 + 3) * stride + j0;
  float4 a0 = load4(row0), b0 = load4(row0 + 4), a1 = load4(row1), b1 = load4(row1 + 4);
  float4 a2 = load4(row2), b2 = load4(row2 + 4), a3 = load4(row3), b3 = load4(row3 + 4);
  for (int l = l0; l < l1; ++l) {
    const float* xr = x + (long)l * stride + i0;
    const float* yr = y + (long)l * stride + j0;
    const double4 w0 = widen(load4(yr)), w1 = widen(load4(yr + 4));
    const double x0 = xr[0], x1 = xr[1], x2 = xr[2], x3 = xr[3];
    const double4 v0 = {x0, x0, x0, x0}, v1 = {x1, x1, x1, x1};
    const double4 v2 = {x2, x2, x2, x2}, v3 = {x3, x3, x3, x3};
    a0 = add_product(a0, v0, w0);
    b0 = add_product(b0, v0, w1);
    a1 = add_product(a1, v1, w0);
    b1 = add_product(b1, v1, w1);
    a2 = add_product(a2, v2, w0);
    b2 = add_product(b2, v2, w1);
    a3 = add_product(a3, v3, w0);
    b3 = add_product(b3, v3, w1);
  }
  store4(row0, a0);
  store4(row0 + 4, b0);
  store4(row1, a1);
  store4(row1 + 4, b1);
  store4(row2, a2);
  store4(row2 + 4, b2);
  store4(row3, a3);
  store4(row3 + 4, b3);
}

// The lag-0 sums are formed for the tiles that hold a j >= i.
void cross_sums(const RealMatrix& centred_t, const RealMatrix& centred_p, int nvar, int days,
                RealMatrix& cross_lag1, RealMatrix& cross_lag0) {
  float* s1 = cross_lag1.data();
  float* s0 = cross_lag0.data();
  std::fill(s1, s1 + stride * stride, 0.0f);
  std::fill(s0, s0 + stride * stride, 0.0f);
  const float* ct = centred_t.data();
  const float* cp = centred_p.data();
  const int row_tiles = (nvar + 3) / 4, column_tiles = (nvar + 7) / 8;
  for (int l0 = 0; l0 < days; l0 += block_days) {
    const int l1 = std::min(days, l0 + block_days);
    for (int r = 0; r < row_tiles; ++r) {
      for (int c = 0; c < column_tiles; ++c) {
        cross_tile(ct, cp, s1, 4 * r, 8 * c, l0, l1);
        if (8 * c + 7 >= 4 * r) cross_tile(ct, ct, s0, 4 * r, 8 * c, l0, l1);
      }
    }
  }
}

// With by_column, j is fixed and the vector lanes are i = 1 to nvar; otherwise i is fixed and the
// lanes are j. A day outside a lane's sample adds an exact 0 to each of its sums (a sum that
// starts at +0 never becomes -0), so every lane's sums equal those over its own sample, taken in
// day order; values at or below the missing value are replaced before any arithmetic.
template <bool by_column>
void gap_pairs_of(const RealMatrix& value_t, const RealMatrix& value_p, int fixed, int nvar,
                  int days, float missing_value, float* lane_lag1, float* lane_lag0,
                  int* lane_count) {
  constexpr int vectors_max = stride / 4;
  const int vectors = (nvar + 3) / 4;
  const float* vt = value_t.data();
  const float* vp = value_p.data();
  const float4 missing = broadcast4(missing_value), zero = {};
  int4 count[vectors_max] = {};
  float4 sum_x[vectors_max] = {}, sum_p[vectors_max] = {}, sum_t[vectors_max] = {};

  // The members of the pairs of vector v at day l, and the lanes that take the day; false when
  // the fixed variable leaves the day out of every pair.
  auto members = [&](int l, int v, float4& x, float4& p, float4& t, int4& in) -> bool {
    const float* rt = vt + (long)l * stride;
    const float* rp = vp + (long)l * stride;
    if (by_column) {
      const float pj = rp[fixed], tj = rt[fixed];
      if (!(pj > missing_value && tj > missing_value)) return false;
      x = load4(rt + 4 * v);
      p = broadcast4(pj);
      t = broadcast4(tj);
      in = x > missing;
    } else {
      const float xi = rt[fixed];
      if (!(xi > missing_value)) return false;
      x = broadcast4(xi);
      p = load4(rp + 4 * v);
      t = load4(rt + 4 * v);
      in = (p > missing) & (t > missing);
    }
    return true;
  };

  for (int l = 0; l < days; ++l) {
    for (int v = 0; v < vectors; ++v) {
      float4 x, p, t;
      int4 in;
      if (!members(l, v, x, p, t, in)) break;
      count[v] -= in;
      sum_x[v] = add_term(sum_x[v], in ? x : zero);
      sum_p[v] = add_term(sum_p[v], in ? p : zero);
      sum_t[v] = add_term(sum_t[v], in ? t : zero);
    }
  }
  float4 mean_x[vectors_max], mean_p[vectors_max], mean_t[vectors_max];
  for (int v = 0; v < vectors; ++v) {
    const int4 one = {1, 1, 1, 1};
    const double4 rn = widen(__builtin_convertvector(count[v] == 0 ? one : count[v], float4));
    mean_x[v] = narrow(widen(sum_x[v]) / rn);
    mean_p[v] = narrow(widen(sum_p[v]) / rn);
    mean_t[v] = narrow(widen(sum_t[v]) / rn);
  }
  float4 sxx[vectors_max] = {}, spp[vectors_max] = {}, stt[vectors_max] = {};
  float4 sxp[vectors_max] = {}, sxt[vectors_max] = {};
  for (int l = 0; l < days; ++l) {
    for (int v = 0; v < vectors; ++v) {
      float4 x, p, t;
      int4 in;
      if (!members(l, v, x, p, t, in)) break;
      const double4 dx = widen(difference(in ? x : mean_x[v], mean_x[v]));
      const double4 dp = widen(difference(in ? p : mean_p[v], mean_p[v]));
      const double4 dt = widen(difference(in ? t : mean_t[v], mean_t[v]));
      sxx[v] = add_product(sxx[v], dx, dx);
      spp[v] = add_product(spp[v], dp, dp);
      stt[v] = add_product(stt[v], dt, dt);
      sxp[v] = add_product(sxp[v], dx, dp);
      sxt[v] = add_product(sxt[v], dx, dt);
    }
  }
  for (int v = 0; v < vectors; ++v) {
    for (int k = 0; k < 4; ++k) {
      lane_count[4 * v + k] = count[v][k];
      lane_lag1[4 * v + k] = daily_correlation_of(sxp[v][k], sxx[v][k], spp[v][k]);
      lane_lag0[4 * v + k] = daily_correlation_of(sxt[v][k], sxx[v][k], stt[v][k]);
    }
  }
}

void gap_pairs(const RealMatrix& value_t, const RealMatrix& value_p, bool by_column, int fixed,
               int nvar, int days, float missing_value, float* lane_lag1, float* lane_lag0,
               int* lane_count) {
  if (by_column) {
    gap_pairs_of<true>(value_t, value_p, fixed - 1, nvar, days, missing_value, lane_lag1, lane_lag0,
                       lane_count);
  } else {
    gap_pairs_of<false>(value_t, value_p, fixed - 1, nvar, days, missing_value, lane_lag1,
                        lane_lag0, lane_count);
  }
}

// The plain form's column means and centring, four slots per step.
void column_means(const RealMatrix& values, const bool* keep, int nvar, int days,
                  RealVector& means) {
  constexpr int vectors_max = stride / 4;
  const int vectors = (nvar + 3) / 4;
  int4 kept[vectors_max];
  float4 sums[vectors_max] = {};
  for (int a = 0; a < 4 * vectors; ++a) kept[a / 4][a % 4] = keep[a] ? -1 : 0;
  const float4 zero = {};
  const float* v = values.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * stride;
    for (int k = 0; k < vectors; ++k)
      sums[k] = add_term(sums[k], kept[k] ? load4(row + 4 * k) : zero);
  }
  for (int a = 0; a < 4 * vectors; ++a) means(a + 1) = daily_mean_of(sums[a / 4][a % 4], days);
}

void centre(RealMatrix& values, const bool* keep, const RealVector& means, int nvar, int days,
            RealVector& squares) {
  constexpr int vectors_max = stride / 4;
  const int vectors = (nvar + 3) / 4;
  int4 kept[vectors_max];
  float4 mean[vectors_max], sums[vectors_max] = {};
  for (int a = 0; a < 4 * vectors; ++a) {
    kept[a / 4][a % 4] = keep[a] ? -1 : 0;
    mean[a / 4][a % 4] = means(a + 1);
  }
  float* v = values.data();
  for (int l = 0; l < days; ++l) {
    float* row = v + (long)l * stride;
    for (int k = 0; k < vectors; ++k) {
      // Slots not kept take their mean, so that their deviation is an exact 0.
      const float4 d = difference(kept[k] ? load4(row + 4 * k) : mean[k], mean[k]);
      store4(row + 4 * k, d);
      sums[k] = add_product(sums[k], widen(d), widen(d));
    }
  }
  for (int a = 0; a < 4 * vectors; ++a) squares(a + 1) = sums[a / 4][a % 4];
}

const DailySums wide_sums = {column_means, centre, cross_sums, gap_pairs};

}  // namespace
#pragma GCC pop_options

const DailySums* wide_daily_sums() { return cpu_has_avx2() ? &wide_sums : nullptr; }

#else

const DailySums* wide_daily_sums() { return nullptr; }

#endif
