// The wet-day adjustment end to end: with every nesting switch 0 the corrected calibration series
// of a threshold variable has its percentage of wet values moved to within 5 points of the
// observed percentage, while the raw model data lie far from it.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

constexpr int nvar = 3;  // precipitation (the threshold variable) and two temperatures
constexpr int nyears = 8;
constexpr double threshold = 0.1;

double wet_percentage(const std::vector<std::vector<double>>& values) {
  int wet = 0;
  for (const std::vector<double>& record : values) wet += record[0] >= threshold;
  return 100.0 * wet / static_cast<double>(values.size());
}

TEST(WetDayE2E, CorrectedCalibrationWetPercentageWithinFivePointsOfObserved) {
  e2e::TempDir dir("wet_day_e2e");
  ASSERT_EQ(
      e2e::run_generator(dir.path(), {"--years", std::to_string(nyears), "--cal-start", "1981",
                                      "--val-start", "1991", "--seed", "11", "--celsius"})
          .exit_status,
      0);
  e2e::ControlSettings settings;
  settings.nyears = {nyears, nyears, nyears, nyears};
  settings.start_year = {1981, 1991, 1981, 1991};
  settings.limits = {
      {0.0f, 5000.0f, 1, 1, static_cast<float>(threshold)}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));

  for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
    const e2e::RunResult result = e2e::run_program(program, dir.path());
    ASSERT_EQ(result.exit_status, 0) << program << ": " << result.err;
    const double observed =
        wet_percentage(e2e::read_series(dir / "obs_cal.dat", nvar, false).values);
    const double raw = wet_percentage(e2e::read_series(dir / "model_cal.dat", nvar, false).values);
    const e2e::Series corrected = e2e::read_series(dir / "corrected_cal.dat", nvar, false);
    ASSERT_EQ(corrected.values.size(), e2e::calendar(1981, nyears, false).size());
    const double adjusted = wet_percentage(corrected.values);
    EXPECT_GT(std::fabs(raw - observed), 5.0) << "the raw model is too wet to start with";
    EXPECT_LT(std::fabs(adjusted - observed), 5.0)
        << program << ": observed " << observed << ", raw " << raw << ", corrected " << adjusted;
  }
}

}  // namespace
