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
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      // The running sum is the single-precision element itself: each product is exact in double,
      // and the sum is rounded to single precision after every term, in ascending k.
      float sum = 0.0f;
      for (int k = 1; k <= n; ++k) {
        sum = (float)((double)sum + (double)a(i, k) * (double)b(k, j));
      }
      c(i, j) = sum;
    }
  }
}

void MATMUL(const RealMatrix& a, const RealVector& x, RealVector& y, int n, int size) {
  check_order("MATMUL", n, size);
  for (int i = 1; i <= size; ++i) y(i) = 0.0f;
  for (int i = 1; i <= n; ++i) {
    float sum = 0.0f;
    for (int j = 1; j <= n; ++j) {
      sum = (float)((double)sum + (double)a(i, j) * (double)x(j));
    }
    y(i) = sum;
  }
}
