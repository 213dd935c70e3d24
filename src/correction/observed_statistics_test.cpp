/*
 * Runs form_observed_statistics on small synthetic data sets whose means can be worked out by
 * hand. The fixture owns the output tables, while the input is the shared array obs_cal, which
 * SetUp clears before each test. A test fills obs_cal, sets the switches it needs and calls form,
 * or form_uncaptured where the run is expected to end. It then compares the tables, the block
 * count and the console text with the expected values.
 */
#include "correction/observed_statistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/missing.h"
#include "correction/testdata/standard_seasons.h"
#include "toolkit/calendar.h"

namespace {

constexpr float missing = -999.0f;
// The comparison is exact, so leading blanks, the blank before the first line break and the final
// line break all count.
const char* const warning =
    "           ******WARNING****** \n with <40 years of data triannual parameters may be "
    "unstable!\n";

// The observed statistics of both cores, formed into tables of the test's own (block means added
// in single precision, as Askarn adds them).
class ObservedStatistics : public testing::Test {
 protected:
  // Besides the call the framework makes before each test, some tests call this by hand to start a
  // new case, since gaps and switches would otherwise carry over.
  void SetUp() override {
    obs_cal.fill(0.0f);
    CoreSettings& s = settings;
    // Year index y stands for 1980 + y, so index 1 is 1981 and the first leap year is index 4.
    s.base_year_obs_cal = 1980;
    s.window_half_width = 2;
    s.months_per_year = 12;
    s.missing_value = missing;
    s.nesting_table.fill(0);
    s.calendar_switch.fill(0);
    s.season_months.fill(0);
    s.months_in_season.fill(0);
    s.nseasons = 4;
    standard_seasons::set(s.months_in_season, s.season_months);
  }

  // Monthly observed data: value 100 v + y + m / 100 in day slot 1.
  void fill_monthly(int nvar, int nyears) {
    // The value shows where it came from: variable 2, year 3, April gives 203.04. The twelve
    // months of a year average 100 v + y + 0.065, because 78 / 12 = 6.5 hundredths.
    for (int v = 1; v <= nvar; ++v)
      for (int y = 1; y <= nyears; ++y)
        for (int m = 1; m <= 12; ++m) obs_cal(v, y, m, 1) = 100.0f * v + y + m / 100.0f;
  }

  // Forms the statistics without capturing the console (for runs that end).
  void form_uncaptured(int nvar, int nyears, int data_kind) {
    settings.nvar = nvar;
    settings.nyears_obs_cal = nyears;
    settings.data_kind = data_kind;
    // Entries the call does not write then read as 0, which the tests use to show that a table or
    // a block was left alone.
    for (Array<float, 3>* a : {&obs_monthly, &obs_seasonal}) a->fill(0.0f);
    for (RealMatrix* a : {&obs_annual, &obs_triannual}) a->fill(0.0f);
    for (RealVector* a : {&mean_obs_triannual, &sd_obs_triannual}) a->fill(0.0f);
    // The initialisers must follow the field order of ObservedTables. Mean, SD and lag-1 tables of
    // one scale share a type, so a swap would still compile. All five scales share minimum and
    // maximum, so these cannot be checked scale by scale.
    ObservedTables tables{
        {mean_obs_daily, sd_obs_daily, lag1_obs_daily, minimum, maximum},
        {coef_obs_daily, innov_obs_daily},
        obs_monthly,
        {mean_obs_monthly, sd_obs_monthly, lag1_obs_monthly, minimum, maximum},
        {coef_obs_monthly, innov_obs_monthly},
        obs_seasonal,
        {mean_obs_seasonal, sd_obs_seasonal, lag1_obs_seasonal, minimum, maximum},
        {coef_obs_seasonal, innov_obs_seasonal},
        obs_annual,
        {mean_obs_annual, sd_obs_annual, lag1_obs_annual, minimum, maximum},
        {coef_obs_annual, innov_obs_annual},
        obs_triannual,
        {mean_obs_triannual, sd_obs_triannual, lag1_obs_triannual, minimum, maximum},
        {coef_obs_triannual, innov_obs_triannual}};
    const ObservedSummary summary =
        form_observed_statistics(settings, BlockSum::single_precision, tables);
    triannual_on = summary.triannual_on;
    nblocks_obs = summary.n_blocks;
  }

  // Forms the statistics and returns what went to the console.
  std::string form(int nvar, int nyears, int data_kind) {
    settings.nvar = nvar;
    settings.nyears_obs_cal = nyears;
    testing::internal::CaptureStdout();
    form_uncaptured(nvar, nyears, data_kind);
    console_end();
    return testing::internal::GetCapturedStdout();
  }

