#include "velbrin/combination.h"

#include <gtest/gtest.h>

#include "common/data.h"
#include "common/dimension.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

constexpr float missing = -999.0f;

class Combination : public testing::Test {
 protected:
  void SetUp() override {
    allocate_core_state(2, 10);
    DAY(days_in_month, max_months);
    model_cal.fill(0.0f);
    standard_seasons::set(months_in_season, season_months);
    bound_low.fill(-100.0f);
    bound_high.fill(100.0f);
    triannual_on = 1;
    n_blocks_model = 3;
  }

  void combine(int data_kind = 0) {
    CoreSettings s;
    s.nvar = 2;
    s.data_kind = data_kind;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    s.months_in_season = months_in_season;
    s.season_months = season_months;
    s.nseasons = 4;
    s.missing_value = missing;
    s.threshold = threshold;
    s.threshold_switch = threshold_switch;
    combine_and_write_back(s, {2, 1, 10, 1999, false});
  }

  // Ratio 2 daily, 1.5 monthly, 0.5 seasonal, 3 annual and 1.25 triannual for January of year
  // index y, day 5, variable 1; every other reference stays 0 (ratio 1).
  void set_ratios(int y, int block) {
    working_copy(1, y, 1, 5) = 1.0f, working_day(1, y, 1, 5) = 2.0f;
    aggregate_month(1, y, 1) = 2.0f, working_month(1, y, 1) = 3.0f;
    aggregate_season(1, y, 1) = 4.0f, working_season(1, y, 1) = 2.0f;
    aggregate_year(1, y) = 1.0f, working_year(1, y) = 3.0f;
    aggregate_triannual(1, block) = 4.0f, working_triannual(1, block) = 5.0f;
  }

  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector months_in_season{"months_in_season", {max_months}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
};

TEST_F(Combination, FactorIsTheProductOfTheFiveRatios) {
  set_ratios(4, 2);
  model_cal(1, 4, 1, 5) = 2.0f;
  model_cal(1, 4, 1, 6) = 7.0f;  // daily reference 0: daily ratio 1
  model_cal(1, 7, 6, 1) = 7.0f;  // every reference 0
  combine();
  EXPECT_EQ(model_cal(1, 4, 1, 5), (float)(2.0 * (float)(1.25 * 3.0 * 0.5 * 1.5 * 2.0)));
  EXPECT_EQ(model_cal(1, 4, 1, 6), (float)(7.0 * (float)(1.25 * 3.0 * 0.5 * 1.5)));
  EXPECT_EQ(model_cal(1, 7, 6, 1), 7.0f);
}

TEST_F(Combination, TriannualRatioNeedsTriannualOnAndABlock) {
  set_ratios(10, 3);  // year 10 lies in no block and takes block 3
  model_cal(1, 10, 1, 5) = 1.0f;
  combine();
  EXPECT_EQ(model_cal(1, 10, 1, 5), 5.625f);

  model_cal(1, 10, 1, 5) = 1.0f;
  triannual_on = 0;
  combine();
  EXPECT_EQ(model_cal(1, 10, 1, 5), 4.5f);

  model_cal(1, 10, 1, 5) = 1.0f;
  triannual_on = 1;
  n_blocks_model = 0;  // a period without a complete block
  combine();
  EXPECT_EQ(model_cal(1, 10, 1, 5), 4.5f);
}

TEST_F(Combination, MissingValuesAreWrittenBackAsMissingValue) {
  model_cal(1, 1, 3, 3) = -5000.0f;
  model_cal(2, 1, 3, 3) = missing;
  combine();
  EXPECT_EQ(model_cal(1, 1, 3, 3), missing);
  EXPECT_EQ(model_cal(2, 1, 3, 3), missing);
}

TEST_F(Combination, ClampsHighThenLow) {
  set_ratios(4, 2);
  model_cal(1, 4, 1, 5) = 50.0f;  // 281.25 before the clamp
  combine();
  EXPECT_EQ(model_cal(1, 4, 1, 5), 100.0f);

  bound_low(1, 2) = 5.0f, bound_high(1, 2) = 4.0f;  // crossed bounds
  model_cal(2, 4, 1, 6) = 4.5f;
  model_cal(2, 4, 1, 7) = 1.0f;
  combine();
  EXPECT_EQ(model_cal(2, 4, 1, 6), 5.0f);
  EXPECT_EQ(model_cal(2, 4, 1, 7), 5.0f);
}

TEST_F(Combination, ThresholdRuleBeforeTheClamp) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  // Seasonal ratio 0.1 for every January day of year 2.
  aggregate_season(1, 2, 1) = 10.0f, working_season(1, 2, 1) = 1.0f;
  model_cal(1, 2, 1, 1) = 0.5f;   // dry: unscaled
  model_cal(1, 2, 1, 2) = 2.0f;   // wet, would become 0.2
  model_cal(1, 2, 1, 3) = 20.0f;  // wet, becomes 2
  combine();
  EXPECT_EQ(model_cal(1, 2, 1, 1), 0.5f);
  EXPECT_EQ(model_cal(1, 2, 1, 2), (float)(2.0 * (float)(1.0 / 2.0 * 1.001f)));
  EXPECT_EQ(model_cal(1, 2, 1, 3), 2.0f);

  bound_high(1, 1) = 1.0005f;  // the clamp can still take a wet value under the threshold
  model_cal(1, 2, 1, 2) = 2.0f;
  combine();
  EXPECT_EQ(model_cal(1, 2, 1, 2), 1.0005f);
}

TEST_F(Combination, MonthlyDataWriteDaySlotOneWithoutDailyRatio) {
  set_ratios(4, 2);
  working_copy(1, 4, 1, 1) = 1.0f, working_day(1, 4, 1, 1) = 9.0f;  // ignored
  model_cal(1, 4, 1, 1) = 1.0f;
  model_cal(1, 4, 1, 2) = -5000.0f;  // outside the monthly calendar: untouched
  combine(1);
  EXPECT_EQ(model_cal(1, 4, 1, 1), (float)(1.25 * 3.0 * 0.5 * 1.5));
  EXPECT_EQ(model_cal(1, 4, 1, 2), -5000.0f);
}

}  // namespace
