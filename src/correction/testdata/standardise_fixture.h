#pragma once
// Fixture for whole runs of a core's STANDARDISE: both cores take the same arguments, so their
// tests fill obs_cal, model_cal and model_val alike and keep the same settings.

#include <gtest/gtest.h>

#include <cmath>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/standardise.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"

namespace standardise_testing {

constexpr float missing = -999.0f;
constexpr int nvar = 2;

struct DataSet {
  DataArray* data;
  int nyears;
  int base_year;
};

class StandardiseFixture : public testing::Test {
 protected:
  void SetUp() override {
    DAY(standard_lengths, max_months);
    standard_seasons::set(months_in_season, season_months);
    for (int v = 1; v <= max_vars; ++v) {
      lower_limit(v) = -1000.0f;
      upper_limit(v) = 1000.0f;
    }
    fill(obs, 5.0f, 1.0f, 11);
    fill(cal, 9.0f, 1.6f, 23);
    fill(val, 11.0f, 2.0f, 37);
    copy(model_cal, raw_cal);
    copy(model_val, raw_val);
  }

  // A positive, seasonal, day-to-day persistent series for every variable and day of a data set.
  void fill(const DataSet& set, float level, float spread, unsigned seed) {
    set.data->fill(0.0f);
    unsigned state = seed;
    for (int v = 1; v <= nvar; ++v) {
      float anomaly = 0.0f;
      for (int y = 1; y <= set.nyears; ++y) {
        for (int m = 1; m <= 12; ++m) {
          for (int d = 1; d <= length(set, y, m); ++d) {
            state = state * 1103515245u + 12345u;
            const float noise = (float)((state >> 8) % 1000) / 1000.0f - 0.5f;
            anomaly = 0.7f * anomaly + noise;
            (*set.data)(v, y, m, d) =
                level * v + spread * (2.0f + std::sin(0.5f * m + d / 10.0f) + anomaly);
          }
        }
      }
    }
  }

  int length(const DataSet& set, int y, int m) const {
    if (data_kind != 0) return 1;
    return month_length(m, y, set.base_year, 1, calendar_switch, month_length_table,
                        standard_lengths);
  }

  void run(int n_iterations) {
    STANDARDISE(obs.base_year, cal.base_year, obs.nyears, cal.nyears, nvar, 2, nesting_table,
                data_kind, n_iterations, val.nyears, val.base_year, calendar_switch,
                month_length_table, season_months, months_in_season, 4, 12, missing, 0, lower_limit,
                upper_limit, threshold, threshold_switch, -1341);
  }

  // Mean over the years of a data set of its annual means formed as the core forms them: monthly
  // means of the days, seasonal means of their months, annual means of the seasons.
  double mean_of_annual_means(const DataSet& set, int v) const {
    double total = 0.0;
    for (int y = 1; y <= set.nyears; ++y) {
      double year = 0.0;
      for (int s = 1; s <= 4; ++s) {
        double season = 0.0;
        for (int i = 1; i <= 3; ++i) {
          const int m = season_months(s, i);
          double month = 0.0;
          for (int d = 1; d <= length(set, y, m); ++d) month += (*set.data)(v, y, m, d);
          season += month / length(set, y, m);
        }
        year += season / 3.0;
      }
      total += year / 4.0;
    }
    return total / set.nyears;
  }

  // Copies the values only (an assignment would also carry the array's name).
  static void copy(const DataArray& from, DataArray& to) {
    for (int v = 1; v <= max_vars; ++v)
      for (int y = 1; y <= max_years; ++y)
        for (int m = 1; m <= max_months; ++m)
          for (int d = 1; d <= max_days; ++d) to(v, y, m, d) = from(v, y, m, d);
  }

  void restore_raw() {
    copy(raw_cal, model_cal);
    copy(raw_val, model_val);
  }

  static bool same(const DataArray& a, const DataArray& b) {
    for (int v = 1; v <= nvar; ++v)
      for (int y = 1; y <= max_years; ++y)
        for (int m = 1; m <= max_months; ++m)
          for (int d = 1; d <= max_days; ++d)
            if (a(v, y, m, d) != b(v, y, m, d)) return false;
    return true;
  }

  bool unchanged() const { return same(model_cal, raw_cal) && same(model_val, raw_val); }

  // Cases whose settings and expectations are the same for both cores; each core's test of the
  // same name calls them.
  // A switch of 1 at the monthly scale, correction type `type`, and a triannual switch of -1.
  void switches_adding_up_to_zero_leave_everything_alone(int type) {
    nesting_table(2, type) = 1;
    nesting_table(5, 4) = -1;
    months_in_season(2) = 0;  // not even looked at
    testing::internal::CaptureStdout();
    run(3);
    console_end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(unchanged());
  }

