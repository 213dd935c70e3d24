/*
 * Runs the whole STANDARDISE core and checks properties of the outcome, such as unchanged data,
 * matching means or the message that ends a run. Checks held by the shared fixture are only called
 * here; the tests written out in full look at the Askarn bounds, the seed and the limits on the
 * settings. At least one nesting switch must be on for a run to get past the gate, which is why
 * tests of bounds and messages set one first.
 */
#include "common/standardise.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "askarn/core_state.h"
#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "correction/testdata/standardise_fixture.h"
#include "toolkit/calendar.h"

// Properties of whole runs of the Askarn core on data filled into obs_cal, model_cal and
// model_val directly.

namespace {

using standardise_testing::DataSet;
using standardise_testing::missing;
using standardise_testing::nvar;

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class AskarnStandardise : public standardise_testing::StandardiseFixture {};

TEST_F(AskarnStandardise, SwitchesAddingUpToZeroLeaveEverythingAlone) {
  obs.nyears = 2;  // nor would the triannual warning be printed
  switches_adding_up_to_zero_leave_everything_alone(1);
}

// With no iterations only pass 1 runs. It returns after setting the bounds, before the corrections
// and the write-back, so the model data must come out unchanged.
TEST_F(AskarnStandardise, NoIterationsRunOnlyTheBoundsPass) {
  nesting_table(1, 1) = 1;
  nesting_table(4, 2) = 1;
  nesting_table(5, 1) = 1;  // triannual on: the warning still comes
  nesting_table(2, 3) = 1;  // lag-1 autocorrelation does not add an extra pass
  testing::internal::CaptureStdout();
  run(0);
  console_end();
  EXPECT_NE(testing::internal::GetCapturedStdout().find("******WARNING******"), std::string::npos);
  EXPECT_TRUE(unchanged());
  for (int p = 1; p <= 2; ++p) {
    for (int v = 1; v <= nvar; ++v) EXPECT_LT(askarn::low_bound(p, v), askarn::high_bound(p, v));
  }
  // The periods use rows 1 and 2, so row 3 still holds the starting value of the low bound.
  EXPECT_EQ(askarn::low_bound(3, 1), 100000.0f);
}

TEST_F(AskarnStandardise, BoundsOfTheValidationPeriodUseTheCalibrationTransformation) {
  // A validation period equal to the calibration period but shifted by 5 gets bounds shifted by
  // 5 x observed SD / model SD, not the calibration bounds.
  copy(model_cal, model_val);
  // The same length and base year give both periods the same calendar, leaving the shift as the
  // only difference.
  val.nyears = cal.nyears;
  val.base_year = cal.base_year;
  // Only variable 1 is shifted; variable 2 stays identical in both periods and serves as the
  // control.
  for (int y = 1; y <= cal.nyears; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) model_val(1, y, m, d) = model_cal(1, y, m, d) + 5.0f;
  // Any switch would do here: without one the gate returns before the bounds pass.
  nesting_table(2, 1) = 1;
  run(0);
  // The margin of 1 holds as long as the observed SD is more than a fifth of the model SD, since
  // the shift is 5 times their ratio.
  EXPECT_GT(askarn::high_bound(2, 1), askarn::high_bound(1, 1) + 1.0f);
  EXPECT_EQ(askarn::high_bound(2, 2), askarn::high_bound(1, 2));
}

TEST_F(AskarnStandardise, AnnualMeanSwitchGivesTheObservedAnnualMean) {
  annual_mean_switch_gives_the_observed_annual_mean();
}

TEST_F(AskarnStandardise, DailyMeanSwitchShiftsEachCalendarDayByOneAmountInBothPeriods) {
  daily_mean_switch_shifts_each_calendar_day_by_one_amount();
}

TEST_F(AskarnStandardise, ExtraPassSkipsTheCorrelationCorrections) {
  extra_pass_skips_the_correlation_corrections();
}

TEST_F(AskarnStandardise, TriannualStepsOnANegativeSwitchLeaveTheDataAlone) {
  triannual_steps_on_a_negative_switch_leave_the_data_alone();
}

TEST_F(AskarnStandardise, MonthlyDataTakeTheObservedMonthlyMeans) {
  monthly_data_take_the_observed_monthly_means();
}

TEST_F(AskarnStandardise, MissingValuesStayMissing) { missing_values_stay_missing(2); }

TEST_F(AskarnStandardise, AnySeedGivesTheSameResult) {
  nesting_table(2, 1) = 1;
  nesting_table(3, 2) = 1;
  run(1);
  // means_cal serves as scratch space for the first result. The raw data must then be restored,
  // because the first run wrote its correction into model_cal.
  copy(model_cal, means_cal);
  restore_raw();
  STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2, nesting_table,
              data_kind, 1, val.nyears, val.base_year, calendar_switch, month_length_table,
              season_months, months_in_season, 4, 12, missing, 0, lower_limit, upper_limit,
              threshold, threshold_switch, 12345);
  EXPECT_TRUE(same(model_cal, means_cal));
}

TEST_F(AskarnStandardise, SeasonsMustCoverEveryMonth) { seasons_must_cover_every_month(); }

TEST_F(AskarnStandardise, SeasonWithoutMonths) {
  nesting_table(1, 1) = 1;
  // A fifth season listed but empty; every month already has a season.
  months_in_season(5) = 0;
  // Called directly to pass five seasons, so that the empty fifth one is examined.
  EXPECT_RUN_ENDS(STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2,
                              nesting_table, 0, 1, val.nyears, val.base_year, calendar_switch,
                              month_length_table, season_months, months_in_season, 5, 12, missing,
                              0, lower_limit, upper_limit, threshold, threshold_switch, -1341),
                  "season 5 has no months");
}

TEST_F(AskarnStandardise, SettingsBeyondTheCapacitiesEndTheRun) {
  nesting_table(1, 1) = 1;
  cal.nyears = 151;
  EXPECT_RUN_ENDS(run(1), "nyears_model_cal = 151");
  // Back to a valid length, so that the next run can only end on the number of variables.
  cal.nyears = 6;
  // Called directly because the count of 31 has to replace the fixture's nvar.
  EXPECT_RUN_ENDS(STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, 31, 2,
                              nesting_table, 0, 1, val.nyears, val.base_year, calendar_switch,
                              month_length_table, season_months, months_in_season, 4, 12, missing,
                              0, lower_limit, upper_limit, threshold, threshold_switch, -1341),
                  "number of variables 31");
}

}  // namespace
