#include "toolkit/earlier_wet_day.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/fail.h"
#include "toolkit/calendar.h"

namespace {

using Date = std::array<int, 3>;

// Data sets as ZEROS numbers them: 1 model_cal, 2 model_val, 3 obs_cal.
struct Period {
  DataArray* values;
  int number;
  int base_year;
  int nyears;
};

class ZerosTest : public testing::Test {
 protected:
  ZerosTest() {
    DAY(days_in_month, max_months);
    obs_cal.fill(0.0f);
    model_cal.fill(0.0f);
    model_val.fill(0.0f);
    threshold(1) = 2.0f;
    threshold_switch(1) = 1;
  }

  Period obs() { return {&obs_cal, 3, base_year_obs, nyears_obs}; }
  Period cal() { return {&model_cal, 1, base_year_cal, nyears_cal}; }
  Period val() { return {&model_val, 2, base_year_val, nyears_val}; }

  // The day slots of a data set in walk order.
  std::vector<Date> walk(const Period& p) const {
    std::vector<Date> dates;
    for (int y = 1; y <= p.nyears; ++y) {
      for (int m = 1; m <= 12; ++m) {
        const int days = data_month_length(data_kind, m, y, p.base_year, p.number, calendar_switch,
                                           month_length_table, days_in_month);
        for (int d = 1; d <= days; ++d) dates.push_back({y, m, d});
      }
    }
    return dates;
  }

  // Writes values into variable j in walk order; the remaining slots get `rest`.
  void set(const Period& p, int j, const std::vector<float>& values, float rest = 0.0f) {
    const std::vector<Date> dates = walk(p);
    ASSERT_LE(values.size(), dates.size());
    for (std::size_t k = 0; k < dates.size(); ++k) {
      (*p.values)(j, dates[k][0], dates[k][1], dates[k][2]) = k < values.size() ? values[k] : rest;
    }
  }

  std::vector<float> get(const Period& p, int j) const {
    std::vector<float> values;
    for (const Date& d : walk(p)) values.push_back((*p.values)(j, d[0], d[1], d[2]));
    return values;
  }

  // Runs ZEROS in a child process with arithmetic faults trapped, which must finish cleanly.
  void expect_no_arithmetic_fault() {
    EXPECT_EXIT(
        {
          trap_arithmetic_faults();
          run();
          std::exit(0);
        },
        testing::ExitedWithCode(0), "");
  }

  void run(int nvar = 1) {
    ZEROS(base_year_obs, base_year_cal, nyears_obs, nyears_cal, nvar, 0, data_kind, nyears_val,
          base_year_val, calendar_switch, month_length_table, season_months, months_in_season, 0,
          12, -999.0f, 0, threshold, days_in_month, threshold_switch);
  }

  // count copies of value.
  static std::vector<float> run_of(int count, float value) {
    return std::vector<float>(count, value);
  }
  static std::vector<float> join(std::vector<std::vector<float>> parts) {
    std::vector<float> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
  }

