#include "correction/observed_statistics.h"

#include <gtest/gtest.h>

#include "common/dimension.h"
#include "common/expect_run_ends.h"

namespace {

TEST(Observed, MonthMeanLeavesMissingDaysOut) {
  DataArray obs("obs", {1, 1, max_months, max_days});
  obs(1, 1, 2, 1) = 3.0f;
  obs(1, 1, 2, 2) = -999.0f;
  obs(1, 1, 2, 3) = -1000.0f;
  obs(1, 1, 2, 4) = 6.0f;
  EXPECT_EQ(observed_month_mean(obs, 1, 1, 2, 4, 1990, -999.0f), 4.5f);
  obs(1, 1, 2, 1) = obs(1, 1, 2, 4) = -999.0f;
  EXPECT_RUN_ENDS(observed_month_mean(obs, 1, 1, 2, 4, 1990, -999.0f),
                  "variable 1 has no valid value in year 1991 month 2");
}

}  // namespace
