/*
 * Checks the combination step by filling the shared core arrays by hand, running
 * combine_and_write_back and reading the model arrays it rewrites in place. The fixture starts
 * with wide bounds, zero model values and ratios of 1, so a test sets only the series that matter
 * to it. Expected values repeat the order of double arithmetic and float narrowing, because
 * EXPECT_EQ compares floats exactly.
 */
#include "askarn/combination.h"

#include <gtest/gtest.h>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/data.h"
#include "common/dimension.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

constexpr float missing = -999.0f;

class AskarnCombination : public testing::Test {
 protected:
  void SetUp() override {
    // Runs first, so that the values assigned below are the ones in force when a test starts.
    set_up_daily_pass(2, 50, missing);
    CoreSettings& s = settings;
    s.threshold.fill(1.0e-8f);
    s.threshold_switch.fill(0);
    s.season_months.fill(0);
    s.nseasons = 4;
    standard_seasons::set(s.months_in_season, s.season_months);
    model_cal.fill(0.0f);
    model_val.fill(0.0f);
    low_bound.fill(-100.0f);
    high_bound.fill(100.0f);
    triannual_on = 1;
    nblocks_period = 3;
    period = 1;
    nyears_period = 10;
    // Year index y stands for 1999 + y, so index 1 is the year 2000.
    base_year_period = 1999;
  }

  // Ratios for January 5 of year index y, variable 1: daily 2, monthly 1.5, seasonal 0.5,
  // annual 3, triannual (block) 1.25. Every other uncorrected value stays 0 (ratio 1).
  void set_ratios(int y, int block) {
    // Divisor first, then dividend: the pairs give 2/1, 3/2, 2/4, 3/1 and, for the block, 5/4.
    series_daily_raw(1, y, 1, 5) = 1.0f, series_daily_corrected(1, y, 1, 5) = 2.0f;
    series_monthly_raw(1, y, 1) = 2.0f, series_monthly_corrected(1, y, 1) = 3.0f;
    series_seasonal_raw(1, y, 1) = 4.0f, series_seasonal_corrected(1, y, 1) = 2.0f;
    series_annual_raw(1, y) = 1.0f, series_annual_corrected(1, y) = 3.0f;
    series_triannual_raw(1, block) = 4.0f, series_triannual_corrected(1, block) = 5.0f;
  }
};

TEST_F(AskarnCombination, FactorIsTheProductOfTheFiveRatios) {
  // Year 4 belongs to block 2, since (4 - 1) / 3 + 1 = 2 in integer arithmetic.
  set_ratios(4, 2);
  model_cal(1, 4, 1, 5) = 1.0f;
  model_cal(1, 4, 1, 6) = 7.0f;  // daily uncorrected 0: daily ratio 1
  combine_and_write_back(settings, at());
  // The coarse product is 2.8125, so January 5 ends at 5.625 and January 6, with a daily ratio of
  // 1, at 19.6875.
  const double coarse = 1.25 * 3.0 * 0.5 * 1.5;
  EXPECT_EQ(model_cal(1, 4, 1, 5), (float)(1.0 * (float)(coarse * 2.0)));
  EXPECT_EQ(model_cal(1, 4, 1, 6), (float)(7.0 * (float)coarse));
  EXPECT_EQ(model_cal(2, 4, 1, 5), 0.0f);  // variable 2: all ratios 1, value 0 stays 0
}

TEST_F(AskarnCombination, TriannualRatioOnlyWithTheScaleOnAndACompleteBlock) {
  const struct {
    int triannual_on, nblocks;
    double triannual;
  } rows[] = {{1, 3, 1.25}, {0, 3, 1.0}, {1, 0, 1.0}};
  for (const auto& row : rows) {
    triannual_on = row.triannual_on;
    nblocks_period = row.nblocks;
    set_ratios(2, 1);
    // Reset for each row, since the step writes its result over the input; otherwise the second
    // row would start from 5.625.
    model_cal(1, 2, 1, 5) = 1.0f;
    combine_and_write_back(settings, at());
    // Gives 5.625 with the block ratio and 4.5 without it.
    EXPECT_EQ(model_cal(1, 2, 1, 5), (float)(row.triannual * 3.0 * 0.5 * 1.5 * 2.0))
        << row.triannual_on << " " << row.nblocks;
  }
}

TEST_F(AskarnCombination, YearsOfADroppedBlockTakeTheLastCompleteBlock) {
  nyears_period = 11;  // blocks 1..3; years 10 and 11 use block 3
  series_triannual_raw(1, 3) = 2.0f, series_triannual_corrected(1, 3) = 3.0f;
  series_triannual_raw(1, 4) = 2.0f, series_triannual_corrected(1, 4) = 9.0f;  // stale: unread
  // Plain division would put year 11 in block 4; held at block 3 it takes 3/2 and ends at 3, where
  // the stale block would give 9.
  model_cal(1, 11, 6, 1) = 2.0f;
  model_cal(1, 9, 6, 1) = 2.0f;
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 11, 6, 1), 3.0f);
  EXPECT_EQ(model_cal(1, 9, 6, 1), 3.0f);
}

