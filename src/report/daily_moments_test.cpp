#include "report/daily_moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/dimension.h"
#include "report/report_tables.h"
#include "report/report_test_fixture.h"

namespace {

using report_test::Fixture;
using report_test::missing;
constexpr float m = missing;

// Population moments computed plainly in double precision, as the definitions give them.
double mean_of(const std::vector<double>& x) {
  double s = 0;
  for (double v : x) s += v;
  return s / x.size();
}
double sd_of(const std::vector<double>& x) {
  const double mu = mean_of(x);
  double s = 0;
  for (double v : x) s += (v - mu) * (v - mu);
  return std::sqrt(s / x.size());
}
double correlation(const std::vector<double>& x, const std::vector<double>& y) {
  if (x.empty()) return 0;
  const double mx = mean_of(x), my = mean_of(y);
  double sxy = 0, sxx = 0, syy = 0;
  for (size_t k = 0; k < x.size(); ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
    syy += (y[k] - my) * (y[k] - my);
  }
  return sxy / (std::sqrt(sxx * syy) + 1e-20);
}
double skewness_of(const std::vector<double>& x) {
  double s1 = 0;
  for (double v : x) s1 += v;
  if (x.empty() || std::fabs(s1) < 0.01) return 0;
  const double var = sd_of(x) * sd_of(x);
  if (var <= 0) return 0;
  double m3 = 0;
  const double mu = mean_of(x);
  for (double v : x) m3 += (v - mu) * (v - mu) * (v - mu);
  return (m3 / x.size()) / std::pow(var, 1.5);
}

TEST(DailyMoments, MomentsOfTheValidValuesInTimeOrder) {
  // One year of four January day slots; the sample is the valid values with gaps closed up.
  struct Case {
    std::vector<float> days;
    std::vector<double> sample;
  };
  const std::vector<Case> cases = {
      {{1, 2, 3, 10}, {1, 2, 3, 10}},  // mean 2, SD sqrt(2/3): the last value is left out
      {{0, 0, 0, 0}, {0, 0, 0, 0}},    // all zero: every moment 0
      {{1, 1, 1, 1}, {1, 1, 1, 1}},    // all one: mean 1, the rest 0
      {{1, m, 2, 4}, {1, 2, 4}},       // a gap joins 1 and 2 into a lag-1 pair
      {{0.001f, -0.002f, 0.004f, 0.0f}, {0.001, -0.002, 0.004, 0.0}},  // sums below 0.01
      {{4, m, 9, 7}, {4, 9, 7}},  // three values: the lag-2 pair is a single one
  };
  for (const Case& c : cases) {
    Fixture f;
    f.nvar = 1;
    f.own_calendar({4});
    for (int d = 1; d <= 4; ++d) f.observed(1, 1, 1, d) = c.days[d - 1];
    for (int d = 1; d <= 4; ++d) f.model(1, 1, 1, d) = c.days[d - 1];
    daily_moments(f.call());

    const std::vector<double>& x = c.sample;
    const size_t n = x.size();
    const std::vector<double> head(x.begin(), x.end() - 1);
    const std::vector<double> lag1_second(x.begin() + 1, x.end());
    const std::vector<double> lag2_first(x.begin(), x.end() - 2);
    const std::vector<double> lag2_second(x.begin() + 2, x.end());
    SCOPED_TRACE(::testing::PrintToString(c.days));
    for (bool observed : {true, false}) {
      const float mean = observed ? mean_observed_daily(1) : mean_modelled_daily(1);
      const float sd = observed ? sd_observed_daily(1) : sd_modelled_daily(1);
      const float lag1 = observed ? lag1_observed_daily(1) : lag1_modelled_daily(1);
      const float lag2 = observed ? lag2_observed_daily(1) : lag2_modelled_daily(1);
      const float skew = observed ? skew_observed_daily(1) : skew_modelled_daily(1);
      EXPECT_NEAR(mean, mean_of(head), 1e-6);
      EXPECT_NEAR(sd, sd_of(head), 1e-6);
      EXPECT_NEAR(lag1, correlation(head, lag1_second), 1e-5);
      EXPECT_NEAR(lag2, n == 3 ? 0.0 : correlation(lag2_first, lag2_second), 1e-5);
      EXPECT_NEAR(skew, skewness_of(x), 1e-5);
    }
  }
}

TEST(DailyMoments, HandComputedSample) {
  // 1, 2, 3, 10: mean and SD of 1, 2, 3; the lag-2 pairs (1, 3), (2, 10) lie on a line.
  Fixture f;
  f.nvar = 1;
  f.own_calendar({4});
  const float days[] = {1, 2, 3, 10};
  for (int d = 1; d <= 4; ++d) f.observed(1, 1, 1, d) = days[d - 1];
  daily_moments(f.call());
  EXPECT_FLOAT_EQ(mean_observed_daily(1), 2.0f);
  EXPECT_FLOAT_EQ(sd_observed_daily(1), std::sqrt(2.0f / 3.0f));
  EXPECT_NEAR(lag2_observed_daily(1), 1.0f, 1e-6);
  // The model side has no valid value (all day slots hold 0.0 > missing, so four zeros).
  EXPECT_EQ(mean_modelled_daily(1), 0.0f);
  EXPECT_EQ(skew_modelled_daily(1), 0.0f);
}

TEST(DailyMoments, ShortSamplesGiveFiniteZeros) {
  // No valid value, one valid value and two valid values: the lag pairs are empty or single.
  struct Case {
    std::vector<float> days;
    float mean, sd, lag1, lag2;
  };
  const std::vector<Case> cases = {
      {{m, m, m, m}, 0, 0, 0, 0},
      {{m, 5, m, m}, 0, 0, 0, 0},
      {{3, m, m, 7}, 3, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.nvar = 1;
    f.own_calendar({4});
    for (int d = 1; d <= 4; ++d) f.observed(1, 1, 1, d) = c.days[d - 1];
    daily_moments(f.call());
    SCOPED_TRACE(::testing::PrintToString(c.days));
    EXPECT_EQ(mean_observed_daily(1), c.mean);
    EXPECT_EQ(sd_observed_daily(1), c.sd);
    EXPECT_EQ(lag1_observed_daily(1), c.lag1);
    EXPECT_EQ(lag2_observed_daily(1), c.lag2);
    EXPECT_TRUE(std::isfinite(skew_observed_daily(1)));
  }
}

TEST(DailyMoments, EachSideWalksItsOwnCalendar) {
  // Observed (data set 3) reads 3 January days, the model (data set 1) only 2: the model's third
  // day is never read. Years run on across the year end: the sample spans two years.
  Fixture f;
  f.nvar = 2;
  f.nyears_obs = 2;
  f.nyears_model = 2;
  f.calendar_switch(3) = 1;
  f.calendar_switch(1) = 1;
  f.month_length_table(1, 3) = 3;
  f.month_length_table(1, 1) = 2;
  const float obs_days[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (int y = 1; y <= 2; ++y) {
    for (int d = 1; d <= 3; ++d) {
      f.observed(2, y, 1, d) = obs_days[y - 1][d - 1];
      f.model(2, y, 1, d) = obs_days[y - 1][d - 1] * 10;
    }
  }
  // Variable 1 (all 0 but one missing day) has a sample of its own size.
  f.observed(1, 1, 1, 1) = missing;
  daily_moments(f.call());
  // Observed sample 1..6: the mean of 1..5.
  EXPECT_FLOAT_EQ(mean_observed_daily(2), 3.0f);
  // Model sample 10, 20, 40, 50 (day 3 of each year unread): the mean of 10, 20, 40.
  EXPECT_NEAR(mean_modelled_daily(2), 70.0f / 3.0f, 1e-5);
  // The sorted samples are kept per variable; the counts are those of the last variable.
  EXPECT_EQ(pdf_count_observed_daily, 6);
  EXPECT_EQ(pdf_count_modelled_daily, 4);
  const float modelled_sorted[] = {10, 20, 40, 50, 0};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(pdf_modelled_daily(k, 2), modelled_sorted[k - 1]) << k;
  EXPECT_EQ(pdf_observed_daily(6, 1), 0.0f);
  EXPECT_EQ(pdf_observed_daily(5, 1), 0.0f);
}

TEST(DailyMoments, FebruaryFollowsTheLeapYearRule) {
  // Standard calendar: February 29 is read in 2000 (base year 1999) and not in 2001.
  for (int base_year : {1999, 2000}) {
    Fixture f;
    f.nvar = 1;
    f.base_year_obs = base_year;
    f.observed.fill(missing);
    f.observed(1, 1, 2, 29) = 8.0f;
    f.observed(1, 1, 3, 1) = 2.0f;
    daily_moments(f.call());
    // Two values give the mean of the first; one value gives no pair and the mean 0.
    EXPECT_EQ(mean_observed_daily(1), base_year == 1999 ? 8.0f : 0.0f) << base_year;
  }
}

}  // namespace
