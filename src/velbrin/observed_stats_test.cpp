#include "velbrin/observed_stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/missing.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

constexpr float missing = -999.0f;
const char* const warning =
    "           ******WARNING****** \n with <40 years of data triannual parameters may be "
    "unstable!";

class ObservedStatistics : public testing::Test {
 protected:
  void SetUp() override {
    obs_cal.fill(0.0f);
    const int months[4][3] = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
    for (int s = 1; s <= 4; ++s) {
      months_in_season(s) = 3;
      for (int i = 1; i <= 3; ++i) season_months(s, i) = months[s - 1][i - 1];
    }
  }

  // Monthly observed data of nvar variables: value 100 v + y + m / 100 in day slot 1.
  void fill_monthly(int nvar, int nyears) {
    for (int v = 1; v <= nvar; ++v)
      for (int y = 1; y <= nyears; ++y)
        for (int m = 1; m <= 12; ++m) obs_cal(v, y, m, 1) = 100.0f * v + y + m / 100.0f;
  }

  // Forms the statistics and returns what went to the console.
  std::string form(int nvar, int nyears, int data_kind) {
    allocate_core_state(nvar, nyears);
    DAY(days_in_month, max_months);
    testing::internal::CaptureStdout();
    form_observed_statistics(core_settings(1980, 0, nyears, 0, nvar, 2, nesting_table, data_kind, 0,
                                           0, 0, calendar_switch, month_length_table, season_months,
                                           months_in_season, 4, 12, missing, 0, limits, limits,
                                           limits, switches, 0));
    console_end();
    return testing::internal::GetCapturedStdout();
  }

  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector months_in_season{"months_in_season", {max_months}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
  RealVector limits{"limits", {max_vars}};
  IntVector switches{"switches", {max_vars}};
};

TEST_F(ObservedStatistics, TriannualWarningBelowFortyYearsOnlyWithAPositiveSwitch) {
  const struct {
    int nyears;
    std::vector<int> triannual_row;
    bool warned;
    int blocks;
  } rows[] = {
      {39, {1, 0, 0, 0, 0}, true, 13}, {40, {1, 0, 0, 0, 0}, false, 13},
      {39, {0, 0, 0, 1, 0}, true, 13}, {39, {0, 0, 0, -1, 0}, false, 0},
      {39, {0, 0, 0, 0, 0}, false, 0}, {10, {-1, -1, 2, 0, 0}, true, 3},
  };
  for (const auto& row : rows) {
    for (int k = 1; k <= 5; ++k) nesting_table(5, k) = row.triannual_row[k - 1];
    nesting_table(2, 1) = 1;
    fill_monthly(3, row.nyears);
    const std::string console = form(3, row.nyears, 1);
    // Printed once, however many variables there are.
    EXPECT_EQ(console, row.warned ? std::string(warning) + "\n" : "") << row.nyears;
    EXPECT_EQ(triannual_on, row.warned || row.nyears >= 40 ? 1 : 0);
    EXPECT_EQ(n_blocks_obs, row.blocks);
  }
}

TEST_F(ObservedStatistics, AggregatesOfMonthlyData) {
  nesting_table(5, 1) = 1;
  fill_monthly(2, 10);
  form(2, 10, 1);
  EXPECT_EQ(obs_month(2, 3, 4), 203.04f);
  EXPECT_EQ(obs_season(2, 3, 1),
            (float)(((double)(float)((double)203.01f + 203.02f) + 203.12f) / 3));
  EXPECT_EQ(n_blocks_obs, 3);  // years 1-3, 4-6, 7-9
  EXPECT_EQ(obs_triannual(1, 3),
            (float)(((double)obs_year(1, 7) + obs_year(1, 8) + obs_year(1, 9)) / 3.0));
  EXPECT_FLOAT_EQ(obs_stats_month.mean(1, 4), 105.54f);  // years 1 to 10 of April
}

TEST_F(ObservedStatistics, DailyMonthMeanLeavesMissingDaysOut) {
  nesting_table(1, 1) = 1;
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) obs_cal(1, y, m, d) = 1.0f;
  obs_cal(1, 2, 3, 1) = 4.0f;
  obs_cal(1, 2, 3, 2) = missing;
  obs_cal(1, 2, 3, 3) = -2000.0f;
  form(1, 2, 0);
  EXPECT_EQ(obs_month(1, 2, 3), (float)((4.0 + 28.0) / 29.0));
  EXPECT_EQ(obs_stats_day.mean(1, 6, 15), 1.0f);
}

TEST_F(ObservedStatistics, MissingMonthIsMissingInTheSortedSamples) {
  nesting_table(1, 1) = 1;
  fill_monthly(2, 3);
  obs_cal(2, 3, 7, 1) = missing;
  form(2, 3, 1);
  EXPECT_EQ(obs_month(2, 3, 7), missing_aggregate);
  // The missing month sorts to the lowest rank, where the mapping leaves it out.
  EXPECT_EQ(obs_sorted_month(2, 7, 3), missing_aggregate);
  EXPECT_NE(obs_sorted_month(2, 7, 2), missing_aggregate);
}

TEST_F(ObservedStatistics, TriannualScaleWithoutABlockEndsTheRun) {
  nesting_table(5, 3) = 1;
  fill_monthly(1, 2);
  EXPECT_RUN_ENDS(form(1, 2, 1), "triannual");
}

}  // namespace
