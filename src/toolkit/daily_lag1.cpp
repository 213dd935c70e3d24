#include "toolkit/daily_lag1.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "toolkit/calendar.h"
#include "toolkit/lag1_model.h"

// The wide sums are compiled for AVX2 by GCC's target pragma; other compilers build the plain
// loops.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#define HALVET_WIDE_VECTORS 1
#endif

// The fit forms nvar * nvar pair samples per calendar day, each of up to nyears * (2w + 1) days.
// Instead of copying every pair's sample into the work series and calling AVSDCOR on it, the
// window's dates are listed once per calendar day, the values of all variables at each date and
// at its previous day are gathered once, and every sum of AVSDCOR is formed for all pairs at once,
// each sum still taken in the sample's order with the same single-precision rounding after every
// term, so the correlations are bit-identical to those of AVSDCOR on the copied samples.

namespace {

// Variables are padded to this stride in the gathered rows so that the pair loops have a fixed
// length; padded slots hold 0 and their results are never read.
constexpr int stride = 32;
static_assert(stride >= max_vars, "the gathered rows must hold every variable");

// Correlation matrices of the calendar day being fitted. They carry over from one calendar day
// to the next for pairs whose sample is empty, and start from M0 = identity, M1 = 0 in every
// call; the cell fit reads them only.
RealMatrix lag0("C_G_CORL_DAILY M0", {max_vars, max_vars});
RealMatrix lag1("C_G_CORL_DAILY M1", {max_vars, max_vars});
RealMatrix cell_a("C_G_CORL_DAILY A", {max_vars, max_vars});
RealMatrix cell_b("C_G_CORL_DAILY B", {max_vars, max_vars});

// Per window day l (second index): the values of every variable at the day t (value_t) and at
// its previous day (value_p), then the same values centred on their means (centred_t,
// centred_p). Sized from the run's window on first use.
RealMatrix value_t("C_G_CORL_DAILY values", {stride, 0});
RealMatrix value_p("C_G_CORL_DAILY previous values", {stride, 0});
RealMatrix centred_t("C_G_CORL_DAILY centred values", {stride, 0});
RealMatrix centred_p("C_G_CORL_DAILY centred previous values", {stride, 0});

// Sums of the pairs (i, j) over the shared sample, indexed (j, i): cross_lag1 of the centred
// x_i(t) x_j(t - 1), cross_lag0 of x_i(t) x_j(t).
RealMatrix cross_lag1("C_G_CORL_DAILY lag-1 cross sums", {stride, stride});
RealMatrix cross_lag0("C_G_CORL_DAILY lag-0 cross sums", {stride, stride});

// Per variable over the shared sample: means and sums of squares of the values at t and at t - 1.
RealVector mean_t("C_G_CORL_DAILY means", {stride});
RealVector mean_p("C_G_CORL_DAILY previous means", {stride});
RealVector square_t("C_G_CORL_DAILY sums of squares", {stride});
RealVector square_p("C_G_CORL_DAILY previous sums of squares", {stride});

void ensure_capacity(int days) {
  if (value_t.upper(2) >= days) return;
  value_t.resize({stride, days});
  value_p.resize({stride, days});
  centred_t.resize({stride, days});
  centred_p.resize({stride, days});
}

// The rounding of AVSDCOR: means as the single-precision sum divided by the count as a real,
// deviations rounded to single precision, correlation sxy / (sqrt(sxx syy) + 1.0E-20).
float mean_of(float sum, int n) { return (float)((double)sum / (double)(float)n); }
float correlation_of(float sxy, float sxx, float syy) {
  return (float)((double)sxy / (std::sqrt((double)sxx * (double)syy) + (double)1.0e-20f));
}

// Pair sums built for processors with 256-bit vectors. The whole region is compiled for them, so
// that the vector types below map onto single instructions; the arithmetic of every element is the
// same IEEE operations as in the plain loops further down, so both give identical results.
#ifdef HALVET_WIDE_VECTORS
#pragma GCC push_options
#pragma GCC target("avx2")
namespace wide {

// Four single-precision sums, and the same widened to double for the arithmetic of one step.
typedef float float4 __attribute__((vector_size(16)));
typedef double double4 __attribute__((vector_size(32)));
typedef int int4 __attribute__((vector_size(16)));

// Days per block of the cross sums: the rows of a block stay in the first-level cache while every
// tile of sums passes over them.
constexpr int block_days = 64;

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

// One step of four sums: sum + a * b, or sum + a, or a - b, in double and rounded back to single
// precision.
inline float4 add_product(float4 sum, double4 a, double4 b) { return narrow(widen(sum) + a * b); }
inline float4 add_term(float4 sum, float4 a) { return narrow(widen(sum) + widen(a)); }
inline float4 difference(float4 a, float4 b) { return narrow(widen(a) - widen(b)); }

// sums(j, i) += x_i * y_j for the tile of rows i0 .. i0 + 3 and columns j0 .. j0 + 7 (0-based)
// over the days l0 .. l1 - 1, each element's terms in ascending day order: the product in double,
// the sum rounded to single precision after every term, as AVSDCOR forms it. Works on the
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

// cross_lag1(j, i) = sum of centred x_i(t) x_j(t - 1) and cross_lag0(j, i) = sum of centred
// x_i(t) x_j(t) over the days 1 to days, for the variables 1 to nvar. The lag-0 sums are formed
// for j >= i only (and whatever else their tile holds): the pair (j, i) has the same terms in the
// same order, so its sum is the same.
void cross_sums(int nvar, int days) {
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

// Pairs whose samples differ: the pair (i, j) takes the window days at which x_i(t), x_j(t - 1)
// and x_j(t) are all valid, and AVSDCOR's sums over them: the sums of the three members, then of
// the squared and multiplied deviations from their means. With by_column, j is fixed and the
// vector lanes are i = 1 to nvar; otherwise i is fixed and the lanes are j. A day outside a
// lane's sample adds an exact 0 to each of its sums (a sum that starts at +0 never becomes -0),
// so every lane's sums equal those over its own sample, taken in day order; values at or below the
// missing value are replaced before any arithmetic. Writes per lane (0-based) the two correlations
// and the sample size.
template <bool by_column>
void gap_pairs(int fixed, int nvar, int days, float missing_value, float* lane_lag1,
               float* lane_lag0, int* lane_count) {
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
      lane_lag1[4 * v + k] = correlation_of(sxp[v][k], sxx[v][k], spp[v][k]);
      lane_lag0[4 * v + k] = correlation_of(sxt[v][k], sxx[v][k], stt[v][k]);
    }
  }
}

// plain::column_means and plain::centre, four variables per step.
void column_means(const RealMatrix& values, const bool* keep, int days, RealVector& means) {
  constexpr int vectors = stride / 4;
  int4 kept[vectors];
  float4 sums[vectors] = {};
  for (int a = 0; a < stride; ++a) kept[a / 4][a % 4] = keep[a] ? -1 : 0;
  const float4 zero = {};
  const float* v = values.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * stride;
    for (int k = 0; k < vectors; ++k)
      sums[k] = add_term(sums[k], kept[k] ? load4(row + 4 * k) : zero);
  }
  for (int a = 0; a < stride; ++a) means(a + 1) = mean_of(sums[a / 4][a % 4], days);
}

