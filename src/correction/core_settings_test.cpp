/*
 * Checks the month length rule for daily and monthly data and the mapping of the long argument
 * list of core_settings onto the fields.
 */
#include "correction/core_settings.h"

#include <gtest/gtest.h>

#include "common/codes.h"
#include "common/dimension.h"

namespace {

TEST(CoreSettings, MonthLengthFollowsTheDataKindAndEachDataSetsCalendar) {
  CoreSettings s;
  // Gives one data set its own calendar with 30 days in each month; the other sets follow the
  // standard table.
  s.calendar_switch(DataSetNumber::model_val) = 1;
  for (int m = 1; m <= 12; ++m) s.month_length_table(m, DataSetNumber::model_val) = 30;
  // Base year 1999: year index 1 is 2000, a leap year; year index 2 is 2001.
  EXPECT_EQ(s.month_length(DataSetNumber::model_cal, 1999, 1, 2), 29);
  EXPECT_EQ(s.month_length(DataSetNumber::model_cal, 1999, 2, 2), 28);
  EXPECT_EQ(s.month_length(DataSetNumber::obs_cal, 1999, 1, 1), 31);
  // The leap-year rule would give 29 for February 2000; the data set's own table gives 30.
  EXPECT_EQ(s.month_length(DataSetNumber::model_val, 1999, 1, 2), 30);  // an own calendar
  // Monthly data has one value per month, so January counts 1 instead of 31.
  s.data_kind = 1;
  EXPECT_EQ(s.month_length(DataSetNumber::model_cal, 1999, 1, 1), 1);  // monthly data
}

// The base years differ from each other, as do the year counts of the three data sets, so a swap
// of two such neighbours in the argument list would fail an assertion.
TEST(CoreSettings, BuiltFromTheArgumentsOfTheCoreEntry) {
  IntMatrix nesting_table("nesting_table", {n_time_scales, n_correction_types});
  // A single marked entry in each table shows that the table reached its own field.
  nesting_table(3, 4) = -1;
  IntVector calendar_switch("calendar_switch", {n_data_sets});
  IntMatrix month_length_table("month_length_table", {max_months, n_data_sets});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  season_months(1, 1) = 12;
  IntVector months_in_season("months_in_season", {max_months});
  months_in_season(1) = 1;
  RealVector lower("lower", {max_vars}), upper("upper", {max_vars}), threshold("t", {max_vars});
  upper(2) = 50.0f;
  IntVector threshold_switch("threshold_switch", {max_vars});
  threshold_switch(2) = 1;
  const CoreSettings s =
      core_settings(1960, 1970, 30, 20, 2, 3, nesting_table, 0, 4, 25, 2000, calendar_switch,
                    month_length_table, season_months, months_in_season, 1, 12, -999.0f, 0, lower,
                    upper, threshold, threshold_switch, -1341);
  EXPECT_EQ(s.base_year_obs_cal, 1960);
  EXPECT_EQ(s.base_year_model_cal, 1970);
  EXPECT_EQ(s.nyears_obs_cal, 30);
  EXPECT_EQ(s.nyears_model_cal, 20);
  EXPECT_EQ(s.nvar, 2);
  EXPECT_EQ(s.window_half_width, 3);
  EXPECT_EQ(s.nesting_table(3, 4), -1);
  EXPECT_EQ(s.n_iterations, 4);
  EXPECT_EQ(s.nyears_model_val, 25);
  EXPECT_EQ(s.base_year_model_val, 2000);
  EXPECT_EQ(s.season_months(1, 1), 12);
  EXPECT_EQ(s.months_in_season(1), 1);
  EXPECT_EQ(s.nseasons, 1);
  EXPECT_EQ(s.missing_value, -999.0f);
  EXPECT_EQ(s.upper_limit(2), 50.0f);
  EXPECT_EQ(s.threshold_switch(2), 1);
  EXPECT_EQ(s.seed, -1341);
  // No argument supplies this table; the settings object brings it along.
  EXPECT_EQ(s.days_in_month(2), 29);  // the standard table, February 29
}

}  // namespace
