/*
 * Checks the four steps that coarsen a corrected series: days to months, months to seasons,
 * seasons to years and years to three-year blocks. Each test writes the corrected series of the
 * finer scale, runs one step alone and reads the coarser series back, so no test depends on the
 * result of another step. Settings, period position and series are shared state outside the
 * fixture, which sets the switches, calendars, seasons and period again before each test. Expected
 * values are compared exactly, so they are worked out with matching precision or chosen to be
 * exact.
 */
#include "askarn/aggregation.h"

#include <gtest/gtest.h>

#include "askarn/core_state.h"
#include "askarn/test_state.h"
#include "common/dimension.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"

namespace {

using namespace askarn;
using namespace askarn_testing;

// Common start: period 1, eight years, standard calendar, daily data and four seasons. A test
// changes only what its case needs.
class AskarnAggregation : public testing::Test {
 protected:
  void SetUp() override {
    allocate_core_state(2, 8);
    settings.nvar = 2;
    settings.data_kind = 0;
    settings.months_per_year = 12;
    settings.calendar_switch.fill(0);
    settings.month_length_table.fill(0);
    settings.season_months.fill(0);
    settings.months_in_season.fill(0);
    settings.nseasons = 4;
    standard_seasons::set(settings.months_in_season, settings.season_months);
    period = 1;
    nyears_period = 8;
    base_year_period = 1999;  // year index 1 is 2000, a leap year
  }
};

TEST_F(AskarnAggregation, MonthIsTheMeanOfTheValidDaysOfItsLength) {
  // February 2000 (leap, standard calendar): 29 slots, the missing day left out.
  settings.missing_value = -999.0f;
  for (int d = 1; d <= 31; ++d) series_daily_corrected(1, 1, 2, d) = (float)d;
  series_daily_corrected(1, 1, 2, 3) = -999.0f;
  // February 2001: 28 slots.
  for (int d = 1; d <= 31; ++d) series_daily_corrected(1, 2, 2, d) = 2.0f;
  series_daily_corrected(1, 2, 2, 29) = 1000.0f;  // beyond the month: not read
  aggregate_months(settings, at());

  // Adds in single precision in ascending day order, as the aggregation does, and divides in
  // double, so that exact equality can hold. Days 1 to 29 without day 3 sum to 432, and 432 / 28
  // valid days is about 15.43.
  float sum = 0.0f;
  for (int d = 1; d <= 29; ++d) sum += d == 3 ? 0.0f : (float)d;
  EXPECT_EQ(series_monthly_raw(1, 1, 2), (float)((double)sum / 28));
  EXPECT_EQ(series_monthly(1, 1, 2), series_monthly_raw(1, 1, 2));
  EXPECT_EQ(series_monthly_corrected(1, 1, 2), series_monthly_raw(1, 1, 2));
  EXPECT_EQ(series_monthly_raw(1, 2, 2), 2.0f);
}

TEST_F(AskarnAggregation, OwnCalendarTakesTheTableLengthWhateverTheYear) {
  settings.calendar_switch(1) = 1;
  for (int m = 1; m <= 12; ++m) settings.month_length_table(m, 1) = 30;
  // Slot 31 holds 100, so reading one day past the table's 30 would lift the mean from 1 to about
  // 4.2.
  for (int d = 1; d <= 31; ++d) series_daily_corrected(1, 1, 2, d) = d <= 30 ? 1.0f : 100.0f;
  aggregate_months(settings, at());
  EXPECT_EQ(series_monthly_raw(1, 1, 2), 1.0f);
}

TEST_F(AskarnAggregation, MonthOfNoDaysAggregatesToZero) {
  // An own calendar whose table is all zero, which the control file refuses: the month still
  // aggregates to a finite 0.
  settings.calendar_switch(1) = 1;
  for (int d = 1; d <= 31; ++d) series_daily_corrected(1, 1, 2, d) = 5.0f;
  aggregate_months(settings, at());
  EXPECT_EQ(series_monthly_raw(1, 1, 2), 0.0f);
  EXPECT_EQ(series_monthly_corrected(1, 1, 2), 0.0f);
}

TEST_F(AskarnAggregation, MonthlyDataTakeDaySlotOne) {
  settings.data_kind = 1;
  series_daily_corrected(2, 3, 7, 1) = 4.5f;
  // Averaging this slot in would give 52.25 instead of 4.5.
  series_daily_corrected(2, 3, 7, 2) = 100.0f;
  aggregate_months(settings, at());
  EXPECT_EQ(series_monthly_raw(2, 3, 7), 4.5f);
}

TEST_F(AskarnAggregation, SeasonDividesByItsListLengthNotByTheMonthsItGot) {
  // Season 1 lists 1, 2, 3, 12; season 2 lists 3, 4, 5, 6 (3 belongs to season 1); season 3 has
  // six entries 7..12 but a list length of 5, so its 12 is never seen.
  settings.nseasons = 3;
  settings.season_months.fill(0);
  const int lists[3][6] = {{1, 2, 3, 12}, {3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}};
  const int counts[3] = {4, 4, 5};
  for (int s = 1; s <= 3; ++s) {
    settings.months_in_season(s) = counts[s - 1];
    for (int i = 1; i <= 6; ++i) settings.season_months(s, i) = lists[s - 1][i - 1];
  }
  // Each month holds its own number, so a sum shows which months entered: 18 / 4 = 4.5, 15 / 4 =
  // 3.75 (March is gone but still counted in the divisor) and 45 / 5 = 9.
  for (int m = 1; m <= 12; ++m) series_monthly_corrected(1, 5, m) = (float)m;
  aggregate_seasons(settings, at());
  EXPECT_EQ(series_seasonal_raw(1, 5, 1), (float)((1 + 2 + 3 + 12) / 4.0));
  EXPECT_EQ(series_seasonal_raw(1, 5, 2), (float)((4 + 5 + 6) / 4.0));
  EXPECT_EQ(series_seasonal_raw(1, 5, 3), (float)((7 + 8 + 9 + 10 + 11) / 5.0));
  EXPECT_EQ(series_seasonal(1, 5, 2), series_seasonal_raw(1, 5, 2));
  EXPECT_EQ(series_seasonal_corrected(1, 5, 3), series_seasonal_raw(1, 5, 3));
}

TEST_F(AskarnAggregation, SeasonTakesDecemberOfItsOwnYear) {
  // The value encodes year and month: 212 is December of year 2. Taking December of year 1 (112)
  // instead would give about 171.7, not 205.
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m) series_monthly_corrected(1, y, m) = (float)(100 * y + m);
  aggregate_seasons(settings, at());
  EXPECT_EQ(series_seasonal_raw(1, 2, 1), (float)((212.0 + 201.0 + 202.0) / 3));
}

