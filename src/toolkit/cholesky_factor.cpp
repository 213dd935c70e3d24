#include "toolkit/cholesky_factor.h"

#include <cmath>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

#include "common/fail.h"

namespace {

// The factor of one call, size by size, created on entry.
std::unique_ptr<RealMatrix> create_factor(int size) {
  try {
    return std::make_unique<RealMatrix>("BBT factor", RealMatrix::Bounds{size, size});
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  fail("BBT: cannot create the working matrix of size " + std::to_string(size));
}

}  // namespace

void BBT(RealMatrix& a, int n, int size) {
  if (n > size) {
    fail("BBT: order " + std::to_string(n) + " exceeds the matrix size " + std::to_string(size));
  }
  if (n < 1) return;
  std::unique_ptr<RealMatrix> factor = create_factor(size);
  RealMatrix& b = *factor;

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // Both running sums are single-precision variables, rounded after every term in
      // ascending k; b(j, k) for j < i comes from the columns already built.
      float pivot_sum = 0.0f;
      float product_sum = 0.0f;
      for (int k = 1; k <= i - 1; ++k) {
        pivot_sum = (float)((double)pivot_sum + (double)b(i, k) * b(i, k));
        product_sum = (float)((double)product_sum + (double)b(j, k) * b(i, k));
      }
      // Pivot and numerator are intermediate results of the one statement that stores b(j, i),
      // so they stay in double; the pivot test guards both the root and the division.
      const double d = (double)a(i, i) - pivot_sum;
      const double p = (double)a(j, i) - product_sum;
      b(j, i) = d > 0.0 ? (float)(p / std::sqrt(d)) : 0.0f;
    }
  }
  for (int j = 1; j <= n; ++j) {
    for (int i = 1; i <= n; ++i) a(i, j) = b(i, j);
  }
}
