// Settings that a run cannot honour, run end to end against both programs: each ends with exit
// status 1 and exactly one printable line on standard error, and leaves every input file as it
// was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::ControlSettings;
using e2e::TempDir;

// A table of rows drives a single test: a row's change spoils a good two-year daily set-up, both
// programs run on the result, and the row's message is looked for in what they print on standard
// error. The data files are generated before the change runs, and the control file is written from
// the settings after it, so a row may edit either. A row that puts its own basic.dat in place
// keeps it, and then changes to the settings count only if the row wrote them into that file.
struct BadSetting {
  const char* name;
  // Changes the settings (and, through the directory, files) of a good daily run.
  std::function<void(ControlSettings&, const TempDir&)> change;
  const char* message;  // a part of the one line on standard error
};

// mkfifo fails on a path that exists, so a file already there has to be removed first. The
// assertion returns from this helper alone; a failure is recorded, but the calling test goes on.
void make_fifo(const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0) << path; }

// The rows are built once, on the first call, and handed out by reference. Each change runs twice,
// once for each program, so it must work from its arguments alone and keep no state between calls.
const std::vector<BadSetting>& bad_settings() {
  static const std::vector<BadSetting> rows = {
      {"CorrectedFileNamedLikeARawFile",
       [](ControlSettings& s, const TempDir&) { s.corrected_cal_file = "model_cal.dat"; },
       "the output corrected_cal_file names the input model_cal_file, model_cal.dat;"},
      {"StatisticsFileNamedLikeTheControlFile",
       [](ControlSettings& s, const TempDir&) { s.stats_raw_val_file = "basic.dat"; },
       "the output stats_raw_val_file names the input the control file, basic.dat;"},
      {"StatisticsFileNamedLikeAnObservedFileByAnotherSpelling",
       [](ControlSettings& s, const TempDir&) { s.stats_corrected_val_file = "./obs_val.dat"; },
       "the output stats_corrected_val_file names the input obs_val_file, ./obs_val.dat (as "
       "obs_val.dat);"},
      {"BothCorrectedFilesAlike",
       [](ControlSettings& s, const TempDir&) { s.corrected_val_file = s.corrected_cal_file; },
       "the outputs corrected_cal_file and corrected_val_file name the same file"},
      {"TwoStatisticsFilesAlike",
       [](ControlSettings& s, const TempDir&) { s.stats_corrected_cal_file = "stats_raw_cal.txt"; },
       "the outputs stats_raw_cal_file and stats_corrected_cal_file name the same file"},
      {"CorrectedFilesOfOneFileYetToBeWrittenByTwoSpellings",
       [](ControlSettings& s, const TempDir&) { s.corrected_val_file = "./corrected_cal.dat"; },
       "the outputs corrected_cal_file and corrected_val_file name the same file, "
       "corrected_cal.dat (as ./corrected_cal.dat);"},
      {"StatisticsFileReachingTheCorrectedFileThroughADirectory",
       [](ControlSettings& s, const TempDir& dir) {
         // The directory has to exist for the path to resolve: the system looks up sub before it
         // steps back through "..".
         mkdir((dir / "sub").c_str(), 0700);
         s.stats_raw_cal_file = "sub/../corrected_cal.dat";
       },
       "the outputs corrected_cal_file and stats_raw_cal_file name the same file, "
       "corrected_cal.dat (as sub/../corrected_cal.dat);"},
      {"StatisticsFileNamedLikeAPlotFactorFile",
       [](ControlSettings& s, const TempDir&) { s.stats_raw_cal_file = "./P1_fact.plt"; },
       "the outputs stats_raw_cal_file and the plot factor file P1_fact.plt name the same file, "
       "./P1_fact.plt (as P1_fact.plt);"},
      {"OutputThatIsADanglingLinkToAnotherOutput",
       [](ControlSettings& s, const TempDir& dir) {
         // The link's target is relative, so it is resolved from the link's own directory. Nothing
         // has written corrected_cal.dat yet, so the clash must be found by following the link's
         // text, not by comparing two existing files.
         std::filesystem::create_symlink("corrected_cal.dat", dir / "link.dat");
         s.corrected_val_file = "link.dat";
       },
       "the outputs corrected_cal_file and corrected_val_file name the same file, "
       "corrected_cal.dat (as link.dat);"},
      {"OutputThatIsALoopOfLinks",
       [](ControlSettings& s, const TempDir& dir) {
         // The link names itself, so following it never arrives at a file.
         std::filesystem::create_symlink("loop.dat", dir / "loop.dat");
         s.stats_corrected_val_file = "loop.dat";
       },
       "cannot follow the symbolic links of stats_corrected_val_file, loop.dat: they form a loop "
       "or too long a chain"},
      {"StatisticsFileThatIsADevice",
       [](ControlSettings& s, const TempDir&) { s.stats_raw_val_file = "/dev/null"; },
       "the output stats_raw_val_file, /dev/null, must be a regular file: a statistics file is "
       "read back after it is written"},
      {"BinaryBytesInASeriesRecord",
       [](ControlSettings&, const TempDir& dir) {
         std::string text = e2e::read_file(dir / "model_cal.dat");
         const std::size_t second_line = text.find('\n') + 1;
         // The blank at the end makes the inserted bytes a value of their own in front of the
         // year, hence "value 1" in the message. The 60 letters make the value longer than the
         // message quotes, so the expected text ends in dots, and the two control bytes must
         // appear as escapes.
         text.insert(second_line, std::string("\x01\x02") + std::string(60, 'x') + " ");
         e2e::write_file(dir / "model_cal.dat", text);
       },
       "value 1 ('\\x01\\x02xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...') is not a number"},
      {"BinaryBytesInAControlRecord",
       [](ControlSettings& s, const TempDir& dir) {
         // The control file does not exist yet at this point, so its text is built from the
         // settings here. Writing it below keeps the test from writing an unspoilt one.
         std::string text = e2e::control_file_text(s);
         const std::size_t third_line = text.find('\n', text.find('\n') + 1) + 1;
         text.insert(third_line, "\x7f\x1b[2J ");
         e2e::write_file(dir / "basic.dat", text);
       },
       "basic.dat, line 3: expected an integer for nyears_obs_cal, found \"\\x7f\\x1b[2J\""},
      {"FifoInPlaceOfTheControlFile",
       [](ControlSettings&, const TempDir& dir) { make_fifo(dir / "basic.dat"); },
       "cannot open the control file basic.dat: it is not a regular file"},
      {"FifoInPlaceOfASeriesFile",
       [](ControlSettings&, const TempDir& dir) {
         // The generated file has to go first, or mkfifo would fail. Opening a FIFO for reading
         // blocks until a writer comes, so a program that opened it without a look at its type
         // would hang instead of ending with an error.
         std::remove((dir / "obs_val.dat").c_str());
         make_fifo(dir / "obs_val.dat");
       },
       "cannot open input file obs_val.dat: it is not a regular file"},
      {"ControlFileThatCannotBeRead",
       [](ControlSettings&, const TempDir& dir) { mkdir((dir / "basic.dat").c_str(), 0700); },
       "cannot open the control file basic.dat: it is a directory, not a regular file"},
      {"NestingSwitchOutsideMinusOneToOne",
       [](ControlSettings& s, const TempDir&) { s.nesting[1][0] = 2147483647; },
       "nesting_table(2,1) is 2147483647; a nesting switch is -1, 0 or 1"},
      {"IterationsWhosePassCountWraps",
       [](ControlSettings& s, const TempDir&) { s.n_iterations = 2147483647; },
       "n_iterations is 2147483647; its pass count, n_iterations + 2, goes beyond"},
      {"NegativeIterations", [](ControlSettings& s, const TempDir&) { s.n_iterations = -1; },
       "n_iterations is -1; it cannot be negative"},
      {"NegativeWindowHalfWidth",
       [](ControlSettings& s, const TempDir&) { s.window_half_width = -2147483647 - 1; },
       "window_half_width is -2147483648; it cannot be negative"},
      {"NumberOfVariablesBelowOne",
       [](ControlSettings& s, const TempDir&) { s.nvar = -2147483647 - 1; },
       "basic.dat, line 34: nvar is -2147483648; a run needs at least 1 variable"},
      {"NegativeYearsOfObservedValidationData",
       [](ControlSettings& s, const TempDir&) { s.nyears[3] = -1; },
       "basic.dat, line 8: nyears_obs_val is -1; it cannot be negative"},
      {"CalendarYearsBeyondTheYearField",
       [](ControlSettings& s, const TempDir&) { s.start_year[1] = 99999; },
       "basic.dat, line 24: the start year of the model validation data is 99999 and "
       "nyears_model_val is 2; its calendar years 99999 to 100000 do not fit"},
      {"NoYearsOfObservedCalibrationData",
       [](ControlSettings& s, const TempDir&) { s.nyears[2] = 0; },
       "basic.dat, line 3: nyears_obs_cal is 0; the correction needs at least one year of "
       "observed calibration data"},
      {"ObservedCalibrationFileOfItsHeaderLineAlone",
       [](ControlSettings&, const TempDir& dir) {
         const std::string text = e2e::read_file(dir / "obs_cal.dat");
         // The cut keeps the header with its line end. The settings still promise 2 years, so the
         // file is well formed but gives no values.
         e2e::write_file(dir / "obs_cal.dat", text.substr(0, text.find('\n') + 1));
       },
       "obs_cal.dat: variable 1 has no valid value in its 2 years"},
      {"ObservedValidationFileOfItsHeaderLineAlone",
       [](ControlSettings&, const TempDir& dir) {
         const std::string text = e2e::read_file(dir / "obs_val.dat");
         // The same cut as for obs_cal.dat, with another message expected: there the first
         // variable without values is named, here the complaint is that no variable has any.
         e2e::write_file(dir / "obs_val.dat", text.substr(0, text.find('\n') + 1));
       },
       "obs_val.dat: no variable has a valid value in its 2 years"},
      {"ModelValidationFileOfMissingValuesAlone",
       [](ControlSettings&, const TempDir& dir) {
         const std::string path = dir / "model_val.dat";
         // The header and the dates stay as generated and the values alone are replaced, so the
         // run cannot stop for a bad date or a short file before it reaches the check of the
         // values.
         std::string text = e2e::split_lines(e2e::read_file(path)).at(0) + "\n";
         for (const e2e::Record& r : e2e::read_records(path, 3)) {
           text += std::to_string(r.year) + " " + std::to_string(r.month) + " " +
                   std::to_string(r.day) + " -999 -999 -999\n";
         }
         e2e::write_file(path, text);
       },
       "model_val.dat: no variable has a valid value in its 2 years: every value is at or below "
       "missing_value, -999,"},
      {"MissingValueAboveEveryValue",
       [](ControlSettings& s, const TempDir&) { s.missing_value = 1.0e30f; },
       "model_cal.dat: variable 1 has no valid value in its 2 years: every value is at or below "
       "missing_value, 1e+30,"},
      {"MonthOfNoDaysInAnOwnCalendar",
       [](ControlSettings& s, const TempDir&) {
         // The switches and the columns of the month table follow the order model calibration,
         // model validation, observed calibration, observed validation. The third switch alone is
         // on, and the sum of 1 is positive, so the table is in use.
         s.calendar_switch = {0, 0, 1, 0};
         for (auto& month : s.month_length_table) month = {30, 30, 30, 30};
         // Indices here count from 0 and those in the message from 1: [1][2] is
         // month_length_table(2,3), February of the third data set. The other entries were set to
         // 30 first, so this is the one bad length.
         s.month_length_table[1][2] = 0;
       },
       "month_length_table(2,3) is 0: month 2 of the own calendar of the observed calibration "
       "data must have at least 1 day"},
      {"OwnCalendarWithoutItsTable",
       [](ControlSettings& s, const TempDir&) {
         // 1 - 1 + 0 + 0 is 0: the first data set asks for its own calendar while the sum says
         // that none is in use.
         s.calendar_switch = {1, -1, 0, 0};
       },
       "calendar_switch(1) is 1 in basic.dat, so the model calibration data use their own "
       "calendar, but the calendar switches add up to 0 or less"},
      {"SeasonListingAMonthTwice",
       [](ControlSettings& s, const TempDir&) {
         s.seasons[0] = {12, 1, 1, 2};
       },
       "basic.dat, line 59: season 1 lists month 1 twice"},
      {"MonthInTwoSeasons",
       [](ControlSettings& s, const TempDir&) {
         // Month 2 already belongs to the first season of the default settings, so the clash is
         // reported at the line of the second season, where the month turns up again.
         s.seasons[1] = {2, 3, 4, 5};
       },
       "basic.dat, line 60: month 2 is in seasons 1 and 2"},
      {"MonthBeyondTwelve",
       [](ControlSettings& s, const TempDir&) {
         s.seasons[3] = {9, 10, 11, 13};
       },
       "basic.dat, line 62: season 4 lists month 13; months are 1 to 12"},
      {"DailyCorrelationModelsOfOneDayPerYear",
       [](ControlSettings& s, const TempDir& dir) {
         // This replaces the two-year data by six years. It comes before the other two changes
         // because it is handed the settings as well.
         e2e::generate_daily_data(dir.path(), 6, "7", s);
         // With no neighbouring days in the window, a calendar day has one value per year, so its
         // lag-1 model is fitted from six values.
         s.window_half_width = 0;
         s.nesting[0] = {1, 1, 1, 1, 1};
       },
       "in the model calibration data: the lag-1 models of the calendar days, fitted from moving "
       "windows of half-width 0 over 6 observed and 6 model calibration years, let the corrected "
       "anomalies grow from step to step without bound; a wider moving window "
       "(window_half_width) or more years of data avoid it"},
      // The trap stays the last line of defence; its message names the stage and the cause.
      {"ValueOfExtremeMagnitude",
       [](ControlSettings&, const TempDir& dir) {
         // The first record's second value becomes 1.0E20, whose square no float holds.
         std::string text = e2e::read_file(dir / "obs_cal.dat");
         const std::size_t first = text.find('\n') + 1;
         // The replaced length stops short of the line end, so the record stays a line of its own.
         // 1.0E20 itself fits a float and can be read; its square, 1.0E40, is beyond the largest
         // float, about 3.4E38, so the fault comes in the statistics and not in the reading.
         text.replace(first, text.find('\n', first) - first, "1979 1 1 1.0 1.0E20 1.0");
         e2e::write_file(dir / "obs_cal.dat", text);
       },
       "arithmetic fault (division by zero, invalid operation or overflow) in the statistics "
       "file stats_raw_cal.txt: values of extreme magnitude"},
  };
  return rows;
}