void centre(const RealMatrix& values, const bool* keep, const RealVector& means, int days,
            RealMatrix& centred, RealVector& squares) {
  constexpr int vectors = stride / 4;
  int4 kept[vectors];
  float4 mean[vectors], sums[vectors] = {};
  for (int a = 0; a < stride; ++a) {
    kept[a / 4][a % 4] = keep[a] ? -1 : 0;
    mean[a / 4][a % 4] = means(a + 1);
  }
  const float* v = values.data();
  float* c = centred.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * stride;
    float* out = c + (long)l * stride;
    for (int k = 0; k < vectors; ++k) {
      // Slots not kept take their mean, so that their deviation is an exact 0.
      const float4 d = difference(kept[k] ? load4(row + 4 * k) : mean[k], mean[k]);
      store4(out + 4 * k, d);
      sums[k] = add_product(sums[k], widen(d), widen(d));
    }
  }
  for (int a = 0; a < stride; ++a) squares(a + 1) = sums[a / 4][a % 4];
}

void gap_pairs_either(bool by_column, int fixed, int nvar, int days, float missing_value,
                      float* lane_lag1, float* lane_lag0, int* lane_count) {
  if (by_column) {
    gap_pairs<true>(fixed, nvar, days, missing_value, lane_lag1, lane_lag0, lane_count);
  } else {
    gap_pairs<false>(fixed, nvar, days, missing_value, lane_lag1, lane_lag0, lane_count);
  }
}

}  // namespace wide
#pragma GCC pop_options
#endif

