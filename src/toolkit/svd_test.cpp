#include "toolkit/svd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "toolkit/testdata/matrix_fixture_reader.h"

namespace {

struct Decomposition {
  explicit Decomposition(int cols)
      : a("a", {max_vars, max_vars}),
        u("u", {max_vars, max_vars}),
        v("v", {max_vars, max_vars}),
        w("w", {cols}),
        work("work", {cols}) {}
  DoubleMatrix a;
  DoubleMatrix u;
  DoubleMatrix v;
  DoubleVector w;     // exactly cols elements, so that any read beyond them ends the test
  DoubleVector work;  // likewise
  int error_code = -1;
};

void decompose(Decomposition& d, int rows, int cols, int want_u = 1, int want_v = 1) {
  SVD(max_vars, rows, cols, d.a, d.w, want_u, d.u, want_v, d.v, d.error_code, d.work);
}

// The examples: values in the order the iteration leaves them, and the signs of the factors.
TEST(Svd, SmallExamplesGiveTheirValuesOrderAndSigns) {
  struct Example {
    const char* what;
    int n;
    std::vector<double> a;  // row-major
    std::vector<double> w;
    std::vector<double> u;  // row-major; empty: only u = v is checked
    std::vector<double> v;  // row-major
  };
  const Example examples[] = {
      {"diag(1, 5)", 2, {1, 0, 0, 5}, {1, 5}, {-1, 0, 0, -1}, {-1, 0, 0, -1}},
      {"rows (2, 1), (1, 2)", 2, {2, 1, 1, 2}, {1, 3}, {}, {}},
      {"diag(3, -2)", 2, {3, 0, 0, -2}, {3, 2}, {-1, 0, 0, -1}, {-1, 0, 0, 1}},
      {"zero", 2, {0, 0, 0, 0}, {0, 0}, {1, 0, 0, 1}, {1, 0, 0, 1}},
      {"1 by 1 of -4", 1, {-4}, {4}, {-1}, {1}},
  };
  for (const Example& e : examples) {
    Decomposition d(e.n);
    for (int i = 1; i <= e.n; ++i) {
      for (int j = 1; j <= e.n; ++j) d.a(i, j) = e.a[(i - 1) * e.n + j - 1];
    }
    decompose(d, e.n, e.n);
    EXPECT_EQ(d.error_code, 0) << e.what;
    for (int i = 1; i <= e.n; ++i) {
      EXPECT_NEAR(d.w(i), e.w[i - 1], 1e-15) << e.what << " w " << i;
      for (int j = 1; j <= e.n; ++j) {
        if (e.u.empty()) {
          EXPECT_NEAR(d.u(i, j), d.v(i, j), 1e-15) << e.what << " u = v " << i << j;
          EXPECT_NEAR(std::fabs(d.u(i, j)), std::sqrt(0.5), 1e-15) << e.what << " u " << i << j;
          continue;
        }
        EXPECT_NEAR(d.u(i, j), e.u[(i - 1) * e.n + j - 1], 1e-15) << e.what << " u " << i << j;
        EXPECT_NEAR(d.v(i, j), e.v[(i - 1) * e.n + j - 1], 1e-15) << e.what << " v " << i << j;
      }
    }
  }
}

// Against an independent library: the same singular values, U diag(w) V' rebuilds a, and the
// factors are orthonormal. Values and rebuilt elements are as close as the convergence tolerance
// (1.0E-10 times the norm of the bidiagonal form) lets them be; the rotations keep the factors
// orthonormal to rounding. The work and value vectors hold exactly n elements.
TEST(Svd, FactorsRebuildTheMatrixAndAreOrthonormal) {
  const std::vector<MatrixFixture> fixtures = read_matrix_fixtures();
  ASSERT_GE(fixtures.size(), 10u);
  for (const MatrixFixture& f : fixtures) {
    const int m = f.rows;
    const int n = f.cols;
    Decomposition d(n);
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= n; ++j) d.a(i, j) = (double)f.input(i, j);
    }
    const DoubleMatrix original = d.a;
    decompose(d, m, n);
    ASSERT_EQ(d.error_code, 0) << f.name;