  int data_kind = 1;  // monthly unless a test says otherwise: one slot per month
  int base_year_obs = 1960, nyears_obs = 10;
  int base_year_cal = 1960, nyears_cal = 10;
  int base_year_val = 2040, nyears_val = 10;
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
  IntVector months_in_season{"months_in_season", {max_months}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
};

TEST_F(ZerosTest, SwitchBelowOneOrCountsWithinFivePercentChangeNothing) {
  struct Case {
    const char* what;
    int threshold_switch;
    int model_wet;  // at 5.0, plus one at 2.1, against 100 observed wet slots
  };
  const Case cases[] = {{"switch 0", 0, 60},
                        {"negative switch", -1, 60},
                        {"4 percent wetter", 1, 103},
                        {"4 percent drier", 1, 95}};
  for (const Case& c : cases) {
    threshold_switch(1) = c.threshold_switch;
    set(obs(), 1, run_of(100, 5.0f), 0.5f);
    const auto model = join({run_of(c.model_wet, 5.0f), {2.1f, 1.9f, 1.95f}});
    set(cal(), 1, model, 0.5f);
    set(val(), 1, model, 0.5f);
    const auto before_cal = get(cal(), 1), before_val = get(val(), 1);
    run();
    EXPECT_EQ(get(cal(), 1), before_cal) << c.what;
    EXPECT_EQ(get(val(), 1), before_val) << c.what;
  }
}

TEST_F(ZerosTest, ExactlyFivePercentIsActedOn) {
  set(obs(), 1, run_of(100, 5.0f), 0.5f);
  set(cal(), 1, join({run_of(95, 5.0f), run_of(5, 1.9f)}), 0.5f);
  run();
  // The first shifted threshold 1.8 takes in the five values at 1.9, which become 2.
  const auto after = get(cal(), 1);
  for (int k = 95; k < 100; ++k) EXPECT_EQ(after[k], 2.0f) << k;
  EXPECT_EQ(after[100], 0.5f);
}

TEST_F(ZerosTest, DrierModelRaisesValuesFromTheShiftedThresholdToIt) {
  set(obs(), 1, run_of(60, 5.0f), 0.5f);
  set(cal(), 1, join({run_of(40, 5.0f), run_of(20, 1.9f)}), 0.5f);
  set(val(), 1, {1.8f, 1.95f, 1.79f, 2.5f, 2.0f, 0.5f, -999.0f});
  const auto before_obs = get(obs(), 1);
  run();
  // t = 2: the first shifted threshold is 1.8, at which the model count equals the observed one.
  const auto cal_after = get(cal(), 1);
  for (int k = 40; k < 60; ++k) EXPECT_EQ(cal_after[k], 2.0f) << k;
  EXPECT_EQ(cal_after[60], 0.5f);
  const auto val_after = get(val(), 1);
  const std::vector<float> expected_val = {2.0f, 2.0f, 1.79f, 2.5f, 2.0f, 0.5f, -999.0f};
  EXPECT_EQ(std::vector<float>(val_after.begin(), val_after.begin() + 7), expected_val);
  EXPECT_EQ(get(obs(), 1), before_obs);
}

TEST_F(ZerosTest, StepDoublesWhileTheModelIsStillDrier) {
  set(obs(), 1, run_of(60, 5.0f), 0.5f);
  set(cal(), 1, join({run_of(40, 5.0f), run_of(20, 1.5f)}), 0.5f);
  set(val(), 1, {1.45f, 1.35f});
  run();
  // 1.8 finds nothing more; the step doubles to 0.4 and 1.4 takes in the values at 1.5.
  const auto cal_after = get(cal(), 1);
  for (int k = 40; k < 60; ++k) EXPECT_EQ(cal_after[k], 2.0f) << k;
  const auto val_after = get(val(), 1);
  EXPECT_EQ(val_after[0], 2.0f);
  EXPECT_EQ(val_after[1], 1.35f);
}

TEST_F(ZerosTest, WetterModelLowersValuesUpToTheShiftedThresholdToIt) {
  set(obs(), 1, run_of(60, 5.0f), 0.5f);
  set(cal(), 1, join({run_of(60, 5.0f), run_of(10, 2.0f), run_of(10, 2.15f)}), 0.5f);
  set(val(), 1, {2.0f, 2.1f, 2.2f, 2.3f, 1.9f});
  run();
  // The first shifted threshold 2.2 leaves 60 model values at or above it.
  const auto cal_after = get(cal(), 1);
  for (int k = 60; k < 70; ++k) EXPECT_EQ(cal_after[k], 2.0f) << k;  // equal to t: unchanged
  for (int k = 70; k < 80; ++k) EXPECT_EQ(cal_after[k], 2.0f) << k;
  EXPECT_EQ(cal_after[0], 5.0f);
  const auto val_after = get(val(), 1);
  const std::vector<float> expected_val = {2.0f, 2.0f, 2.0f, 2.3f, 1.9f};
  EXPECT_EQ(std::vector<float>(val_after.begin(), val_after.begin() + 5), expected_val);
}

TEST_F(ZerosTest, SearchThatPassesTheTargetEndsAndKeepsTheThresholdReached) {
  // 1.8 takes in 40 values at 1.85 at once, 33 percent past the target; halving the step without
  // taking it back moves the threshold on towards 1.6, and the count never comes back.
  set(obs(), 1, run_of(60, 5.0f), 0.5f);
  set(cal(), 1, join({run_of(40, 5.0f), run_of(40, 1.85f)}), 0.5f);
  set(val(), 1, {1.62f, 1.58f});
  expect_no_arithmetic_fault();
  run();
  const auto cal_after = get(cal(), 1);
  for (int k = 40; k < 80; ++k) EXPECT_EQ(cal_after[k], 2.0f) << k;
  const auto val_after = get(val(), 1);
  EXPECT_EQ(val_after[0], 2.0f);
  EXPECT_EQ(val_after[1], 1.58f);
}

TEST_F(ZerosTest, UnreachableTargetEndsWithFiniteValues) {
  // 120 observed wet slots against 24 model slots in all: no threshold brings the model within
  // 5 percent, and the doubling step stops before it leaves the single-precision range.
  nyears_cal = 2;
  set(obs(), 1, run_of(120, 5.0f));
  set(cal(), 1, {0.5f, -3.0e37f, 1.0f, -999.0f}, 0.25f);
  set(val(), 1, {2.5f, 0.5f});
  expect_no_arithmetic_fault();
  run();
  for (float v : get(cal(), 1)) EXPECT_EQ(v, 2.0f);  // every slot counts, missing ones too
  const auto val_after = get(val(), 1);
  EXPECT_EQ(val_after[0], 2.5f);
  EXPECT_EQ(val_after[1], 2.0f);
}

TEST_F(ZerosTest, NoObservedWetSlotLeavesTheVariableAlone) {
  set(obs(), 1, {}, 0.5f);
  set(cal(), 1, run_of(30, 5.0f), 0.5f);
  set(val(), 1, run_of(30, 2.1f), 0.5f);
  const auto before_cal = get(cal(), 1), before_val = get(val(), 1);
  expect_no_arithmetic_fault();
  run();
  EXPECT_EQ(get(cal(), 1), before_cal);
  EXPECT_EQ(get(val(), 1), before_val);
}

TEST_F(ZerosTest, VariablesAreAdjustedEachWithItsOwnThreshold) {
  threshold(2) = 10.0f;
  threshold_switch(2) = 1;
  for (int j = 1; j <= 2; ++j) set(obs(), j, run_of(60, 50.0f), 0.5f);
  set(cal(), 1, join({run_of(40, 50.0f), run_of(20, 1.9f)}), 0.5f);
  set(cal(), 2, join({run_of(40, 50.0f), run_of(20, 9.5f)}), 0.5f);
  run(2);
  // Variable 2: t = 10, the first shifted threshold is 9.
  EXPECT_EQ(get(cal(), 1)[50], 2.0f);
  EXPECT_EQ(get(cal(), 2)[50], 10.0f);
  EXPECT_EQ(get(cal(), 2)[60], 0.5f);
}

TEST_F(ZerosTest, DailyWalksFollowEachDataSetsCalendar) {
  data_kind = 0;
  nyears_obs = nyears_cal = nyears_val = 1;
  base_year_obs = base_year_val = 1903;  // 1904: a leap year
  base_year_cal = 1903;
  calendar_switch(1) = 1;  // model_cal: twelve months of 30 days
  for (int m = 1; m <= 12; ++m) month_length_table(m, 1) = 30;
  set(obs(), 1, run_of(366, 5.0f));
  // Days 1 to 5 of each month of model_cal at 1.9, the rest wet: 300 wet slots against 366.
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 31; ++d) model_cal(1, 1, m, d) = d <= 5 || d == 31 ? 1.9f : 5.0f;
  }
  model_val(1, 1, 2, 29) = 1.9f;  // February 29 of 1904 is a day of model_val
  model_val(1, 1, 2, 30) = 1.9f;  // February 30 is not
  run();
  // 1.8 takes in the 60 slots at 1.9: 360 against 366. Day 31 lies outside the own calendar.
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(model_cal(1, 1, m, 5), 2.0f) << m;
    EXPECT_EQ(model_cal(1, 1, m, 31), 1.9f) << m;
  }
  EXPECT_EQ(model_val(1, 1, 2, 29), 2.0f);
  EXPECT_EQ(model_val(1, 1, 2, 30), 1.9f);
}

TEST_F(ZerosTest, YearsBeyondTheCapacityEndTheRun) {
  nyears_obs = max_years + 1;
  EXPECT_RUN_ENDS(run(), "obs_cal");
}

}  // namespace
