#include "toolkit/matrix_products.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"

namespace {

// Every test runs with the vector loops (where the processor has them) and with the plain ones.
class MatrixProducts : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override { use_plain_matrix_products(GetParam()); }
  void TearDown() override { use_plain_matrix_products(false); }
};

INSTANTIATE_TEST_SUITE_P(BothForms, MatrixProducts, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Plain" : "Vectors";
                         });

RealMatrix filled_matrix(float value) {
  RealMatrix m("m", {max_vars, max_vars});
  m.fill(value);
  return m;
}

TEST_P(MatrixProducts, NonSymmetricProductsTakeRowsOfTheFirstFactor) {
  RealMatrix a = filled_matrix(0.0f);
  RealMatrix b = filled_matrix(0.0f);
  a(1, 1) = 1, a(1, 2) = 2, a(2, 1) = 3, a(2, 2) = 4;
  b(1, 1) = 5, b(1, 2) = 6, b(2, 1) = 7, b(2, 2) = 8;
  RealMatrix c = filled_matrix(-7.0f);
  MATMAT(a, b, c, 2, max_vars);
  EXPECT_EQ(c(1, 1), 19.0f);
  EXPECT_EQ(c(1, 2), 22.0f);
  EXPECT_EQ(c(2, 1), 43.0f);
  EXPECT_EQ(c(2, 2), 50.0f);

  RealVector x("x", {max_vars});
  RealVector y("y", {max_vars});
  x(1) = 5, x(2) = 6;
  y.fill(-7.0f);
  MATMUL(a, x, y, 2, max_vars);
  EXPECT_EQ(y(1), 17.0f);
  EXPECT_EQ(y(2), 39.0f);
}

// Each product is formed in double and added to a single-precision sum that is rounded after
// every term, in ascending order.
TEST_P(MatrixProducts, SumIsRoundedToSinglePrecisionAfterEveryTermInAscendingOrder) {
  struct Row {
    const char* what;
    std::vector<float> left;   // row 1 of a, and the matrix row of MATMUL
    std::vector<float> right;  // column 1 of b, and the vector of MATMUL
    float expected;
  };
  const Row rows[] = {
      // A product rounded to single precision before it is added would give 0x1.00119cp+1.
      {"product formed in double", {1.0f, 0x1.0008bep+0f}, {1.0f, 0x1.001a7cp+0f}, 0x1.00119ep+1f},
      // 1 is lost against 1e8 before the cancellation; a double sum, or descending order, gives 1.
      {"late cancellation", {1.0f, 1.0e8f, -1.0e8f}, {1.0f, 1.0f, 1.0f}, 0.0f},
      {"early cancellation", {1.0e8f, -1.0e8f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f},
  };
  for (const Row& row : rows) {
    const int n = (int)row.left.size();
    RealMatrix a = filled_matrix(0.0f);
    RealMatrix b = filled_matrix(0.0f);
    RealVector x("x", {max_vars});
    RealVector y("y", {max_vars});
    for (int k = 1; k <= n; ++k) {
      a(1, k) = row.left[k - 1];
      b(k, 1) = row.right[k - 1];
      x(k) = row.right[k - 1];
    }
    RealMatrix c = filled_matrix(0.0f);
    MATMAT(a, b, c, n, max_vars);
    MATMUL(a, x, y, n, max_vars);
    EXPECT_EQ(c(1, 1), row.expected) << row.what;
    EXPECT_EQ(y(1), row.expected) << row.what;
  }
}

// Each sum of the vector loops takes the same terms in the same order as the plain loops, in every
// lane and in the elements past the last whole vector, for every order up to the capacity.
TEST(MatrixProductForms, VectorsAndPlainLoopsAgreeBitForBit) {
  std::mt19937 random(20261226);
  std::uniform_real_distribution<float> value(-3.0f, 3.0f);
  RealMatrix a = filled_matrix(0.0f), b = filled_matrix(0.0f);
  RealVector x("x", {max_vars});
  for (int j = 1; j <= max_vars; ++j) {
    x(j) = value(random) * 1.0e3f;
    for (int i = 1; i <= max_vars; ++i) {
      a(i, j) = value(random) / (float)(i + j);
      b(i, j) = value(random) * (float)(i * j);
    }
  }
  for (int n = 1; n <= max_vars; ++n) {
    RealMatrix c[2] = {filled_matrix(0.0f), filled_matrix(0.0f)};
    RealVector y[2] = {RealVector("y", {max_vars}), RealVector("y", {max_vars})};
    for (int form = 0; form < 2; ++form) {
      use_plain_matrix_products(form == 1);
      MATMAT(a, b, c[form], n, max_vars);
      MATMUL(a, x, y[form], n, max_vars);
    }
    use_plain_matrix_products(false);
    EXPECT_EQ(std::memcmp(c[0].data(), c[1].data(), sizeof(float) * c[0].size()), 0) << n;
    EXPECT_EQ(std::memcmp(y[0].data(), y[1].data(), sizeof(float) * y[0].size()), 0) << n;
  }
}

TEST_P(MatrixProducts, EverythingOutsideTheLeadingPartIsZero) {
  for (int n : {0, 1, 3, max_vars}) {
    RealMatrix a = filled_matrix(2.0f);
    RealMatrix b = filled_matrix(3.0f);
    RealMatrix c = filled_matrix(-1.0f);
    RealVector x("x", {max_vars});
    RealVector y("y", {max_vars});
    x.fill(3.0f);
    y.fill(-1.0f);
    MATMAT(a, b, c, n, max_vars);
    MATMUL(a, x, y, n, max_vars);
    for (int i = 1; i <= max_vars; ++i) {
      const float expected_y = i <= n ? 6.0f * n : 0.0f;
      ASSERT_EQ(y(i), expected_y) << "n " << n << " i " << i;
      for (int j = 1; j <= max_vars; ++j) {
        const float expected = i <= n && j <= n ? 6.0f * n : 0.0f;
        ASSERT_EQ(c(i, j), expected) << "n " << n << " i " << i << " j " << j;
      }
    }
    // The inputs are left alone.
    EXPECT_EQ(a(max_vars, max_vars), 2.0f);
    EXPECT_EQ(b(1, 1), 3.0f);
    EXPECT_EQ(x(max_vars), 3.0f);
  }
}

TEST_P(MatrixProducts, OrderAboveTheSizeEndsTheRun) {
  RealMatrix a = filled_matrix(1.0f);
  RealMatrix c = filled_matrix(0.0f);
  RealVector x("x", {max_vars});
  RealVector y("y", {max_vars});
  EXPECT_RUN_ENDS(MATMAT(a, a, c, max_vars + 1, max_vars), "MATMAT");
  EXPECT_RUN_ENDS(MATMUL(a, x, y, max_vars + 1, max_vars), "MATMUL");
}

}  // namespace
