#include "toolkit/cyclic_monthly_stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/temp.h"
#include "toolkit/sample_stats.h"

namespace {

using Month = std::pair<int, int>;     // (year index, month)
using Pair = std::pair<Month, Month>;  // (current member, member before it)

constexpr float garbage = 55.0f;  // outputs hold it before each call

struct Moments {
  float r, mean_x, mean_y, sd_x, sd_y;
};

class CyclicMonthlyStatsTest : public testing::Test {
 protected:
  CyclicMonthlyStatsTest() {
    mean.fill(garbage);
    sd.fill(garbage);
    lag1.fill(garbage);
    lag0_matrix.fill(garbage);
    lag1_matrix.fill(garbage);
  }

  // Irregular values that differ between variables, years and months.
  void fill_values(int nvar, int nyears, int count) {
    for (int i = 1; i <= nvar; ++i) {
      for (int y = 1; y <= nyears; ++y) {
        for (int m = 1; m <= count; ++m) {
          aggregates(i, y, m) = (float)(10.0 * i + m + 3.0 * std::sin(1.7 * y * i + 0.9 * m));
        }
      }
    }
  }

  // The moments of the listed pairs, variable i for the current and variable j for the previous
  // member, by AVSDCOR over the pairs in the listed order.
  Moments moments(const std::vector<Pair>& pairs, int i, int j) const {
    int n = 0;
    for (const Pair& p : pairs) {
      ++n;
      work_x(n) = aggregates(i, p.first.first, p.first.second);
      work_y(n) = aggregates(j, p.second.first, p.second.second);
    }
    Moments s;
    AVSDCOR(n, s.r, s.mean_x, s.mean_y, s.sd_x, s.sd_y);
    return s;
  }

