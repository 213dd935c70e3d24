#include "toolkit/wet_day.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "toolkit/calendar.h"
#include "toolkit/random.h"

namespace {

using Date = std::array<int, 3>;

// Data sets as ADJ_THRES numbers them: 1 model_cal, 2 model_val, 3 obs_cal.
struct Period {
  DataArray* values;
  int number;
  int base_year;
  int nyears;
};

class AdjThresTest : public testing::Test {
 protected:
  AdjThresTest() {
    DAY(days_in_month, max_months);
    obs_cal.fill(0.0f);
    model_cal.fill(0.0f);
    model_val.fill(0.0f);
    reset_random_state();
  }

  Period obs() { return {&obs_cal, 3, base_year_obs, nyears_obs}; }
  Period cal() { return {&model_cal, 1, base_year_cal, nyears_cal}; }
  Period val() { return {&model_val, 2, base_year_val, nyears_val}; }

  // The day slots of a data set in walk order.
  std::vector<Date> walk(const Period& p) const {
    std::vector<Date> dates;
    for (int y = 1; y <= p.nyears; ++y)
      for (int m = 1; m <= 12; ++m) {
        const int days = data_kind != 0 ? 1
                                        : month_length(m, y, p.base_year, p.number, calendar_switch,
                                                       month_length_table, days_in_month);
        for (int d = 1; d <= days; ++d) dates.push_back({y, m, d});
      }
    return dates;
  }

  // Writes values into variable j in walk order; the remaining slots get missing_value.
  void set(const Period& p, int j, const std::vector<float>& values) {
    const std::vector<Date> dates = walk(p);
    ASSERT_LE(values.size(), dates.size());
    for (std::size_t k = 0; k < dates.size(); ++k)
      (*p.values)(j, dates[k][0], dates[k][1], dates[k][2]) =
          k < values.size() ? values[k] : missing_value;
  }

  // values as set() stores them: filled up with missing_value to the whole walk.
  std::vector<float> padded(const Period& p, std::vector<float> values) const {
    values.resize(walk(p).size(), missing_value);
    return values;
  }

  // Values of variable j in walk order.
  std::vector<float> get(const Period& p, int j) const {
    std::vector<float> values;
    for (const Date& d : walk(p)) values.push_back((*p.values)(j, d[0], d[1], d[2]));
    return values;
  }

  double wet_percentage(const Period& p, int j, float t) const {
    int wet = 0, valid = 0;
    for (float v : get(p, j)) {
      if (v <= missing_value) continue;
      ++valid;
      if (v >= t) ++wet;
    }
    return 100.0 * wet / valid;
  }

  void run(int nvar) {
    ADJ_THRES(nvar, base_year_obs, nyears_obs, base_year_cal, nyears_cal, nyears_val, base_year_val,
              missing_value, data_kind, 12, calendar_switch, month_length_table, threshold,
              threshold_switch, days_in_month);
  }

  // Sample of n values: `wet` copies of wet_value first, then dry_value.
  static std::vector<float> sample(int n, int wet, float wet_value, float dry_value) {
    std::vector<float> v(n, dry_value);
    for (int k = 0; k < wet; ++k) v[k] = wet_value;
    return v;
  }

