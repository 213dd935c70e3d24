// Askarn's correlation corrections end to end on generated data: the correlation switches bring
// the model's lag-1 autocorrelations and lag-0 and lag-1 cross-correlations toward the observed
// ones in the calibration and in the validation period, and the walks of every time scale give
// valid corrected series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::Correlations;
using e2e::RunFiles;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int cal_start = 1971;
constexpr int val_start = 1995;

class AskarnCorrelationE2E : public e2e::GeneratedRunTest {
 protected:
  AskarnCorrelationE2E()
      : GeneratedRunTest(ASKARN_EXE, "askarn_correlation_e2e", nvar, cal_start, val_start) {}
};

// Prints the observed, raw and corrected correlations of the temperatures (variables 2 and 3)
// and checks that each corrected one lies closer to the observed one than the raw one did.
void expect_correlations_move_toward_observed(const RunFiles& r, int nyears, bool monthly,
                                              double lag1_share, double cross_share,
                                              double lag1_cross_share) {
  const auto cal_dates = e2e::calendar(cal_start, nyears, monthly);
  const auto val_dates = e2e::calendar(val_start, nyears, monthly);
  for (int v = 1; v < nvar; ++v) {
    const int other = v == 1 ? 2 : 1;
    const Correlations observed =
        e2e::anomaly_correlations(r.obs_cal.values, cal_dates, v, other, nvar);
    for (int p = 1; p <= 2; ++p) {
      const auto& dates = p == 1 ? cal_dates : val_dates;
      const Correlations raw = e2e::anomaly_correlations(
          p == 1 ? r.model_cal.values : r.model_val.values, dates, v, other, nvar);
      const Correlations corrected = e2e::anomaly_correlations(
          p == 1 ? r.corrected_cal : r.corrected_val, dates, v, other, nvar);
      const std::string where = "variable " + std::to_string(v + 1) + " against " +
                                std::to_string(other + 1) + ", period " + std::to_string(p);
      EXPECT_LT(std::fabs(corrected.lag1 - observed.lag1),
                lag1_share * std::fabs(raw.lag1 - observed.lag1))
          << where << ", lag-1: observed " << observed.lag1 << ", raw " << raw.lag1
          << ", corrected " << corrected.lag1;
      EXPECT_LT(std::fabs(corrected.cross - observed.cross),
                cross_share * std::fabs(raw.cross - observed.cross) + 0.02)
          << where << ", lag-0 cross: observed " << observed.cross << ", raw " << raw.cross
          << ", corrected " << corrected.cross;
      EXPECT_LT(std::fabs(corrected.lag1_cross - observed.lag1_cross),
                lag1_cross_share * std::fabs(raw.lag1_cross - observed.lag1_cross))
          << where << ", lag-1 cross: observed " << observed.lag1_cross << ", raw "
          << raw.lag1_cross << ", corrected " << corrected.lag1_cross;
    }
  }
}

TEST_F(AskarnCorrelationE2E, DailyCorrelationSwitchesMoveTheCorrelationsTowardTheObservedOnes) {
  generate(16, false);
  for (int k = 2; k < 5; ++k) settings.nesting[0][k] = 1;
  const RunFiles r = run();
  expect_correlations_move_toward_observed(r, nyears_, false, 0.5, 1.0, 0.75);
}

TEST_F(AskarnCorrelationE2E, CorrelationSwitchesAtEveryScaleGiveFiniteValuesWithinTheLimits) {
  // Seven years: two three-year blocks; missing values enter the walks; every switch form,
  // a lag-0 switch of -1 included, and two iterations.
  for (bool monthly : {false, true}) {
    SCOPED_TRACE(monthly ? "monthly data" : "daily data");
    generate(7, monthly, {"--missing", "0.02"});
    settings.n_iterations = 2;
    settings.nesting = {};
    for (int s = 0; s < 5; ++s) settings.nesting[s] = {0, 0, 1, s == 4 ? -1 : 1, s % 2};
    const RunFiles r = run();
    ASSERT_EQ(r.corrected_cal.size(), e2e::calendar(cal_start, 7, monthly).size());
    for (const auto* values : {&r.corrected_cal, &r.corrected_val}) {
      for (const auto& record : *values) {
        ASSERT_TRUE(std::isfinite(record[0]) && std::isfinite(record[1]) &&
                    std::isfinite(record[2]));
        ASSERT_TRUE(record[0] >= 0.0 || record[0] == -999.0);  // precipitation within its limits
      }
    }
  }
}

}  // namespace
