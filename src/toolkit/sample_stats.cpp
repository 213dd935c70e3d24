#include "toolkit/sample_stats.h"

#include <cmath>
#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"

// Every running sum below is a single-precision variable, rounded after each addition; each
// statement is evaluated in double precision and rounded when it is stored.

void BASIC(const RealVector& x, float& mean, float& sd, int n) {
  if (n <= 0) {
    // An empty sample has no moments; zeros keep every caller's arithmetic finite.
    mean = 0.0f;
    sd = 0.0f;
    return;
  }
  const float rn = static_cast<float>(n);
  float sum = 0.0f;
  for (int i = 1; i <= n; ++i) sum = static_cast<float>(static_cast<double>(sum) + x(i));
  mean = static_cast<float>(static_cast<double>(sum) / rn);
  float s1 = 0.0f;
  float s2 = 0.0f;
  for (int i = 1; i <= n; ++i) {
    const float d = static_cast<float>(static_cast<double>(x(i)) - mean);
    s1 = static_cast<float>(static_cast<double>(s1) + d);
    s2 = static_cast<float>(static_cast<double>(s2) + static_cast<double>(d) * d);
  }
  // Rounding of the two sums can leave the variance a hair below zero; that is no spread.
  const double variance = (static_cast<double>(s2) - static_cast<double>(s1) * s1 / rn) / rn;
  sd = static_cast<float>(variance > 0.0 ? std::sqrt(variance) : 0.0);
}

void AVSDCOR(int n, float& r, float& mean_x, float& mean_y, float& sd_x, float& sd_y) {
  AVSDCOR(work_x, work_y, n, r, mean_x, mean_y, sd_x, sd_y);
}

void AVSDCOR(const RealVector& x, const RealVector& y, int n, float& r, float& mean_x,
             float& mean_y, float& sd_x, float& sd_y) {
  r = mean_x = mean_y = sd_x = sd_y = 0.0f;
  if (n <= 0) return;
  if (n > max_series) {
    fail("AVSDCOR: " + std::to_string(n) + " pairs exceed the work series of " +
         std::to_string(max_series) + " values");
  }
  x.check(1, 1);
  x.check(1, n);
  y.check(1, 1);
  y.check(1, n);
  // Both ranges are checked once; the loops read the contiguous storage.
  const float* xs = &x(1);
  const float* ys = &y(1);
  const float rn = static_cast<float>(n);
  float sum_x = 0.0f;
  float sum_y = 0.0f;
  for (int k = 0; k < n; ++k) {
    sum_x = static_cast<float>(static_cast<double>(sum_x) + xs[k]);
    sum_y = static_cast<float>(static_cast<double>(sum_y) + ys[k]);
  }
  mean_x = static_cast<float>(static_cast<double>(sum_x) / rn);
  mean_y = static_cast<float>(static_cast<double>(sum_y) / rn);
  float sxx = 0.0f;
  float syy = 0.0f;
  float sxy = 0.0f;
  for (int k = 0; k < n; ++k) {
    const float dx = static_cast<float>(static_cast<double>(xs[k]) - mean_x);
    const float dy = static_cast<float>(static_cast<double>(ys[k]) - mean_y);
    sxx = static_cast<float>(static_cast<double>(sxx) + static_cast<double>(dx) * dx);
    syy = static_cast<float>(static_cast<double>(syy) + static_cast<double>(dy) * dy);
    sxy = static_cast<float>(static_cast<double>(sxy) + static_cast<double>(dx) * dy);
  }
  // The tiny constant turns a sample without spread into r = 0 instead of 0 / 0.
  r = static_cast<float>(static_cast<double>(sxy) / (std::sqrt(static_cast<double>(sxx) * syy) +
                                                     static_cast<double>(1.0e-20f)));
  sd_x = static_cast<float>(std::sqrt(static_cast<double>(sxx) / rn));
  sd_y = static_cast<float>(std::sqrt(static_cast<double>(syy) / rn));
}

void SKEW(const RealVector& x, int n, int size, float& skewness) {
  skewness = 0.0f;
  if (n > size) {
    fail("SKEW: " + std::to_string(n) + " values exceed the series of " + std::to_string(size));
  }
  double s1 = 0.0;
  double s2 = 0.0;
  double s3 = 0.0;
  for (int i = 1; i <= n; ++i) {
    const double v = x(i);
    s1 += v;
    s2 += v * v;
    s3 += v * v * v;
  }
  if (std::fabs(s1) < static_cast<double>(0.01f)) return;
  const double rn = n;
  const double numerator = rn * rn * s3 - 3.0 * rn * s2 * s1 + 2.0 * s1 * s1 * s1;
  // Rounding can make the variance of equal values slightly negative; it has no spread.
  const double variance = (s2 - s1 * s1 / rn) / rn;
  if (variance <= 0.0) return;
  const double denominator = rn * rn * rn * std::pow(variance, 1.5);
  if (denominator > 0.001) skewness = static_cast<float>(numerator / denominator);
}
