#include "toolkit/matrix_products.h"

#include <string>

#include "common/fail.h"
#include "toolkit/matrix_products_avx2.h"
#include "toolkit/vector_support.h"

namespace {

void check_order(const char* routine, int n, int size) {
  if (n > size) {
    fail(std::string(routine) + ": order " + std::to_string(n) + " exceeds the matrix size " +
         std::to_string(size));
  }
}

bool plain_products_only = false;

bool wide_products() { return !plain_products_only && cpu_has_avx2(); }

// The leading n by n parts of the operands, checked once; the loops then read the contiguous
// storage, first index fastest, column j of a matrix m starting at &m(1, j).
void check_leading(const RealMatrix& m, int n) {
  m.check(1, 1);
  m.check(1, n);
  m.check(2, 1);
  m.check(2, n);
}

}  // namespace

void use_plain_matrix_products(bool plain) { plain_products_only = plain; }

void MATMAT(const RealMatrix& a, const RealMatrix& b, RealMatrix& c, int n, int size) {
  check_order("MATMAT", n, size);
  for (int j = 1; j <= size; ++j) {
    for (int i = 1; i <= size; ++i) c(i, j) = 0.0f;
  }
  if (n < 1) return;
  check_leading(a, n);
  check_leading(b, n);
  check_leading(c, n);
  // The running sum of c(i, j) is the single-precision element itself: each product is exact in
  // double, and the sum is rounded to single precision after every term, in ascending k. The
  // loop over i innermost keeps that order for every element while the rows run side by side.
  if (wide_products() && a.upper(1) == b.upper(1) && a.upper(1) == c.upper(1)) {
    wide_matrix_matrix(&a(1, 1), &b(1, 1), &c(1, 1), a.upper(1) - a.lower(1) + 1, n);
    return;
  }
  for (int j = 1; j <= n; ++j) {
    float* cj = &c(1, j);
    for (int k = 1; k <= n; ++k) {
      const double bkj = (double)b(k, j);
      const float* ak = &a(1, k);
      for (int i = 0; i < n; ++i) cj[i] = (float)((double)cj[i] + (double)ak[i] * bkj);
    }
  }
}

void MATMUL(const RealMatrix& a, const RealVector& x, RealVector& y, int n, int size) {
  check_order("MATMUL", n, size);
  for (int i = 1; i <= size; ++i) y(i) = 0.0f;
  if (n < 1) return;
  check_leading(a, n);
  x.check(1, n);
  y.check(1, n);
  // Ascending j for every y(i), rounded to single precision after every term.
  float* out = &y(1);
  if (wide_products()) {
    wide_matrix_vector(&a(1, 1), a.upper(1) - a.lower(1) + 1, &x(1), out, n);
    return;
  }
  for (int j = 1; j <= n; ++j) {
    const double xj = (double)x(j);
    const float* aj = &a(1, j);
    for (int i = 0; i < n; ++i) out[i] = (float)((double)out[i] + (double)aj[i] * xj);
  }
}
