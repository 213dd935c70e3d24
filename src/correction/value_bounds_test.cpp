/*
 * Checks the clipping order, the widening and limiting of the bounds, and the scales at which each
 * rule clips. Bounds are set by hand or grown from a few values, and results are compared exactly,
 * which the small whole and half numbers used here allow.
 */
#include "correction/value_bounds.h"

#include <gtest/gtest.h>

#include "common/codes.h"
#include "common/dimension.h"

namespace {

TEST(Clip, HighBoundFirstSoCrossedBoundsGiveTheLowOne) {
  RealMatrix low("low", {10, 1}), high("high", {10, 1});
  low(1, 1) = 0.0f;
  high(1, 1) = 10.0f;
  low(2, 1) = 5.0f;  // crossed bounds
  high(2, 1) = 4.0f;
  // In period 2 the value 4.5 is first lowered to 4 and then raised to 5; testing the low bound
  // first would end at 4 instead.
  const struct {
    int period;
    float value, expected;
  } rows[] = {{1, 11.0f, 10.0f}, {1, -1.0f, 0.0f}, {1, 3.0f, 3.0f},
              {2, 4.5f, 5.0f},   {2, 9.0f, 5.0f},  {2, 1.0f, 5.0f}};
  for (const auto& row : rows) {
    EXPECT_EQ(clip_to_bounds(row.value, low, high, row.period, 1), row.expected) << row.value;
  }
}

TEST(Bounds, WidenOnlyOutwardThenLimit) {
  RealMatrix low("low", {10, 2}), high("high", {10, 2});
  low.fill(100000.0f);
  high.fill(-100000.0f);
  widen_bounds(low, high, 1, 1, 10.0f, 1.0f);  // the first value sets both bounds
  EXPECT_EQ(low(1, 1), 7.0f);
  EXPECT_EQ(high(1, 1), 13.0f);
  // 11 plus and minus 1.5 spans 9.5 to 12.5, within the 7 to 13 already held.
  widen_bounds(low, high, 1, 1, 11.0f, 0.5f);  // inside: nothing moves
  // 14 plus and minus 3 spans 11 to 17, so 13 grows to 17 while 7 stays.
  widen_bounds(low, high, 1, 1, 14.0f, 1.0f);  // only the high bound moves
  EXPECT_EQ(low(1, 1), 7.0f);
  EXPECT_EQ(high(1, 1), 17.0f);
  EXPECT_EQ(low(2, 1), 100000.0f);  // other periods and variables alone
  EXPECT_EQ(high(1, 2), -100000.0f);
  RealVector lower_limit("lower_limit", {2}), upper_limit("upper_limit", {2});
  lower_limit(1) = 8.0f;
  upper_limit(1) = 20.0f;
  // With nvar 1 just the first variable is limited: its low bound rises from 7 to 8, and its high
  // bound of 17 is already under 20.
  limit_bounds(low, high, 1, 1, lower_limit, upper_limit);
  EXPECT_EQ(low(1, 1), 8.0f);
  EXPECT_EQ(high(1, 1), 17.0f);
}

TEST(ClipRule, EachCoreClipsItsOwnScales) {
  const struct {
    int time_scale, data_kind;
    bool finest, askarn, velbrin;
  } rows[] = {
      {TimeScale::daily, 0, true, true, true},       {TimeScale::monthly, 0, false, false, false},
      {TimeScale::monthly, 1, true, true, true},     {TimeScale::seasonal, 0, false, false, true},
      {TimeScale::seasonal, 1, false, false, true},  {TimeScale::annual, 1, false, false, true},
      {TimeScale::triannual, 0, false, false, true},
  };
  for (const auto& row : rows) {
    // Adds the scale and data kind to a failure message, since all rows share the same
    // expectations.
    SCOPED_TRACE(testing::Message() << "scale " << row.time_scale << ", kind " << row.data_kind);
    EXPECT_EQ(finest_scale(row.time_scale, row.data_kind), row.finest);
    EXPECT_EQ(clips_at(row.time_scale, row.data_kind, ClipScales::finest_only), row.askarn);
    EXPECT_EQ(clips_at(row.time_scale, row.data_kind, ClipScales::all_but_monthly_of_daily_data),
              row.velbrin);
  }
  RealMatrix low("low", {10, 1}), high("high", {10, 1});
  low(2, 1) = 1.0f;
  high(2, 1) = 2.0f;
  // The outer parentheses keep the commas inside the braces from splitting the macro's arguments.
  // With clip set, 5 drops to the high bound 2; without it, 5 passes through.
  EXPECT_EQ((StepBounds{low, high, 2, true}(5.0f, 1)), 2.0f);
  EXPECT_EQ((StepBounds{low, high, 2, false}(5.0f, 1)), 5.0f);
}

}  // namespace