    const std::vector<double>& oracle = f.results.at("singular_values");
    const double tolerance = 1e-10 * oracle[0];
    std::vector<double> values;
    for (int k = 1; k <= n; ++k) {
      EXPECT_GE(d.w(k), 0.0) << f.name;
      values.push_back(d.w(k));
    }
    std::sort(values.begin(), values.end(), std::greater<double>());
    for (int k = 1; k <= (int)oracle.size(); ++k) {
      EXPECT_NEAR(values[k - 1], oracle[k - 1], tolerance) << f.name << " value " << k;
    }
    for (int i = 1; i <= m; ++i) {
      for (int j = 1; j <= n; ++j) {
        EXPECT_EQ(d.a(i, j), original(i, j)) << f.name << ": a is changed";
        double rebuilt = 0.0;
        for (int k = 1; k <= n; ++k) rebuilt += d.u(i, k) * d.w(k) * d.v(j, k);
        EXPECT_NEAR(rebuilt, d.a(i, j), tolerance) << f.name << " element " << i << "," << j;
      }
    }
    for (int p = 1; p <= n; ++p) {
      for (int q = 1; q <= n; ++q) {
        double utu = 0.0;
        double vtv = 0.0;
        for (int i = 1; i <= m; ++i) utu += d.u(i, p) * d.u(i, q);
        for (int i = 1; i <= n; ++i) vtv += d.v(i, p) * d.v(i, q);
        const double identity = p == q ? 1.0 : 0.0;
        EXPECT_NEAR(utu, identity, 1e-14) << f.name << " U'U " << p << "," << q;
        EXPECT_NEAR(vtv, identity, 1e-14) << f.name << " V'V " << p << "," << q;
      }
    }
  }
}

// Rank-deficient input: exactly the rank's number of singular values stay above 1.0E-5.
TEST(Svd, SingularMatricesLeaveTheirNullValuesUnderTheCutOff) {
  for (const MatrixFixture& f : read_matrix_fixtures()) {
    if (f.kind != "singular") continue;
    Decomposition d(f.cols);
    for (int i = 1; i <= f.rows; ++i) {
      for (int j = 1; j <= f.cols; ++j) d.a(i, j) = (double)f.input(i, j);
    }
    decompose(d, f.rows, f.cols);
    int above = 0;
    for (int k = 1; k <= f.cols; ++k) above += d.w(k) > 1.0E-5 ? 1 : 0;
    EXPECT_EQ(above, f.rank) << f.name;
  }
}

// The factors do not feed back into the values: without U or V the values are bit-identical,
// and V is not touched when it is not wanted.
TEST(Svd, ValuesDoNotDependOnWhichFactorsAreFormed) {
  const MatrixFixture f = read_matrix_fixtures()[3];
  const int n = f.cols;
  Decomposition full(n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) full.a(i, j) = (double)f.input(i, j);
  }
  decompose(full, n, n);
  for (int want_u : {0, 1}) {
    for (int want_v : {0, 1}) {
      Decomposition d(n);
      d.a = full.a;
      d.v.fill(7.0);
      decompose(d, n, n, want_u, want_v);
      EXPECT_EQ(d.error_code, 0);
      for (int k = 1; k <= n; ++k) EXPECT_EQ(d.w(k), full.w(k)) << want_u << want_v << " " << k;
      if (want_v == 0) {
        EXPECT_EQ(d.v(1, 1), 7.0);
      }
    }
  }
}

// Input that is not finite never converges: the run goes on with the error code set, and no
// element outside the vectors is read on the way.
TEST(Svd, NonFiniteInputStopsWithTheIndexOfTheValueThatDidNotConverge) {
  for (double bad :
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
    Decomposition d(3);
    for (int i = 1; i <= 3; ++i) d.a(i, i) = 1.0 + i;
    d.a(2, 3) = bad;
    decompose(d, 3, 3);
    EXPECT_GE(d.error_code, 1);
    EXPECT_LE(d.error_code, 3);
  }
}

TEST(Svd, MatrixLargerThanTheLeadingDimensionEndsTheRun) {
  Decomposition d(max_vars + 1);
  EXPECT_RUN_ENDS(decompose(d, max_vars + 1, max_vars + 1), "SVD");
}

}  // namespace
