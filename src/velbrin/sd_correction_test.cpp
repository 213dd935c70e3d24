/*
 * Checks the SD correction on small series written straight into the shared core state, one time
 * scale and period per call. The fixture allocates that state afresh and each test then sets its
 * switches, observed SDs and working values before calling the correction. Results are read back
 * from the same working arrays, which the correction changes in place.
 */
#include "velbrin/sd_correction.h"

#include <gtest/gtest.h>

#include <cmath>

#include "common/dimension.h"
#include "velbrin/core_state.h"

namespace {

using namespace velbrin;

struct SdCorrection : testing::Test {
  // SetUp does not touch this table, so a test that loops over cases has to clear it itself.
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  void SetUp() override {
    allocate_core_state(max_vars, 10);
    // Bounds this wide keep clipping out of the tests that do not set their own.
    bound_low.fill(-1.0e6f);
    bound_high.fill(1.0e6f);
  }
  // correct_sd at time_scale in period of nvar variables with the given settings.
  void correct(int time_scale, int period, int nvar, int data_kind, int months_per_year,
               int nseasons, int nyears_cal, int nyears_val) {
    CoreSettings s;
    s.nesting_table = nesting_table;
    s.nvar = nvar;
    s.data_kind = data_kind;
    s.months_per_year = months_per_year;
    s.nseasons = nseasons;
    s.nyears_model_cal = nyears_cal;
    s.nyears_model_val = nyears_val;
    // The year count follows the period, while the calibration count in the settings stays the
    // same for both.
    correct_sd(s, {2, period, period == 1 ? nyears_cal : nyears_val, 0, false}, time_scale);
  }
  // Mean and population SD of working_month(v, 1..n, m).
  static void moments(int v, int m, int n, double& mean, double& sd) {
    // Divides by n, not n - 1: the values 1, 2, 3, 4 give 1.118034.
    double sum = 0, squares = 0;
    for (int y = 1; y <= n; ++y) sum += working_month(v, y, m);
    mean = sum / n;
    for (int y = 1; y <= n; ++y) squares += std::pow(working_month(v, y, m) - mean, 2);
    sd = std::sqrt(squares / n);
  }
};

// Scaling deviations about the mean leaves the mean where it was, so it is compared with the one
// taken before the call.
TEST_F(SdCorrection, CalibrationCellsKeepTheirMeanAndTakeTheObservedSd) {
  nesting_table(2, 2) = 1;
  for (int v = 1; v <= 2; ++v) {
    for (int m = 1; m <= 12; ++m) {
      obs_stats_month.sd(v, m) = 0.5f * m + v;
      cal_stats_month.mean(v, m) = 77.0f;  // the mean correction's estimate: left alone
      for (int y = 1; y <= 6; ++y) working_month(v, y, m) = std::sin(1.0f * y * m + v) * m + 3 * v;
    }
  }
  double before_mean[3][13];
  for (int v = 1; v <= 2; ++v)
    for (int m = 1; m <= 12; ++m) {
      double sd;
      moments(v, m, 6, before_mean[v][m], sd);
    }
  correct(2, 1, 2, 1, 12, 4, 6, 6);
  for (int v = 1; v <= 2; ++v) {
    for (int m = 1; m <= 12; ++m) {
      double mean, sd;
      moments(v, m, 6, mean, sd);
      EXPECT_NEAR(mean, before_mean[v][m], 2e-5) << v << " " << m;
      EXPECT_NEAR(sd, obs_stats_month.sd(v, m), 2e-5) << v << " " << m;
      EXPECT_EQ(cal_stats_month.mean(v, m), 77.0f);
    }
  }
}

// The validation series has mean 20 and an SD of its own near 8.16, which must not be used. With
// the ratio 2 / 1.118034 = 1.78885, the value 10 becomes about 2.11 and 30 about 37.89.
TEST_F(SdCorrection, ValidationUsesItsOwnMeanAndTheCalibrationSd) {
  nesting_table(2, 2) = 1;
  obs_stats_month.sd(1, 1) = 2.0f;
  const float calibration[4] = {1, 2, 3, 4};  // SD 1.118034
  for (int y = 1; y <= 4; ++y) working_month(1, y, 1) = calibration[y - 1];
  // This call leaves the calibration SD in the core state for the period 2 call below.
  correct(2, 1, 1, 1, 1, 4, 4, 3);
  const float validation[3] = {10, 20, 30};
  for (int y = 1; y <= 3; ++y) working_month(1, y, 1) = validation[y - 1];
  correct(2, 2, 1, 1, 1, 4, 4, 3);
  const double ratio = 2.0 / 1.118034;
  for (int y = 1; y <= 3; ++y) {
    EXPECT_NEAR(working_month(1, y, 1), (validation[y - 1] - 20.0) * ratio + 20.0, 1e-4) << y;
  }
}

TEST_F(SdCorrection, ClippingByScaleAndDataKind) {
  struct Case {
    int scale, data_kind;
    bool clipped;
  };
  const Case cases[] = {{2, 0, false}, {2, 1, true}, {3, 0, true}, {4, 0, true}};
  for (const Case& c : cases) {
    // Brings back the wide bounds and fresh statistics, so that no case sees what the one before
    // it left.
    SetUp();
    nesting_table.fill(0);
    nesting_table(c.scale, 2) = 1;
    bound_high(1, 1) = 3.0f;
    obs_stats_month.sd(1, 1) = obs_stats_season.sd(1, 1) = obs_stats_year.sd(1) = 10.0f;
    // The values 1 and 2 have mean 1.5 and population SD 0.5.
    for (int y = 1; y <= 2; ++y) {
      working_month(1, y, 1) = working_season(1, y, 1) = working_year(1, y) = 1.0f * y;
    }
    correct(c.scale, 1, 1, c.data_kind, 1, 1, 2, 2);
    // (2 - 1.5) * 10 / 0.5 + 1.5 = 11.5 before the clip.
    const float x = c.scale == 2   ? working_month(1, 2, 1)
                    : c.scale == 3 ? working_season(1, 2, 1)
                                   : working_year(1, 2);
    EXPECT_FLOAT_EQ(x, c.clipped ? 3.0f : 11.5f) << c.scale << " " << c.data_kind;
  }
}

TEST_F(SdCorrection, SwitchOffFormsNothingAndChangesNothing) {
  for (int y = 1; y <= 3; ++y) working_season(1, y, 1) = 1.0f * y;
  obs_stats_season.sd(1, 1) = 5.0f;
  correct(3, 1, 1, 1, 12, 1, 3, 3);
  // The SD of 1, 2, 3 is about 0.816, so a zero here shows that no statistics were formed.
  EXPECT_EQ(cal_stats_season.sd(1, 1), 0.0f);
  EXPECT_EQ(working_season(1, 3, 1), 3.0f);
}

}  // namespace
