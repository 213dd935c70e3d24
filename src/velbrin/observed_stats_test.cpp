#include "velbrin/observed_stats.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"
#include "velbrin/core_state.h"

// Velbrin's part of the observed statistics: the block means added in double precision and the
// sorted samples; what both cores share is tested in correction/observed_statistics_test.cpp.
namespace {

using namespace velbrin;

// The standard month lengths the tests walk their calendars with.
IntVector days_in_month = standard_month_lengths();

constexpr float missing = -999.0f;

class ObservedStatistics : public testing::Test {
 protected:
  void SetUp() override {
    obs_cal.fill(0.0f);
    standard_seasons::set(months_in_season, season_months);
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

}  // namespace
