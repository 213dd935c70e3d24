#include "report/rescaling.h"

#include <cmath>
#include <string>

#include "common/fail.h"
#include "report/plot_factors.h"

namespace {

// Widens lowest and highest (started at 100000 and -100000) to take in value.
void widen(float value, float& lowest, float& highest) {
  if (value < lowest) lowest = value;
  if (value > highest) highest = value;
}

// (value - lowest) / (highest - lowest); a range of 0 (every value equal) would divide 0 by 0,
// and every value then lies at the lowest, so it becomes 0.
float rescaled(float value, float lowest, float highest) {
  const double range = static_cast<double>(highest) - lowest;
  if (range == 0.0) return 0.0f;
  return static_cast<float>((static_cast<double>(value) - lowest) / range);
}

}  // namespace

void SCALEDY(RealVector& x, RealVector& y, int n, int extent) {
  if (n > extent) {
    fail("SCALEDY: " + std::to_string(n) + " values exceed the series of " +
         std::to_string(extent));
  }
  float lowest = 100000.0f, highest = -100000.0f;
  for (int k = 1; k <= n; ++k) {
    widen(x(k), lowest, highest);
    widen(y(k), lowest, highest);
  }
  for (int k = 1; k <= n; ++k) {
    x(k) = rescaled(x(k), lowest, highest);
    y(k) = rescaled(y(k), lowest, highest);
  }
}

void SCALEMS(RealMatrix& x, RealMatrix& y, int n, int rows, int second_extent, int first_extent) {
  if (rows > first_extent || n > second_extent) {
    fail("SCALEMS: " + std::to_string(rows) + " rows of " + std::to_string(n) +
         " values exceed the arrays of " + std::to_string(first_extent) + " by " +
         std::to_string(second_extent));
  }
  for (int r = 1; r <= rows; ++r) {
    float lowest = 100000.0f, highest = -100000.0f;
    for (int k = 1; k <= n; ++k) {
      widen(x(r, k), lowest, highest);
      widen(y(r, k), lowest, highest);
    }
    for (int k = 1; k <= n; ++k) {
      x(r, k) = rescaled(x(r, k), lowest, highest);
      y(r, k) = rescaled(y(r, k), lowest, highest);
    }
  }
}

void FACTORS(const RealVector& x, int n, float& factor, int extent) {
  if (n > extent) {
    fail("FACTORS: " + std::to_string(n) + " values exceed the series of " +
         std::to_string(extent));
  }
  RealVector magnitude("FACTORS magnitudes", {n > 0 ? n : 0});
  for (int k = 1; k <= n; ++k) magnitude(k) = std::fabs(x(k));
  float sum = 0.0f;
  for (int k = 1; k <= n; ++k) sum = static_cast<float>(static_cast<double>(sum) + magnitude(k));
  // An empty series has no mean; it is taken as 0, which has a factor of its own.
  const float mean = n > 0 ? static_cast<float>(static_cast<double>(sum) / n) : 0.0f;
  if (mean == 0.0f) {
    factor = 1000000.0f;
    return;
  }
  AFACT(mean, factor);
}