TEST_F(AskarnAggregation, YearWeighsEverySeasonTheSame) {
  const float seasons[4] = {1.0f, 2.0f, 4.0f, 9.0f};
  for (int s = 1; s <= 4; ++s) series_seasonal_corrected(2, 6, s) = seasons[s - 1];
  aggregate_years(settings, at());
  EXPECT_EQ(series_annual_raw(2, 6), 4.0f);
  EXPECT_EQ(series_annual(2, 6), 4.0f);
  EXPECT_EQ(series_annual_corrected(2, 6), 4.0f);
}

TEST_F(AskarnAggregation, IncompleteLastBlockIsDropped) {
  const struct { int nyears, nblocks; } rows[] = {{7, 2}, {8, 2}, {6, 2}, {3, 1}, {2, 0}, {0, 0}};
  for (const auto& row : rows) {
    nyears_period = row.nyears;
    for (int y = 1; y <= 8; ++y) series_annual_corrected(1, y) = (float)y;
    // A marker that no block mean can equal, so the last loop can tell that slots past the
    // complete blocks were not written.
    series_triannual_raw.fill(-5.0f);
    aggregate_blocks(settings, at());
    EXPECT_EQ(nblocks_period, row.nblocks) << row.nyears;
    for (int b = 1; b <= row.nblocks; ++b) {
      // Block b covers years 3b - 2 to 3b, whose mean is the middle year: block 2 averages 4, 5
      // and 6 to 5.
      EXPECT_EQ(series_triannual_raw(1, b), (float)(3 * b - 1)) << row.nyears;
      EXPECT_EQ(series_triannual_corrected(1, b), (float)(3 * b - 1));
    }
    for (int b = row.nblocks + 1; b <= 8; ++b) EXPECT_EQ(series_triannual_raw(1, b), -5.0f);
  }
}

}  // namespace