TEST_F(AskarnCombination, MissingValuesBecomeTheMissingValueAndSkipEverything) {
  set_ratios(1, 1);
  model_cal(1, 1, 1, 5) = missing;
  model_cal(1, 1, 1, 6) = -2000.0f;
  // A low bound of 0 would lift -999 to 0 if missing values were clamped, so this shows that they
  // bypass the bounds too.
  low_bound.fill(0.0f);
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 1, 1, 5), missing);
  EXPECT_EQ(model_cal(1, 1, 1, 6), missing);
}

// The crossed bounds reveal the order: 0.5 passes the high bound of 1 and is then lifted to 2,
// while clamping low first would end at 1.
TEST_F(AskarnCombination, ClampsHighThenLowWithThePeriodsBounds) {
  const struct {
    float low, high, w, expected;
  } rows[] = {
      {-1.0f, 1.0f, 5.0f, 1.0f},    // above high
      {-1.0f, 1.0f, -5.0f, -1.0f},  // below low
      {-1.0f, 1.0f, 0.5f, 0.5f},    // inside
      {2.0f, 1.0f, 0.5f, 2.0f},     // crossed bounds end at low
      {2.0f, 1.0f, 5.0f, 2.0f},
      {0.5f, 1.0f, 0.0f, 0.5f},  // a 0 stays 0 under ratios, then meets the bounds
  };
  for (const auto& row : rows) {
    // Period 2 makes the step work on model_val and on row 2 of the bounds.
    period = 2;
    low_bound(2, 1) = row.low, high_bound(2, 1) = row.high;
    low_bound(1, 1) = -100.0f, high_bound(1, 1) = 100.0f;  // period 1's bounds must not apply
    model_val(1, 3, 3, 3) = row.w;
    combine_and_write_back(settings, at());
    EXPECT_EQ(model_val(1, 3, 3, 3), row.expected) << row.w;
  }
}

TEST_F(AskarnCombination, ThresholdRuleThenClamping) {
  CoreSettings& s = settings;
  s.threshold_switch(1) = 1;
  s.threshold(1) = 1.0f;
  // Monthly ratio 0.3 on every day of March, year 1.
  series_monthly_raw(1, 1, 3) = 10.0f, series_monthly_corrected(1, 1, 3) = 3.0f;
  // With threshold 1 and factor 0.3, 0.5 is already below the threshold and stays; 2 would drop to
  // 0.6, so its factor becomes 1.001 / 2 and it lands just above 1; 5 gives 1.5; -0.5 is scaled
  // plainly to -0.15.
  const float w[4] = {0.5f, 2.0f, 5.0f, -0.5f};
  for (int d = 1; d <= 4; ++d) model_cal(1, 1, 3, d) = w[d - 1];
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 1, 3, 1), 0.5f);
  EXPECT_EQ(model_cal(1, 1, 3, 2), (float)(2.0 * (float)(1.0 / 2.0 * (double)1.001f)));
  EXPECT_EQ(model_cal(1, 1, 3, 3), (float)(5.0 * 0.3f));
  EXPECT_EQ(model_cal(1, 1, 3, 4), (float)(-0.5 * 0.3f));
  // A high bound below the threshold still clamps a wet value.
  high_bound(1, 1) = 0.8f;
  // The threshold rule again yields about 1.001, and the clamp, coming last, takes it down to 0.8.
  model_cal(1, 1, 3, 2) = 2.0f;
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 1, 3, 2), 0.8f);
}

TEST_F(AskarnCombination, MonthlyDataVisitDaySlotOneWithADailyRatioOfOne) {
  // Slot 1 becomes 2 * 1.5 = 3; applying the daily ratio of 5 as well would give 15.
  settings.data_kind = 1;
  series_daily_raw(1, 1, 1, 1) = 1.0f, series_daily_corrected(1, 1, 1, 1) = 5.0f;  // not read
  series_monthly_raw(1, 1, 1) = 2.0f, series_monthly_corrected(1, 1, 1) = 3.0f;
  model_cal(1, 1, 1, 1) = 2.0f;
  model_cal(1, 1, 1, 2) = -5000.0f;  // not visited: not raised to missing_value
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 1, 1, 1), 3.0f);
  EXPECT_EQ(model_cal(1, 1, 1, 2), -5000.0f);
}

TEST_F(AskarnCombination, SlotsBeyondTheMonthLengthKeepTheirContents) {
  // Year index 2 is 2001: February has 28 days.
  model_cal(1, 2, 2, 29) = -5000.0f;
  // -5000 lies below the missing value, so a visit to the slot shows up as a rewrite to -999.
  model_cal(1, 2, 2, 28) = -5000.0f;
  model_cal(1, 1, 2, 29) = -5000.0f;  // 2000: leap year, visited
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 2, 2, 29), -5000.0f);
  EXPECT_EQ(model_cal(1, 2, 2, 28), missing);
  EXPECT_EQ(model_cal(1, 1, 2, 29), missing);
}

TEST_F(AskarnCombination, NegativeZeroUncorrectedValueCountsAsZero) {
  // -0.0 compares equal to 0, so the ratio is 1; dividing by it would give minus infinity, which
  // the clamp would turn into -100.
  series_annual_raw(1, 1) = -0.0f, series_annual_corrected(1, 1) = 4.0f;
  model_cal(1, 1, 5, 5) = 3.0f;
  combine_and_write_back(settings, at());
  EXPECT_EQ(model_cal(1, 1, 5, 5), 3.0f);
}

}  // namespace