  CoreSettings settings;
  int triannual_on = 0;
  int nblocks_obs = 0;
  Array<float, 3> mean_obs_daily{"mean_obs_daily", {max_vars, max_months, max_days}};
  Array<float, 3> sd_obs_daily{"sd_obs_daily", {max_vars, max_months, max_days}};
  Array<float, 3> lag1_obs_daily{"lag1_obs_daily", {max_vars, max_months, max_days}};
  Array<float, 4> coef_obs_daily{"coef_obs_daily", {max_months, max_days, max_vars, max_vars}};
  Array<float, 4> innov_obs_daily{"innov_obs_daily", {max_months, max_days, max_vars, max_vars}};
  Array<float, 3> obs_monthly{"obs_monthly", {max_vars, max_years, max_months}};
  RealMatrix mean_obs_monthly{"mean_obs_monthly", {max_vars, max_months}};
  RealMatrix sd_obs_monthly{"sd_obs_monthly", {max_vars, max_months}};
  RealMatrix lag1_obs_monthly{"lag1_obs_monthly", {max_vars, max_months}};
  Array<float, 3> coef_obs_monthly{"coef_obs_monthly", {max_months, max_vars, max_vars}};
  Array<float, 3> innov_obs_monthly{"innov_obs_monthly", {max_months, max_vars, max_vars}};
  Array<float, 3> obs_seasonal{"obs_seasonal", {max_vars, max_years, max_seasons}};
  RealMatrix mean_obs_seasonal{"mean_obs_seasonal", {max_vars, max_seasons}};
  RealMatrix sd_obs_seasonal{"sd_obs_seasonal", {max_vars, max_seasons}};
  RealMatrix lag1_obs_seasonal{"lag1_obs_seasonal", {max_vars, max_seasons}};
  Array<float, 3> coef_obs_seasonal{"coef_obs_seasonal", {max_seasons, max_vars, max_vars}};
  Array<float, 3> innov_obs_seasonal{"innov_obs_seasonal", {max_seasons, max_vars, max_vars}};
  RealMatrix obs_annual{"obs_annual", {max_vars, max_years}};
  RealVector mean_obs_annual{"mean_obs_annual", {max_vars}};
  RealVector sd_obs_annual{"sd_obs_annual", {max_vars}};
  RealVector lag1_obs_annual{"lag1_obs_annual", {max_vars}};
  RealMatrix coef_obs_annual{"coef_obs_annual", {max_vars, max_vars}};
  RealMatrix innov_obs_annual{"innov_obs_annual", {max_vars, max_vars}};
  RealMatrix obs_triannual{"obs_triannual", {max_vars, max_years}};
  RealVector mean_obs_triannual{"mean_obs_triannual", {max_vars}};
  RealVector sd_obs_triannual{"sd_obs_triannual", {max_vars}};
  RealVector lag1_obs_triannual{"lag1_obs_triannual", {max_vars}};
  RealMatrix coef_obs_triannual{"coef_obs_triannual", {max_vars, max_vars}};
  RealMatrix innov_obs_triannual{"innov_obs_triannual", {max_vars, max_vars}};
  RealVector minimum{"minimum", {max_vars}};
  RealVector maximum{"maximum", {max_vars}};
};

// The rows cover both sides of the 40-year limit and switches of either sign. A single positive
// entry is enough even beside negative ones, while -1 alone leaves the scale off. Both 39 and 40
// years give 13 blocks, and 10 years give 3. Rows with several variables also show that the
// warning appears once.
TEST_F(ObservedStatistics, TriannualWarningBelowFortyYearsOnlyWithAPositiveSwitch) {
  const struct {
    int nyears, nvar;
    std::vector<int> triannual_row;
    bool warned;
    int nblocks;
  } rows[] = {
      {39, 1, {1, 0, 0, 0, 0}, true, 13},  {39, 3, {0, 0, 0, 0, 1}, true, 13},
      {40, 1, {1, 1, 1, 1, 1}, false, 13}, {39, 1, {0, 0, 0, -1, 0}, false, 0},
      {39, 1, {0, 0, 0, 0, 0}, false, 0},  {10, 2, {0, 1, 0, -1, 0}, true, 3},
      {10, 3, {-1, -1, 2, 0, 0}, true, 3},
  };
  for (const auto& row : rows) {
    fill_monthly(row.nvar, row.nyears);
    // Row 5 of the nesting table holds the triannual switches. All five columns are set again for
    // each row of the test, so nothing is left from the row before.
    for (int t = 1; t <= 5; ++t) settings.nesting_table(5, t) = row.triannual_row[t - 1];
    const std::string out = form(row.nvar, row.nyears, 1);
    EXPECT_EQ(out, row.warned ? warning : "") << row.nyears << " " << row.nvar;
    EXPECT_EQ(triannual_on, row.nblocks > 0 ? 1 : 0);
    EXPECT_EQ(nblocks_obs, row.nblocks);
  }
}

TEST_F(ObservedStatistics, MonthlyAggregatesAndThreeYearBlocks) {
  fill_monthly(2, 7);
  settings.nesting_table(5, 1) = 1;
  form(2, 7, 1);
  // Season 1 (December, January, February) takes all three months from the same year.
  EXPECT_EQ(obs_monthly(2, 3, 4), 203.04f);
  // The result is 203.05. December is month 12 of the same year index and not of the year before.
  EXPECT_FLOAT_EQ(obs_seasonal(2, 3, 1), (203.12f + 203.01f + 203.02f) / 3.0f);
  EXPECT_FLOAT_EQ(obs_annual(1, 5), 105.065f);
  // Seven years: two blocks, year 7 only in the annual series.
  EXPECT_EQ(nblocks_obs, 2);
  // Years 1 to 3 have annual means 101.065, 102.065 and 103.065, which average to 102.065. The
  // second block covers years 4 to 6 in the same way.
  EXPECT_FLOAT_EQ(obs_triannual(1, 1), 102.065f);
  EXPECT_FLOAT_EQ(obs_triannual(1, 2), 105.065f);
  // Year 7 alone makes no block, so the slot keeps the 0 it was cleared to.
  EXPECT_EQ(obs_triannual(1, 3), 0.0f);
  EXPECT_FLOAT_EQ(mean_obs_triannual(1), 103.565f);
  EXPECT_FLOAT_EQ(mean_obs_annual(2), 204.065f);
  EXPECT_FLOAT_EQ(mean_obs_monthly(1, 6), 104.06f);
  // The June values differ by the year number 1 to 7, whose population variance is (49 - 1) / 12 =
  // 4. Dividing by n - 1 would give about 2.16 instead of 2.
  EXPECT_FLOAT_EQ(sd_obs_monthly(1, 6), 2.0f);
  EXPECT_FLOAT_EQ(mean_obs_seasonal(1, 3), 104.07f);
}

// Nine years would make three blocks, so the untouched tables come from the switches alone. The
// positive entry in row 4 shows that a switch of another scale does not turn the triannual scale
// on.
TEST_F(ObservedStatistics, TriannualOffLeavesThreeYearTablesAlone) {
  fill_monthly(1, 9);
  settings.nesting_table(5, 4) = -1;
  settings.nesting_table(4, 1) = 1;
  form(1, 9, 1);
  EXPECT_EQ(triannual_on, 0);
  EXPECT_EQ(obs_triannual(1, 1), 0.0f);
  EXPECT_EQ(mean_obs_triannual(1), 0.0f);
  EXPECT_EQ(sd_obs_triannual(1), 0.0f);
}

// Day d has the value d, so a mean reveals which days were counted. January gives 496 / 31 = 16,
// and 465 / 30 = 15.5 once day 31 is missing. February gives 14.5 for 28 days; counting all 31
// filled slots would give 16.
TEST_F(ObservedStatistics, DailyMonthIsTheMeanOfItsValidDays) {
  for (int y = 1; y <= 2; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) obs_cal(1, y, m, d) = (float)d;
  obs_cal(1, 2, 1, 31) = missing;  // 30 valid days out of 31
  // A value below the missing value is missing too, not just one equal to it. March then averages
  // 491 / 30.
  obs_cal(1, 2, 3, 5) = -5000.0f;
  form(1, 2, 0);
  EXPECT_EQ(obs_monthly(1, 1, 1), 16.0f);
  EXPECT_EQ(obs_monthly(1, 2, 1), 15.5f);
  EXPECT_EQ(obs_monthly(1, 2, 3), (float)((496.0 - 5.0) / 30));
  // 1981 is not a leap year: February has 28 days; 1982 neither.
  EXPECT_EQ(obs_monthly(1, 1, 2), 14.5f);
  // The daily statistics are formed too.
  EXPECT_GT(mean_obs_daily(1, 6, 15), 0.0f);
}

// One missing month makes its season and its year missing instead of averaging what remains. The
// other seasons of that year stay valid, and so does variable 1.
TEST_F(ObservedStatistics, MissingMonthIsLeftOutOfEveryStatistic) {
  fill_monthly(2, 3);
  obs_cal(2, 2, 4, 1) = missing;
  form(2, 3, 1);
  EXPECT_EQ(obs_monthly(2, 2, 4), missing_aggregate);
  EXPECT_EQ(obs_seasonal(2, 2, 2), missing_aggregate);  // spring of 1982
  EXPECT_EQ(obs_annual(2, 2), missing_aggregate);
  EXPECT_NE(obs_seasonal(2, 2, 3), missing_aggregate);
  // April of years 1 and 3 only: 201.04 and 203.04.
  EXPECT_FLOAT_EQ(mean_obs_monthly(2, 4), 202.04f);
  // Years 1 and 3 alone give (201.065 + 203.065) / 2 = 202.065; the marker stored for year 2 must
  // not enter the sum.
  EXPECT_FLOAT_EQ(mean_obs_annual(2), (float)((201.065 + 203.065) / 2));
  EXPECT_FLOAT_EQ(mean_obs_monthly(1, 4), 102.04f);
}

// The gaps are all in variable 2, so the message also shows that the right variable is named. Each
// case leaves the finer scales covered, so that the check under test is the first to fail.
TEST_F(ObservedStatistics, StatisticWithoutAnyValidValueEndsTheRunNamingIt) {
  struct Case {
    int data_kind;
    std::vector<std::vector<int>> gaps;  // year, month, first day, last day of variable 2
    const char* message;
  };
  // In the second case March, April and May are each missing in a different year, so every month
  // keeps two valid years but no spring is complete. In the daily case the window of day 10 is
  // days 8 to 12, while day 9 still has day 7 and day 11 has day 13.
  const Case cases[] = {
      {1,
       {{1, 4, 1, 1}, {2, 4, 1, 1}, {3, 4, 1, 1}},
       "variable 2 has no valid value in month 4 of any year"},
      {1,
       {{1, 3, 1, 1}, {2, 4, 1, 1}, {3, 5, 1, 1}},
       "variable 2 has no valid value in season 2 of any year"},
      {1,
       {{1, 3, 1, 1}, {2, 7, 1, 1}, {3, 11, 1, 1}},
       "variable 2 has no valid value in any whole year"},
      {0,
       {{1, 3, 8, 12}, {2, 3, 8, 12}, {3, 3, 8, 12}},
       "variable 2 has no valid value around calendar day 10 of month 3 in any year"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    fill_monthly(2, 3);
    // Daily cases need values in all day slots of variable 2. Variable 1 keeps the zeros from
    // SetUp outside slot 1, which count as valid because they lie above -999.
    for (int y = 1; y <= 3 && c.data_kind == 0; ++y)
      for (int m = 1; m <= 12; ++m)
        for (int d = 1; d <= 31; ++d) obs_cal(2, y, m, d) = 5.0f;
    for (const auto& gap : c.gaps)
      for (int d = gap[2]; d <= gap[3]; ++d) obs_cal(2, gap[0], gap[1], d) = missing;
    EXPECT_RUN_ENDS(form_uncaptured(2, 3, c.data_kind), c.message);
  }
  // One day short of an empty window: the run goes on.
  SetUp();
  for (int y = 1; y <= 3; ++y)
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d)
        obs_cal(1, y, m, d) = y == 2 && m == 3 && d >= 8 && d <= 11 ? missing : 5.0f;
  form(1, 3, 0);
  // The triannual scale needs a complete block with a valid value.
  SetUp();
  fill_monthly(1, 3);
  settings.nesting_table(5, 1) = 1;
  // June of year 2 makes that year missing, and with it the single block of years 1 to 3. Months,
  // seasons and years still have valid values in years 1 and 3, so the block test is the one that
  // fails.
  obs_cal(1, 2, 6, 1) = missing;
  EXPECT_RUN_ENDS(form_uncaptured(1, 3, 1),
                  "variable 1 has no valid value in any complete three-year block");
}

// Two years cannot fill a block, so the run ends before any statistic is formed. The switch is in
// column 2 here, as any column of row 5 can turn the scale on.
TEST_F(ObservedStatistics, TriannualScaleWithoutACompleteBlockEndsTheRun) {
  fill_monthly(1, 2);
  settings.nesting_table(5, 2) = 1;
  EXPECT_RUN_ENDS(form_uncaptured(1, 2, 1), "at least 3 are needed");
}

}  // namespace
