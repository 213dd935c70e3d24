#include "report/coarse_moments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "report/report_tables.h"
#include "report/report_test_fixture.h"

namespace {

using report_test::Fixture;
using report_test::missing;

// The frame's reset of the extremes before every call.
void reset_extremes() {
  for (RealMatrix* t : {&max_observed_monthly, &max_modelled_monthly, &max_observed_seasonal,
                        &max_modelled_seasonal, &max_observed_annual, &max_modelled_annual}) {
    t->fill(-10000.0f);
  }
  for (RealMatrix* t : {&min_observed_monthly, &min_modelled_monthly, &min_observed_seasonal,
                        &min_modelled_seasonal, &min_observed_annual, &min_modelled_annual}) {
    t->fill(10000.0f);
  }
}

void run_all(const Fixture& f) {
  reset_extremes();
  monthly_moments(f.call());
  seasonal_moments(f.call());
  annual_moments(f.call());
}

// Monthly data, three years: variable 1 has the value 12 (y - 1) + m in month m of year y, so its
// monthly series is 1..36. Seasons: 1 = {12, 1, 2}, 2 = {3, 4, 5}; months 6 to 11 in none.
Fixture monthly_fixture() {
  Fixture f;
  f.data_kind = 1;
  f.nvar = 2;
  f.nyears_obs = 3;
  f.nyears_model = 3;
  f.set_seasons({{12, 1, 2}, {3, 4, 5}});
  for (int v = 1; v <= 2; ++v) {
    for (int y = 1; y <= 3; ++y) {
      for (int m = 1; m <= 12; ++m) {
        f.observed(v, y, m, 1) = static_cast<float>(12 * (y - 1) + m);
        f.model(v, y, m, 1) = static_cast<float>(12 * (y - 1) + m);
      }
    }
  }
  return f;
}

TEST(CoarseMoments, MonthlySeriesLeavesOutItsFirstAggregate) {
  Fixture f = monthly_fixture();
  run_all(f);
  // Mean and SD over z(2..36) = 2..36; a straight line has lag-1 and lag-2 correlation 1 and
  // skewness 0.
  EXPECT_FLOAT_EQ(mean_observed_monthly(1, 1), 19.0f);
  EXPECT_NEAR(sd_observed_monthly(1, 1), std::sqrt((35.0 * 35.0 - 1.0) / 12.0), 1e-5);
  EXPECT_NEAR(lag1_observed_monthly(1, 1), 1.0f, 1e-6);
  EXPECT_NEAR(lag2_observed_monthly(1, 1), 1.0f, 1e-6);
  EXPECT_NEAR(skew_observed_monthly(1, 1), 0.0f, 1e-6);
  EXPECT_EQ(min_observed_monthly(1, 1), 1.0f);
  EXPECT_EQ(max_observed_monthly(1, 1), 36.0f);
  EXPECT_FLOAT_EQ(mean_modelled_monthly(1, 1), 19.0f);
}

TEST(CoarseMoments, AnnualSeriesLeavesOutItsLastYear) {
  Fixture f = monthly_fixture();
  run_all(f);
  // Annual means 6.5, 18.5, 30.5: mean and SD over the first two years.
  EXPECT_FLOAT_EQ(mean_observed_annual(1), 12.5f);
  EXPECT_FLOAT_EQ(sd_observed_annual(1), 6.0f);
  EXPECT_EQ(min_observed_annual(1, 1), 6.5f);
  EXPECT_EQ(max_observed_annual(1, 1), 30.5f);
  // Two lag-1 pairs on a line; one lag-2 pair has no spread.
  EXPECT_NEAR(lag1_observed_annual(1), 1.0f, 1e-6);
  EXPECT_EQ(lag2_observed_annual(1), 0.0f);
}

TEST(CoarseMoments, SeasonPoolsItsMonthsWithinOneCalendarYear) {
  Fixture f = monthly_fixture();
  run_all(f);
  // Season 1 of year y is January, February and December of y: 5, 17, 29; season 2: 4, 16, 28.
  // Series 5, 4, 17, 16, 29, 28; mean over its last five values.
  EXPECT_FLOAT_EQ(mean_observed_seasonal(1, 1), 94.0f / 5.0f);
  EXPECT_EQ(min_observed_seasonal(1, 1), 4.0f);
  EXPECT_EQ(max_observed_seasonal(1, 1), 29.0f);
}

TEST(CoarseMoments, MonthInNoSeasonEntersOnlyMonthlyAndAnnualValues) {
  Fixture f = monthly_fixture();
  f.observed(2, 2, 7, 1) = 1000.0f;  // July is in no season
  run_all(f);
  for (RealMatrix* t : {&mean_observed_seasonal, &sd_observed_seasonal, &lag1_observed_seasonal,
                        &lag2_observed_seasonal, &skew_observed_seasonal, &min_observed_seasonal,
                        &max_observed_seasonal}) {
    EXPECT_EQ((*t)(1, 2), (*t)(1, 1)) << t->name();
  }
  EXPECT_EQ(max_observed_monthly(1, 2), 1000.0f);
  // Year 2: 13..24 with 19 replaced by 1000.
  EXPECT_EQ(max_observed_annual(1, 2), (222.0f - 19.0f + 1000.0f) / 12.0f);
}

TEST(CoarseMoments, MonthWithoutValidValueIsLeftOutOnBothSides) {
  Fixture f = monthly_fixture();
  f.observed(1, 1, 4, 1) = missing;
  f.model(1, 1, 4, 1) = missing;
  run_all(f);
  EXPECT_EQ(min_observed_monthly(1, 1), 1.0f);
  EXPECT_EQ(min_modelled_monthly(1, 1), 1.0f);
  // The pairs (April, March) and (May, April) and the lag-2 pairs with April go: the lag-1
  // sample holds months 2, 3 and 6..36, the skewness months 1..3 and 5..36.
  EXPECT_FLOAT_EQ(mean_observed_monthly(1, 1), (2.0f + 3.0f + 6.0f * 31.0f + 465.0f) / 33.0f);
  EXPECT_NEAR(lag1_observed_monthly(1, 1), 1.0f, 1e-3);
  EXPECT_EQ(mean_modelled_monthly(1, 1), mean_observed_monthly(1, 1));
  // The seasonal and annual values pool the valid months only: season 2 of year 1 is the mean
  // of 3 and 5, year 1 the mean of eleven months.
  EXPECT_EQ(min_observed_seasonal(1, 1), 4.0f);
  EXPECT_EQ(min_modelled_seasonal(1, 1), 4.0f);
  EXPECT_FLOAT_EQ(min_observed_annual(1, 1), 74.0f / 11.0f);
}

TEST(CoarseMoments, SumsOrMeansByAggregationSwitch) {
  // Daily data, two day slots in each month, every value 1.0; variable 2 is summed. Day 2 of
  // March of year 1 is missing on both sides; every day of season 2 (June) in year 2 as well.
  Fixture f;
  f.nvar = 2;
  f.nyears_obs = 2;
  f.nyears_model = 2;
  f.own_calendar({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  f.set_seasons({{1, 2, 3}, {6}});
  f.aggregation_switch(2) = 1;
  f.observed.fill(1.0f);
  f.model.fill(1.0f);
  for (int v = 1; v <= 2; ++v) {
    for (DataArray* data : {&f.observed, &f.model}) {
      (*data)(v, 1, 3, 2) = missing;
      (*data)(v, 2, 6, 1) = missing;
      (*data)(v, 2, 6, 2) = missing;
    }
  }
  run_all(f);

  struct Row {
    const char* what;
    float actual, expected;
  };
  const Row rows[] = {
      {"mean monthly max, var 1", max_observed_monthly(1, 1), 1.0f},
      {"mean monthly min, var 1", min_observed_monthly(1, 1), 1.0f},  // June of year 2 is left out
      {"sum monthly max, var 2", max_observed_monthly(1, 2), 2.0f},
      {"sum monthly min, var 2", min_observed_monthly(1, 2), 1.0f},
      {"sum monthly min, model var 2", min_modelled_monthly(1, 2), 1.0f},
      {"mean seasonal max, var 1", max_observed_seasonal(1, 1), 1.0f},
      {"mean seasonal min, var 1", min_observed_seasonal(1, 1), 1.0f},  // no valid value: left out
      {"mean seasonal min, model var 1", min_modelled_seasonal(1, 1), 1.0f},
      {"sum seasonal max, var 2", max_observed_seasonal(1, 2), 6.0f},
      {"sum seasonal min, var 2", min_observed_seasonal(1, 2), 2.0f},
      {"mean annual, var 1", max_observed_annual(1, 1), 1.0f},
      {"sum annual max, var 2", max_observed_annual(1, 2), 23.0f},  // year 1: 24 - 1
      {"sum annual min, var 2", min_observed_annual(1, 2), 22.0f},  // year 2: 24 - 2
      {"sum annual mean, var 2", mean_observed_annual(2), 23.0f},
  };
  for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected) << r.what;
}

TEST(CoarseMoments, ShortSeriesGiveFiniteValues) {
  // One year of monthly data and no seasons: the annual series has no pair, the seasonal series
  // no value; every moment stays finite (0).
  Fixture f = monthly_fixture();
  f.nyears_obs = 1;
  f.nyears_model = 1;
  f.nseasons = 0;
  run_all(f);
  EXPECT_FLOAT_EQ(mean_observed_monthly(1, 1), 7.0f);  // February to December
  for (float value :
       {mean_observed_annual(1), sd_observed_annual(1), lag1_observed_annual(1),
        lag2_observed_annual(1), skew_observed_annual(1), mean_observed_seasonal(1, 1),
        sd_observed_seasonal(1, 1), lag1_observed_seasonal(1, 1), lag2_observed_seasonal(1, 1),
        skew_observed_seasonal(1, 1)}) {
    EXPECT_EQ(value, 0.0f);
  }
  // No seasonal aggregate at all: the trackers keep their starting values.
  EXPECT_EQ(max_observed_seasonal(1, 1), -10000.0f);
  EXPECT_EQ(min_observed_seasonal(1, 1), 10000.0f);
}

TEST(CoarseMoments, AggregatesBeyondTheTrackerStartsLeaveThemThere) {
  Fixture f = monthly_fixture();
  f.nvar = 1;
  f.missing_value = -99999.0f;
  f.observed.fill(-20000.0f);
  f.model.fill(20000.0f);
  run_all(f);
  EXPECT_EQ(max_observed_monthly(1, 1), -10000.0f);
  EXPECT_EQ(min_observed_monthly(1, 1), -20000.0f);
  EXPECT_EQ(min_modelled_annual(1, 1), 10000.0f);
  EXPECT_EQ(max_modelled_annual(1, 1), 20000.0f);
}

}  // namespace
