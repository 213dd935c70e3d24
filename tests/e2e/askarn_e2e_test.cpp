// Askarn end to end on generated daily and monthly data: monthly mean and SD switches give the
// corrected calibration data the observed monthly means and SDs. What both cores do alike runs
// for both programs in core_e2e_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::monthly_means;
using e2e::read_records;
using e2e::Record;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int nyears = 10;

// Mean and population SD across the years of the monthly means of month m.
std::pair<double, double> month_moments(const std::map<std::pair<int, int>, double>& means, int m) {
  double sum = 0.0, squares = 0.0;
  int n = 0;
  for (const auto& [key, value] : means) {
    if (key.second != m) continue;
    sum += value;
    ++n;
  }
  const double mean = sum / n;
  for (const auto& [key, value] : means) {
    if (key.second == m) squares += (value - mean) * (value - mean);
  }
  return {mean, std::sqrt(squares / n)};
}

// Whether every monthly mean of month m lies more than margin away from 0.
bool away_from_zero(const std::map<std::pair<int, int>, double>& means, int m, double margin) {
  for (const auto& [key, value] : means) {
    if (key.second == m && std::fabs(value) <= margin) return false;
  }
  return true;
}

class AskarnE2E : public testing::Test {
 protected:
  void SetUp() override { e2e::generate_daily_data(dir.path(), nyears, "11", settings); }

  // Runs the program with the settings; gives its result, the corrected files kept in place.
  RunResult run(const char* program = ASKARN_EXE) {
    e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
    const RunResult result = e2e::run_program(program, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return result;
  }

  TempDir dir{"askarn_e2e"};
  ControlSettings settings;
};

TEST_F(AskarnE2E, MonthlyMeanAndSdSwitchesGiveTheObservedMonthlyMoments) {
  settings.nesting[1][0] = 1;
  settings.nesting[1][1] = 1;
  run();
  const std::vector<Record> cal = read_records(dir / "corrected_cal.dat", nvar);
  const std::vector<Record> observed = read_records(dir / "obs_cal.dat", nvar);
  const std::vector<Record> raw = read_records(dir / "model_cal.dat", nvar);
  ASSERT_EQ(cal.size(), raw.size());
  int exact_months = 0;
  for (int v = 0; v < nvar; ++v) {
    const auto obs_means = monthly_means(observed, v);
    const auto raw_means = monthly_means(raw, v);
    const auto cal_means = monthly_means(cal, v);
    double raw_error = 0.0, cal_error = 0.0;
    for (int m = 1; m <= 12; ++m) {
      const auto [obs_mean, obs_sd] = month_moments(obs_means, m);
      const auto [raw_mean, raw_sd] = month_moments(raw_means, m);
      const auto [cal_mean, cal_sd] = month_moments(cal_means, m);
      raw_error += std::fabs(raw_mean - obs_mean) + std::fabs(raw_sd - obs_sd);
      cal_error += std::fabs(cal_mean - obs_mean) + std::fabs(cal_sd - obs_sd);
      // The combination scales each day by corrected over uncorrected monthly value, so a month
      // whose values stay away from 0 meets no bound and gets the observed moments up to the
      // input jitter and the digits of the files; near 0 the ratios grow and the bounds clamp.
      if (v > 0 && away_from_zero(raw_means, m, 2.0)) {
        ++exact_months;
        EXPECT_NEAR(cal_mean, obs_mean, 1e-3 * std::fabs(obs_mean) + 1e-3) << v + 1 << " " << m;
        EXPECT_NEAR(cal_sd, obs_sd, 1e-3 * obs_sd + 1e-3) << v + 1 << " " << m;
      }
    }
    // Every variable approaches the observed moments.
    EXPECT_LT(cal_error, 0.2 * raw_error) << v + 1;
  }
  EXPECT_GT(exact_months, 12);
}

// The same on generated monthly data.
class AskarnMonthlyE2E : public AskarnE2E {
 protected:
  void SetUp() override {
    ASSERT_EQ(
        e2e::run_generator(dir.path(), {"--kind", "monthly", "--years", "12", "--cal-start", "1979",
                                        "--val-start", "1991", "--seed", "5", "--celsius"})
            .exit_status,
        0);
    settings.data_kind = 1;
    settings.nyears = {12, 12, 12, 12};
    settings.start_year = {1979, 1991, 1979, 1991};
    settings.n_iterations = 1;
    settings.limits = {{0.0f, 50000.0f, 1, 0, 0.0f}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
  }
};

TEST_F(AskarnMonthlyE2E, MeanAndSdSwitchesGiveTheObservedMonthlyMoments) {
  // The monthly scale is the finest of monthly data, and each value is scaled onto its own
  // corrected value, so the temperatures meet the observed moments up to the digits of the
  // files; precipitation totals that the SD correction takes below 0 are clamped at the lower
  // limit 0, so precipitation only approaches them.
  settings.nesting[1][0] = 1;
  settings.nesting[1][1] = 1;
  run();
  const e2e::Series observed = e2e::read_series(dir / "obs_cal.dat", nvar, true);
  const e2e::Series raw = e2e::read_series(dir / "model_cal.dat", nvar, true);
  const std::vector<std::vector<double>> cal = e2e::check_corrected_file(
      dir / "corrected_cal.dat", raw.header, e2e::calendar(1979, 12, true), nvar, true);
  ASSERT_EQ(cal.size(), observed.values.size());
  for (int v = 0; v < nvar; ++v) {
    double raw_error = 0.0, cal_error = 0.0;
    for (int m = 1; m <= 12; ++m) {
      // Records run month by month from January of the first year.
      auto moments = [m, v](const std::vector<std::vector<double>>& values) {
        double sum = 0.0, squares = 0.0;
        int n = 0;
        for (std::size_t k = m - 1; k < values.size(); k += 12, ++n) sum += values[k][v];
        const double mean = sum / n;
        for (std::size_t k = m - 1; k < values.size(); k += 12)
          squares += (values[k][v] - mean) * (values[k][v] - mean);
        return std::make_pair(mean, std::sqrt(squares / n));
      };
      const auto [obs_mean, obs_sd] = moments(observed.values);
      const auto [raw_mean, raw_sd] = moments(raw.values);
      const auto [cal_mean, cal_sd] = moments(cal);
      raw_error += std::fabs(raw_mean - obs_mean) + std::fabs(raw_sd - obs_sd);
      cal_error += std::fabs(cal_mean - obs_mean) + std::fabs(cal_sd - obs_sd);
      if (v == 0) continue;
      EXPECT_NEAR(cal_mean, obs_mean, 1e-3 * (std::fabs(obs_mean) + obs_sd)) << v + 1 << " " << m;
      EXPECT_NEAR(cal_sd, obs_sd, 1e-3 * obs_sd + 1e-4) << v + 1 << " " << m;
    }
    EXPECT_LT(cal_error, 0.2 * raw_error) << v + 1;
  }
}

}  // namespace
