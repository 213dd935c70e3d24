/*
 * Runs SOLVE and SQROOT on matrices that fill only the leading part of a max_vars square, and
 * compares the outcome with hand-worked examples and stored reference results. Both routines
 * overwrite their argument, so a fresh matrix is built for each comparison, and the elements
 * beyond order n are checked for their fill value before the results are compared. The last two
 * tests cover calls that must end the run: an order above the size, and working arrays too large
 * to create.
 */
#include "toolkit/matrix_inverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "toolkit/testdata/leading_matrix.h"
#include "toolkit/testdata/matrix_fixture_reader.h"

namespace {

using leading_matrix::matrix_of;
using leading_matrix::outside;

// A failed ASSERT_EQ returns from this helper only, so one stray write gives one message and the
// calling test still goes on to compare the leading part.
void expect_outside_untouched(const RealMatrix& a, int n, const char* what) {
  for (int j = 1; j <= max_vars; ++j) {
    for (int i = 1; i <= max_vars; ++i) {
      if (i > n || j > n) {
        ASSERT_EQ(a(i, j), outside) << what << " " << i << "," << j;
      }
    }
  }
}

TEST(MatrixInverse, ExamplesGiveInverseAndSquareRoot) {
  struct Example {
    const char* what;
    int n;
    std::vector<float> a;  // row-major
    std::vector<double> inverse;
    // Left empty where only the inverse is compared.
    std::vector<double> square_root;
  };
  // Rows (1, 2), (2, 1) have eigenvectors along (1, 1) and (1, -1). Their roots sqrt(3) and -1
  // combine to (sqrt(3) - 1) / 2 on the diagonal and (sqrt(3) + 1) / 2 off it.
  const double s3 = std::sqrt(3.0);
  // The float 1.0e-5f widens to slightly less than the double 1.0E-5, so that value is dropped,
  // while the next float up is kept. The all-ones matrix has singular values 2 and 0, so each
  // inverse element is 1/2 * 1/2 = 0.25.
  const Example examples[] = {
      {"diag(4, 9)", 2, {4, 0, 0, 9}, {0.25, 0, 0, 1.0 / 9}, {2, 0, 0, 3}},
      {"all ones: pseudo-inverse",
       2,
       {1, 1, 1, 1},
       {0.25, 0.25, 0.25, 0.25},
       {std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5), std::sqrt(0.5)}},
      {"diag(1e-5, 2): first value at the cut-off",
       2,
       {1.0e-5f, 0, 0, 2},
       {0, 0, 0, 0.5},
       {0, 0, 0, std::sqrt(2.0)}},
      {"rows (1, 2), (2, 1): eigenvalues 3 and -1",
       2,
       {1, 2, 2, 1},
       {-1.0 / 3, 2.0 / 3, 2.0 / 3, -1.0 / 3},
       {(s3 - 1) / 2, (s3 + 1) / 2, (s3 + 1) / 2, (s3 - 1) / 2}},
      {"diag(next float above 1e-5, 2): kept",
       2,
       {0x1.4f8b5ap-17f, 0, 0, 2},
       {1.0 / 0x1.4f8b5ap-17, 0, 0, 0.5},
       {std::sqrt(0x1.4f8b5ap-17), 0, 0, std::sqrt(2.0)}},
      {"diag(2e-5, 1e6): the cut-off is absolute",
       2,
       {2.0e-5f, 0, 0, 1.0e6f},
       {1.0 / (double)2.0e-5f, 0, 0, 1.0e-6},
       {std::sqrt((double)2.0e-5f), 0, 0, 1000}},
      {"non-symmetric rows (1, 2), (3, 4)", 2, {1, 2, 3, 4}, {-2, 1, 1.5, -0.5}, {}},
      {"n = 1 of 4", 1, {4}, {0.25}, {2}},
      {"n = 1 of 0 stays 0", 1, {0}, {0}, {0}},
      {"n = 1 of -4: minus the root of the magnitude", 1, {-4}, {-0.25}, {-2}},
      {"every value below the cut-off",
       2,
       {1.0e-6f, 1.0e-6f, 1.0e-6f, 1.0e-6f},
       {0, 0, 0, 0},
       {0, 0, 0, 0}},
  };
  for (const Example& e : examples) {
    RealMatrix inverse = matrix_of(e.n, e.a);
    SOLVE(inverse, e.n, max_vars);
    expect_outside_untouched(inverse, e.n, e.what);
    RealMatrix root = matrix_of(e.n, e.a);
    SQROOT(root, e.n, max_vars);
    expect_outside_untouched(root, e.n, e.what);
    for (int i = 1; i <= e.n; ++i) {
      for (int j = 1; j <= e.n; ++j) {
        // Expected values are row-major from 0 while the matrix counts from 1: for n = 2, element
        // (2, 1) is at 2.
        const int at = (i - 1) * e.n + j - 1;
        // Absolute up to magnitude 1 and relative above it: an expected 50000 allows 0.05.
        const double inverse_tolerance = 1e-6 * std::max(1.0, std::fabs(e.inverse[at]));
        EXPECT_NEAR(inverse(i, j), e.inverse[at], inverse_tolerance)
            << e.what << " SOLVE " << i << "," << j;
        if (!e.square_root.empty()) {
          EXPECT_NEAR(root(i, j), e.square_root[at],
                      1e-6 * std::max(1.0, std::fabs(e.square_root[at])))
              << e.what << " SQROOT " << i << "," << j;
        }
      }
    }
  }
}

