#include "toolkit/across_year_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/dimension.h"
#include "common/missing.h"
#include "common/temp.h"
#include "toolkit/sample_stats.h"

namespace {

class AvsdsTest : public testing::Test {
 protected:
  void run(int nvar, int nyears, int count, int extent) {
    aggregates.resize({max_vars, max_years, extent});
    for (int i = 1; i <= max_vars; ++i)
      for (int y = 1; y <= max_years; ++y)
        for (int k = 1; k <= extent; ++k) aggregates(i, y, k) = values(i, y, k);
    mean.resize({max_vars, extent});
    sd.resize({max_vars, extent});
    lag1.resize({max_vars, extent});
    mean.fill(7.0f);
    sd.fill(7.0f);
    lag1.fill(7.0f);
    AVSDS(aggregates, nvar, nyears, mean, sd, lag1, count, minimum, maximum, extent);
  }

  Array<float, 3> values{"values", {max_vars, max_years, max_months}};
  Array<float, 3> aggregates{"aggregates", {max_vars, max_years, max_months}};
  RealMatrix mean{"mean", {max_vars, max_months}}, sd{"sd", {max_vars, max_months}},
      lag1{"lag1", {max_vars, max_months}};
  RealVector minimum{"minimum", {max_vars}}, maximum{"maximum", {max_vars}};
};

TEST_F(AvsdsTest, MonthlyMeansSdsAndLagOneAcrossYears) {
  for (int y = 1; y <= 3; ++y)
    for (int k = 1; k <= 12; ++k) values(1, y, k) = static_cast<float>(10 * y + k);
  run(1, 3, 12, max_months);
  for (int k = 1; k <= 12; ++k) {
    EXPECT_FLOAT_EQ(mean(1, k), 20.0f + k) << "month " << k;
    EXPECT_FLOAT_EQ(sd(1, k), 8.164966f) << "month " << k;
    // Month 1 pairs January of years 2 and 3 with December of years 1 and 2.
    EXPECT_FLOAT_EQ(lag1(1, k), 1.0f) << "month " << k;
  }
  EXPECT_EQ(minimum(1), 11.0f);
  EXPECT_EQ(maximum(1), 42.0f);
  // Slot 13 and variables beyond nvar are cleared, not left as they were.
  EXPECT_EQ(mean(1, 13), 0.0f);
  EXPECT_EQ(sd(2, 5), 0.0f);
  EXPECT_EQ(lag1(30, 1), 0.0f);
}

TEST_F(AvsdsTest, FirstSlotPairsWithTheLastSlotOfTheYearBefore) {
  // Seasons 1..4 of 5 years: season 1 moves with season 4 of the year before, and against the
  // season 4 of its own year.
  const float last[5] = {1, 5, 2, 8, 3};
  for (int y = 1; y <= 5; ++y) {
    values(1, y, 4) = last[y - 1];
    values(1, y, 1) = y >= 2 ? 2.0f * last[y - 2] : 0.0f;
    values(1, y, 2) = static_cast<float>(y);
    values(1, y, 3) = static_cast<float>(y * y);
  }
  run(1, 5, 4, max_seasons);
  EXPECT_FLOAT_EQ(lag1(1, 1), 1.0f);
  EXPECT_LT(lag1(1, 2), 0.9f);
  EXPECT_EQ(mean(1, 5), 0.0f);
}

TEST_F(AvsdsTest, SdFloorAndNoSpreadGiveNoNan) {
  for (int y = 1; y <= 4; ++y)
    for (int k = 1; k <= 6; ++k) values(1, y, k) = 5.0f;
  run(1, 4, 6, max_seasons);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(sd(1, k), 0.001f);
    EXPECT_EQ(lag1(1, k), 0.0f);
    EXPECT_EQ(mean(1, k), 5.0f);
  }
  // One year: the first slot has no pair, the others one pair each; nothing is NaN.
  values(1, 1, 2) = 9.0f;
  run(1, 1, 6, max_seasons);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(lag1(1, k), 0.0f);
    EXPECT_EQ(sd(1, k), 0.001f);
  }
  EXPECT_EQ(mean(1, 2), 9.0f);
  // No year at all: zeros and the floor.
  run(1, 0, 6, max_seasons);
  EXPECT_EQ(mean(1, 1), 0.0f);
  EXPECT_EQ(sd(1, 1), 0.001f);
  EXPECT_EQ(lag1(1, 1), 0.0f);
}