  void annual_mean_switch_gives_the_observed_annual_mean() {
    nesting_table(4, 1) = 1;
    run(1);
    for (int v = 1; v <= nvar; ++v) {
      const double observed = mean_of_annual_means(obs, v);
      EXPECT_NEAR(mean_of_annual_means(cal, v), observed, 2e-5 * observed) << v;
    }
    EXPECT_FALSE(unchanged());
  }

  void daily_mean_switch_shifts_each_calendar_day_by_one_amount() {
    nesting_table(1, 1) = 1;
    run(1);
    for (int v = 1; v <= nvar; ++v) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 28; ++d) {
          const double shift = (double)model_cal(v, 1, m, d) - raw_cal(v, 1, m, d);
          for (const DataSet* set : {&cal, &val}) {
            const DataArray& raw = set == &cal ? raw_cal : raw_val;
            for (int y = 1; y <= set->nyears; ++y) {
              ASSERT_NEAR((double)(*set->data)(v, y, m, d) - raw(v, y, m, d), shift, 1e-5 * 40)
                  << v << " " << y << " " << m << " " << d;
            }
          }
        }
      }
    }
    EXPECT_FALSE(unchanged());
  }

  void extra_pass_skips_the_correlation_corrections() {
    // Without iterations but with a lag-0 cross-correlation switch the one correction pass is the
    // extra pass: it corrects the means only, as a run of one iteration without the switch does.
    nesting_table(4, 1) = 1;
    run(1);
    copy(model_cal, means_cal);
    copy(model_val, means_val);
    restore_raw();
    nesting_table(2, 4) = 1;
    run(0);
    EXPECT_TRUE(same(model_cal, means_cal) && same(model_val, means_val));
    restore_raw();
    run(1);  // pass 2 corrects the correlations, pass 3 is the extra pass
    EXPECT_FALSE(same(model_cal, means_cal));
  }

  void triannual_steps_on_a_negative_switch_leave_the_data_alone() {
    // A triannual row holding only -1 runs the triannual mean step, but with triannual_on 0 the
    // combination leaves the three-year ratio out.
    nesting_table(4, 1) = 1;
    nesting_table(2, 1) = 1;
    run(1);
    copy(model_cal, means_cal);
    copy(model_val, means_val);
    restore_raw();
    nesting_table(5, 1) = -1;
    testing::internal::CaptureStdout();
    run(1);
    console_end();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");  // no triannual warning either
    EXPECT_TRUE(same(model_cal, means_cal) && same(model_val, means_val));
  }

  void monthly_data_take_the_observed_monthly_means() {
    data_kind = 1;
    fill(obs, 5.0f, 1.0f, 11);
    fill(cal, 9.0f, 1.6f, 23);
    fill(val, 11.0f, 2.0f, 37);
    nesting_table(2, 1) = 1;
    run(2);
    for (int m = 1; m <= 12; ++m) {
      double observed = 0.0, corrected = 0.0;
      for (int y = 1; y <= 6; ++y) {
        observed += obs_cal(1, y, m, 1);
        corrected += model_cal(1, y, m, 1);
      }
      EXPECT_NEAR(corrected, observed, 1e-4 * observed) << m;
      EXPECT_EQ(model_cal(1, 1, m, 2), 0.0f);  // only day slot 1 is written
    }
  }

  // The daily mean correction and the seasonal correction of the given type (nesting column).
  void missing_values_stay_missing(int seasonal_type) {
    nesting_table(1, 1) = 1;
    nesting_table(3, seasonal_type) = 1;
    model_cal(2, 3, 4, 5) = -5000.0f;
    model_val(1, 2, 6, 7) = missing;
    run(2);
    EXPECT_EQ(model_cal(2, 3, 4, 5), missing);
    EXPECT_EQ(model_val(1, 2, 6, 7), missing);
  }

  void seasons_must_cover_every_month() {
    nesting_table(1, 1) = 1;
    months_in_season(4) = 2;  // November in no season
    EXPECT_RUN_ENDS(run(1), "month 11 belongs to no season");
    months_in_season(4) = 3;
    months_in_season(3) = 0;
    EXPECT_RUN_ENDS(run(1), "month 6 belongs to no season");
  }

  int data_kind = 0;
  DataSet obs{&obs_cal, 6, 1979};
  DataSet cal{&model_cal, 6, 1979};
  DataSet val{&model_val, 5, 2039};
  DataArray raw_cal = make_data_array("raw_cal");
  DataArray raw_val = make_data_array("raw_val");
  DataArray means_cal = make_data_array("means_cal");
  DataArray means_val = make_data_array("means_val");
  IntVector standard_lengths{"standard_lengths", {max_months}};
  IntMatrix nesting_table{"nesting_table", {n_time_scales, n_correction_types}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector months_in_season{"months_in_season", {max_months}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
  RealVector lower_limit{"lower_limit", {max_vars}};
  RealVector upper_limit{"upper_limit", {max_vars}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
};

}  // namespace standardise_testing
