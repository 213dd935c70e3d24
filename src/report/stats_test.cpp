/*
 * Tests the report routine STATS in two ways: through the text file it writes and through the
 * daily trackers and counters it leaves in shared state, such as max_observed_daily and
 * slot_count_observed. A test builds a Fixture, adjusts its settings or data, and then usually
 * goes through run_stats, which returns the written file as lines for line_after to search. The
 * shared state is overwritten by the next STATS call, so it has to be read before another run. The
 * tests that expect the run to end call STATS directly inside EXPECT_RUN_ENDS.
 */
#include "report/stats.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/expect_run_ends.h"
#include "common/test_dir.h"
#include "report/report_tables.h"
#include "report/report_test_files.h"
#include "report/report_test_fixture.h"

namespace {

using report_test::crlf_lines;
using report_test::Fixture;
using report_test::missing;
using report_test::read_bytes;
// Short name that keeps the data tables readable. The extremes test translates it to its own
// missing_value, while the threshold test stores it unchanged.
constexpr float m = missing;

// Runs STATS on the fixture; the name is passed filled up with blanks, as the driver holds it.
std::vector<std::string> run_stats(const Fixture& f, const std::string& name) {
  const TestDir dir("report_stats");
  const std::string path = dir / name;
  // The blanks bring the name to 200 characters. The subtraction is unsigned, so the path must not
  // be longer than 200. The literal 1 after aggregation_switch is the period, which the capacity
  // test varies.
  STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
        f.nyears_model, f.missing_value, path + std::string(200 - path.size(), ' '), f.nseasons,
        f.data_kind, f.months_in_season, f.season_months, 12, f.calendar_switch,
        f.month_length_table, f.aggregation_switch, 1, f.threshold, f.threshold_switch);
  return crlf_lines(read_bytes(path));
}

// The line after the title line, offset rows further on.
std::string line_after(const std::vector<std::string>& lines, const std::string& title,
                       int offset) {
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The whole line must match, leading and trailing blanks included. The bounds check also turns
    // a title too close to the end of the file into the failure below.
    if (lines[k] == title && k + offset < lines.size()) return lines[k + offset];
  }
  // ADD_FAILURE does not stop the test, so the caller goes on with an empty string and its own
  // comparison fails as well.
  ADD_FAILURE() << "no title " << title;
  return "";
}

// One January of four day slots per year.
Fixture four_day_year() {
  Fixture f;
  f.nvar = 1;
  // With four slots in one year, each wet slot adds 25 percent in the threshold tests.
  f.own_calendar({4});
  return f;
}

TEST(StatsDailyPass, ExtremesOfTheValidValues) {
  struct Case {
    const char* what;
    std::vector<float> observed, model;
    float min_obs, max_obs, min_mod, max_mod;
  };
  // Observed trackers start at 10000 and -10000 and move only when a value passes them. With
  // 20000, 30000 and 25000 the observed minimum therefore stays 10000, while the model's, begun at
  // its first slot, is 20000.
  const std::vector<Case> cases = {
      {"plain", {3, m, -2, 7}, {5, 1, m, 4}, -2, 7, 1, 5},
      {"no valid value", {m, m, m, m}, {m, m, m, m}, 10000, -10000, 10000, -10000},
      // Values beyond the starting values: the model's trackers start from its first slot.
      {"all above 10000",
       {20000, 30000, m, 25000},
       {20000, 30000, m, 25000},
       10000,
       30000,
       20000,
       30000},
      {"all below -10000",
       {-20000, -30000, m, -25000},
       {-20000, -30000, m, -25000},
       -30000,
       -10000,
       -30000,
       -20000},
      // A missing first model slot leaves the model to the comparisons alone.
      {"first model slot missing", {m, 20000, m, m}, {m, 20000, m, m}, 10000, 20000, 10000, 20000},
  };
  for (const Case& c : cases) {
    Fixture f = four_day_year();
    // Lies below the lowest value in the table, -30000, so no case value can be mistaken for a
    // missing one.
    f.missing_value = -99999.0f;
    for (int d = 1; d <= 4; ++d) {
      f.observed(1, 1, 1, d) = c.observed[d - 1] == m ? f.missing_value : c.observed[d - 1];
      f.model(1, 1, 1, d) = c.model[d - 1] == m ? f.missing_value : c.model[d - 1];
    }
    // The returned lines are not needed here; the results are read from the shared trackers, whose
    // second index is the variable.
    run_stats(f, "extremes.txt");
    EXPECT_EQ(min_observed_daily(1, 1), c.min_obs) << c.what;
    EXPECT_EQ(max_observed_daily(1, 1), c.max_obs) << c.what;
    EXPECT_EQ(min_modelled_daily(1, 1), c.min_mod) << c.what;
    EXPECT_EQ(max_modelled_daily(1, 1), c.max_mod) << c.what;
  }
}

