#include "correction/aggregation.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/dimension.h"

namespace {

TEST(Blocks, ThreeYearsPerBlockLastYearsInTheLastBlock) {
  const int expected[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
  for (int y = 1; y <= 11; ++y) EXPECT_EQ(block_of_year(y, 3), expected[y - 1]) << y;
  // A period of 50 years has 16 complete blocks; years 49 and 50 take block 16.
  const struct {
    int y, nblocks, block;
  } rows[] = {{1, 16, 1},   {2, 16, 1},   {3, 16, 1},   {4, 16, 2},    {6, 16, 2}, {7, 16, 3},
              {48, 16, 16}, {49, 16, 16}, {50, 16, 16}, {150, 50, 50}, {2, 0, 1}};  // raised to 1
  for (const auto& row : rows) EXPECT_EQ(block_of_year(row.y, row.nblocks), row.block) << row.y;
  // Real arithmetic: y / 3 + 0.99 rounds up for every year index of the capacity.
  for (int y = 1; y <= max_years; ++y) EXPECT_EQ(block_of_year(y, 50), (y + 2) / 3) << y;

  const struct { int nyears, blocks; } counts[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {9, 3}, {10, 3}};
  for (const auto& row : counts) EXPECT_EQ(complete_blocks(row.nyears), row.blocks) << row.nyears;
}

TEST(Blocks, BlockMeanAddsAsItsCoreDoes) {
  RealMatrix annual("annual", {1, 6});
  const float years[] = {16777216.0f, 1.0f, 1.0f, 3.0f, 4.0f, 5.0f};
  for (int y = 1; y <= 6; ++y) annual(1, y) = years[y - 1];
  // In single precision each 1 added to 2^24 is lost; in double precision both count.
  EXPECT_EQ(block_mean(annual, 1, 1, BlockSum::double_precision), 5592406.0f);
  EXPECT_EQ(block_mean(annual, 1, 1, BlockSum::single_precision), (float)(16777216.0 / 3.0));
  EXPECT_EQ(block_mean(annual, 1, 4, BlockSum::double_precision), 4.0f);
  EXPECT_EQ(block_mean(annual, 1, 4, BlockSum::single_precision), 4.0f);
}

TEST(Means, MonthMeanCountsValidDaysOnlyAndAMonthOfNoDaysIsZero) {
  DataArray daily("daily", {1, 1, max_months, max_days});
  daily(1, 1, 3, 1) = 1.0f;
  daily(1, 1, 3, 2) = -999.0f;  // missing
  daily(1, 1, 3, 3) = 2.0f;
  daily(1, 1, 3, 4) = -1000.0f;  // below the missing value: missing too
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 4, -999.0f), 1.5f);
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 0, -999.0f), 0.0f);
  // A month without a valid day is a missing aggregate.
  daily(1, 1, 3, 1) = daily(1, 1, 3, 3) = -999.0f;
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 4, -999.0f), missing_aggregate);
}

TEST(Means, AMissingPartMakesTheSeasonYearAndBlockMissing) {
  IntVector months_in_season("months_in_season", {max_months});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  const std::vector<std::vector<int>> lists = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  for (int k = 1; k <= 4; ++k) {
    months_in_season(k) = 3;
    for (int i = 1; i <= 3; ++i) season_months(k, i) = lists[k - 1][i - 1];
  }
  Array<float, 3> monthly("monthly", {1, 2, max_months}), seasonal("seasonal", {1, 2, max_seasons});
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m) monthly(1, y, m) = -5000.0f + m;  // valid however low
  monthly(1, 2, 7) = missing_aggregate;
  RealMatrix annual("annual", {1, 6});
  for (int y = 1; y <= 2; ++y) {
    season_means(1, y, monthly, 12, 4, months_in_season, season_months, seasonal);
    annual(1, y) = year_mean(1, y, seasonal, 4);
  }
  EXPECT_EQ(seasonal(1, 1, 3), (float)((-15000.0 + 21.0) / 3.0));
  EXPECT_EQ(seasonal(1, 2, 3), missing_aggregate);  // July is missing
  EXPECT_EQ(seasonal(1, 2, 2), (float)((-15000.0 + 12.0) / 3.0));
  EXPECT_NE(annual(1, 1), missing_aggregate);
  EXPECT_EQ(annual(1, 2), missing_aggregate);
  annual(1, 3) = 1.0f;
  for (BlockSum sum : {BlockSum::double_precision, BlockSum::single_precision}) {
    EXPECT_EQ(block_mean(annual, 1, 1, sum), missing_aggregate);
    annual(1, 2) = 4.0f;
    EXPECT_NE(block_mean(annual, 1, 1, sum), missing_aggregate);
    annual(1, 2) = missing_aggregate;
  }
}

TEST(Means, SeasonsDivideByTheirListLengthYearsBySeasonCount) {
  IntVector months_in_season("months_in_season", {max_months});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  // Winter lists December, January and February; a second season lists January again and takes
  // nothing of it, still dividing by 2.
  const std::vector<std::vector<int>> lists = {{12, 1, 2}, {1, 3}, {4, 5, 6, 7, 8, 9, 10, 11}};
  for (int k = 1; k <= 3; ++k) {
    months_in_season(k) = (int)lists[k - 1].size();
    for (int i = 1; i <= months_in_season(k); ++i) season_months(k, i) = lists[k - 1][i - 1];
  }
  Array<float, 3> monthly("monthly", {1, 1, max_months}), seasonal("seasonal", {1, 1, max_seasons});
  for (int m = 1; m <= 12; ++m) monthly(1, 1, m) = 10.0f * m;
  season_means(1, 1, monthly, 12, 3, months_in_season, season_months, seasonal);
  EXPECT_EQ(seasonal(1, 1, 1), 50.0f);  // December of the same year
  EXPECT_EQ(seasonal(1, 1, 2), 15.0f);  // March only, / 2
  EXPECT_EQ(seasonal(1, 1, 3), 75.0f);
  EXPECT_EQ(year_mean(1, 1, seasonal, 3), (float)((50.0 + 15.0 + 75.0) / 3));
}

}  // namespace
