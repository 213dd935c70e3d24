/*
 * Runs the whole correction through STANDARDISE and checks what it does to the model data. Most
 * tests hand over to a scenario method of the shared fixture, so their set-up and expectations are
 * found there. The two written out here cover a run without iterations and a season that has no
 * months.
 */
#include "common/standardise.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/standardise.h"
#include "correction/testdata/standardise_fixture.h"
#include "toolkit/calendar.h"

// Properties of whole runs of the Velbrin core on data filled into obs_cal, model_cal and
// model_val directly.

namespace {

using standardise_testing::DataSet;
using standardise_testing::missing;
using standardise_testing::nvar;

class Standardise : public standardise_testing::StandardiseFixture {};

TEST_F(Standardise, SwitchesAddingUpToZeroLeaveEverythingAlone) {
  switches_adding_up_to_zero_leave_everything_alone(4);
}

// With no iterations and no cross-correlation switch the plan holds one pass. Pass 1 sets the
// value bounds and returns before the write-back, so the data stay unchanged although two mean
// switches are on.
TEST_F(Standardise, NoIterationsRunOnlyTheBoundsPass) {
  nesting_table(1, 1) = 1;
  nesting_table(4, 1) = 1;
  nesting_table(2, 3) = 1;  // lag-1 autocorrelation does not add an extra pass
  run(0);
  EXPECT_TRUE(unchanged());
}

TEST_F(Standardise, AnnualMeanSwitchGivesTheObservedAnnualMean) {
  annual_mean_switch_gives_the_observed_annual_mean();
}

TEST_F(Standardise, DailyMeanSwitchShiftsEachCalendarDayByOneAmountInBothPeriods) {
  daily_mean_switch_shifts_each_calendar_day_by_one_amount();
}

TEST_F(Standardise, ExtraPassSkipsTheCorrelationCorrections) {
  extra_pass_skips_the_correlation_corrections();
}

TEST_F(Standardise, TriannualStepsOnANegativeSwitchLeaveTheDataAlone) {
  triannual_steps_on_a_negative_switch_leave_the_data_alone();
}

TEST_F(Standardise, MonthlyDataTakeTheObservedMonthlyMeans) {
  monthly_data_take_the_observed_monthly_means();
}

TEST_F(Standardise, MissingValuesStayMissing) { missing_values_stay_missing(1); }

TEST_F(Standardise, SeasonsMustCoverEveryMonth) { seasons_must_cover_every_month(); }

TEST_F(Standardise, SeasonWithoutMonths) {
  // If the switches summed to zero, STANDARDISE would return before it checks its settings, and
  // the empty season would go unnoticed.
  nesting_table(1, 1) = 1;
  // A fifth season listed but empty; every month already has a season.
  months_in_season(5) = 0;
  // The two calls differ in the season count alone. With 4 the empty fifth entry is not in use and
  // the run completes; with 5 it counts as a season and the run ends with the message.
  STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2, nesting_table, 0, 1,
              val.nyears, val.base_year, calendar_switch, month_length_table, season_months,
              months_in_season, 4, 12, missing, 0, lower_limit, upper_limit, threshold,
              threshold_switch, -1341);
  EXPECT_RUN_ENDS(STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2,
                              nesting_table, 0, 1, val.nyears, val.base_year, calendar_switch,
                              month_length_table, season_months, months_in_season, 5, 12, missing,
                              0, lower_limit, upper_limit, threshold, threshold_switch, -1341),
                  "season 5 has no months");
}

}  // namespace