  int data_kind = 1;  // monthly unless a test says otherwise: one slot per month
  int base_year_obs = 1960, nyears_obs = 10;
  int base_year_cal = 1960, nyears_cal = 10;
  int base_year_val = 2040, nyears_val = 10;
  float missing_value = -999.0f;
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
};

TEST_F(AdjThresTest, SwitchZeroLeavesTheVariableAlone) {
  threshold(1) = 1.0f;
  set(obs(), 1, sample(100, 80, 2.0f, 0.0f));
  set(cal(), 1, sample(100, 10, 2.0f, 0.0f));
  set(val(), 1, sample(100, 10, 2.0f, 0.0f));
  const auto before_obs = get(obs(), 1), before_cal = get(cal(), 1), before_val = get(val(), 1);
  run(1);
  EXPECT_EQ(get(obs(), 1), before_obs);
  EXPECT_EQ(get(cal(), 1), before_cal);
  EXPECT_EQ(get(val(), 1), before_val);
}

TEST_F(AdjThresTest, WithinFivePointsOnlyZerosOfTheCalibrationDataChange) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  // 20 % wet against 22 %; the zeros stand at the ends of each list.
  std::vector<float> o = sample(100, 20, 2.0f, 0.5f), c = sample(100, 22, 3.0f, 0.5f);
  o[98] = o[99] = 0.0f;
  c[99] = 0.0f;
  set(obs(), 1, o);
  set(cal(), 1, c);
  set(val(), 1, sample(100, 0, 0.0f, 0.0f));
  run(1);
  // The first draws of the run restart the generator from 1; the zeros take them in walk order,
  // observed data first.
  reset_random_state();
  int seed = 0;
  std::vector<float> expected_dry;
  for (int k = 0; k < 3; ++k)
    expected_dry.push_back(static_cast<float>(std::fabs(RAN1(seed) * 1.0 * (double)0.95f)));
  o[98] = expected_dry[0];
  o[99] = expected_dry[1];
  c[99] = expected_dry[2];
  EXPECT_EQ(get(obs(), 1), padded(obs(), o));
  EXPECT_EQ(get(cal(), 1), padded(cal(), c));
  for (float v : get(val(), 1)) EXPECT_TRUE(v == 0.0f || v == missing_value);
  for (float v : expected_dry) {
    EXPECT_GT(v, 0.0f);
    EXPECT_LT(v, 0.95f);
  }
}

TEST_F(AdjThresTest, DifferenceOfExactlyFivePointsIsActedOn) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  struct Row {
    int n, wet_obs, wet_model;
    bool acted;
  } rows[] = {
      {100, 20, 25, true},      // too wet by 5
      {100, 25, 20, true},      // too dry by 5
      {1000, 200, 249, false},  // 4.9 points
      {1800, 360, 449, false},  // 4.944 points
      {1800, 449, 360, false},  // too dry by 4.944 points
  };
  for (const Row& row : rows) {
    nyears_obs = nyears_cal = nyears_val = 150;
    // Wet model values just above the threshold, so that the too-wet case dries some.
    set(obs(), 1, sample(row.n, row.wet_obs, 2.0f, 0.5f));
    std::vector<float> c = sample(row.n, row.wet_model, 2.0f, 0.5f);
    for (int k = 0; k < row.wet_model - row.wet_obs; ++k) c[k] = 1.001f;
    set(cal(), 1, c);
    set(val(), 1, c);
    run(1);
    const bool changed_cal = get(cal(), 1) != padded(cal(), c);
    EXPECT_EQ(changed_cal, row.acted) << row.n << " " << row.wet_obs << " " << row.wet_model;
    if (row.acted) {
      EXPECT_NEAR(wet_percentage(cal(), 1, 1.0f), row.wet_obs * 100.0 / row.n, 1e-9);
    }
  }
}

TEST_F(AdjThresTest, TooWetDriesValuesBelowTheShiftedThreshold) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  // Model 30 % wet against 20 %. The first shifted threshold 1 + 0.0105 leaves 20 values above
  // it, so the search stops at its first count.
  std::vector<float> c = sample(100, 18, 2.0f, 0.5f);
  c[18] = c[19] = 1.0106f;
  c[20] = c[21] = c[22] = c[23] = 1.005f;
  c[24] = 1.0104f;
  for (int k = 25; k < 30; ++k) c[k] = 1.0f;
  c[99] = 0.0f;
  set(obs(), 1, sample(100, 20, 2.0f, 0.5f));
  set(cal(), 1, c);
  set(val(), 1, c);
  run(1);
  for (const Period& p : {cal(), val()}) {
    const auto v = get(p, 1);
    for (int k = 0; k < 100; ++k) {
      if (k >= 20 && k <= 24) {
        EXPECT_GT(v[k], 0.0f) << k;
        EXPECT_LT(v[k], 0.95f) << k;
      } else if (k == 99) {
        EXPECT_GT(v[k], 0.0f);  // the zero of model_val is replaced in the too-wet case
        EXPECT_LT(v[k], 0.95f);
      } else {
        EXPECT_EQ(v[k], c[k]) << k;  // exactly 1.0 stays wet
      }
    }
  }
}