// These are the names that the default settings give to the inputs, with the control file among
// them. An input missing from this list would not be checked for changes.
const std::vector<const char*> input_files = {"basic.dat", "obs_cal.dat", "obs_val.dat",
                                              "model_cal.dat", "model_val.dat"};

TEST(BadSettingsE2E, EachEndsTheRunWithOneLineAndLeavesTheInputs) {
  for (const BadSetting& row : bad_settings()) {
    for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
      SCOPED_TRACE(std::string(row.name) + " " + program);
      // Each program gets a new directory for each row, so files or links left by one run cannot
      // change the outcome of the next.
      TempDir dir{"bad_settings_e2e"};
      ControlSettings settings;
      e2e::generate_daily_data(dir.path(), 2, "7", settings);
      // Switches on the monthly mean and SD corrections, so a row starts from a run that has
      // something to correct. It stands before the change, which may override it.
      settings.nesting[1] = {1, 1, 0, 0, 0};
      row.change(settings, dir);
      // A FIFO or a directory also counts as existing, so it is left in place. Writing to the FIFO
      // here would block the test itself.
      if (!std::filesystem::exists(dir / "basic.dat")) {
        e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
      }
      std::map<std::string, std::string> before;
      // A FIFO or directory in place of an input is never read here: it would block or fail.
      const auto regular = [&](const char* name) {
        return std::filesystem::is_regular_file(dir / name);
      };
      // The contents are taken after the change, so a file that the row spoilt on purpose must
      // stay spoilt in just that way.
      for (const char* name : input_files) {
        if (regular(name)) before[name] = e2e::read_file(dir / name);
      }

      const e2e::RunResult run = e2e::run_program(program, dir.path());
      EXPECT_EQ(run.exit_status, 1);
      EXPECT_NE(run.err.find(row.message), std::string::npos) << run.err;
      // This has to stop the test: for an empty string size() - 1 wraps to the value of npos, and
      // the comparison below would then pass although nothing was printed.
      ASSERT_FALSE(run.err.empty());
      // The first line end must also be the last character, which proves that there is exactly one
      // line.
      EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
      // The closing line end is left out because it is not printable. The cast is needed because
      // isprint is undefined for negative values, which a char above 127 may have.
      for (char c : run.err.substr(0, run.err.size() - 1)) {
        EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << run.err;
      }
      for (const char* name : input_files) {
        // An input that was no regular file has no entry and is skipped. Asking with count does
        // not insert an empty entry, as before[name] would.
        if (before.count(name) != 0) {
          EXPECT_EQ(e2e::read_file(dir / name), before[name]) << name;
        }
      }
    }
  }
}

}  // namespace

