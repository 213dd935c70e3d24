#include "toolkit/matrix_products.h"

#include <string>

#include "common/fail.h"

namespace {

void check_order(const char* routine, int n, int size) {
  if (n > size) {
    fail(std::string(routine) + ": order " + std::to_string(n) + " exceeds the matrix size " +
         std::to_string(size));
  }
}

}  // namespace

void MATMAT(const RealMatrix& a, const RealMatrix& b, RealMatrix& c, int n, int size) {
  check_order("MATMAT", n, size);
  for (int j = 1; j <= size; ++j) {
    for (int i = 1; i <= size; ++i) c(i, j) = 0.0f;
  }
  // The running sum of c(i, j) is the single-precision element itself: each product is exact in
  // double, and the sum is rounded to single precision after every term, in ascending k. The
  // loop over i innermost keeps that order for every element while the rows run side by side.
  for (int j = 1; j <= n; ++j) {
    for (int k = 1; k <= n; ++k) {
      const double bkj = (double)b(k, j);
      for (int i = 1; i <= n; ++i) c(i, j) = (float)((double)c(i, j) + (double)a(i, k) * bkj);
    }
  }
}

void MATMUL(const RealMatrix& a, const RealVector& x, RealVector& y, int n, int size) {
  check_order("MATMUL", n, size);
  for (int i = 1; i <= size; ++i) y(i) = 0.0f;
  // Ascending j for every y(i), rounded to single precision after every term.
  for (int j = 1; j <= n; ++j) {
    const double xj = (double)x(j);
    for (int i = 1; i <= n; ++i) y(i) = (float)((double)y(i) + (double)a(i, j) * xj);
  }
}
