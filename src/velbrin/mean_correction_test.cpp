/*
 * Runs correct_mean on small hand-filled series and compares the working series with shifts worked
 * out by hand. The fixture allocates the core state anew for each test, and its run method builds
 * the settings and pass position for one scale and period. Core state persists between runs within
 * a test, which lets the monthly test carry calibration means into the validation period.
 */
#include "velbrin/mean_correction.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

class MeanCorrection : public testing::Test {
 protected:
  void SetUp() override {
    allocate_core_state(1, 4);
    DAY(days_in_month, max_months);
    bound_low.fill(-100.0f);
    bound_high.fill(100.0f);
  }

  // Period 1 has 4 years, period 2 has 3.
  void run(int time_scale, int period, int data_kind = 0) {
    // The settings are rebuilt in each call, so a switch that a test changes between two runs
    // takes effect in the next one.
    CoreSettings s;
    s.nvar = 1;
    s.data_kind = data_kind;
    s.missing_value = -999.0f;
    s.nseasons = 4;
    s.nesting_table = nesting_table;
    s.nyears_model_cal = 4;
    s.base_year_model_cal = 1999;
    s.nyears_model_val = 3;
    s.base_year_model_val = 2003;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    // Length and base year must match the model settings above. Year index y stands for base year
    // + y, so index 1 of period 1 is 2000.
    const PassPosition at{2, period, period == 1 ? 4 : 3, period == 1 ? 1999 : 2003, false};
    correct_mean(s, at, time_scale);
  }

  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
};

TEST_F(MeanCorrection, DailyShiftByCalendarDayAndClip) {
  nesting_table(1, 1) = -1;  // any non-zero switch runs the step
  cal_stats_day.mean(1, 2, 29) = 1.0f, obs_stats_day.mean(1, 2, 29) = 3.0f;
  cal_stats_day.mean(1, 7, 1) = 0.0f, obs_stats_day.mean(1, 7, 1) = 50.0f;
  working_copy(1, 1, 2, 29) = 5.0f;    // 2000 is a leap year
  working_copy(1, 2, 2, 29) = 5.0f;    // 2001 has no February 29
  working_copy(1, 3, 7, 1) = 60.0f;    // clipped to 100
  working_copy(1, 4, 7, 1) = -999.0f;  // a missing value stays missing, unshifted and unclipped
  run(1, 1);
  EXPECT_EQ(working_day(1, 1, 2, 29), 7.0f);
  // The date does not exist in 2001, so its slot is expected to hold 0, neither the input 5 nor
  // the shifted 7.
  EXPECT_EQ(working_day(1, 2, 2, 29), 0.0f);
  EXPECT_EQ(working_day(1, 3, 7, 1), 100.0f);
  EXPECT_EQ(working_day(1, 4, 7, 1), -999.0f);

  nesting_table(1, 1) = 0;
  working_copy(1, 1, 2, 29) = 9.0f;
  run(1, 1);
  // With the switch at 0 the new input 9 is not read: the result stays at 7 from the first run,
  // where a shift would have given 11.
  EXPECT_EQ(working_day(1, 1, 2, 29), 7.0f);
}

TEST_F(MeanCorrection, MonthlyCalibrationMeanFromThePeriodsAggregate) {
  nesting_table(2, 1) = 2;
  for (int y = 1; y <= 4; ++y) {
    for (int m = 1; m <= 12; ++m) {
      // Both arrays get the same values because the calibration mean comes from aggregate_month
      // while the shift changes working_month in place.
      aggregate_month(1, y, m) = working_month(1, y, m) = (float)(10 * y + m);
      obs_stats_month.mean(1, m) = 200.0f;
    }
  }
  run(2, 1);  // calibration mean 25 + m; daily data: not clipped
  EXPECT_EQ(cal_stats_month.mean(1, 3), 28.0f);
  // March of year 1 is 13, and 13 - 28 + 200 = 185, above the upper bound of 100 and still kept.
  EXPECT_EQ(working_month(1, 1, 3), 185.0f);
  EXPECT_EQ(working_month(1, 4, 3), 215.0f);

  // The validation period is shifted by the same amount, whatever its own mean.
  for (int m = 1; m <= 12; ++m) aggregate_month(1, 1, m) = working_month(1, 1, m) = 0.0f;
  run(2, 2);
  EXPECT_EQ(cal_stats_month.mean(1, 3), 28.0f);
  EXPECT_EQ(working_month(1, 1, 3), 172.0f);

  // The previous run left 172 here, so the input is set back to 0 before the next shift.
  for (int m = 1; m <= 12; ++m) working_month(1, 1, m) = 0.0f;
  run(2, 2, 1);  // monthly data: clipped
  EXPECT_EQ(working_month(1, 1, 3), 100.0f);
}

TEST_F(MeanCorrection, CoarseScalesGiveTheCalibrationPeriodTheObservedMean) {
  for (int t = 3; t <= 5; ++t) nesting_table(t, 1) = 1;
  for (int y = 1; y <= 4; ++y) {
    for (int s = 1; s <= 4; ++s) aggregate_season(1, y, s) = (float)(y * s);
    aggregate_year(1, y) = (float)y;
  }
  for (int s = 1; s <= 4; ++s) obs_stats_season.mean(1, s) = 1.0f;
  obs_stats_year.mean(1) = -3.0f;
  obs_stats_triannual.mean(1) = 7.0f;
  aggregate_triannual(1, 1) = 2.0f;
  // The run method does not set the block count, so the triannual case needs it set here.
  n_blocks_model = 1;
  run(3, 1);
  run(4, 1);
  run(5, 1);
  EXPECT_EQ(working_season(1, 2, 3), 6.0f - 7.5f + 1.0f);  // season 3 mean 2.5 * 3
  EXPECT_EQ(working_year(1, 4), 4.0f - 2.5f - 3.0f);
  // With a single block the calibration mean is the value itself: 2 - 2 + 7 = 7.
  EXPECT_EQ(working_triannual(1, 1), 7.0f);
  float sum = 0.0f;
  for (int y = 1; y <= 4; ++y) sum += working_year(1, y);
  // The four years become -4.5, -3.5, -2.5 and -1.5, which add up to -12. Halves are exact in
  // float, so the comparison needs no tolerance.
  EXPECT_EQ(sum / 4.0f, -3.0f);
}

}  // namespace
