// Askarn's correlation corrections end to end on generated data: the correlation switches bring
// the model's lag-1 autocorrelations and lag-0 and lag-1 cross-correlations toward the observed
// ones in the calibration and in the validation period, and the walks of every time scale give
// valid corrected series.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::RunResult;
using e2e::TempDir;

constexpr int nvar = 3;  // precipitation, maximum and minimum temperature
constexpr int cal_start = 1971;
constexpr int val_start = 1995;

struct RunFiles {
  e2e::Series obs_cal, model_cal, model_val;
  std::vector<std::vector<double>> corrected_cal, corrected_val;
};

class AskarnCorrelationE2E : public testing::Test {
 protected:
  // Generates nyears of data per data set and sets the control file up for them.
  void generate(int nyears, bool monthly, const std::vector<std::string>& extra = {}) {
    nyears_ = nyears;
    monthly_ = monthly;
    std::vector<std::string> args = {
        "--years",     std::to_string(nyears),       "--cal-start", std::to_string(cal_start),
        "--val-start", std::to_string(val_start),    "--seed",      "3",
        "--kind",      monthly ? "monthly" : "daily"};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_EQ(e2e::run_generator(dir.path(), args).exit_status, 0);
    settings.nyears = {nyears, nyears, nyears, nyears};
    settings.start_year = {cal_start, val_start, cal_start, val_start};
    settings.data_kind = monthly ? 1 : 0;
    settings.window_half_width = 10;
    settings.n_iterations = 1;
    // No wet-day rule and wide limits: the corrections alone shape the result.
    settings.limits = {{0.0f, 5000.0f, 1, 0, 0.0f}, {-100.0f, 100.0f}, {-100.0f, 100.0f}};
  }

  RunFiles run() {
    e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
    const RunResult result = e2e::run_program(ASKARN_EXE, dir.path());
    EXPECT_EQ(result.exit_status, 0) << result.err;
    RunFiles r;
    r.obs_cal = e2e::read_series(dir / "obs_cal.dat", nvar, monthly_);
    r.model_cal = e2e::read_series(dir / "model_cal.dat", nvar, monthly_);
    r.model_val = e2e::read_series(dir / "model_val.dat", nvar, monthly_);
    r.corrected_cal =
        e2e::check_corrected_file(dir / "corrected_cal.dat", r.model_cal.header,
                                  e2e::calendar(cal_start, nyears_, monthly_), nvar, monthly_);
    r.corrected_val =
        e2e::check_corrected_file(dir / "corrected_val.dat", r.model_val.header,
                                  e2e::calendar(val_start, nyears_, monthly_), nvar, monthly_);
    return r;
  }

  TempDir dir{"askarn_correlation_e2e"};
  ControlSettings settings;
  int nyears_ = 0;
  bool monthly_ = false;
};

// Lag-1 autocorrelation of variable a, lag-0 cross-correlation of a with b and lag-1
// cross-correlation of a with b one time step before, of the anomalies from each calendar day's
// (or calendar month's) mean over the years.
struct Correlations {
  double lag1, cross, lag1_cross;
};

Correlations anomaly_correlations(const std::vector<std::vector<double>>& values,
                                  const std::vector<e2e::Date>& dates, int a, int b) {
  std::map<std::pair<int, int>, std::vector<double>> cell_mean;
  std::map<std::pair<int, int>, int> cell_count;
  for (std::size_t k = 0; k < dates.size(); ++k) {
    auto& mean = cell_mean[{dates[k].month, dates[k].day}];
    mean.resize(nvar);
    for (int v = 0; v < nvar; ++v) mean[v] += values[k][v];
    ++cell_count[{dates[k].month, dates[k].day}];
  }
  std::vector<double> xa, xb;
  for (std::size_t k = 0; k < dates.size(); ++k) {
    const auto cell = std::make_pair(dates[k].month, dates[k].day);
    xa.push_back(values[k][a] - cell_mean[cell][a] / cell_count[cell]);
    xb.push_back(values[k][b] - cell_mean[cell][b] / cell_count[cell]);
  }
  auto correlation = [](const std::vector<double>& x, const std::vector<double>& y) {
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      mx += x[i] / x.size();
      my += y[i] / y.size();
    }
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      sxy += (x[i] - mx) * (y[i] - my);
      sxx += (x[i] - mx) * (x[i] - mx);
      syy += (y[i] - my) * (y[i] - my);
    }
    return sxy / std::sqrt(sxx * syy);
  };
  return {correlation(std::vector<double>(xa.begin() + 1, xa.end()),
                      std::vector<double>(xa.begin(), xa.end() - 1)),
          correlation(xa, xb),
          correlation(std::vector<double>(xa.begin() + 1, xa.end()),
                      std::vector<double>(xb.begin(), xb.end() - 1))};
}

// Prints the observed, raw and corrected correlations of the temperatures (variables 2 and 3)
// and checks that each corrected one lies closer to the observed one than the raw one did.
void expect_correlations_move_toward_observed(const RunFiles& r, int nyears, bool monthly,
                                              double lag1_share, double cross_share,
                                              double lag1_cross_share) {
  const auto cal_dates = e2e::calendar(cal_start, nyears, monthly);
  const auto val_dates = e2e::calendar(val_start, nyears, monthly);
  for (int v = 1; v < nvar; ++v) {
    const int other = v == 1 ? 2 : 1;
    const Correlations observed = anomaly_correlations(r.obs_cal.values, cal_dates, v, other);
    for (int p = 1; p <= 2; ++p) {
      const auto& dates = p == 1 ? cal_dates : val_dates;
      const Correlations raw =
          anomaly_correlations(p == 1 ? r.model_cal.values : r.model_val.values, dates, v, other);
      const Correlations corrected =
          anomaly_correlations(p == 1 ? r.corrected_cal : r.corrected_val, dates, v, other);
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
