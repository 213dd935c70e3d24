/*
 * Forms the sums with scalar loops, one day after another in window order. For slots with a value
 * on every day, column_means, centre and cross_sums run in that order: the means feed the
 * centring, which overwrites the gathered rows with deviations, and the cross sums multiply those
 * deviations. gap_pairs stands apart, taking its own mean for each pair, so it must be given rows
 * that have not been centred.
 */
#include <algorithm>

#include "toolkit/daily_lag1_sums.h"

namespace {

// The divisor is days for each slot, so a kept slot needs a usable value on every day and days
// must be at least 1.
void column_means(const RealMatrix& values, const bool* keep, int nvar, int days,
                  RealVector& means) {
  float sums[daily_stride] = {};
  const float* v = values.data();
  for (int l = 0; l < days; ++l) {
    const float* row = v + (long)l * daily_stride;
    for (int a = 0; a < nvar; ++a) {
      // The cast after each term fixes the rounding; summing in double throughout or regrouping
      // the terms would change the last bits.
      sums[a] = (float)((double)sums[a] + (double)(keep[a] ? row[a] : 0.0f));
    }
  }
  for (int a = 0; a < nvar; ++a) means(a + 1) = daily_mean_of(sums[a], days);
}

void centre(RealMatrix& values, const bool* keep, const RealVector& means, int nvar, int days,
            RealVector& squares) {
  float mean[daily_stride];
  float sums[daily_stride] = {};
  for (int a = 0; a < nvar; ++a) mean[a] = means(a + 1);
  float* v = values.data();
  for (int l = 0; l < days; ++l) {
    float* row = v + (long)l * daily_stride;
    for (int a = 0; a < nvar; ++a) {
      const float d = keep[a] ? (float)((double)row[a] - (double)mean[a]) : 0.0f;
      row[a] = d;
      sums[a] = (float)((double)sums[a] + (double)d * (double)d);
    }
  }
  for (int a = 0; a < nvar; ++a) squares(a + 1) = sums[a];
}

void cross_sums(const RealMatrix& centred_t, const RealMatrix& centred_p, int nvar, int days,
                RealMatrix& cross_lag1, RealMatrix& cross_lag0) {
  float* s1 = cross_lag1.data();
  float* s0 = cross_lag0.data();
  std::fill(s1, s1 + daily_stride * daily_stride, 0.0f);
  std::fill(s0, s0 + daily_stride * daily_stride, 0.0f);
  const float* ct = centred_t.data();
  const float* cp = centred_p.data();
  for (int l = 0; l < days; ++l) {
    const float* xt = ct + (long)l * daily_stride;
    const float* xp = cp + (long)l * daily_stride;
    for (int i = 0; i < nvar; ++i) {
      const double xi = xt[i];
      // Row i holds the sums of x_i, so the pair i = 2, j = 3 (1-based) lies at offset 1 * 32 + 2
      // = 34, which is element (3, 2) of the matrix.
      float* r1 = s1 + i * daily_stride;
      float* r0 = s0 + i * daily_stride;
      for (int j = 0; j < nvar; ++j) {
        r1[j] = (float)((double)r1[j] + xi * (double)xp[j]);
        r0[j] = (float)((double)r0[j] + xi * (double)xt[j]);
      }
    }
  }
}

// The pair (i, j) (1-based), as AVSDCOR forms it from copied samples.
void gap_pair(const RealMatrix& value_t, const RealMatrix& value_p, int i, int j, int days,
              float missing_value, float& r1, float& r0, int& n) {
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
  // Leaves r1 and r0 unwritten and avoids dividing by a zero count.
  if (n == 0) return;
  const float mx = daily_mean_of(sum_x, n), mp = daily_mean_of(sum_p, n);
  const float mt = daily_mean_of(sum_t, n);
  float sxx = 0.0f, spp = 0.0f, stt = 0.0f, sxp = 0.0f, sxt = 0.0f;
  for (int l = 1; l <= days; ++l) {
    const float x = value_t(i, l), p = value_p(j, l), t = value_t(j, l);
    // The same test as in the first pass, so the deviations cover exactly the days behind the
    // means.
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
  // For x = 1, 2, 3 and p = 2, 4, 6 the sums are sxx = 2, spp = 8 and sxp = 4, giving 4 / sqrt(16)
  // = 1. A constant series gives 0, as the small term keeps the divisor above zero.
  r1 = daily_correlation_of(sxp, sxx, spp);
  r0 = daily_correlation_of(sxt, sxx, stt);
}

void gap_pairs(const RealMatrix& value_t, const RealMatrix& value_p, bool by_column, int fixed,
               int nvar, int days, float missing_value, float* lane_lag1, float* lane_lag0,
               int* lane_count) {
  for (int k = 1; k <= nvar; ++k) {
    // With fixed = 2 and k = 3 this is the pair (3, 2) by column and (2, 3) by row.
    gap_pair(value_t, value_p, by_column ? k : fixed, by_column ? fixed : k, days, missing_value,
             lane_lag1[k - 1], lane_lag0[k - 1], lane_count[k - 1]);
  }
}

}  // namespace

const DailySums plain_daily_sums = {column_means, centre, cross_sums, gap_pairs};
