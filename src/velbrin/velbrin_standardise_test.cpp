#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/standardise.h"
#include "toolkit/calendar.h"
#include "toolkit/testdata/standardise_fixture.h"

// Properties of whole runs of the Velbrin core on data filled into obs_cal, model_cal and
// model_val directly.

namespace {

using standardise_testing::DataSet;
using standardise_testing::missing;
using standardise_testing::nvar;

class Standardise : public standardise_testing::StandardiseFixture {};

TEST_F(Standardise, SwitchesAddingUpToZeroLeaveEverythingAlone) {
  nesting_table(2, 4) = 1;
  nesting_table(5, 4) = -1;
  months_in_season(2) = 0;  // not even looked at
  testing::internal::CaptureStdout();
  run(3);
  console_end();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_TRUE(unchanged());
}

TEST_F(Standardise, NoIterationsRunOnlyTheBoundsPass) {
  nesting_table(1, 1) = 1;
  nesting_table(4, 1) = 1;
  nesting_table(2, 3) = 1;  // lag-1 autocorrelation does not add an extra pass
  run(0);
  EXPECT_TRUE(unchanged());
}

TEST_F(Standardise, AnnualMeanSwitchGivesTheObservedAnnualMean) {
  nesting_table(4, 1) = 1;
  run(1);
  for (int v = 1; v <= nvar; ++v) {
    const double observed = mean_of_annual_means(obs, v);
    EXPECT_NEAR(mean_of_annual_means(cal, v), observed, 2e-5 * observed) << v;
  }
  EXPECT_FALSE(unchanged());
}

TEST_F(Standardise, DailyMeanSwitchShiftsEachCalendarDayByOneAmountInBothPeriods) {
  nesting_table(1, 1) = 1;
  run(1);
  for (int v = 1; v <= nvar; ++v) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 28; ++d) {
        const double shift = (double)model_cal(v, 1, m, d) - raw_cal(v, 1, m, d);
        for (const DataSet* set : {&cal, &val}) {
          const DataArray& raw = set == &cal ? raw_cal : raw_val;
          for (int y = 1; y <= set->nyears; ++y) {
            ASSERT_NEAR((double)(*set->data)(v, y, m, d) - raw(v, y, m, d), shift, 1e-5 * 40)
                << v << " " << y << " " << m << " " << d;
          }
        }
      }
    }
  }
  EXPECT_FALSE(unchanged());
}

TEST_F(Standardise, ExtraPassSkipsTheCorrelationCorrections) {
  // Without iterations but with a lag-0 cross-correlation switch the one correction pass is the
  // extra pass: it corrects the means only, as a run of one iteration without the switch does.
  nesting_table(4, 1) = 1;
  run(1);
  copy(model_cal, means_cal);
  copy(model_val, means_val);
  restore_raw();
  nesting_table(2, 4) = 1;
  run(0);
  EXPECT_TRUE(same(model_cal, means_cal) && same(model_val, means_val));
  restore_raw();
  run(1);  // pass 2 corrects the correlations, pass 3 is the extra pass
  EXPECT_FALSE(same(model_cal, means_cal));
}

TEST_F(Standardise, TriannualStepsOnANegativeSwitchLeaveTheDataAlone) {
  // A triannual row holding only -1 runs the triannual mean step, but with triannual_on 0 the
  // combination leaves the three-year ratio out.
  nesting_table(4, 1) = 1;
  nesting_table(2, 1) = 1;
  run(1);
  copy(model_cal, means_cal);
  copy(model_val, means_val);
  restore_raw();
  nesting_table(5, 1) = -1;
  testing::internal::CaptureStdout();
  run(1);
  console_end();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no triannual warning either
  EXPECT_TRUE(same(model_cal, means_cal) && same(model_val, means_val));
}

TEST_F(Standardise, MonthlyDataTakeTheObservedMonthlyMeans) {
  data_kind = 1;
  fill(obs, 5.0f, 1.0f, 11);
  fill(cal, 9.0f, 1.6f, 23);
  fill(val, 11.0f, 2.0f, 37);
  nesting_table(2, 1) = 1;
  run(2);
  for (int m = 1; m <= 12; ++m) {
    double observed = 0.0, corrected = 0.0;
    for (int y = 1; y <= 6; ++y) {
      observed += obs_cal(1, y, m, 1);
      corrected += model_cal(1, y, m, 1);
    }
    EXPECT_NEAR(corrected, observed, 1e-4 * observed) << m;
    EXPECT_EQ(model_cal(1, 1, m, 2), 0.0f);  // only day slot 1 is written
  }
}

TEST_F(Standardise, MissingValuesStayMissing) {
  nesting_table(1, 1) = 1;
  nesting_table(3, 1) = 1;
  model_cal(2, 3, 4, 5) = -5000.0f;
  model_val(1, 2, 6, 7) = missing;
  run(2);
  EXPECT_EQ(model_cal(2, 3, 4, 5), missing);
  EXPECT_EQ(model_val(1, 2, 6, 7), missing);
}

TEST_F(Standardise, SeasonsMustCoverEveryMonthDeathTest) {
  nesting_table(1, 1) = 1;
  months_in_season(4) = 2;  // November in no season
  EXPECT_EXIT(run(1), testing::ExitedWithCode(1), "month 11 belongs to no season");
  months_in_season(4) = 3;
  months_in_season(3) = 0;
  EXPECT_EXIT(run(1), testing::ExitedWithCode(1), "month 6 belongs to no season");
}

TEST_F(Standardise, SeasonWithoutMonthsDeathTest) {
  nesting_table(1, 1) = 1;
  // A fifth season listed but empty; every month already has a season.
  months_in_season(5) = 0;
  STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2, nesting_table, 0, 1,
              val.nyears, val.base_year, calendar_switch, month_length_table, season_months,
              months_in_season, 4, 12, missing, 0, lower_limit, upper_limit, threshold,
              threshold_switch, -1341);
  EXPECT_EXIT(STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2,
                          nesting_table, 0, 1, val.nyears, val.base_year, calendar_switch,
                          month_length_table, season_months, months_in_season, 5, 12, missing, 0,
                          lower_limit, upper_limit, threshold, threshold_switch, -1341),
              testing::ExitedWithCode(1), "season 5 has no months");
}

}  // namespace
