// What both correction cores do alike, end to end on generated data and run once for each
// program: the annual mean switch gives the corrected calibration data the observed annual
// means; the daily correlation switches bring the model's lag-1 autocorrelations and lag-1
// cross-correlations toward the observed ones in both periods; switches that add up to 0 leave
// the data as a run without correction leaves them; the triannual warning follows its switches;
// the mean and SD corrections of samples of one value per calendar day give finite values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::Correlations;
using e2e::read_records;
using e2e::Record;
using e2e::RunFiles;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int cal_start = 1971;
constexpr int val_start = 1995;
const char* const warning =
    "           ******WARNING****** \n with <40 years of data triannual parameters may be "
    "unstable!\n";

std::string executable(const std::string& program) {
  return program == "velbrin" ? VELBRIN_EXE : ASKARN_EXE;
}

std::string program_name(const testing::TestParamInfo<std::string>& info) { return info.param; }

class CoreE2E : public testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { e2e::generate_daily_data(dir.path(), 10, "11", settings); }

  // Runs the program with the settings; gives its result, the corrected files kept in place.
  RunResult run() {
    e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
    const RunResult result = e2e::run_program(executable(GetParam()), dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    return result;
  }

  TempDir dir{"core_e2e"};
  e2e::ControlSettings settings;
};

TEST_P(CoreE2E, AnnualMeanSwitchGivesTheObservedAnnualMeans) {
  settings.nesting[3][0] = 1;
  run();
  const std::vector<Record> cal = read_records(dir / "corrected_cal.dat", nvar);
  const std::vector<Record> observed = read_records(dir / "obs_cal.dat", nvar);
  const std::vector<Record> raw = read_records(dir / "model_cal.dat", nvar);
  ASSERT_EQ(cal.size(), raw.size());
  e2e::expect_observed_annual_means(observed, raw, cal, nvar);
}

TEST_P(CoreE2E, SwitchesAddingUpToZeroChangeNothing) {
  settings.limits[0] = {0.0f, 5000.0f, 1, 1, 0.1f};  // with a wet-day adjustment
  settings.nesting = {};
  run();
  const std::string cal_file = e2e::read_file(dir / "corrected_cal.dat");
  const std::string val_file = e2e::read_file(dir / "corrected_val.dat");
  ASSERT_FALSE(cal_file.empty());

  settings.nesting[1][3] = 1;   // monthly lag-0 cross-correlation
  settings.nesting[4][3] = -1;  // triannual lag-0 cross-correlation
  const RunResult result = run();
  EXPECT_EQ(e2e::read_file(dir / "corrected_cal.dat"), cal_file);
  EXPECT_EQ(e2e::read_file(dir / "corrected_val.dat"), val_file);
  EXPECT_EQ(result.out.find("WARNING"), std::string::npos);

  // The temperatures are the raw values up to the input jitter.
  const std::vector<Record> cal = read_records(dir / "corrected_cal.dat", nvar);
  const std::vector<Record> raw = read_records(dir / "model_cal.dat", nvar);
  ASSERT_EQ(raw.size(), cal.size());
  for (std::size_t k = 0; k < raw.size(); ++k) {
    for (int v = 1; v < nvar; ++v) {
      ASSERT_NEAR(cal[k].values[v], raw[k].values[v], 1.01e-4 * std::fabs(raw[k].values[v]) + 1e-6);
    }
  }
}

TEST_P(CoreE2E, TriannualWarningOnlyForAPositiveTriannualSwitch) {
  settings.n_iterations = 0;  // the bounds pass is enough: the warning comes before it
  const struct {
    int type, value;
    bool warned;
  } rows[] = {{1, 1, true}, {2, 1, true}, {4, -1, false}};
  for (const auto& row : rows) {
    settings.nesting = {};
    settings.nesting[3][0] = 1;
    settings.nesting[4][row.type - 1] = row.value;
    const RunResult result = run();
    EXPECT_EQ(result.out.find(warning) != std::string::npos, row.warned) << result.out;
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CoreE2E, testing::Values("velbrin", "askarn"), program_name);

class CoreCorrelationE2E : public e2e::GeneratedRunTest,
                           public testing::WithParamInterface<std::string> {
 protected:
  CoreCorrelationE2E()
      : GeneratedRunTest(executable(GetParam()), "core_correlation_e2e", nvar, cal_start,
                         val_start) {}
};

TEST_P(CoreCorrelationE2E, DailyCorrelationSwitchesMoveTheCorrelationsTowardTheObservedOnes) {
  generate(16, false);
  for (int k = 2; k < 5; ++k) settings.nesting[0][k] = 1;
  const RunFiles r = run();
  const auto cal_dates = e2e::calendar(cal_start, nyears_, false);
  const auto val_dates = e2e::calendar(val_start, nyears_, false);
  // The temperatures: too persistent in the model.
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
                0.5 * std::fabs(raw.lag1 - observed.lag1))
          << where << ", lag-1: observed " << observed.lag1 << ", raw " << raw.lag1
          << ", corrected " << corrected.lag1;
      EXPECT_LT(std::fabs(corrected.lag1_cross - observed.lag1_cross),
                0.75 * std::fabs(raw.lag1_cross - observed.lag1_cross))
          << where << ", lag-1 cross: observed " << observed.lag1_cross << ", raw "
          << raw.lag1_cross << ", corrected " << corrected.lag1_cross;
      // Generated observations and model share their lag-0 cross-correlation: it stays.
      EXPECT_LE(std::fabs(corrected.cross - observed.cross),
                std::fabs(raw.cross - observed.cross) + 0.02)
          << where << ", lag-0 cross: observed " << observed.cross << ", raw " << raw.cross
          << ", corrected " << corrected.cross;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, CoreCorrelationE2E, testing::Values("velbrin", "askarn"),
                         program_name);

}  // namespace

namespace {

// A half-width of 0 over 1961 to 1966 leaves every calendar day a sample of one value per year
// and February 29 a sample of one value (1964).
class OneDayWindowE2E : public e2e::GeneratedRunTest,
                        public testing::WithParamInterface<std::string> {
 protected:
  OneDayWindowE2E()
      : GeneratedRunTest(executable(GetParam()), "one_day_window_e2e", nvar, 1961, 1961) {}
};

TEST_P(OneDayWindowE2E, MeanAndSdCorrectionsOfOneValueSamplesGiveFiniteValues) {
  generate(6, false);
  settings.window_half_width = 0;
  for (int t = 0; t < 5; ++t) settings.nesting[t] = {1, 1, 0, 0, 0};
  const RunFiles r = run();
  const auto dates = e2e::calendar(1961, 6, false);
  for (const auto* corrected : {&r.corrected_cal, &r.corrected_val}) {
    ASSERT_EQ(corrected->size(), dates.size());
    for (std::size_t k = 0; k < dates.size(); ++k) {
      for (double value : (*corrected)[k]) {
        EXPECT_TRUE(std::isfinite(value))
            << dates[k].year << "-" << dates[k].month << "-" << dates[k].day;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, OneDayWindowE2E, testing::Values("velbrin", "askarn"),
                         program_name);

}  // namespace
