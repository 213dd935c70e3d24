/*
 * Drives the checks with one fault at a time and matches the message each ends the run with, then
 * passes settings that lie within the limits. The season tables are filled step by step, so each
 * later case relies on the entries set before it.
 */
#include "correction/core_checks.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "common/expect_run_ends.h"

namespace {

TEST(Checks, SettingsOutsideTheCapacitiesEndTheRun) {
  IntVector months_in_season("months_in_season", {max_months});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  EXPECT_RUN_ENDS(check_years("nyears_obs_cal", max_years + 1),
                  "nyears_obs_cal = 151 is outside 0 to 150");
  EXPECT_RUN_ENDS(check_seasons(max_seasons + 1, 12, months_in_season, season_months),
                  "number of seasons");
  // Season 1 now holds January alone, so a year of two months leaves month 2 without a season.
  season_months(1, 1) = 1;
  months_in_season(1) = 1;
  EXPECT_RUN_ENDS(check_seasons(1, 2, months_in_season, season_months),
                  "month 2 belongs to no season");
  for (int m = 1; m <= 12; ++m) season_months(1, m) = m;
  months_in_season(1) = 12;
  // Season 1 covers the whole year, so the empty season 2 is what ends the run.
  EXPECT_RUN_ENDS(check_seasons(2, 12, months_in_season, season_months), "season 2 has no months");
  check_years("nyears_model_cal", max_years);
  check_seasons(1, 12, months_in_season, season_months);
  CoreSettings settings;
  settings.nvar = 2;
  settings.nyears_obs_cal = 3;
  settings.nyears_model_cal = 7;
  settings.nyears_model_val = 5;
  settings.nseasons = 1;
  settings.months_in_season = months_in_season;
  settings.season_months = season_months;
  EXPECT_EQ(check_core_settings(settings), 7);
  for (int nvar : {0, -1, max_vars + 1}) {
    settings.nvar = nvar;
    EXPECT_RUN_ENDS(check_core_settings(settings),
                    "number of variables -?[0-9]+ is outside 1 to 30");
  }
}

}  // namespace