TEST(StatsDailyPass, ThresholdPercentageOfTheDaySlots) {
  struct Case {
    const char* what;
    int threshold_switch;
    float threshold;
    std::vector<float> observed;
    const char* row;
  };
  // The divisor is all four slots, missing ones included. In the first case 2 and 3 reach the
  // threshold 2, giving 2 of 4 or 50 percent. In the second, both missing values and the 0 reach
  // -1000 but -1500 does not, giving 75. A switch of 0 or below gives 100 on both sides, although
  // the model's zeros are under the threshold.
  const std::vector<Case> cases = {
      // A value equal to the threshold is wet; the model (all zeros) has no wet slot.
      {"equal counts", 1, 2.0f, {2, 1, 3, 0}, "    1       50.000      .00000    "},
      // A missing value at or above a threshold below missing_value is wet too.
      {"missing counts", 1, -1000.0f, {m, m, -1500, 0}, "    1       75.000      100.00    "},
      {"no threshold variable", 0, 2.0f, {2, 2, 2, 2}, "    1       100.00      100.00    "},
      {"negative switch", -1, 2.0f, {2, 2, 2, 2}, "    1       100.00      100.00    "},
  };
  for (const Case& c : cases) {
    Fixture f = four_day_year();
    f.missing_value = -999.0f;
    f.threshold_switch(1) = c.threshold_switch;
    f.threshold(1) = c.threshold;
    // Missing entries go in untranslated, so the expected 75 percent relies on the constant being
    // at least -1000.
    for (int d = 1; d <= 4; ++d) f.observed(1, 1, 1, d) = c.observed[d - 1];
    const std::vector<std::string> lines = run_stats(f, "threshold.txt");
    EXPECT_EQ(line_after(lines, " Percentage above a given threshold", 1), c.row) << c.what;
  }
}

// One observed slot of four reaches 1.0, hence 25 percent. The model has no years and so no slots
// to divide by; its column must read 100, not the zero that a model with years of dry slots gets.
TEST(StatsDailyPass, SideWithoutYearsShows100) {
  Fixture f = four_day_year();
  f.threshold_switch(1) = 1;
  f.threshold(1) = 1.0f;
  f.nyears_model = 0;
  f.observed(1, 1, 1, 1) = 5.0f;
  const std::vector<std::string> lines = run_stats(f, "no_years.txt");
  EXPECT_EQ(line_after(lines, " Percentage above a given threshold", 1),
            "    1       25.000      100.00    ");
}

TEST(StatsDailyPass, NothingCarriesOverBetweenCalls) {
  Fixture f = four_day_year();
  f.nvar = 2;
  f.threshold_switch(2) = 1;
  f.threshold(2) = 0.5f;
  for (int d = 1; d <= 4; ++d) f.observed(2, 1, 1, d) = 40.0f;
  run_stats(f, "first.txt");
  EXPECT_EQ(max_observed_daily(1, 2), 40.0f);
  EXPECT_EQ(slot_count_observed(2), 4);
  // Variable 2's values of 40 stay in the fixture, so the checks below show that its trackers and
  // counts are reset even though the second call no longer covers it.
  f.nvar = 1;
  run_stats(f, "second.txt");
  EXPECT_EQ(max_observed_daily(1, 2), -10000.0f);
  EXPECT_EQ(slot_count_observed(2), 0);
  EXPECT_EQ(wet_count_observed(2), 0);
}

// Two variables of daily data over two years of a short own calendar, one of them summed.
Fixture two_variables() {
  Fixture f;
  f.two_variables_two_years();
  f.own_calendar({3, 2, 3, 2, 3, 2, 3, 2, 3, 2, 3, 2});
  for (int y = 1; y <= 2; ++y) {
    for (int mo = 1; mo <= 12; ++mo) {
      for (int d = 1; d <= 3; ++d) {
        // Spreads whole numbers from 0 to 10 over the calendar: year 1, month 7, day 1 gives 33 %
        // 11 = 0, and year 1, month 3, day 1 gives 21 % 11 = 10. The extremes expected in the row
        // test follow from this, for example 10 * 0.5 + 1 = 6 for the second observed variable.
        const float x = static_cast<float>((y * 7 + mo * 3 + d * 5) % 11);
        f.observed(1, y, mo, d) = x;
        f.observed(2, y, mo, d) = x * 0.5f + 1.0f;
        f.model(1, y, mo, d) = x * 1.25f;
        // Month 5 has three day slots, so the gap falls inside the calendar in both years and the
        // report has to cope with a missing model value.
        f.model(2, y, mo, d) = (d == 2 && mo == 5) ? missing : x;
      }
    }
  }
  return f;
}