  Array<float, 3> aggregates{"aggregates", {max_vars, max_years, max_months}};
  RealMatrix mean{"mean", {max_vars, max_months}};
  RealMatrix sd{"sd", {max_vars, max_months}};
  RealMatrix lag1{"lag1", {max_vars, max_months}};
  Array<float, 3> lag0_matrix{"lag0", {max_months, max_vars, max_vars}};
  Array<float, 3> lag1_matrix{"lag1", {max_months, max_vars, max_vars}};
};

// The window samples written out by hand for four years of twelve months.
std::vector<Pair> january_window() {
  std::vector<Pair> pairs;
  for (int y = 1; y <= 4; ++y) pairs.push_back({{y, 12}, {y, 11}});
  for (int y = 2; y <= 4; ++y) pairs.push_back({{y, 1}, {y - 1, 12}});
  for (int y = 1; y <= 4; ++y) pairs.push_back({{y, 2}, {y, 1}});
  return pairs;
}
std::vector<Pair> june_window() {
  std::vector<Pair> pairs;
  for (int m = 5; m <= 7; ++m) {
    for (int y = 1; y <= 4; ++y) pairs.push_back({{y, m}, {y, m - 1}});
  }
  return pairs;
}
std::vector<Pair> december_window() {
  std::vector<Pair> pairs;
  for (int y = 1; y <= 4; ++y) pairs.push_back({{y, 11}, {y, 10}});
  for (int y = 1; y <= 4; ++y) pairs.push_back({{y, 12}, {y, 11}});
  for (int y = 2; y <= 4; ++y) pairs.push_back({{y, 1}, {y - 1, 12}});
  return pairs;
}

TEST_F(CyclicMonthlyStatsTest, WindowCrossesYearEnd) {
  fill_values(2, 4, 12);
  AVSDM(aggregates, 2, 4, mean, sd, lag1, 12);
  C_G_CORL_MONTH(aggregates, 2, 4, 0, lag0_matrix, lag1_matrix, 12);
  const std::pair<int, std::vector<Pair>> windows[] = {
      {1, january_window()}, {6, june_window()}, {12, december_window()}};
  for (const auto& [m, pairs] : windows) {
    for (int i = 1; i <= 2; ++i) {
      const Moments s = moments(pairs, i, i);
      EXPECT_EQ(lag1(i, m), s.r) << "month " << m << " variable " << i;
      EXPECT_EQ(sd(i, m), (float)(((double)s.sd_x + s.sd_y) / 2.0)) << m;
      EXPECT_EQ(mean(i, m), (float)(((double)s.mean_x + s.mean_y) / 2.0)) << m;
      for (int j = 1; j <= 2; ++j) {
        // lag0 pairs both variables in the pair's own month, lag1 takes j from the month before.
        std::vector<Pair> same_month;
        for (const Pair& p : pairs) same_month.push_back({p.first, p.first});
        EXPECT_EQ(lag0_matrix(m, i, j), moments(same_month, i, j).r) << m << i << j;
        EXPECT_EQ(lag1_matrix(m, i, j), moments(pairs, i, j).r) << m << i << j;
      }
    }
  }
  EXPECT_EQ(january_window().size(), 3u * 4u - 1u);
}

TEST_F(CyclicMonthlyStatsTest, MeanAndSdAverageTheMembersOfThePairs) {
  // Month m holds m plus a year term: the window of June pools May to July with April to June,
  // so its mean is 5.5 + the year term's mean, not June's own 6 + the year term's mean.
  for (int y = 1; y <= 5; ++y) {
    for (int m = 1; m <= 12; ++m) aggregates(1, y, m) = (float)(m + 0.5 * y);
  }
  AVSDM(aggregates, 1, 5, mean, sd, lag1, 12);
  EXPECT_FLOAT_EQ(mean(1, 6), 5.5f + 1.5f);
  // Each member spreads over three months and five years alike: variance 2/3 + 1/2.
  EXPECT_FLOAT_EQ(sd(1, 6), (float)std::sqrt(2.0 / 3.0 + 0.5));
  EXPECT_NEAR(lag1(1, 6), 1.0f, 1e-6);  // every member exceeds the one before it by 1
}

TEST_F(CyclicMonthlyStatsTest, OneMonthAYearEntersEveryPairThreeTimes) {
  const float v[] = {1, 2, 4, 8};
  for (int y = 1; y <= 4; ++y) aggregates(1, y, 1) = v[y - 1];
  AVSDM(aggregates, 1, 4, mean, sd, lag1, 1);
  // Pairs (2, 1), (4, 2), (8, 4), each three times: means 14/3 and 7/3.
  EXPECT_FLOAT_EQ(mean(1, 1), 3.5f);
  EXPECT_FLOAT_EQ(sd(1, 1), (float)(0.75 * std::sqrt(56.0 / 9.0)));
  EXPECT_NEAR(lag1(1, 1), 1.0f, 1e-6);
  C_G_CORL_MONTH(aggregates, 1, 4, 0, lag0_matrix, lag1_matrix, 1);
  EXPECT_NEAR(lag1_matrix(1, 1, 1), 1.0f, 1e-6);
}

TEST_F(CyclicMonthlyStatsTest, SlotsBeyondCountAndNvarStayZero) {
  fill_values(3, 6, 4);
  AVSDM(aggregates, 2, 6, mean, sd, lag1, 4);
  C_G_CORL_MONTH(aggregates, 2, 6, 0, lag0_matrix, lag1_matrix, 4);
  for (int m = 1; m <= max_months; ++m) {
    for (int i = 1; i <= max_vars; ++i) {
      const bool used = m <= 4 && i <= 2;
      if (!used) {
        ASSERT_EQ(mean(i, m), 0.0f) << i << "," << m;
        ASSERT_EQ(sd(i, m), 0.0f) << i << "," << m;
        ASSERT_EQ(lag1(i, m), 0.0f) << i << "," << m;
      }
      for (int j = 1; j <= max_vars; ++j) {
        if (!used || j > 2) {
          ASSERT_EQ(lag0_matrix(m, i, j), 0.0f) << m << "," << i << "," << j;
          ASSERT_EQ(lag1_matrix(m, i, j), 0.0f) << m << "," << i << "," << j;
        }
      }
    }
  }
  EXPECT_NE(mean(2, 4), 0.0f);
  EXPECT_NEAR(lag0_matrix(4, 2, 2), 1.0f, 1e-6);
}

TEST_F(CyclicMonthlyStatsTest, EmptyWindowSampleGivesFiniteStatistics) {
  // One month a year and one year, or no year at all: no lag pair exists.
  const std::pair<int, int> cases[] = {{1, 1}, {0, 12}};
  for (const auto& [nyears, count] : cases) {
    fill_values(2, 1, count);
    AVSDM(aggregates, 2, nyears, mean, sd, lag1, count);
    C_G_CORL_MONTH(aggregates, 2, nyears, 0, lag0_matrix, lag1_matrix, count);
    for (int m = 1; m <= count; ++m) {
      for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(mean(i, m), 0.0f);
        EXPECT_EQ(sd(i, m), 0.0f);
        EXPECT_EQ(lag1(i, m), 0.0f);
        for (int j = 1; j <= 2; ++j) {
          EXPECT_EQ(lag0_matrix(m, i, j), i == j ? 1.0f : 0.0f) << nyears << " " << m;
          EXPECT_EQ(lag1_matrix(m, i, j), 0.0f);
        }
      }
    }
  }
}

TEST_F(CyclicMonthlyStatsTest, CapacitiesEndTheRun) {
  EXPECT_RUN_ENDS(AVSDM(aggregates, 1, 2, mean, sd, lag1, max_months + 1), "AVSDM: 14 months");
  EXPECT_RUN_ENDS(C_G_CORL_MONTH(aggregates, max_vars + 1, 2, 0, lag0_matrix, lag1_matrix, 12),
                  "C_G_CORL_MONTH: 31 variables");
  EXPECT_RUN_ENDS(AVSDM(aggregates, 1, max_years + 1, mean, sd, lag1, 12), "AVSDM: 151 years");
}

}  // namespace
