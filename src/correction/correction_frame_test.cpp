/*
 * Tests the building blocks of a correction pass on small hand-computed cases: the switch table
 * and pass plan, the value bounds, the aggregation from days to months, seasons, years and
 * three-year blocks, the threshold rule and the entry checks. Most cases are tables of rows run
 * through one loop. Expected values are compared exactly, so the precision in which a sum or
 * factor is formed is part of what the tests fix.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "correction/aggregation.h"
#include "correction/combination.h"
#include "correction/core_checks.h"
#include "correction/observed_statistics.h"
#include "correction/pass_plan.h"
#include "correction/testdata/nesting_switches.h"
#include "correction/value_bounds.h"

namespace {

using nesting_switches::Switch;
using nesting_switches::table_of;

TEST(CorrectionFrameGate, SeesTheSumOfAllSwitches) {
  EXPECT_TRUE(nesting_switches_sum_to_zero(table_of({})));
  // The entries are added, so 1 and -1 cancel and the table counts as zero although two switches
  // are set.
  EXPECT_TRUE(nesting_switches_sum_to_zero(table_of({{2, 4, 1}, {3, 4, -1}})));
  EXPECT_FALSE(nesting_switches_sum_to_zero(table_of({{5, 3, 1}})));
  EXPECT_FALSE(nesting_switches_sum_to_zero(table_of({{1, 1, -1}})));
  // The sum is 1 - 1 + 2 = 2.
  EXPECT_EQ(nesting_switch_sum(table_of({{1, 1, 1}, {3, 4, -1}, {5, 5, 2}})), 2.0f);
}

// The expected count is n_iterations + 1, and one more when the cross-switch sum is above 0: 3
// iterations with a sum of 2 give 3 + 1 + 1 = 5 passes. The sum adds columns 4 and 5 over the time
// scales, so a -1 can cancel a 1 and with it the extra pass.
TEST(CorrectionFramePassPlan, PassCountFollowsIterationsAndCrossSwitchSum) {
  const struct {
    std::vector<Switch> switches;
    int n_iterations, cross_sum, passes;
  } rows[] = {
      {{{1, 1, 1}}, 0, 0, 1},                         // bounds pass only
      {{{1, 1, 1}}, 3, 0, 4},                         // no correlation switches
      {{{2, 4, 1}}, 0, 1, 2},                         // the single correction pass is the extra
      {{{2, 4, 1}, {3, 5, 1}}, 3, 2, 5},              // iterations 1 to 4, the fourth extra
      {{{1, 3, 1}}, 2, 0, 3},                         // lag-1 autocorrelation is not counted
      {{{2, 4, -1}}, 2, -1, 3},                       // a -1 lowers the sum
      {{{2, 4, 1}, {4, 4, -1}}, 2, 0, 3},             // 1 and -1 cancel: no extra pass
      {{{2, 4, 1}, {4, 4, -1}, {5, 5, 1}}, 1, 1, 3},  // triannual lag-1 cross counts too
      {{{1, 4, 1}, {2, 5, 1}, {5, 4, 1}}, 1, 3, 3},   // every scale's cross switches count
      {{}, -1, 0, 0},                                 // no pass at all
  };
  for (const auto& row : rows) {
    // Both outputs start at a value that no row expects, so an output left unwritten fails the
    // test.
    int cross_sum = 99, passes = 99;
    plan_passes(table_of(row.switches), row.n_iterations, cross_sum, passes);
    EXPECT_EQ(cross_sum, row.cross_sum) << "iterations " << row.n_iterations;
    EXPECT_EQ(passes, row.passes) << "iterations " << row.n_iterations;
    for (int pass = 1; pass <= passes; ++pass) {
      // The extra pass is the last one, and exists just when the cross-switch sum is positive.
      EXPECT_EQ(is_extra_pass(pass, passes, cross_sum), row.cross_sum > 0 && pass == row.passes);
    }
  }
}

TEST(CorrectionFrameSwitches, CorrelationAndTriannualRows) {
  // Row 2 has switches set in columns 1 and 2, which do not count as correlation switches.
  EXPECT_FALSE(correlation_switched(table_of({{2, 1, 1}, {2, 2, 1}}), 2));
  EXPECT_TRUE(correlation_switched(table_of({{2, 4, -1}}), 2));  // -1 switches it on
  EXPECT_TRUE(correlation_switched(table_of({{3, 5, 1}}), 3));
  EXPECT_FALSE(correlation_switched(table_of({{3, 5, 1}}), 4));
  EXPECT_EQ(triannual_switched_on(table_of({})), 0);
  EXPECT_EQ(triannual_switched_on(table_of({{5, 4, -1}})), 0);  // a -1 does not count
  // The row sums to 0, yet the positive entry in column 2 is enough; the rule looks for a positive
  // switch and not at the sum.
  EXPECT_EQ(triannual_switched_on(table_of({{5, 4, -1}, {5, 2, 1}})), 1);
  EXPECT_EQ(triannual_switched_on(table_of({{4, 1, 1}})), 0);
}

TEST(CorrectionFrameClip, HighBoundFirstSoCrossedBoundsGiveTheLowOne) {
  RealMatrix low("low", {10, 1}), high("high", {10, 1});
  low(1, 1) = 0.0f;
  high(1, 1) = 10.0f;
  // The value 4.5 is first cut to the high bound 4 and then raised to the low bound 5. In the
  // opposite order it would end at 4.
  low(2, 1) = 5.0f;  // crossed bounds
  high(2, 1) = 4.0f;
  const struct {
    int period;
    float value, expected;
  } rows[] = {{1, 11.0f, 10.0f}, {1, -1.0f, 0.0f}, {1, 3.0f, 3.0f},
              {2, 4.5f, 5.0f},   {2, 9.0f, 5.0f},  {2, 1.0f, 5.0f}};
  for (const auto& row : rows) {
    EXPECT_EQ(clip_to_bounds(row.value, low, high, row.period, 1), row.expected) << row.value;
  }
}

TEST(CorrectionFrameBounds, WidenOnlyOutwardThenLimit) {
  RealMatrix low("low", {10, 2}), high("high", {10, 2});
  // The low bound starts far above and the high bound far below the data, so that the first value
  // replaces both.
  low.fill(100000.0f);
  high.fill(-100000.0f);
  // The bounds lie three times the last argument around the value: 10 - 3 * 1 = 7 and 10 + 3 * 1 =
  // 13.
  widen_bounds(low, high, 1, 1, 10.0f, 1.0f);  // the first value sets both bounds
  EXPECT_EQ(low(1, 1), 7.0f);
  EXPECT_EQ(high(1, 1), 13.0f);
  // The range 11 - 1.5 to 11 + 1.5 is 9.5 to 12.5, within 7 to 13.
  widen_bounds(low, high, 1, 1, 11.0f, 0.5f);  // inside: nothing moves
  // The range is 11 to 17: 11 does not undercut the low bound 7, while 17 exceeds the high bound
  // 13.
  widen_bounds(low, high, 1, 1, 14.0f, 1.0f);  // only the high bound moves
  EXPECT_EQ(low(1, 1), 7.0f);
  EXPECT_EQ(high(1, 1), 17.0f);
  EXPECT_EQ(low(2, 1), 100000.0f);  // other periods and variables alone
  EXPECT_EQ(high(1, 2), -100000.0f);
  RealVector lower_limit("lower_limit", {2}), upper_limit("upper_limit", {2});
  lower_limit(1) = 8.0f;
  upper_limit(1) = 20.0f;
  // The low bound 7 is raised to the limit 8; the high bound 17 already lies under the limit 20
  // and stays.
  limit_bounds(low, high, 1, 1, lower_limit, upper_limit);
  EXPECT_EQ(low(1, 1), 8.0f);
  EXPECT_EQ(high(1, 1), 17.0f);
}

TEST(CorrectionFrameBlocks, ThreeYearsPerBlockLastYearsInTheLastBlock) {
  const int expected[] = {1, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3};
  // The block is y / 3 rounded up and held at the block count: year 10 would open block 4 but
  // falls into block 3.
  for (int y = 1; y <= 11; ++y) EXPECT_EQ(block_of_year(y, 3), expected[y - 1]) << y;
  // A period of 50 years has 16 complete blocks; years 49 and 50 take block 16.
  const struct {
    int y, nblocks, block;
  } rows[] = {{1, 16, 1},   {2, 16, 1},   {3, 16, 1},   {4, 16, 2},    {6, 16, 2}, {7, 16, 3},
              {48, 16, 16}, {49, 16, 16}, {50, 16, 16}, {150, 50, 50}, {2, 0, 1}};  // raised to 1
  for (const auto& row : rows) EXPECT_EQ(block_of_year(row.y, row.nblocks), row.block) << row.y;
  // Real arithmetic: y / 3 + 0.99 rounds up for every year index of the capacity.
  for (int y = 1; y <= max_years; ++y) EXPECT_EQ(block_of_year(y, 50), (y + 2) / 3) << y;

  // A block needs three full years, so 2 years give none and 10 years give 3 with one year left
  // over.
  const struct { int nyears, blocks; } counts[] = {{0, 0}, {2, 0}, {3, 1}, {5, 1}, {9, 3}, {10, 3}};
  for (const auto& row : counts) EXPECT_EQ(complete_blocks(row.nyears), row.blocks) << row.nyears;
}

TEST(CorrectionFrameBlocks, BlockMeanAddsAsItsCoreDoes) {
  RealMatrix annual("annual", {1, 6});
  // The first block starts with 2^24, above which single precision cannot represent each integer;
  // the second block is small enough for both precisions to agree.
  const float years[] = {16777216.0f, 1.0f, 1.0f, 3.0f, 4.0f, 5.0f};
  for (int y = 1; y <= 6; ++y) annual(1, y) = years[y - 1];
  // In single precision each 1 added to 2^24 is lost; in double precision both count.
  EXPECT_EQ(block_mean(annual, 1, 1, BlockSum::double_precision), 5592406.0f);
  // The single-precision sum stays at 16777216, and a third of it rounds to 5592405.5 instead of
  // 5592406.
  EXPECT_EQ(block_mean(annual, 1, 1, BlockSum::single_precision), (float)(16777216.0 / 3.0));
  // The third argument is the first year of the block, so this averages years 4 to 6: (3 + 4 + 5)
  // / 3 = 4.
  EXPECT_EQ(block_mean(annual, 1, 4, BlockSum::double_precision), 4.0f);
  EXPECT_EQ(block_mean(annual, 1, 4, BlockSum::single_precision), 4.0f);
}

TEST(CorrectionFrameMeans, MonthMeanCountsValidDaysOnlyAndAMonthOfNoDaysIsZero) {
  DataArray daily("daily", {1, 1, max_months, max_days});
  daily(1, 1, 3, 1) = 1.0f;
  daily(1, 1, 3, 2) = -999.0f;  // missing
  daily(1, 1, 3, 3) = 2.0f;
  daily(1, 1, 3, 4) = -1000.0f;  // below the missing value: missing too
  // Days 1 and 3 are valid, so the sum 3 is divided by 2 and not by the month length 4.
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 4, -999.0f), 1.5f);
  // A month length of 0 gives 0, which differs from a month that has days but no valid one: that
  // gives missing_aggregate.
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 0, -999.0f), 0.0f);
  // A month without a valid day is a missing aggregate.
  daily(1, 1, 3, 1) = daily(1, 1, 3, 3) = -999.0f;
  EXPECT_EQ(month_mean(daily, 1, 1, 3, 4, -999.0f), missing_aggregate);
}

TEST(CorrectionFrameMeans, AMissingPartMakesTheSeasonYearAndBlockMissing) {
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
  // One missing month in year 2 must carry through its season and year to the block.
  monthly(1, 2, 7) = missing_aggregate;
  RealMatrix annual("annual", {1, 6});
  for (int y = 1; y <= 2; ++y) {
    // The seasonal means must be formed first, because year_mean reads them.
    season_means(1, y, monthly, 12, 4, months_in_season, season_months, seasonal);
    annual(1, y) = year_mean(1, y, seasonal, 4);
  }
  // Summer holds June, July and August: -5000 * 3 + 6 + 7 + 8.
  EXPECT_EQ(seasonal(1, 1, 3), (float)((-15000.0 + 21.0) / 3.0));
  EXPECT_EQ(seasonal(1, 2, 3), missing_aggregate);  // July is missing
  EXPECT_EQ(seasonal(1, 2, 2), (float)((-15000.0 + 12.0) / 3.0));
  EXPECT_NE(annual(1, 1), missing_aggregate);
  EXPECT_EQ(annual(1, 2), missing_aggregate);
  // Year 3 is valid, which leaves year 2 as the sole missing part of the block.
  annual(1, 3) = 1.0f;
  for (BlockSum sum : {BlockSum::double_precision, BlockSum::single_precision}) {
    EXPECT_EQ(block_mean(annual, 1, 1, sum), missing_aggregate);
    annual(1, 2) = 4.0f;
    EXPECT_NE(block_mean(annual, 1, 1, sum), missing_aggregate);
    // Restores the gap so that the second summation mode starts from the same state.
    annual(1, 2) = missing_aggregate;
  }
}

TEST(CorrectionFrameThreshold, DryValuesKeepTheirValueWetValuesStayWet) {
  const struct {
    float x, f, expected;
  } rows[] = {
      {0.5f, 3.0f, 1.0f},                           // dry: unscaled
      {0.0f, 3.0f, 1.0f},                           // zero is dry
      {-0.5f, 2.0f, 2.0f},                          // negative keeps its factor
      {-0.5f, 0.3f, 0.3f},                          //
      {2.0f, 0.4f, (float)(1.0 / 2.0 * 1.001f)},    // would fall below t
      {2.0f, 0.3f, (float)(1.0 / 2.0 * 1.001f)},    //
      {1.0f, 0.5f, (float)(1.0 * (double)1.001f)},  // at the threshold is wet
      {1.0f, 0.3f, (float)(1.0 * (double)1.001f)},  //
      {2.0f, 0.6f, 0.6f},                           // stays above t
      {5.0f, 0.3f, 0.3f},                           //
      {4.0f, 0.25f, 0.25f},                         // lands exactly on t
  };
  for (const auto& row : rows) {
    EXPECT_EQ(threshold_factor(row.x, row.f, 1.0f), row.expected) << row.x << " " << row.f;
  }
  // With a threshold of 1, 2 * 0.3 = 0.6 would turn a wet value dry. The factor becomes 1 / 2 *
  // 1.001 = 0.5005, and the scaled value lands at 1.001, just above the threshold.
  EXPECT_EQ((float)(2.0 * threshold_factor(2.0f, 0.3f, 1.0f)), 1.001f);
}

TEST(CorrectionFrameMeans, SeasonsDivideByTheirListLengthYearsBySeasonCount) {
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
  // Month m holds 10 * m, so winter is (120 + 10 + 20) / 3 = 50.
  for (int m = 1; m <= 12; ++m) monthly(1, 1, m) = 10.0f * m;
  season_means(1, 1, monthly, 12, 3, months_in_season, season_months, seasonal);
  EXPECT_EQ(seasonal(1, 1, 1), 50.0f);  // December of the same year
  EXPECT_EQ(seasonal(1, 1, 2), 15.0f);  // March only, / 2
  // April to November hold 40 to 110, a sum of 600 over 8 months.
  EXPECT_EQ(seasonal(1, 1, 3), 75.0f);
  // Seasons weigh equally whatever their length: 140 / 3 is about 46.7, while the mean of the
  // twelve months would be 65.
  EXPECT_EQ(year_mean(1, 1, seasonal, 3), (float)((50.0 + 15.0 + 75.0) / 3));
}

TEST(CorrectionFrameChecks, SettingsOutsideTheCapacitiesEndTheRun) {
  IntVector months_in_season("months_in_season", {max_months});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  EXPECT_RUN_ENDS(check_years("nyears_obs_cal", max_years + 1),
                  "nyears_obs_cal = 151 is outside 0 to 150");
  // The season count is refused before the still unfilled tables matter.
  EXPECT_RUN_ENDS(check_seasons(max_seasons + 1, 12, months_in_season, season_months),
                  "number of seasons");
  season_months(1, 1) = 1;
  months_in_season(1) = 1;
  // January is the one month listed, so the check stops at month 2.
  EXPECT_RUN_ENDS(check_seasons(1, 2, months_in_season, season_months),
                  "month 2 belongs to no season");
  for (int m = 1; m <= 12; ++m) season_months(1, m) = m;
  months_in_season(1) = 12;
  EXPECT_RUN_ENDS(check_seasons(2, 12, months_in_season, season_months), "season 2 has no months");
  // The capacity itself is still accepted; the limit is inclusive.
  check_years("nyears_model_cal", max_years);
  check_seasons(1, 12, months_in_season, season_months);
  EXPECT_EQ(check_core_settings(2, 3, 7, 5, 1, 12, months_in_season, season_months), 7);
  for (int nvar : {0, -1, max_vars + 1}) {
    EXPECT_RUN_ENDS(check_core_settings(nvar, 3, 7, 5, 1, 12, months_in_season, season_months),
                    "number of variables -?[0-9]+ is outside 1 to 30");
  }
}

}  // namespace