TEST_F(AdjThresTest, TooDryConvertsEveryListedDayWhenTheListIsShort) {
  threshold_switch(1) = 1;
  const float t = 0.7f;
  threshold(1) = t;
  set(obs(), 1, sample(100, 100, 2.0f, 0.0f));
  set(cal(), 1, sample(100, 50, 2.0f, 0.3f));  // n_convert = 50, the length of the dry list
  set(val(), 1, sample(100, 70, 2.0f, 0.3f));  // only 30 dry days
  run(1);
  for (const Period& p : {cal(), val()}) {
    const auto v = get(p, 1);
    for (int k = 0; k < 100; ++k) {
      EXPECT_GE(v[k], t) << k;
      EXPECT_LT(v[k], k < 50 || p.number == 2 ? 2.0f * t + 1.3f : 2.0f * t) << k;
    }
  }
}

TEST_F(AdjThresTest, TooDryPicksTheOnlyDryDayWithTheFirstDraw) {
  threshold_switch(2) = -1;  // a negative switch acts as well
  const float t = 1.0e-8f;
  threshold(2) = t;
  set(obs(), 2, {2.0f, 2.0f});
  set(cal(), 2, {2.0f, 0.0f});  // the zero is replaced by a dry value first, then made wet
  set(val(), 2, {0.0f, 0.0f, 0.0f, 2.0f});
  run(2);
  // The too-dry case restarts from 1875 and discards 1000 draws; the 1001st picks the position,
  // the 1002nd is the wet value.
  int seed = -1875;
  for (int k = 0; k < 1001; ++k) RAN1(seed);
  const float u = RAN1(seed);
  EXPECT_EQ(get(cal(), 2)[1], static_cast<float>(static_cast<double>(u) * t + t));
  // model_val: n_convert 1 of its 3 dry days became wet; the others keep their zeros.
  const auto v = get(val(), 2);
  int wet = 0, zeros = 0;
  for (int k = 0; k < 3; ++k) {
    wet += v[k] >= t;
    zeros += v[k] == 0.0f;
  }
  EXPECT_EQ(wet, 1);
  EXPECT_EQ(zeros, 2);
}

TEST_F(AdjThresTest, MissingValuesAreNeverCountedOrChanged) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  // 20 % wet on both sides when only valid values count; 2 % if the missing ones counted.
  set(obs(), 1, sample(10, 2, 2.0f, 0.5f));
  std::vector<float> c = sample(100, 2, 2.0f, missing_value);
  for (int k = 2; k < 10; ++k) c[k] = 0.5f;
  set(cal(), 1, c);
  const auto before = get(cal(), 1);
  run(1);
  EXPECT_EQ(get(cal(), 1), before);

  // With missing_value 0, exact zeros are not valid and stay 0 even when the model is too dry.
  missing_value = 0.0f;
  std::vector<float> dry = sample(100, 10, 2.0f, 0.5f);
  for (int k = 50; k < 100; ++k) dry[k] = 0.0f;
  set(obs(), 1, sample(100, 60, 2.0f, 0.5f));
  set(cal(), 1, dry);
  set(val(), 1, dry);
  run(1);
  for (const Period& p : {cal(), val()}) {
    const auto v = get(p, 1);
    for (int k = 50; k < 100; ++k) EXPECT_EQ(v[k], 0.0f) << k;
  }
  EXPECT_NEAR(wet_percentage(cal(), 1, 1.0f), 60.0, 1e-9);
}

TEST_F(AdjThresTest, MonthlyDataUseDaySlotOneOnly) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  set(obs(), 1, sample(120, 20, 2.0f, 0.0f));
  set(cal(), 1, sample(120, 21, 2.0f, 0.0f));
  model_cal(1, 3, 4, 2) = 0.0f;
  obs_cal(1, 3, 4, 2) = 0.0f;
  run(1);
  EXPECT_EQ(model_cal(1, 3, 4, 2), 0.0f);
  EXPECT_EQ(obs_cal(1, 3, 4, 2), 0.0f);
  EXPECT_GT(model_cal(1, 3, 4, 1), 0.0f);
  EXPECT_GT(obs_cal(1, 3, 4, 1), 0.0f);
}

TEST_F(AdjThresTest, DataSetWithoutValidValuesIsLeftAfterCounting) {
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  set(obs(), 1, {});  // all missing
  set(cal(), 1, sample(100, 90, 2.0f, 0.0f));
  set(val(), 1, sample(100, 90, 2.0f, 0.0f));
  run(1);
  const auto c = get(cal(), 1);
  for (int k = 0; k < 90; ++k) EXPECT_EQ(c[k], 2.0f);
  for (int k = 90; k < 100; ++k) EXPECT_TRUE(c[k] > 0.0f && c[k] < 0.95f) << k;
  for (float v : get(val(), 1)) EXPECT_TRUE(v == 2.0f || v == 0.0f || v == missing_value);
}