// The same sums as plain loops, for processors without 256-bit vectors.
namespace plain {

// Means over the days 1 to days of the variables marked in keep (rows of width stride), each sum
// taken in ascending day order. Unmarked slots take 0, so values at or below the missing value
// never enter an arithmetic operation.
void column_means(const RealMatrix& values, const bool* keep, int days, RealVector& means) {
  float sums[stride] = {};
  const float* v = values.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * stride;
    for (int a = 0; a < stride; ++a) {
      sums[a] = (float)((double)sums[a] + (double)(keep[a] ? row[a] : 0.0f));
    }
  }
  for (int a = 0; a < stride; ++a) means(a + 1) = mean_of(sums[a], days);
}

// Deviations from the means (0 in unmarked slots) and their sums of squares.
void centre(const RealMatrix& values, const bool* keep, const RealVector& means, int days,
            RealMatrix& centred, RealVector& squares) {
  float mean[stride];
  float sums[stride] = {};
  for (int a = 0; a < stride; ++a) mean[a] = means(a + 1);
  const float* v = values.data();
  float* c = centred.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * stride;
    float* out = c + (long)l * stride;
    for (int a = 0; a < stride; ++a) {
      const float d = keep[a] ? (float)((double)row[a] - (double)mean[a]) : 0.0f;
      out[a] = d;
      sums[a] = (float)((double)sums[a] + (double)d * (double)d);
    }
  }
  for (int a = 0; a < stride; ++a) squares(a + 1) = sums[a];
}

void cross_sums(int nvar, int days) {
  float* s1 = cross_lag1.data();
  float* s0 = cross_lag0.data();
  std::fill(s1, s1 + stride * stride, 0.0f);
  std::fill(s0, s0 + stride * stride, 0.0f);
  const float* ct = centred_t.data();
  const float* cp = centred_p.data();
  for (int l = 0; l < days; ++l) {
    const float* xt = ct + (long)l * stride;
    const float* xp = cp + (long)l * stride;
    for (int i = 0; i < nvar; ++i) {
      const double xi = xt[i];
      float* r1 = s1 + i * stride;
      float* r0 = s0 + i * stride;
      for (int j = 0; j < stride; ++j) {
        r1[j] = (float)((double)r1[j] + xi * (double)xp[j]);
        r0[j] = (float)((double)r0[j] + xi * (double)xt[j]);
      }
    }
  }
}

// The pair (i, j) (1-based) over the window days at which x_i(t), x_j(t - 1) and x_j(t) are all
// valid, as AVSDCOR forms it from copied samples.
void gap_pair(int i, int j, int days, float missing_value, float& r1, float& r0, int& n) {
  n = 0;
  float sum_x = 0.0f, sum_p = 0.0f, sum_t = 0.0f;
  for (int l = 1; l <= days; ++l) {
    const float x = value_t(i, l), p = value_p(j, l), t = value_t(j, l);
    if (!(x > missing_value && p > missing_value && t > missing_value)) continue;
    ++n;
    sum_x = (float)((double)sum_x + (double)x);
    sum_p = (float)((double)sum_p + (double)p);
    sum_t = (float)((double)sum_t + (double)t);
  }
  if (n == 0) return;
  const float mx = mean_of(sum_x, n), mp = mean_of(sum_p, n), mt = mean_of(sum_t, n);
  float sxx = 0.0f, spp = 0.0f, stt = 0.0f, sxp = 0.0f, sxt = 0.0f;
  for (int l = 1; l <= days; ++l) {
    const float x = value_t(i, l), p = value_p(j, l), t = value_t(j, l);
    if (!(x > missing_value && p > missing_value && t > missing_value)) continue;
    const float dx = (float)((double)x - (double)mx);
    const float dp = (float)((double)p - (double)mp);
    const float dt = (float)((double)t - (double)mt);
    sxx = (float)((double)sxx + (double)dx * (double)dx);
    spp = (float)((double)spp + (double)dp * (double)dp);
    stt = (float)((double)stt + (double)dt * (double)dt);
    sxp = (float)((double)sxp + (double)dx * (double)dp);
    sxt = (float)((double)sxt + (double)dx * (double)dt);
  }
  r1 = correlation_of(sxp, sxx, spp);
  r0 = correlation_of(sxt, sxx, stt);
}

}  // namespace plain

bool plain_sums_only = false;

#ifdef HALVET_WIDE_VECTORS
bool wide_vectors() {
  static const bool wide = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return wide && !plain_sums_only;
}
#endif

void cross_sums(int nvar, int days) {
  if (days > centred_t.upper(2)) fail("C_G_CORL_DAILY: window beyond its working storage");
#ifdef HALVET_WIDE_VECTORS
  if (wide_vectors()) {
    wide::cross_sums(nvar, days);
    return;
  }
#endif
  plain::cross_sums(nvar, days);
}

