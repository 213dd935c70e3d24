/*
 * Runs BBT on small matrices whose factors are worked out by hand, on a larger product whose
 * factor is known beforehand, and on orders and sizes at the edges of what it accepts. Matrices
 * are declared max_vars square and only the leading n by n part is handed over, so the tests can
 * also see whether BBT writes outside it.
 */
#include "toolkit/cholesky_factor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "toolkit/testdata/leading_matrix.h"

namespace {

using leading_matrix::matrix_of;
using leading_matrix::outside;

TEST(CholeskyFactor, ExamplesGiveTheFactor) {
  struct Example {
    const char* what;
    int n;
    std::vector<float> a;        // row-major
    std::vector<double> factor;  // row-major
  };
  const double r2 = std::sqrt(2.0);
  // In the second example a(1, 2) = 1 differs from a(2, 1) = 2, and column 2 has pivot 3 - 1 = 2,
  // so b(1, 2) = (1 - 2 * 1) / r2 = -1 / r2.
  const Example examples[] = {
      {"symmetric positive definite", 2, {4, 2, 2, 3}, {2, 0, 1, r2}},
      {"not symmetric: the element above the diagonal is kept",
       2,
       {4, 1, 2, 3},
       {2, -1 / r2, 1, r2}},
      {"zero first pivot: the first column is 0", 2, {0, 1, 1, 4}, {0, 0.5, 0, 2}},
      {"n = 1", 1, {9}, {3}},
      {"n = 1, negative pivot", 1, {-9}, {0}},
  };
  for (const Example& e : examples) {
    RealMatrix a = matrix_of(e.n, e.a);
    BBT(a, e.n, max_vars);
    for (int i = 1; i <= e.n; ++i) {
      for (int j = 1; j <= e.n; ++j) {
        EXPECT_NEAR(a(i, j), e.factor[(i - 1) * e.n + j - 1], 2e-7) << e.what << " " << i << j;
      }
    }
    for (int j = 1; j <= max_vars; ++j) {
      for (int i = 1; i <= max_vars; ++i) {
        if (i > e.n || j > e.n) {
          ASSERT_EQ(a(i, j), outside) << e.what << " " << i << "," << j;
        }
      }
    }
  }
}

// A positive diagonal makes the lower triangular factor unique, which is why the result can be
// compared with c itself and not just with the product.
TEST(CholeskyFactor, PositiveDefiniteMatrixIsReproducedByTheFactor) {
  // a = c c' for a lower triangular c with a positive diagonal; the factor must be c again.
  const int n = 6;
  std::vector<double> c(n * n, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) c[i * n + j] = i == j ? 1.5 + 0.25 * i : 0.1 * (i - 2 * j) + 0.3;
  }
  RealMatrix a("a", {max_vars, max_vars});
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int k = 0; k < n; ++k) s += c[i * n + k] * c[j * n + k];
      a(i + 1, j + 1) = (float)s;
    }
  }
  BBT(a, n, max_vars);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) EXPECT_NEAR(a(i + 1, j + 1), c[i * n + j], 2e-6) << i << "," << j;
  }
}

TEST(CholeskyFactor, CapacitiesEndTheRun) {
  RealMatrix a = matrix_of(2, {4, 2, 2, 3});
  EXPECT_RUN_ENDS(BBT(a, max_vars + 1, max_vars), "BBT: order 31");
  // Order 2 passes the test against size, so the run ends in the allocation of the working matrix.
  const int huge = std::numeric_limits<int>::max();
  EXPECT_RUN_ENDS(BBT(a, 2, huge), "BBT: cannot create");
}

TEST(CholeskyFactor, OrderBelowOneChangesNothing) {
  RealMatrix a = matrix_of(2, {4, 2, 2, 3});
  BBT(a, 0, max_vars);
  EXPECT_EQ(a(1, 1), 4.0f);
  EXPECT_EQ(a(2, 1), 2.0f);
}

}  // namespace
