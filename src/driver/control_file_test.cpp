#include "driver/control_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/expect_run_ends.h"
#include "common/test_dir.h"
#include "common/text_file.h"

namespace {

// HALVET_TEST_DATA_DIR has to be a string literal defined by the build, since it is turned into a
// std::string here.
std::string fixture(const std::string& name) {
  return std::string(HALVET_TEST_DATA_DIR) + "/" + name;
}

// The lines of a stored file, with element i holding line i + 1.
std::vector<std::string> fixture_lines(const std::string& name) {
  // Binary mode keeps the bytes as stored: getline drops the LF, and a CR before it would stay at
  // the end of the line.
  std::ifstream in(fixture(name), std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The directory of the temporary files, there while the tests run and removed with them after.
TestDir* temp_dir = nullptr;

// Ties the temporary directory to the whole test program: googletest calls SetUp before the first
// test and TearDown after the last, so the tests share one directory and one set of file names.
class TempDirEnvironment : public testing::Environment {
 public:
  void SetUp() override { temp_dir = new TestDir("control_file_test"); }
  void TearDown() override {
    delete temp_dir;
    temp_dir = nullptr;
  }
};

// Registered while static objects are initialised, which is before the tests start. googletest
// takes ownership of the environment object, so nothing here deletes it.
testing::Environment* const temp_dir_environment =
    testing::AddGlobalTestEnvironment(new TempDirEnvironment);

// Writes the lines, each ended by LF, to a file of the temporary directory.
std::string write_temp(const std::string& name, const std::vector<std::string>& lines) {
  // Dereferences temp_dir, so write_temp may be called from a test body but not from a static
  // initialiser, where the pointer is still null.
  const std::string path = *temp_dir / name;
  // Opening for output truncates, so a name used again replaces the earlier file. The stream is
  // closed when the function returns, hence the lines are on file before the caller reads the
  // path.
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) out << line << '\n';
  return path;
}

// Reads a control file into fresh settings for a year of 12 months.
RunSettings read(const std::string& path) {
  RunSettings s;
  // Must be set before the read: it bounds the months a season may list and gives the number of
  // month-length rows, and the control file does not supply it.
  s.months_per_year = 12;
  read_control_file(path, s);
  return s;
}

// A file name as the settings hold it: the reader keeps names at name_length characters, filled
// with blanks, so a comparison with the bare text would fail.
std::string name(const std::string& text) { return pad_to(text, name_length); }

TEST(ControlFile, DailyFixtureFillsEverySetting) {
  const RunSettings s = read(fixture("control_daily.dat"));
  EXPECT_EQ(s.nyears_obs_cal, 30);
  // The line gives start year 1961; the year before it is what is kept.
  EXPECT_EQ(s.base_year_obs_cal, 1960);
  EXPECT_EQ(s.nyears_obs_val, 25);
  EXPECT_EQ(s.base_year_obs_val, 1990);
  // Free-form values run on over line ends, so the pair is complete only after the second line,
  // and that second line is the one later checks report.
  EXPECT_EQ(s.nyears_model_cal, 30);  // number of years and start year on two lines
  EXPECT_EQ(s.base_year_model_cal, 1970);
  EXPECT_EQ(s.nyears_model_val, 40);
  EXPECT_EQ(s.base_year_model_val, 2000);

  EXPECT_EQ(s.obs_cal_file, name("obs_cal.dat"));  // leading blanks and TABs removed
  EXPECT_EQ(s.obs_val_file, name("obs_val.dat"));  // leading TABs removed
  EXPECT_EQ(s.model_cal_file, name("model cal.dat"));
  EXPECT_EQ(s.corrected_cal_file, name("c orrected_cal.dat"));
  EXPECT_EQ(s.stats_raw_cal_file, name("stats_raw_cal.txt"));
  EXPECT_EQ(s.stats_corrected_cal_file, name("stats_corrected_cal.txt"));
  EXPECT_EQ(s.model_val_file, name("model_val.dat"));
  EXPECT_EQ(s.stats_raw_val_file, name("stats_raw_val.txt"));
  EXPECT_EQ(s.corrected_val_file, name("corrected_val.dat"));
  EXPECT_EQ(s.stats_corrected_val_file, name("stats_corrected_val.txt"));

  EXPECT_EQ(s.nvar, 3);
  EXPECT_EQ(s.data_kind, 0);
  EXPECT_EQ(s.n_iterations, 2);
  EXPECT_EQ(s.missing_value, -999.0f);
  EXPECT_EQ(s.window_half_width, 15);
  // The switches add up to 1, which is above 0, so the month-length table is due after the limits
  // records.
  const int switches[4] = {0, 0, 1, 0};
  for (int set = 1; set <= 4; ++set) EXPECT_EQ(s.calendar_switch(set), switches[set - 1]);

  // Labels of 12 columns are ignored, missing switches read as 0, extra ones are ignored, -1 is
  // an integer like any other.
  const int nesting[5][5] = {
      {1, 1, 1, 1, 1}, {1, 1, 0, -1, 0}, {1, 0, 1, 0, 0}, {1, 1, 0, 1, 0}, {0, 0, 0, 0, 0}};
  for (int t = 1; t <= 5; ++t) {
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(s.nesting_table(t, c), nesting[t - 1][c - 1]) << t << c;
  }

  EXPECT_EQ(s.nseasons, 4);
  const std::vector<std::vector<int>> seasons = {{12, 1, 2}, {3, 4, 5}, {6, 7}, {8, 9, 10, 11}};
  for (int season = 1; season <= 4; ++season) {
    const std::vector<int>& months = seasons[season - 1];
    ASSERT_EQ(s.months_in_season(season), static_cast<int>(months.size()));
    // Runs to the capacity and not just to the season's count, to show that entries past the count
    // stay 0. Season 3 has 2 months, so its entries 3 and up must be 0.
    for (int entry = 1; entry <= max_months; ++entry) {
      const int expected = entry <= static_cast<int>(months.size()) ? months[entry - 1] : 0;
      EXPECT_EQ(s.season_months(season, entry), expected) << season << "," << entry;
    }
  }

  // Variable 1 is a threshold variable; variable 2 has a sixth value but switch 0, so it is
  // ignored; variable 3 gives a threshold of 0. Both of the latter get 1.0E-8.
  struct Limits {
    float lower, upper;
    int aggregation, threshold_switch;
    float threshold;
  };
  const Limits limits[3] = {
      {0.0f, 500.0f, 1, 1, 0.1f}, {-60.5f, 60.25f, 0, 0, 1.0E-8f}, {0.0f, 1.5E6f, 0, 1, 1.0E-8f}};
  for (int i = 1; i <= 3; ++i) {
    const Limits& l = limits[i - 1];
    EXPECT_EQ(s.lower_limit(i), l.lower) << i;
    EXPECT_EQ(s.upper_limit(i), l.upper) << i;
    EXPECT_EQ(s.aggregation_switch(i), l.aggregation) << i;
    EXPECT_EQ(s.threshold_switch(i), l.threshold_switch) << i;
    EXPECT_EQ(s.threshold(i), l.threshold) << i;
  }
  // Limits records are read for variables 1 to nvar, here 3, so the replacement of a zero
  // threshold by 1.0E-8 does not reach the later elements.
  for (int i = 4; i <= max_vars; ++i) EXPECT_EQ(s.threshold(i), 0.0f) << i;

  for (int m = 1; m <= max_months; ++m) {
    for (int set = 1; set <= 4; ++set) {
      // Column 3 belongs to the one data set with its own calendar. The zeros in the other columns
      // are accepted because the minimum of 1 day is checked just where a switch is not 0. Rows
      // after 12 are not read, as months_per_year is 12.
      EXPECT_EQ(s.month_length_table(m, set), set == 3 && m <= 12 ? 30 : 0) << m << "," << set;
    }
  }
}

TEST(ControlFile, SwitchesAddingUpToZeroLeaveTheMonthLengthTableUnread) {
  // A file that ends right after the last limits record: with switches 0 0 0 0 that is all.
  std::vector<std::string> lines = fixture_lines("control_daily_standard.dat");
  // Index 46 is the line of calendar switches. With all four at 0, neither the table read nor the
  // check for an own calendar without a table applies.
  lines[46] = "0 0 0 0";
  const RunSettings s = read(write_temp("standard_calendars", lines));
  // Comes from the last record of the file, so it shows that the read got to the end.
  EXPECT_EQ(s.upper_limit(3), 1.5E6f);
  for (int m = 1; m <= max_months; ++m) {
    for (int set = 1; set <= 4; ++set) EXPECT_EQ(s.month_length_table(m, set), 0);
  }
  // Switches 1 0 -1 0 add up to 0 too, but would give two data sets months of no days.
  const std::string path = fixture("control_daily_standard.dat");
  // This error comes from fail and not fail_at, so the message opens with the setting and has no
  // line number. The loop stops at the first switch that is not 0, so data set 1 is named and data
  // set 3 is not.
  EXPECT_RUN_ENDS(read(path),
                  "^calendar_switch\\(1\\) is 1 in " + path +
                      ", so the model calibration data use their own calendar, but the calendar "
                      "switches add up to 0 or less and no month-length table is read");
}

TEST(ControlFile, MonthlyFixtureSkipsTheDailyRecords) {
  // CR LF line ends; no window, calendar switches, daily nesting row or month lengths.
  RunSettings s;
  // Set by hand instead of through read(), because window_half_width also gets its value before
  // the call and must come through unchanged.
  s.months_per_year = 12;
  s.window_half_width = 0;
  read_control_file(fixture("control_monthly.dat"), s);
  EXPECT_EQ(s.data_kind, 1);
  EXPECT_EQ(s.n_iterations, 0);
  EXPECT_EQ(s.missing_value, -99.9f);
  EXPECT_EQ(s.window_half_width, 0);
  EXPECT_EQ(s.obs_cal_file, name("obs_cal_m.dat"));
  EXPECT_EQ(s.stats_corrected_val_file, name("stats_corrected_val_m.txt"));
  for (int set = 1; set <= 4; ++set) EXPECT_EQ(s.calendar_switch(set), 0);
  // Row 1 is the daily scale. For monthly data the nesting records start at row 2, so row 1 keeps
  // its zeros.
  const int nesting[5][5] = {
      {0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 1}};
  for (int t = 1; t <= 5; ++t) {
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(s.nesting_table(t, c), nesting[t - 1][c - 1]) << t << c;
  }
  EXPECT_EQ(s.nseasons, 1);
  EXPECT_EQ(s.months_in_season(1), 12);
  for (int entry = 1; entry <= 12; ++entry) EXPECT_EQ(s.season_months(1, entry), entry);
  EXPECT_EQ(s.nvar, 2);
  EXPECT_EQ(s.lower_limit(2), 0.0f);
  EXPECT_EQ(s.upper_limit(2), 1000.0f);
  EXPECT_EQ(s.aggregation_switch(2), 1);
  EXPECT_EQ(s.threshold(1), 1.0E-8f);
  EXPECT_EQ(s.threshold(2), 1.0E-8f);
}

TEST(ControlFile, NegativeSeasonCountReadsNoSeasonRecords) {
  // nseasons -2: no season records; the season counts line still goes.
  std::vector<std::string> lines = fixture_lines("control_daily_standard.dat");
  lines[46] = "0 0 0 0";
  lines[55] = "-2";
  // Erases indexes 59 to 62, the end of the range being exclusive. The headings before the limits
  // records move up to where the reader looks for them when the season loop does not run.
  lines.erase(lines.begin() + 59, lines.begin() + 63);  // the season records
  const RunSettings s = read(write_temp("negative_counts", lines));
  EXPECT_EQ(s.nvar, 3);
  EXPECT_EQ(s.nseasons, -2);
  EXPECT_EQ(s.months_in_season(1), 0);
}

TEST(ControlFile, NoSeasonsStillTakeTheSeasonCountLine) {
  std::vector<std::string> lines = fixture_lines("control_daily_standard.dat");
  lines[55] = "0";
  lines.resize(57);
  const std::string path = write_temp("no_seasons", lines);
  EXPECT_RUN_ENDS(
      read(path),
      testing::HasSubstr(path + ", line 58: expected the line of months_in_season, found the end "
                                "of the file"));

  // A season of no months still takes its line of the season table.
  lines = fixture_lines("control_daily_standard.dat");
  lines[57] = "3 3 0 4";
  lines.resize(61);
  const std::string empty_season = write_temp("empty_season", lines);
  EXPECT_RUN_ENDS(
      read(empty_season),
      testing::HasSubstr(empty_season +
                         ", line 62: expected the line of season_months(3,1), found the "
                         "end of the file"));
}

// Season tables whose seasons and months come in any order, and months in no season, read as
// they stand; the cores deal with a month in no season.
TEST(ControlFile, SeasonTablesOfAnyOrderRead) {
  // No month occurs twice within a table, which the reader would reject. The third table uses all
  // 6 seasons of the capacity, and the last leaves most months without a season.
  const std::vector<std::vector<std::vector<int>>> tables = {
      {{11, 10, 9, 8}, {7, 6}, {5, 3, 4}, {2, 12, 1}},
      {{7, 3, 12, 1, 9, 2, 11, 4, 6, 10, 5, 8}},
      {{9, 10}, {2, 1}, {12, 11}, {5, 6}, {3, 4}, {8, 7}},
      {{6, 7, 8}, {12}},
  };
  for (const auto& seasons : tables) {
    std::vector<std::string> lines = fixture_lines("control_daily_standard.dat");
    lines[46] = "0 0 0 0";
    lines[55] = std::to_string(seasons.size());
    // Rebuilt below as one count per season, in step with the records: the first table gives "4 2
    // 3 3 ".
    lines[57].clear();
    std::vector<std::string> records;
    for (const std::vector<int>& months : seasons) {
      lines[57] += std::to_string(months.size()) + " ";
      records.emplace_back();
      for (int month : months) records.back() += std::to_string(month) + " ";
    }
    // The four stored records go first, then the new ones take their place at the same index. The
    // number of records must equal nseasons, or the limits records would be read from the wrong
    // lines.
    lines.erase(lines.begin() + 59, lines.begin() + 63);
    lines.insert(lines.begin() + 59, records.begin(), records.end());
    const RunSettings s = read(write_temp("seasons", lines));
    SCOPED_TRACE(lines[57]);
    ASSERT_EQ(s.nseasons, static_cast<int>(seasons.size()));
    for (int season = 1; season <= s.nseasons; ++season) {
      const std::vector<int>& months = seasons[season - 1];
      ASSERT_EQ(s.months_in_season(season), static_cast<int>(months.size()));
      for (int entry = 1; entry <= s.months_in_season(season); ++entry) {
        EXPECT_EQ(s.season_months(season, entry), months[entry - 1]) << season << "," << entry;
      }
    }
    EXPECT_EQ(s.upper_limit(3), 1.5E6f);  // the limits records follow the season table
  }
}

// Covers names with blanks and TABs in front, inside and throughout, an empty name, and one whose
// single character stands in the last column and has to move to the first.
TEST(CheckBlank, MovesTheNameToTheFront) {
  struct Case {
    std::string name, expected;
  } cases[] = {
      {"obs.dat", "obs.dat"},
      {"   obs.dat", "obs.dat"},
      {"\t \tobs.dat", "obs.dat"},
      {" \tmy obs\t.dat", "my obs\t.dat"},
      {" \t \t", ""},
      {"", ""},
      {std::string(name_length - 1, ' ') + "x", "x"},
  };
  for (const Case& c : cases) {
    // Padded to full length first, because CHECK_BLANK keeps the length it is given. The expected
    // text is padded likewise, so the comparison also checks the blanks filled in at the end.
    std::string text = pad_to(c.name, name_length);
    CHECK_BLANK(text);
    EXPECT_EQ(text, pad_to(c.expected, name_length)) << '"' << c.name << '"';
  }
}

// A control file cut off after `kept` lines of the daily fixture ends the run at the next line.
TEST(ControlFile, FileEndingWhereARecordIsDue) {
  const std::vector<std::string> lines = fixture_lines("control_daily.dat");
  struct Case {
    int kept;
    std::string message;
  } cases[] = {
      {0, "line 1: expected a heading line, found the end of the file"},
      {2, "line 3: expected an integer for nyears_obs_cal, found the end of the file"},
      {4, "line 5: expected the file name obs_cal_file, found the end of the file"},
      {13,
       "line 14: expected an integer for the start year of the model calibration data, found "
       "the end of the file"},
      {40, "line 41: expected a real number for missing_value, found the end of the file"},
      {48, "line 49: expected a heading line, found the end of the file"},
      {50,
       "line 51: expected the nesting record of row 2 of nesting_table, found the end of the "
       "file"},
      {58, "line 59: expected a heading line, found the end of the file"},
      {61, "line 62: expected an integer for season_months(3,1), found the end of the file"},
      {67,
       "line 68: expected an integer for the variable number of limits record 1, found the "
       "end of the file"},
      {70, "line 71: expected a heading line, found the end of the file"},
      {82, "line 83: expected an integer for month_length_table(12,1), found the end of the file"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> cut(lines.begin(), lines.begin() + c.kept);
    const std::string path = write_temp("cut_" + std::to_string(c.kept), cut);
    EXPECT_RUN_ENDS(read(path), testing::HasSubstr(path + ", " + c.message)) << "kept " << c.kept;
  }
}

// One line of the daily fixture replaced (0-based index, new text) and the message it gives.
TEST(ControlFile, ValueOfTheWrongKindOrBeyondCapacity) {
  const std::vector<std::string> lines = fixture_lines("control_daily.dat");
  struct Case {
    int index;
    std::string text, message;
  } cases[] = {
      {2, "30.0 1961", "line 3: expected an integer for nyears_obs_cal, found \"30.0\""},
      {34, "1e3", "line 35: expected an integer for nvar, found \"1e3\""},
      {40, "minus 999", "line 41: expected a real number for missing_value, found \"minus\""},
      {42, "x", "line 43: expected an integer for the integer after missing_value, found \"x\""},
      {46, "0 0 one 0", "line 47: expected an integer for calendar_switch(3), found \"one\""},
      {51, "Quarterly   1 0 1.5",
       "line 52: expected an integer for nesting_table(3,3), found "
       "\"1.5\""},
      {69, "3 0 high 0 1 0", "line 70: expected a real number for upper_limit(3), found \"high\""},
      {67, "1 0.0 500.0 1 1 wet",
       "line 68: expected a real number for threshold(1), found "
       "\"wet\""},
      {71, "31 31 3O 31",
       "line 72: expected an integer for month_length_table(1,3), found "
       "\"3O\""},
      {34, "31", "line 35: nvar is 31, beyond its capacity of 30"},
      {34, "0", "line 35: nvar is 0; a run needs at least 1 variable"},
      {34, "-2147483648", "line 35: nvar is -2147483648; a run needs at least 1 variable"},
      {2, "-1 1961", "line 3: nyears_obs_cal is -1; it cannot be negative"},
      {7, "-1 1991", "line 8: nyears_obs_val is -1; it cannot be negative"},
      {12, "-1", "line 14: nyears_model_cal is -1; it cannot be negative"},
      {24, "-2147483648 2001", "line 25: nyears_model_val is -2147483648; it cannot be negative"},
      {55, "7", "line 56: nseasons is 7, beyond its capacity of 6"},
      {57, "3 3 14 4", "line 58: months_in_season(3) is 14, beyond its capacity of 13"},
      {59, "1 12 1", "line 60: season 1 lists month 1 twice"},
      {60, "3 2 5", "line 61: month 2 is in seasons 1 and 2"},
      {62, "8 9 10 13", "line 63: season 4 lists month 13; months are 1 to 12"},
      {61, "6 -7", "line 62: season 3 lists month -7; months are 1 to 12"},
      // A slash ends the read: the third month keeps its 0.
      {59, "12 1 /", "line 60: season 1 lists month 0; months are 1 to 12"},
      {13, "-2147483648",
       "line 14: the start year of the model calibration data is -2147483648; the year before "
       "it is beyond the integer range"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that one replaced line does not carry over into the next
    // case.
    std::vector<std::string> changed = lines;
    changed[c.index] = c.text;
    // Cases with the same index share a file name; each is written and read before the next one
    // replaces it.
    const std::string path = write_temp("wrong_" + std::to_string(c.index), changed);
    EXPECT_RUN_ENDS(read(path), testing::HasSubstr(path + ", " + c.message)) << c.text;
  }
}

TEST(ControlFile, ThresholdMustStandOnTheLimitsLine) {
  std::vector<std::string> lines = fixture_lines("control_daily.dat");
  // The switch is 1 but the sixth value is absent. A free-form read would go on to the record of
  // variable 2 for it, so the reader compares line numbers before and after and reports the limits
  // line.
  lines[67] = "1 0.0 500.0 1 1";  // the next line would otherwise give the threshold
  const std::string path = write_temp("no_threshold", lines);
  EXPECT_RUN_ENDS(
      read(path),
      testing::HasSubstr(path + ", line 68: expected a real number for threshold(1) on the "
                                "limits line of variable 1"));

  lines = fixture_lines("control_daily_standard.dat");
  lines.back() = "3 0 1.5E6 0 1";  // the last line of the file
  const std::string last = write_temp("no_threshold_at_end", lines);
  EXPECT_RUN_ENDS(read(last),
                  testing::HasSubstr(last + ", line 70: expected a real number for threshold(3)"));
}

TEST(ControlFile, BlankFileNameOrMissingFile) {
  std::vector<std::string> lines = fixture_lines("control_daily.dat");
  // Index 19 is the line of corrected_cal_file. CHECK_BLANK turns blanks and TABs into blanks
  // alone, so the test for a blank name catches this line too.
  lines[19] = " \t  \t";
  const std::string path = write_temp("blank_name", lines);
  EXPECT_RUN_ENDS(
      read(path),
      testing::HasSubstr(path + ", line 20: expected the file name corrected_cal_file, found a "
                                "blank name"));

  lines[19] = "";
  const std::string empty = write_temp("empty_name", lines);
  EXPECT_RUN_ENDS(read(empty), testing::HasSubstr(
                                   empty + ", line 20: expected the file name corrected_cal_file"));

  const std::string missing = *temp_dir / "missing.dat";
  // Makes sure that no file of this name exists; the result is ignored because there is normally
  // nothing to remove.
  std::remove(missing.c_str());
  EXPECT_RUN_ENDS(read(missing), testing::HasSubstr("cannot open the control file " + missing));
}

}  // namespace
