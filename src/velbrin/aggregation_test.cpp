#include "velbrin/aggregation.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

class Aggregation : public testing::Test {
 protected:
  void SetUp() override { allocate_core_state(2, 10); }

  // The run's settings for nvar variables and nseasons seasons of the fixture's calendar.
  CoreSettings settings(int nvar, int data_kind, int nseasons) const {
    CoreSettings s;
    s.nvar = nvar;
    s.data_kind = data_kind;
    s.nseasons = nseasons;
    s.missing_value = -999.0f;
    s.calendar_switch = calendar_switch;
    s.month_length_table = month_length_table;
    s.months_in_season = months_in_season;
    s.season_months = season_months;
    return s;
  }

  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector months_in_season{"months_in_season", {max_months}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
};

TEST_F(Aggregation, MonthlyMeanCountsEveryValidDayOfTheMonthLength) {
  // Base year 1999: year index 1 is 2000, a leap year; year index 2 (2001) is not.
  for (int y = 1; y <= 2; ++y) {
    for (int d = 1; d <= 29; ++d) working_day(1, y, 2, d) = (float)d;
  }
  for (int d = 1; d <= 31; ++d) working_day(1, 1, 1, d) = (float)d;
  working_day(1, 1, 1, 1) = -999.0f;  // a missing day enters no sum
  aggregate_months(settings(1, 0, 0), {2, 1, 2, 1999, false});
  EXPECT_EQ(aggregate_month(1, 1, 2), 15.0f);  // 1..29
  EXPECT_EQ(aggregate_month(1, 2, 2), 14.5f);  // 1..28
  EXPECT_EQ(aggregate_month(1, 1, 1), 16.5f);  // 2..31
  EXPECT_EQ(working_month(1, 1, 2), aggregate_month(1, 1, 2));
}

TEST_F(Aggregation, OwnCalendarAndMonthlyDataSetTheMonthLength) {
  calendar_switch(2) = 1;
  for (int m = 1; m <= 12; ++m) month_length_table(m, 2) = 30;
  for (int d = 1; d <= 31; ++d) working_day(1, 1, 2, d) = (float)d;
  aggregate_months(settings(1, 0, 0), {2, 2, 1, 1999, false});
  EXPECT_EQ(aggregate_month(1, 1, 2), 15.5f);  // days 1..30 of an own February
  aggregate_months(settings(1, 1, 0), {2, 2, 1, 1999, false});
  EXPECT_EQ(aggregate_month(1, 1, 2), 1.0f);  // monthly data: day slot 1 itself
}

TEST_F(Aggregation, SeasonDividesByItsMonthsInSeasonEntry) {
  // Month 3 is listed in seasons 1 and 2 and belongs to season 1, so season 2 receives two
  // months but is divided by its entry of 3.
  months_in_season(1) = 3;
  season_months(1, 1) = 1, season_months(1, 2) = 2, season_months(1, 3) = 3;
  months_in_season(2) = 3;
  season_months(2, 1) = 3, season_months(2, 2) = 4, season_months(2, 3) = 5;
  months_in_season(3) = 7;
  for (int i = 1; i <= 7; ++i) season_months(3, i) = 5 + i;
  for (int m = 1; m <= 12; ++m) working_month(1, 1, m) = (float)m;
  aggregate_seasons(settings(1, 0, 3), {2, 1, 1, 0, false});
  EXPECT_EQ(aggregate_season(1, 1, 1), 2.0f);          // (1 + 2 + 3) / 3
  EXPECT_EQ(aggregate_season(1, 1, 2), 3.0f);          // (4 + 5) / 3
  EXPECT_EQ(aggregate_season(1, 1, 3), 63.0f / 7.0f);  // (6 + ... + 12) / 7
  EXPECT_EQ(working_season(1, 1, 2), 3.0f);
  aggregate_years(settings(1, 0, 3), {2, 1, 1, 0, false});
  EXPECT_EQ(aggregate_year(1, 1), (float)((2.0 + 3.0 + (double)(63.0f / 7.0f)) / 3.0));
}

TEST_F(Aggregation, SeasonsAreMeansOfTheirMonthsAcrossTheYearEnd) {
  standard_seasons::set(months_in_season, season_months);
  for (int m = 1; m <= 12; ++m) working_month(2, 4, m) = 10.0f * m;
  aggregate_seasons(settings(2, 0, 4), {2, 1, 4, 0, false});
  EXPECT_EQ(aggregate_season(2, 4, 1), 50.0f);  // December, January, February of one year
  EXPECT_EQ(aggregate_season(2, 4, 4), 100.0f);
  aggregate_years(settings(2, 0, 4), {2, 1, 4, 0, false});
  EXPECT_EQ(aggregate_year(2, 4), 65.0f);
}

TEST_F(Aggregation, CompleteBlocksOnlyAndCountsPerPeriod) {
  for (int y = 1; y <= 10; ++y) working_year(1, y) = (float)y;
  aggregate_blocks(settings(1, 0, 0), {2, 1, 10, 0, false});
  EXPECT_EQ(n_blocks_model, 3);
  EXPECT_EQ(n_blocks_cal, 3);
  EXPECT_EQ(aggregate_triannual(1, 1), 2.0f);
  EXPECT_EQ(aggregate_triannual(1, 3), 8.0f);  // years 7 to 9; year 10 is in no block
  EXPECT_EQ(working_triannual(1, 3), 8.0f);
  aggregate_blocks(settings(1, 0, 0), {2, 2, 2, 0, false});
  EXPECT_EQ(n_blocks_model, 0);
  EXPECT_EQ(n_blocks_cal, 3);  // the validation period leaves the calibration count alone
}

}  // namespace
