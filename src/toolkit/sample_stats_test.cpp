/*
 * Checks the sample moments against small tables of hand-sized samples and against the edge cases
 * of count, rounding and spread. BASIC and SKEW get a vector built on the spot by vector_of, while
 * the short form of AVSDCOR reads the shared work_x and work_y, so a test of its values must call
 * fill_work first. Results are mostly preset to values such as -1, 9 or -9, which lets an expected
 * 0 prove that the routine really wrote it.
 */
#include "toolkit/sample_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/temp.h"

namespace {

RealVector vector_of(const std::vector<float>& values) {
  // The extra element keeps the extent at 1 for an empty list, which the last SKEW row needs. It
  // is left unset here, so callers pass the list's own size as n.
  RealVector v("x", {static_cast<int>(values.size()) + 1});
  for (std::size_t k = 0; k < values.size(); ++k) v(static_cast<int>(k) + 1) = values[k];
  return v;
}

// The length of x drives the loop, so y must hold at least as many values. Elements past that
// length keep what an earlier test stored.
void fill_work(const std::vector<float>& x, const std::vector<float>& y) {
  for (std::size_t k = 0; k < x.size(); ++k) {
    work_x(static_cast<int>(k) + 1) = x[k];
    work_y(static_cast<int>(k) + 1) = y[k];
  }
}

TEST(Basic, PopulationMeanAndSd) {
  // For 1, 2, 3, 4 the squared deviations sum to 5, and 5 / 4 = 1.25 has the root 1.1180340; a
  // divisor of n - 1 would give about 1.29 instead.
  struct Row {
    std::vector<float> x;
    float mean, sd;
  } rows[] = {
      {{1, 2, 3, 4}, 2.5f, 1.1180340f},
      {{5}, 5.0f, 0.0f},
      {{7, 7, 7}, 7.0f, 0.0f},
      {{-1, 1}, 0.0f, 1.0f},
  };
  for (const Row& row : rows) {
    float mean = -1, sd = -1;
    BASIC(vector_of(row.x), mean, sd, static_cast<int>(row.x.size()));
    EXPECT_FLOAT_EQ(mean, row.mean);
    EXPECT_FLOAT_EQ(sd, row.sd);
  }
}

TEST(Basic, EmptySampleGivesZeros) {
  const RealVector x = vector_of({3, 4});
  for (int n : {0, -2}) {
    float mean = -1, sd = -1;
    BASIC(x, mean, sd, n);
    EXPECT_EQ(mean, 0.0f);
    EXPECT_EQ(sd, 0.0f);
  }
}

TEST(Basic, RunningSumIsSinglePrecision) {
  // 2^24 + 1 rounds back to 2^24 in single precision, so the ones are lost before the
  // cancellation; a double sum would give a mean of 0.5.
  float mean = -1, sd = -1;
  BASIC(vector_of({16777216.0f, 1.0f, 1.0f, -16777216.0f}), mean, sd, 4);
  EXPECT_EQ(mean, 0.0f);
}

TEST(Avsdcor, MeansSdsAndCorrelation) {
  // In the last row sxx = syy = 5 and sxy = 2.25 - 0.25 - 0.25 + 2.25 = 4, so r = 4 / 5. Constant
  // or single values give sxy = 0, and r stays 0.
  struct Row {
    std::vector<float> x, y;
    float r, mean_x, mean_y, sd_x, sd_y;
  } rows[] = {
      {{1, 2, 3}, {2, 4, 6}, 1.0f, 2.0f, 4.0f, 0.8164966f, 1.6329932f},
      {{1, 2, 3}, {6, 4, 2}, -1.0f, 2.0f, 4.0f, 0.8164966f, 1.6329932f},
      {{1, 2, 3}, {5, 5, 5}, 0.0f, 2.0f, 5.0f, 0.8164966f, 0.0f},
      {{3}, {8}, 0.0f, 3.0f, 8.0f, 0.0f, 0.0f},
      {{1, 2, 3, 4}, {1, 3, 2, 4}, 0.8f, 2.5f, 2.5f, 1.1180340f, 1.1180340f},
  };
  for (const Row& row : rows) {
    fill_work(row.x, row.y);
    float r, mean_x, mean_y, sd_x, sd_y;
    AVSDCOR(static_cast<int>(row.x.size()), r, mean_x, mean_y, sd_x, sd_y);
    EXPECT_FLOAT_EQ(r, row.r);
    EXPECT_FLOAT_EQ(mean_x, row.mean_x);
    EXPECT_FLOAT_EQ(mean_y, row.mean_y);
    EXPECT_FLOAT_EQ(sd_x, row.sd_x);
    EXPECT_FLOAT_EQ(sd_y, row.sd_y);
    EXPECT_EQ(work_x(1), row.x[0]);  // left unchanged
  }
}

TEST(Avsdcor, EmptyOrNegativeCountGivesZeros) {
  fill_work({1, 2}, {3, 4});
  for (int n : {0, -1}) {
    float r = 9, mean_x = 9, mean_y = 9, sd_x = 9, sd_y = 9;
    AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
    for (float v : {r, mean_x, mean_y, sd_x, sd_y}) EXPECT_EQ(v, 0.0f) << "n " << n;
  }
}

TEST(Avsdcor, RunningSumsAreSinglePrecision) {
  fill_work({16777216.0f, 1.0f, 1.0f, -16777216.0f}, {1.0f, 1.0f, 1.0f, 1.0f});
  float r, mean_x, mean_y, sd_x, sd_y;
  AVSDCOR(4, r, mean_x, mean_y, sd_x, sd_y);
  EXPECT_EQ(mean_x, 0.0f);
  EXPECT_EQ(mean_y, 1.0f);
}

TEST(Avsdcor, MorePairsThanTheWorkSeriesEndsTheRun) {
  float r, mean_x, mean_y, sd_x, sd_y;
  // The count is rejected before an element is read, so the work series needs no filling here.
  EXPECT_RUN_ENDS(AVSDCOR(max_series + 1, r, mean_x, mean_y, sd_x, sd_y), "AVSDCOR");
}

TEST(Skew, MomentCoefficientWithGuards) {
  // For 1, 1, 4 the sums are 6, 18 and 66, so the numerator is 594 - 972 + 432 = 54. The variance
  // is 2 and the denominator 27 * 2^1.5 = 76.37, which gives 0.7071. Order does not matter, and
  // negating the values flips the sign.
  struct Row {
    std::vector<float> x;
    float skewness;
  } rows[] = {
      {{1, 2, 3}, 0.0f},
      {{1, 1, 4}, 0.7071068f},
      {{4, 1, 1}, 0.7071068f},
      {{-1, -1, -4}, -0.7071068f},
      {{-0.004f, 0.001f, 0.002f}, 0.0f},  // sum below 0.01 in size
      {{2, 2, 2, 2}, 0.0f},               // no spread
      {{}, 0.0f},
  };
  for (const Row& row : rows) {
    float skewness = -9;
    const RealVector x = vector_of(row.x);
    SKEW(x, static_cast<int>(row.x.size()), static_cast<int>(row.x.size()), skewness);
    EXPECT_NEAR(skewness, row.skewness, 1e-6f);
  }
}

TEST(Skew, LongConstantSampleGivesZeroNotNan) {
  RealVector x("x", {max_series});
  // Long double sums of such values pick up rounding, so the variance can land slightly off zero
  // on either side: a negative one returns early, a tiny positive one must be stopped by the
  // denominator threshold.
  for (float value : {0.1f, 0.3f, 1.7f, 123.456f, 1.0e-3f}) {
    x.fill(value);
    for (int n : {3, 1000, 54321, max_series}) {
      float skewness = -9;
      SKEW(x, n, max_series, skewness);
      EXPECT_EQ(skewness, 0.0f) << value << " n " << n;
    }
  }
}

}  // namespace
