/*
 * Checks day lookup and table filling for mixes of standard, 365-day and 360-day calendars. Each
 * test builds settings with one calendar per data set, derives a DaySource from them and compares
 * the days it reads, the months it reports as lacking, or the cells a fill changes. No observed or
 * model data are needed, because a source depends on month lengths alone.
 */
#include "correction/day_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"

namespace {

constexpr int obs = DataSetNumber::obs_cal;
constexpr int cal = DataSetNumber::model_cal;
constexpr int val = DataSetNumber::model_val;

// 0 the standard calendar, else an own calendar of 365 or 360 days.
void set_calendar(CoreSettings& s, int data_set, int days) {
  // Switch 0 leaves the month lengths to the standard calendar, leap years included; the 365-day
  // lengths still put in the table then do not take February 29 away.
  s.calendar_switch(data_set) = days == 0 ? 0 : 1;
  static const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) {
    s.month_length_table(m, data_set) = days == 360 ? 30 : lengths[m - 1];
  }
}

// Thirty years from 1961 in every data set (leap years among them), calendars as given.
CoreSettings settings(int obs_days, int cal_days, int val_days) {
  CoreSettings s;
  s.nyears_obs_cal = s.nyears_model_cal = s.nyears_model_val = 30;
  // Year index 1 is the year after the base year: 1960 starts a data set at 1961, 1990 at 1991.
  s.base_year_obs_cal = s.base_year_model_cal = 1960;
  s.base_year_model_val = 1990;
  set_calendar(s, obs, obs_days);
  set_calendar(s, cal, cal_days);
  set_calendar(s, val, val_days);
  return s;
}

// (month, day) -> the day read, for the days worth showing.
struct Read {
  int month, day, reads;
};

TEST(DaySource, DaysTheSourceLacksReadTheLastDayEveryYearHas) {
  struct Case {
    const char* name;
    int obs_days, cal_days, val_days;
    bool observed;  // the observed source, else the calibration one
    std::vector<Read> reads;
  };
  const std::vector<Case> cases = {
      {"360-day models against standard observations",
       0,
       360,
       360,
       true,
       {{2, 28, 28}, {2, 29, 29}, {2, 30, 28}, {3, 30, 30}}},
      {"360-day models against 365-day observations",
       365,
       360,
       360,
       true,
       {{2, 28, 28}, {2, 29, 28}, {2, 30, 28}}},
      {"standard models against 360-day observations",
       360,
       0,
       0,
       true,
       {{1, 30, 30}, {1, 31, 30}, {2, 29, 29}, {12, 31, 30}}},
      {"standard models against 365-day observations", 365, 0, 0, true, {{2, 29, 28}}},
      {"365-day validation model against a 360-day calibration model",
       0,
       360,
       365,
       false,
       {{1, 31, 30}, {2, 28, 28}}},
      {"standard validation model against a 365-day calibration model",
       0,
       365,
       0,
       false,
       {{2, 28, 28}, {2, 29, 28}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CoreSettings s = settings(c.obs_days, c.cal_days, c.val_days);
    // The calibration source looks at the two model calendars only, so obs_days has no effect on
    // the cases that use it.
    const DaySource source = c.observed ? observed_day_source(s) : calibration_day_source(s);
    for (const Read& r : c.reads) {
      EXPECT_EQ(source.day(r.month, r.day), r.reads) << r.month << "/" << r.day;
    }
  }
}

TEST(DaySource, CalendarsThatHoldEveryNeededDayLackNone) {
  struct Case {
    const char* name;
    int obs_days, cal_days, val_days;
  };
  const std::vector<Case> cases = {
      {"all standard", 0, 0, 0},
      {"365-day models against standard observations", 0, 365, 365},
      {"all 360-day", 360, 360, 360},
      {"standard models against 360-day observations, calibration source", 360, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CoreSettings s = settings(c.obs_days, c.cal_days, c.val_days);
    const DaySource calibration = calibration_day_source(s);
    // Standard models need a 31st that 360-day observations do not have. Only the last case is
    // like that, so its observed source is left out here and only its calibration source is
    // checked.
    const bool observed_lacks = c.obs_days == 360 && c.cal_days != 360;
    for (int m = 1; m <= max_months; ++m) {
      EXPECT_FALSE(calibration.lacks(m)) << m;
      if (!observed_lacks) {
        EXPECT_FALSE(observed_day_source(s).lacks(m)) << m;
      }
    }
  }
}

TEST(DaySource, StandardObservationsWithoutALeapYearLackFebruary29) {
  CoreSettings s = settings(0, 0, 0);
  // Only the observed years are cut. Both model periods keep their leap years, so February is
  // needed up to 29 while the source ends at 28.
  s.nyears_obs_cal = 3;  // 1961 to 1963
  const DaySource source = observed_day_source(s);
  EXPECT_TRUE(source.lacks(2));
  EXPECT_EQ(source.day(2, 29), 28);
  EXPECT_FALSE(source.lacks(3));
}

TEST(DaySource, FillCopiesTheCommonDayIntoTheLackingDaysOnly) {
  const CoreSettings s = settings(0, 360, 360);
  const DaySource source = observed_day_source(s);
  const int nvar = 2;
  Array<float, 3> table("table", {max_vars, max_months, max_days});
  Array<float, 4> matrices("matrices", {max_months, max_days, nvar, nvar});
  for (int v = 1; v <= nvar; ++v) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= max_days; ++d) {
        // Each value tells its day, so a copy shows where it came from: day 28 of variable 1 holds
        // 128, and column 1 of its matrix 281.
        table(v, m, d) = (float)(100 * v + d);
        for (int j = 1; j <= nvar; ++j) matrices(m, d, v, j) = (float)(10 * d + j);
      }
    }
  }
  fill_lacking_days(source, nvar, table);
  fill_lacking_days(source, matrices);
  for (int v = 1; v <= nvar; ++v) {
    EXPECT_EQ(table(v, 2, 29), (float)(100 * v + 29));  // a day the observations have
    EXPECT_EQ(table(v, 2, 30), (float)(100 * v + 28));
    EXPECT_EQ(table(v, 2, 31), (float)(100 * v + 31));  // no model day: left alone
    // March of the observations has 31 days and the models need 30, so the month is skipped.
    EXPECT_EQ(table(v, 3, 30), (float)(100 * v + 30));
    for (int j = 1; j <= nvar; ++j) EXPECT_EQ(matrices(2, 30, v, j), (float)(280 + j));
  }
}

}  // namespace
