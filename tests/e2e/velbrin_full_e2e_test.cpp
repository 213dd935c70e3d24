// Velbrin's distribution, SD and correlation corrections end to end on generated data: one coarse
// scale's distribution switch maps the corrected calibration aggregates onto the observed ones,
// and a run with every switch on completes with valid corrected series files. How the daily
// correlation switches move the correlations runs for both programs in core_e2e_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::RunFiles;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int cal_start = 1971;
constexpr int val_start = 1995;

class VelbrinFullE2E : public e2e::GeneratedRunTest {
 protected:
  VelbrinFullE2E()
      : GeneratedRunTest(VELBRIN_EXE, "velbrin_full_e2e", nvar, cal_start, val_start) {}

  // Aggregates of variable v formed as the core forms them (monthly means of the days, seasons of
  // three months within the calendar year, years of four seasons), per season (1 winter .. 4
  // autumn) or, for season 0, per year; sorted ascending.
  std::vector<double> sorted_aggregates(const std::vector<std::vector<double>>& values, int start,
                                        int v, int season) const {
    const std::vector<e2e::Date> dates = e2e::calendar(start, nyears_, monthly_);
    std::map<std::pair<int, int>, std::pair<double, int>> months;
    for (std::size_t k = 0; k < dates.size(); ++k) {
      auto& month = months[{dates[k].year, dates[k].month}];
      month.first += values[k][v];
      month.second += 1;
    }
    std::map<int, double> sums;
    for (const auto& [key, month] : months) {
      const int s = key.second % 12 / 3 + 1;
      if (season == 0 || s == season) {
        sums[key.first] += month.first / month.second / (season == 0 ? 12.0 : 3.0);
      }
    }
    std::vector<double> out;
    for (const auto& [year, sum] : sums) out.push_back(sum);
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(VelbrinFullE2E, AnnualDistributionSwitchAloneGivesTheObservedAnnualAggregates) {
  generate(12, false);
  settings.nesting[3][1] = 1;
  const RunFiles r = run();
  for (int v = 0; v < nvar; ++v) {
    const std::vector<double> observed = sorted_aggregates(r.obs_cal.values, cal_start, v, 0);
    const std::vector<double> raw = sorted_aggregates(r.model_cal.values, cal_start, v, 0);
    const std::vector<double> corrected = sorted_aggregates(r.corrected_cal, cal_start, v, 0);
    ASSERT_EQ(corrected.size(), observed.size());
    double bias = 0.0;
    for (std::size_t k = 0; k < observed.size(); ++k) {
      bias = std::max(bias, std::fabs(raw[k] - observed[k]));
    }
    EXPECT_GT(bias, 0.05) << "variable " << v + 1;
    for (std::size_t k = 0; k < observed.size(); ++k) {
      // The input jitter (below 0.01 % of each value) and the 8 digits of the files.
      EXPECT_NEAR(corrected[k], observed[k], 2e-4 * std::fabs(observed[k]) + 1e-4)
          << "variable " << v + 1 << ", rank " << k + 1;
    }
  }
}

TEST_F(VelbrinFullE2E, SeasonalDistributionSwitchAloneGivesTheObservedSeasonalAggregates) {
  generate(10, true);
  settings.nesting[2][1] = 1;
  const RunFiles r = run();
  for (int v = 0; v < nvar; ++v) {
    for (int season = 1; season <= 4; ++season) {
      const std::vector<double> observed =
          sorted_aggregates(r.obs_cal.values, cal_start, v, season);
      const std::vector<double> corrected =
          sorted_aggregates(r.corrected_cal, cal_start, v, season);
      ASSERT_EQ(corrected.size(), observed.size());
      for (std::size_t k = 0; k < observed.size(); ++k) {
        EXPECT_NEAR(corrected[k], observed[k], 2e-4 * std::fabs(observed[k]) + 1e-4)
            << "variable " << v + 1 << ", season " << season << ", rank " << k + 1;
      }
    }
  }
}

TEST_F(VelbrinFullE2E, EverySwitchOnCompletesWithValidFiles) {
  for (bool monthly : {false, true}) {
    SCOPED_TRACE(monthly ? "monthly data" : "daily data");
    generate(7, monthly, {"--missing", "0.02"});
    settings.n_iterations = 2;
    settings.limits[0] = {0.0f, 5000.0f, 1, 1, monthly ? 1.0f : 0.1f};
    for (auto& row : settings.nesting) row = {1, 1, 1, 1, 1};
    const RunFiles r = run();
    ASSERT_EQ(r.corrected_cal.size(), e2e::calendar(cal_start, 7, monthly).size());
    for (const auto* period : {&r.corrected_cal, &r.corrected_val}) {
      for (const auto& record : *period) {
        for (int v = 0; v < nvar; ++v) ASSERT_TRUE(std::isfinite(record[v]));
        ASSERT_GE(record[0], 0.0);  // precipitation within its limits
      }
    }
  }
}

}  // namespace
