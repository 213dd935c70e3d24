// Askarn's correlation corrections end to end on generated data: the walks of every time scale
// give valid corrected series. How the daily switches move the correlations runs for both
// programs in core_e2e_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::RunFiles;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int cal_start = 1971;
constexpr int val_start = 1995;

class AskarnCorrelationE2E : public e2e::GeneratedRunTest {
 protected:
  AskarnCorrelationE2E()
      : GeneratedRunTest(ASKARN_EXE, "askarn_correlation_e2e", nvar, cal_start, val_start) {}
};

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