// The wet-day share of the adjusted calibration model comes within 5 points of the observed one,
// for a daily precipitation-like variable that is too wet (drizzle) or too dry, and the
// validation model moves alike.
TEST_F(AdjThresTest, DailyWetDayShareEndsWithinFivePointsOfTheObserved) {
  data_kind = 0;
  nyears_obs = nyears_cal = nyears_val = 30;
  base_year_obs = base_year_cal = 1970;
  base_year_val = 2029;
  const float t = 0.1f;
  struct Row {
    const char* label;
    double obs_wet, model_wet;  // chance of a wet day
    float drizzle;              // largest dry-looking model amount above the threshold
  } rows[] = {
      {"too wet", 0.30, 0.65, 1.5f},
      {"too dry", 0.45, 0.12, 0.0f},
      {"much too wet", 0.05, 0.97, 4.0f},
  };
  std::mt19937 random(4);
  for (const Row& row : rows) {
    threshold_switch.fill(0);
    threshold_switch(3) = 1;
    threshold(3) = t;
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::gamma_distribution<float> amount(0.8f, 6.0f);
    auto series = [&](const Period& p, double wet, float drizzle) {
      std::vector<float> v;
      const std::size_t n = walk(p).size();
      for (std::size_t k = 0; k < n; ++k) {
        const bool is_wet = unit(random) < wet;
        float x = is_wet ? t + (drizzle > 0 && unit(random) < 0.6f ? unit(random) * drizzle
                                                                   : amount(random))
                         : (unit(random) < 0.7f ? 0.0f : unit(random) * 0.09f);
        if (unit(random) < 0.01f) x = missing_value;
        v.push_back(x);
      }
      return v;
    };
    set(obs(), 3, series(obs(), row.obs_wet, 0.0f));
    set(cal(), 3, series(cal(), row.model_wet, row.drizzle));
    set(val(), 3, series(val(), row.model_wet, row.drizzle));
    const double before_val = wet_percentage(val(), 3, t);
    run(3);
    const double p_obs = wet_percentage(obs(), 3, t);
    const double p_cal = wet_percentage(cal(), 3, t);
    const double p_val = wet_percentage(val(), 3, t);
    EXPECT_LT(std::fabs(p_cal - p_obs), 5.0) << row.label << ": " << p_cal << " vs " << p_obs;
    EXPECT_LT(std::fabs(p_val - p_obs), 8.0) << row.label << ": " << p_val << " vs " << p_obs;
    EXPECT_GT(std::fabs(before_val - p_obs), 20.0) << row.label;
  }
}

TEST_F(AdjThresTest, TooDryOverAFullSizeSeriesStaysFast) {
  // 150 years of daily data, almost every day dry in the model: tens of thousands of picks.
  data_kind = 0;
  nyears_obs = nyears_cal = nyears_val = 150;
  base_year_obs = base_year_cal = base_year_val = 1850;
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  const std::size_t n = walk(obs()).size();
  set(obs(), 1, sample(static_cast<int>(n), static_cast<int>(n * 99 / 100), 2.0f, 0.5f));
  set(cal(), 1, sample(static_cast<int>(n), 1, 2.0f, 0.5f));
  set(val(), 1, sample(static_cast<int>(n), 1, 2.0f, 0.5f));
  run(1);
  EXPECT_LT(std::fabs(wet_percentage(cal(), 1, 1.0f) - wet_percentage(obs(), 1, 1.0f)), 5.0);
}

TEST_F(AdjThresTest, DryListBeyondTheWorkSeriesEndsTheRun) {
  data_kind = 0;
  nyears_obs = nyears_cal = nyears_val = 150;
  calendar_switch(1) = 1;  // an own calendar of 372 days a year: 55800 day slots
  for (int m = 1; m <= 12; ++m) month_length_table(m, 1) = 31;
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  set(obs(), 1, sample(1000, 900, 2.0f, 0.5f));
  set(cal(), 1, sample(static_cast<int>(walk(cal()).size()), 0, 2.0f, 0.5f));
  EXPECT_RUN_ENDS(run(1), "more than 54900 dry days");
}

}  // namespace