// Means, deviations and sums of squares of the kept variables over the whole window.
void centre_window(const bool* keep_t, const bool* keep_p, int days) {
#ifdef HALVET_WIDE_VECTORS
  if (wide_vectors()) {
    wide::column_means(value_t, keep_t, days, mean_t);
    wide::column_means(value_p, keep_p, days, mean_p);
    wide::centre(value_t, keep_t, mean_t, days, centred_t, square_t);
    wide::centre(value_p, keep_p, mean_p, days, centred_p, square_p);
    return;
  }
#endif
  plain::column_means(value_t, keep_t, days, mean_t);
  plain::column_means(value_p, keep_p, days, mean_p);
  plain::centre(value_t, keep_t, mean_t, days, centred_t, square_t);
  plain::centre(value_p, keep_p, mean_p, days, centred_p, square_p);
}

// M1 and M0 of the pairs of column j (by_column) or row i, 1-based; pairs with an empty sample
// keep what M0 and M1 held.
void fit_gap_pairs(bool by_column, int fixed, int nvar, int days, float missing_value) {
  if (days > value_t.upper(2)) fail("C_G_CORL_DAILY: window beyond its working storage");
  float lane_lag1[stride], lane_lag0[stride];
  int lane_count[stride];
  bool done = false;
#ifdef HALVET_WIDE_VECTORS
  if (wide_vectors()) {
    wide::gap_pairs_either(by_column, fixed - 1, nvar, days, missing_value, lane_lag1, lane_lag0,
                           lane_count);
    done = true;
  }
#endif
  for (int k = 1; k <= nvar && !done; ++k) {
    plain::gap_pair(by_column ? k : fixed, by_column ? fixed : k, days, missing_value,
                    lane_lag1[k - 1], lane_lag0[k - 1], lane_count[k - 1]);
  }
  for (int k = 1; k <= nvar; ++k) {
    if (lane_count[k - 1] == 0) continue;
    const int i = by_column ? k : fixed, j = by_column ? fixed : k;
    lag1(i, j) = lane_lag1[k - 1];
    lag0(i, j) = lane_lag0[k - 1];
  }
}

}  // namespace

void use_plain_daily_sums(bool plain) { plain_sums_only = plain; }