TEST_F(AvsdsTest, ExtremesStartAtTenThousand) {
  for (int y = 1; y <= 2; ++y)
    for (int k = 1; k <= 12; ++k) {
      values(1, y, k) = 20000.0f + k;
      values(2, y, k) = -20000.0f - k;
    }
  run(2, 2, 12, max_months);
  EXPECT_EQ(minimum(1), 10000.0f);
  EXPECT_EQ(maximum(1), 20012.0f);
  EXPECT_EQ(minimum(2), -20012.0f);
  EXPECT_EQ(maximum(2), -10000.0f);
}

// The moments and the correlation of the valid values and pairs only, as the sample statistics
// give them.
void expect_valid_statistics(const std::vector<float>& valid, const std::vector<float>& x,
                             const std::vector<float>& y, float mean, float sd, float lag1,
                             float sd_floor) {
  RealVector sample("sample", {max_years});
  for (std::size_t k = 0; k < valid.size(); ++k) sample(k + 1) = valid[k];
  float expected_mean, expected_sd;
  BASIC(sample, expected_mean, expected_sd, static_cast<int>(valid.size()));
  EXPECT_EQ(mean, expected_mean);
  EXPECT_EQ(sd, std::max(expected_sd, sd_floor));
  for (std::size_t k = 0; k < x.size(); ++k) {
    work_x(k + 1) = x[k];
    work_y(k + 1) = y[k];
  }
  float r, mx, my, sx, sy;
  AVSDCOR(static_cast<int>(x.size()), r, mx, my, sx, sy);
  EXPECT_EQ(lag1, r);
}

TEST_F(AvsdsTest, MissingAggregatesEnterNoMomentExtremeOrPair) {
  // Two slots over five years; slot 1 of year 3 and slot 2 of year 4 are missing.
  const float m = missing_aggregate;
  const float v[5][2] = {{1, 4}, {3, 2}, {m, 6}, {5, m}, {4, 9}};
  for (int y = 1; y <= 5; ++y)
    for (int k = 1; k <= 2; ++k) values(1, y, k) = v[y - 1][k - 1];
  run(1, 5, 2, max_months);
  // Slot 1 pairs with slot 2 of the year before: (3, 4), (5, 6); (4, missing) is out.
  expect_valid_statistics({1, 3, 5, 4}, {3, 5}, {4, 6}, mean(1, 1), sd(1, 1), lag1(1, 1), 0.001f);
  // Slot 2 pairs with slot 1 of its year: (4, 1), (2, 3), (9, 4).
  expect_valid_statistics({4, 2, 6, 9}, {4, 2, 9}, {1, 3, 4}, mean(1, 2), sd(1, 2), lag1(1, 2),
                          0.001f);
  EXPECT_EQ(minimum(1), 1.0f);
  EXPECT_EQ(maximum(1), 9.0f);
  // A slot with no valid value keeps the empty-sample rules.
  for (int y = 1; y <= 5; ++y) values(1, y, 1) = missing_aggregate;
  run(1, 5, 2, max_months);
  EXPECT_EQ(mean(1, 1), 0.0f);
  EXPECT_EQ(sd(1, 1), 0.001f);
  EXPECT_EQ(lag1(1, 1), 0.0f);
  EXPECT_EQ(lag1(1, 2), 0.0f);
}