double largest_magnitude(const std::vector<double>& values) {
  double m = 0.0;
  for (double v : values) m = std::max(m, std::fabs(v));
  return m;
}

// Against an independent library: the inverse of well-conditioned non-symmetric matrices, and the
// pseudo-inverse with the same absolute cut-off for singular ones, n = 2 to 30. The results are
// rounded to single precision, so they agree to a few units in its last place.
TEST(MatrixInverse, SolveMatchesTheReferenceInverse) {
  int checked = 0;
  for (const MatrixFixture& f : read_matrix_fixtures()) {
    // Fixtures of any other kind have no inverse to compare and are skipped.
    const char* label = f.kind == "general"    ? "inverse"
                        : f.kind == "singular" ? "pseudo_inverse"
                                               : nullptr;
    if (label == nullptr) continue;
    const int n = f.rows;
    RealMatrix a = matrix_of(n, f.a);
    SOLVE(a, n, max_vars);
    expect_outside_untouched(a, n, f.name.c_str());
    // One tolerance serves the whole matrix, scaled by its largest element, so small elements are
    // not held to their own relative precision.
    const double tolerance = 4e-6 * largest_magnitude(f.results.at(label));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(a(i, j), f.result(label, i, j), tolerance) << f.name << " " << i << "," << j;
      }
    }
    ++checked;
  }
  // Without the count, an empty or renamed fixture set would pass with nothing compared.
  EXPECT_EQ(checked, 9);
}

// Symmetric positive-definite matrices, correlation matrices among them: SQROOT gives the
// reference symmetric square root, and its square rebuilds the matrix.
TEST(MatrixInverse, SquareRootSquaredRebuildsPositiveDefiniteMatrix) {
  int checked = 0;
  for (const MatrixFixture& f : read_matrix_fixtures()) {
    if (f.kind != "spd") continue;
    const int n = f.rows;
    RealMatrix root = matrix_of(n, f.a);
    SQROOT(root, n, max_vars);
    expect_outside_untouched(root, n, f.name.c_str());
    const double scale = largest_magnitude(f.results.at("square_root"));
    for (int i = 1; i <= n; ++i) {
      for (int j = 1; j <= n; ++j) {
        EXPECT_NEAR(root(i, j), f.result("square_root", i, j), 4e-6 * scale)
            << f.name << " " << i << "," << j;
        double square = 0.0;
        for (int k = 1; k <= n; ++k) square += (double)root(i, k) * root(k, j);
        // An error in the root is multiplied by elements as large as scale when squared, so the
        // tolerance grows with scale squared.
        EXPECT_NEAR(square, f.input(i, j), 1e-5 * scale * scale) << f.name << " " << i << "," << j;
      }
    }
    ++checked;
  }
  EXPECT_EQ(checked, 5);
}

TEST(MatrixInverse, OrderAboveTheSizeEndsTheRun) {
  RealMatrix a("a", {max_vars, max_vars});
  EXPECT_RUN_ENDS(SOLVE(a, max_vars + 1, max_vars), "SOLVE");
  EXPECT_RUN_ENDS(SQROOT(a, max_vars + 1, max_vars), "SQROOT");
}

// The working arrays are sized from the size argument on every call, n = 1 included.
TEST(MatrixInverse, WorkingArraysThatCannotBeCreatedEndTheRun) {
  RealMatrix a("a", {max_vars, max_vars});
  // Still fits an int and exceeds both orders used below, so the order check passes and the run
  // ends while the working arrays are created, before any element of a is read.
  const int huge = 2000000000;
  EXPECT_RUN_ENDS(SOLVE(a, 1, huge), "SOLVE: cannot create");
  EXPECT_RUN_ENDS(SQROOT(a, 2, huge), "SQROOT: cannot create");
}

}  // namespace