void C_G_CORL_DAILY(const DataArray& series, Array<float, 4>& coefficient,
                    Array<float, 4>& innovation, int window_half_width, int nvar,
                    const IntVector& days_in_month, int nyears, int base_year, int data_set,
                    const IntVector& calendar_switch, const IntMatrix& month_length_table,
                    int inversion_mode, const IntMatrix& nesting_table, float missing_value,
                    int months_per_year) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
  if (nvar > max_vars) {
    fail("C_G_CORL_DAILY: " + std::to_string(nvar) + " variables exceed the capacity of " +
         std::to_string(max_vars));
  }
  if (nvar > 0) series.check(1, nvar);
  const long window_days = 2L * window_half_width + 1;
  ensure_capacity(
      (int)std::max(1L, std::min((long)max_series, (long)std::max(nyears, 0) * window_days)));

  lag0.fill(0.0f);
  lag1.fill(0.0f);
  for (int i = 1; i <= max_vars; ++i) lag0(i, i) = 1.0f;
  const int c3 = nesting_table(1, 3), c4 = nesting_table(1, 4), c5 = nesting_table(1, 5);
  const bool own_calendar = calendar_switch(data_set) != 0;
  // A shift longer than the data set (at most 12 months of 31 days a year) always lands outside
  // its years, so window days beyond that reach are skipped without walking the calendar.
  const long reach = std::min((long)window_half_width, (long)std::max(nyears, 0) * 372L + 31L);
  const long skipped = window_half_width - reach;

  for (int m = 1; m <= months_per_year; ++m) {
    const int month_days = own_calendar ? month_length_table(m, data_set) : days_in_month(m);
    for (int d = 1; d <= month_days; ++d) {
      // The window's dates, years in order and within a year the window days in order, each
      // with its previous day; the values of all variables at both are gathered row by row.
      int days = 0;
      int invalid_t[stride] = {}, invalid_p[stride] = {};
      for (int y = 1; y <= nyears; ++y) {
        if (!own_calendar && m == 2) {
          int february = 0;
          DAYCOUNT(base_year, y, february);
          if (d > february) continue;
        }
        for (long k = 1 + skipped; k <= window_days - skipped; ++k) {
          int yy = y, mm = m, dd = (int)(d - window_half_width - 1 + k), end_flag = 0;
          if (dd < 1) {
            DAY_NEG(yy, mm, dd, months_per_year, base_year, data_set, calendar_switch,
                    month_length_table, 0, days_in_month, max_months, end_flag);
          } else {
            DAY_POS(yy, mm, dd, months_per_year, base_year, data_set, calendar_switch,
                    month_length_table, days_in_month, nyears, max_months, end_flag);
          }
          if (end_flag == 1) continue;
          int py = yy, pm = mm, pd = dd - 1;
          if (dd == 1) {
            if (yy == 1 && mm == 1) continue;
            if (mm > 1) {
              pm = mm - 1;
            } else {
              pm = 12;
              py = yy - 1;
            }
            pd = month_length(pm, py, base_year, data_set, calendar_switch, month_length_table,
                              days_in_month);
          }
          if (days == max_series) {
            fail("C_G_CORL_DAILY: the moving window of month " + std::to_string(m) + ", day " +
                 std::to_string(d) + " holds more than " + std::to_string(max_series) + " days");
          }
          ++days;
          // The variables of one date are adjacent in the data array (nvar checked above).
          const float* at_t = &series(1, yy, mm, dd);
          const float* at_p = &series(1, py, pm, pd);
          float* row_t = &value_t(1, days);
          float* row_p = &value_p(1, days);
          for (int v = nvar; v < stride; ++v) row_t[v] = row_p[v] = 0.0f;
          std::memcpy(row_t, at_t, sizeof(float) * nvar);
          std::memcpy(row_p, at_p, sizeof(float) * nvar);
          for (int v = 0; v < stride; ++v) {
            invalid_t[v] |= !(row_t[v] > missing_value);
            invalid_p[v] |= !(row_p[v] > missing_value);
          }
        }
      }

      // Variables valid throughout the window share one sample in every pair they form: a pair
      // (i, j) does when i is valid at every t and j at every t and t - 1.
      bool keep_t[stride] = {}, keep_p[stride] = {};
      for (int v = 0; v < nvar; ++v) {
        keep_t[v] = !invalid_t[v];
        keep_p[v] = !invalid_t[v] && !invalid_p[v];
      }
      if (days > 0) {
        centre_window(keep_t, keep_p, days);
        cross_sums(nvar, days);
      }
      for (int i = 1; i <= nvar; ++i) {
        for (int j = 1; j <= nvar; ++j) {
          if (days == 0 || !keep_t[i - 1] || !keep_p[j - 1]) continue;
          lag1(i, j) = correlation_of(cross_lag1(j, i), square_t(i), square_p(j));
          lag0(i, j) =
              correlation_of(cross_lag0(std::max(i, j), std::min(i, j)), square_t(i), square_t(j));
        }
      }
      // The other pairs: every pair of a column whose variable has gaps at t or t - 1, and every
      // pair of a row whose variable has gaps at t, by column or by row, whichever takes fewer
      // passes; a pair reached twice gets the same values twice.
      int gap_columns = 0, gap_rows = 0;
      for (int v = 0; v < nvar; ++v) {
        if (!keep_p[v]) ++gap_columns;
        if (!keep_t[v]) ++gap_rows;
      }
      if (days > 0 && gap_columns + gap_rows > 0) {
        if (gap_columns + gap_rows < nvar) {
          for (int v = 1; v <= nvar; ++v) {
            if (!keep_p[v - 1]) fit_gap_pairs(true, v, nvar, days, missing_value);
            if (!keep_t[v - 1]) fit_gap_pairs(false, v, nvar, days, missing_value);
          }
        } else {
          for (int j = 1; j <= nvar; ++j) fit_gap_pairs(true, j, nvar, days, missing_value);
        }
      }

      fit_lag1_cell(nvar, lag0, lag1, lag0, false, c3, c4, c5, inversion_mode, cell_a, cell_b);
      for (int j = 1; j <= nvar; ++j) {
        for (int i = 1; i <= nvar; ++i) {
          coefficient(m, d, i, j) = cell_a(i, j);
          innovation(m, d, i, j) = cell_b(i, j);
        }
      }
    }
  }

  // February 29 is the mean of its neighbours in every calendar, whatever was fitted for it.
  for (int j = 1; j <= nvar; ++j) {
    for (int i = 1; i <= nvar; ++i) {
      coefficient(2, 29, i, j) =
          (float)(((double)coefficient(3, 1, i, j) + (double)coefficient(2, 28, i, j)) / 2.0);
      innovation(2, 29, i, j) =
          (float)(((double)innovation(3, 1, i, j) + (double)innovation(2, 28, i, j)) / 2.0);
    }
  }
}