class AvsdyTest : public testing::Test {
 protected:
  void run(int nvar, int n) {
    mean.fill(7.0f);
    sd.fill(7.0f);
    lag1.fill(7.0f);
    AVSDY(series, nvar, n, mean, sd, lag1, minimum, maximum);
  }
  RealMatrix series{"series", {max_vars, max_years}};
  RealVector mean{"mean", {max_vars}}, sd{"sd", {max_vars}}, lag1{"lag1", {max_vars}},
      minimum{"minimum", {max_vars}}, maximum{"maximum", {max_vars}};
};

TEST_F(AvsdyTest, MeanSdAndLagOne) {
  const float v[5] = {1, 3, 2, 5, 4};
  for (int t = 1; t <= 5; ++t) series(1, t) = v[t - 1];
  run(1, 5);
  EXPECT_FLOAT_EQ(mean(1), 3.0f);
  EXPECT_FLOAT_EQ(sd(1), std::sqrt(2.0f));
  // Pairs (3, 1), (2, 3), (5, 2), (4, 5):
  // x = 3,2,5,4 (mean 3.5), y = 1,3,2,5 (mean 2.75); sxy = 0.5, sxx = 5, syy = 8.75.
  EXPECT_FLOAT_EQ(lag1(1), 0.5f / std::sqrt(5.0f * 8.75f));
  EXPECT_EQ(minimum(1), 1.0f);
  EXPECT_EQ(maximum(1), 5.0f);
  EXPECT_EQ(mean(2), 0.0f);
  EXPECT_EQ(lag1(2), 0.0f);
}

TEST_F(AvsdyTest, SdFloorAndLagOneCappedAtOne) {
  for (int t = 1; t <= 10; ++t) series(1, t) = 5.0f;
  run(1, 10);
  EXPECT_EQ(sd(1), 0.01f);
  EXPECT_EQ(lag1(1), 0.0f);
  // Straight lines of many slopes and lengths: rounding may take r past 1, the cap may not.
  for (int n = 3; n <= max_years; n += 7) {
    for (float slope : {0.1f, 0.37f, 1.3f, 17.0f, 3.1e3f}) {
      for (int t = 1; t <= n; ++t) series(1, t) = 1000.0f + slope * t;
      run(1, n);
      ASSERT_LE(lag1(1), 1.0f) << n << " " << slope;
      ASSERT_GT(lag1(1), 0.999f) << n << " " << slope;
    }
  }
}

TEST_F(AvsdyTest, MissingValuesEnterNoMomentExtremeOrPair) {
  // Any other value counts, however low: a corrected aggregate may go anywhere.
  const float m = missing_aggregate;
  const float v[6] = {1, 3, m, 5, -4000, m};
  for (int t = 1; t <= 6; ++t) series(1, t) = v[t - 1];
  run(1, 6);
  expect_valid_statistics({1, 3, 5, -4000}, {3, -4000}, {1, 5}, mean(1), sd(1), lag1(1), 0.01f);
  EXPECT_EQ(minimum(1), -4000.0f);
  EXPECT_EQ(maximum(1), 5.0f);
  for (int t = 1; t <= 6; ++t) series(1, t) = missing_aggregate;
  run(1, 6);
  EXPECT_EQ(mean(1), 0.0f);
  EXPECT_EQ(sd(1), 0.01f);
  EXPECT_EQ(lag1(1), 0.0f);
  EXPECT_EQ(minimum(1), 10000.0f);
}

TEST_F(AvsdyTest, TooShortSeriesGiveFiniteValues) {
  series(1, 1) = 4.0f;
  run(1, 1);
  EXPECT_EQ(mean(1), 4.0f);
  EXPECT_EQ(sd(1), 0.01f);
  EXPECT_EQ(lag1(1), 0.0f);
  run(1, 0);
  EXPECT_EQ(mean(1), 0.0f);
  EXPECT_EQ(sd(1), 0.01f);
  EXPECT_EQ(lag1(1), 0.0f);
  EXPECT_EQ(minimum(1), 10000.0f);
  EXPECT_EQ(maximum(1), -10000.0f);
}

}  // namespace