namespace {

// A window half-width wider than the data is used as the data's span: the largest one gives the
// same files as one just wider than the longest data set (1979 and 1980, 731 days).
TEST(WindowE2E, HugeHalfWidthGivesTheFilesOfOneJustWiderThanTheData) {
  const std::vector<std::string>& outputs = e2e::run_output_files();
  for (const char* program : {VELBRIN_EXE, ASKARN_EXE}) {
    SCOPED_TRACE(program);
    // The map is new for each program: results are compared between widths, not between programs.
    std::map<int, std::map<std::string, std::string>> files;
    // 732 is one more than the 731 days of data. The other value is the largest int, so day
    // arithmetic on the unreduced width would overflow.
    for (const int half_width : {732, 2147483647}) {
      TempDir dir{"window_e2e"};
      ControlSettings settings;
      // The same seed in both passes gives the same data, so the width is all that differs.
      e2e::generate_daily_data(dir.path(), 2, "11", settings);
      // Every correction but the triannual one, which two years cannot carry.
      for (int t = 0; t < 4; ++t) settings.nesting[t] = {1, 1, 1, 1, 1};
      settings.window_half_width = half_width;
      e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
      const e2e::RunResult run = e2e::run_program(program, dir.path());
      ASSERT_EQ(run.exit_status, 0) << run.err;
      for (const std::string& name : outputs) files[half_width][name] = e2e::read_file(dir / name);
    }
    for (const std::string& name : outputs) {
      // Without this check, two empty results would count as equal.
      EXPECT_FALSE(files[732][name].empty()) << name;
      // A plain comparison keeps the contents of both files out of the failure message, which
      // EXPECT_EQ would print.
      EXPECT_TRUE(files[732][name] == files[2147483647][name]) << name;
    }
  }
}

}  // namespace
