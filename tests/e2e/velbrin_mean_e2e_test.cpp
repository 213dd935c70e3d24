// Velbrin's mean corrections end to end on generated daily data: the daily mean switch shifts
// every value of a calendar day by one amount in both periods. What both cores do alike runs for
// both programs in core_e2e_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::read_records;
using e2e::Record;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int nyears = 6;

class VelbrinMeanE2E : public testing::Test {
 protected:
  void SetUp() override { e2e::generate_daily_data(dir.path(), nyears, "7", settings); }

  // Runs velbrin with the settings; gives the corrected calibration and validation records.
  std::pair<std::vector<Record>, std::vector<Record>> run() {
    e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
    const RunResult result = e2e::run_program(VELBRIN_EXE, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return {read_records(dir / "corrected_cal.dat", nvar),
            read_records(dir / "corrected_val.dat", nvar)};
  }

  TempDir dir{"velbrin_mean_e2e"};
  ControlSettings settings;
};

TEST_F(VelbrinMeanE2E, DailyMeanSwitchShiftsEachCalendarDayByOneAmount) {
  settings.nesting[0][0] = 1;
  const auto [cal, val] = run();
  const std::vector<Record> raw_cal = read_records(dir / "model_cal.dat", nvar);
  const std::vector<Record> raw_val = read_records(dir / "model_val.dat", nvar);
  ASSERT_EQ(cal.size(), raw_cal.size());
  ASSERT_EQ(val.size(), raw_val.size());
  // The temperatures. The correction is applied as a ratio to the value, so a value of 0 (every
  // dry day of precipitation, a temperature written as 0) stays 0 and is no shift.
  for (int v = 1; v < nvar; ++v) {
    // Per calendar day, the shift of its first value and that value.
    std::map<std::pair<int, int>, std::pair<double, double>> shift;
    int shifted = 0;
    for (const auto* period : {&cal, &val}) {
      const std::vector<Record>& raw = period == &cal ? raw_cal : raw_val;
      for (std::size_t k = 0; k < raw.size(); ++k) {
        const Record& r = raw[k];
        if (r.values[v] == 0.0) continue;
        const double difference = (*period)[k].values[v] - r.values[v];
        const auto day = std::make_pair(r.month, r.day);
        const auto [first, inserted] = shift.emplace(day, std::make_pair(difference, r.values[v]));
        // The input jitter (below 0.01 % of each value) and the 8 digits of the files set the
        // tolerance.
        const double tolerance =
            1.01e-4 * (std::fabs(r.values[v]) + std::fabs(first->second.second));
        ASSERT_NEAR(difference, first->second.first, tolerance + 1e-5)
            << "variable " << v + 1 << " " << r.year << "-" << r.month << "-" << r.day;
        shifted += std::fabs(difference) > 0.01;
      }
    }
    EXPECT_GT(shifted, 100) << "variable " << v + 1 << " is corrected";
  }
}

}  // namespace