TEST(Stats, FileHasEverySectionInOrderAndOnlyFiniteNumbers) {
  for (int data_kind : {0, 1}) {
    Fixture f = two_variables();
    f.data_kind = data_kind;
    const std::vector<std::string> lines = run_stats(f, "whole.txt");
    std::vector<std::string> titles;
    for (const std::string& line : lines) {
      EXPECT_EQ(line.find("nan"), std::string::npos) << line;
      EXPECT_EQ(line.find("NaN"), std::string::npos) << line;
      EXPECT_EQ(line.find("inf"), std::string::npos) << line;
      // Fortran-style fixed-width output fills a field with asterisks when the number does not
      // fit.
      EXPECT_EQ(line.find('*'), std::string::npos) << line;
      // A title is a blank followed by a capital letter. Column headings with "Sr No" look the
      // same and are left out; the size test protects the access to line[1].
      if (line.size() > 1 && line[0] == ' ' && line[1] >= 'A' && line[1] <= 'Z' &&
          line.find("Sr No") == std::string::npos) {
        titles.push_back(line);
      }
    }
    std::vector<std::string> expected = {" Statistics at Annual Level  ",
                                         " Statistics at Seasonal Level",
                                         " Statistics at Monthly Level"};
    if (data_kind == 0) expected.push_back(" Statistics at Daily Level");
    for (const char* t :
         {" Cross correlations", " Minimum values", " Maximum values",
          " Percentage above a given threshold", " Lagged Cross correlations",
          " Empirical PDFs at seasonal time scale", " Empirical PDFs at monthly time scale"}) {
      expected.push_back(t);
    }
    EXPECT_EQ(titles, expected) << "data_kind " << data_kind;
    // Four heading lines come first, then three lines per time scale: a title and a row for each
    // of the two variables. The closing rule is thus at index 16 with the daily section and at 13
    // without it.
    const std::size_t moment_lines = data_kind == 0 ? 4 + 4 * 3 : 4 + 3 * 3;
    EXPECT_EQ(lines[moment_lines], std::string(134, '_'));
  }
}

TEST(Stats, DailyPassAndMomentRowsOfTwoVariables) {
  Fixture f = two_variables();
  const std::vector<std::string> lines = run_stats(f, "rows.txt");
  // Minimum and maximum rows: the daily extremes of the values (0..10 observed, 1..6 for the
  // second observed variable, 0..12.5 model).
  const std::string min1 = line_after(lines, " Minimum values", 1);
  // Offset 2 skips the row of variable 1.
  const std::string max2 = line_after(lines, " Maximum values", 2);
  // The first 34 characters hold the variable number and the observed and model values; the
  // columns after them are not compared.
  EXPECT_EQ(min1.substr(0, 34), "    1       .00000      .00000    ");
  EXPECT_EQ(max2.substr(0, 34), "    2       6.0000      10.000    ");
  const std::string max1 = line_after(lines, " Maximum values", 1);
  EXPECT_EQ(max1.substr(0, 34), "    1       10.000      12.500    ");
  // Every row of the moment and extremes tables is 130 or 106 characters.
  EXPECT_EQ(line_after(lines, " Statistics at Daily Level", 1).size(), 130u);
  EXPECT_EQ(min1.size(), 106u);
}

// Calls STATS directly because run_stats would place the file in a usable test directory. The
// expected text is part of the path, so the message has to name the file.
TEST(Stats, StatisticsFileThatCannotBeOpenedEndsTheRun) {
  Fixture f = four_day_year();
  EXPECT_RUN_ENDS(
      STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
            f.nyears_model, f.missing_value, "/nonexistent_directory/stats.txt", f.nseasons,
            f.data_kind, f.months_in_season, f.season_months, 12, f.calendar_switch,
            f.month_length_table, f.aggregation_switch, 1, f.threshold, f.threshold_switch),
      "nonexistent_directory");
}

TEST(Stats, SettingsBeyondACapacityEndTheRun) {
  struct Case {
    const char* what;
    int nvar, period, month_length;
    const char* message;
  };
  // Each row pushes one setting past its limit and keeps the others at values that work elsewhere
  // in these tests: one variable, period 1 and a month of four days. The message then shows which
  // limit ended the run.
  const Case cases[] = {
      {"month longer than the day slots", 1, 1, 32, "has 32 days in the month-length table"},
      {"more variables than the data arrays hold", 31, 1, 4, "index 31"},
      {"period 3 with daily data", 1, 3, 4, "index 5"},
  };
  for (const Case& c : cases) {
    Fixture f = four_day_year();
    f.own_calendar({c.month_length});
    f.nvar = c.nvar;
    // A usable directory keeps the run from ending over an output file that cannot be opened,
    // which would hide the capacity message.
    const TestDir dir("report_stats");
    const std::string path = dir / "capacity.txt";
    EXPECT_RUN_ENDS(
        STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
              f.nyears_model, f.missing_value, path, f.nseasons, f.data_kind, f.months_in_season,
              f.season_months, 12, f.calendar_switch, f.month_length_table, f.aggregation_switch,
              c.period, f.threshold, f.threshold_switch),
        c.message)
        << c.what;
  }
}

}  // namespace
