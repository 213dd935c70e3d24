// Both programs run on small generated data sets: the corrected series files hold the header
// line of their raw file and one record per time step of the model calendar in the record
// format, the run exits 0, and an unreadable record stops the run with exit status 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "e2e_support.h"

namespace {

using e2e::calendar;
using e2e::check_corrected_file;
using e2e::ControlSettings;
using e2e::Date;
using e2e::read_series;
using e2e::RunResult;
using e2e::Series;
using e2e::TempDir;

// Generated series and a control file go into a temporary directory, one of the two programs runs
// there, and its exit status, console text and output files are compared with what the inputs call
// for. One fixture crosses the programs with daily and monthly data; the other starts from a good
// daily set-up that its tests then damage or rewrite. Tests that compare two runs in one directory
// read the first run's files before the second overwrites them. A program name other than
// "velbrin" selects the second program here.
const char* program_path(const std::string& program) {
  return program == "velbrin" ? VELBRIN_EXE : ASKARN_EXE;
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The parameter is a pair, the program and then the kind of data. A new fixture is made for each
// test, so tests do not share a directory.
class DriverE2E : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {
 protected:
  std::string program() const { return std::get<0>(GetParam()); }
  bool monthly() const { return std::get<1>(GetParam()) == "monthly"; }
  std::vector<std::string> kind_args() const { return {"--kind", monthly() ? "monthly" : "daily"}; }
  TempDir dir{"driver_e2e"};
};

TEST_P(DriverE2E, UncorrectedRunCarriesTheRawSeriesThrough) {
  // No correction switched on and no threshold variable: the corrected series files hold the
  // raw model values with their jitter of less than 0.01 %. The observed validation data cover
  // fewer years than the model's, which sets the records.
  std::vector<std::string> args = kind_args();
  // There is no --control among these arguments: the test writes its own control file, which has
  // to agree with the years and the unit given here.
  for (const char* arg : {"--years", "3", "--cal-start", "2000", "--val-start", "2003", "--missing",
                          "0.01", "--celsius"}) {
    args.push_back(arg);
  }
  ASSERT_EQ(e2e::run_generator(dir.path(), args).exit_status, 0);
  ControlSettings settings;
  settings.data_kind = monthly() ? 1 : 0;
  // The order is model calibration, model validation, observed calibration, observed validation.
  // The last entry is 2 although 3 years were generated, so the corrected validation file must
  // still hold the model's 3 years.
  settings.nyears = {3, 3, 3, 2};
  settings.start_year = {2000, 2003, 2000, 2003};
  // The ranges are wide enough to leave the generated values alone, with temperatures in Celsius
  // to match --celsius. The fourth entry of each row is 0, which leaves the wet-day adjustment
  // off; with it on, small precipitation values could differ from the raw ones.
  settings.limits = {
      {0.0f, 5000.0f, 1, 0, 0.0f}, {-60.0f, 60.0f, 0, 0, 0.0f}, {-60.0f, 60.0f, 0, 0, 0.0f}};
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));

  const RunResult run = e2e::run_program(program_path(program()), dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The texts are looked for one by one, so their presence is tested but not their order.
  for (const char* progress :
       {" Finished data reading\n", " Finished calculating statistics of RAW data\n",
        " Finished Bias correction\n",
        " Finished calculations of statistics of BIAS CORRECTED data\n"}) {
    EXPECT_TRUE(contains(run.out, progress)) << progress;
  }

  const struct {
    const char* raw;
    const char* corrected;
    int start_year;
  } periods[2] = {{"model_cal.dat", "corrected_cal.dat", 2000},
                  {"model_val.dat", "corrected_val.dat", 2003}};
  for (const auto& period : periods) {
    SCOPED_TRACE(period.corrected);
    const Series raw = read_series(dir / period.raw, 3, monthly());
    // The expected dates come from the settings and not from the files: 2000 to 2002 give 366 +
    // 365 + 365 = 1096 daily records, or 36 monthly ones.
    const std::vector<Date> dates = calendar(period.start_year, 3, monthly());
    ASSERT_EQ(raw.values.size(), dates.size());
    const std::vector<std::vector<double>> corrected =
        check_corrected_file(dir / period.corrected, raw.header, dates, 3, monthly());
    // The sizes must agree before the loop indexes both lists by the same k.
    ASSERT_EQ(corrected.size(), dates.size());
    for (std::size_t k = 0; k < dates.size(); ++k) {
      for (int v = 0; v < 3; ++v) {
        const double x = raw.values[k][v];
        // The first part allows the relative jitter with a little room for rounding, and the
        // second keeps the bound above 0 for a value of 0. For x = 20 the bound is 0.00202 +
        // 0.000001 = 0.002021.
        ASSERT_NEAR(corrected[k][v], x, 1.01e-4 * std::fabs(x) + 1.0e-6)
            << "record " << k + 1 << " variable " << v + 1;
      }
    }
  }
}

TEST_P(DriverE2E, CorrectionRunWritesOneRecordPerModelTimeStep) {
  // The generator's control file: means, SD or distribution and correlations corrected, a
  // wet-day threshold variable; five years per period, leap years in both.
  std::vector<std::string> args = kind_args();
  // With --control the generator writes basic.dat as well, so this test writes no settings of its
  // own.
  for (const char* arg :
       {"--years", "5", "--cal-start", "1999", "--val-start", "2004", "--control"}) {
    args.push_back(arg);
  }
  ASSERT_EQ(e2e::run_generator(dir.path(), args).exit_status, 0);

  const RunResult run = e2e::run_program(program_path(program()), dir.path());
  // A failed run ends the test here, before its output files are read.
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(contains(run.out, " Finished Bias correction\n"));

  const struct {
    const char* raw;
    const char* corrected;
    int start_year;
  } periods[2] = {{"model_cal.dat", "corrected_cal.dat", 1999},
                  {"model_val.dat", "corrected_val.dat", 2004}};
  for (const auto& period : periods) {
    SCOPED_TRACE(period.corrected);
    const Series raw = read_series(dir / period.raw, 3, monthly());
    // 1999 to 2003 hold one leap year and give 1826 daily records; 2004 to 2008 hold two and give
    // 1827.
    const std::vector<Date> dates = calendar(period.start_year, 5, monthly());
    const std::vector<std::vector<double>> corrected =
        check_corrected_file(dir / period.corrected, raw.header, dates, 3, monthly());
    // The generator's limits; its temperatures are in kelvin.
    const double upper[3] = {monthly() ? 3000.0 : 500.0, 333.15, 333.15};
    const double lower[3] = {0.0, 213.15, 213.15};
    for (const std::vector<double>& record : corrected) {
      for (int v = 0; v < 3; ++v) {
        ASSERT_TRUE(std::isfinite(record[v]));
        // The missing value lies outside the limits of all three variables, so it needs a case of
        // its own. It is a whole number that a double holds exactly, so == is enough.
        ASSERT_TRUE(record[v] == -999.0 || (record[v] >= lower[v] && record[v] <= upper[v]))
            << record[v];
      }
    }
  }
}

// Two programs by two kinds of data make four runs of each test.
INSTANTIATE_TEST_SUITE_P(Programs, DriverE2E,
                         ::testing::Combine(::testing::Values("velbrin", "askarn"),
                                            ::testing::Values("daily", "monthly")),
                         [](const ::testing::TestParamInfo<DriverE2E::ParamType>& info) {
                           // Gives names such as velbrin_daily. Test names may hold letters,
                           // digits and underscores, and must differ within the suite.
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param);
                         });

// The data are daily and no correction is switched on, so corrected values can be compared
// directly with raw ones. A test that needs other settings starts from generated_settings() or a
// default ControlSettings and overwrites basic.dat.
class DriverInputE2E : public ::testing::TestWithParam<std::string> {
 protected:
  // A fatal failure in here keeps the test body from running, so no test works on half-made data.
  void SetUp() override {
    ASSERT_EQ(e2e::run_generator(dir.path(), {"--years", "3", "--cal-start", "2000", "--val-start",
                                              "2003", "--celsius"})
                  .exit_status,
              0);
    e2e::write_file(dir / "basic.dat", e2e::control_file_text(generated_settings()));
  }
  // The settings of the generated data, which SetUp writes into the control file.
  static ControlSettings generated_settings() {
    ControlSettings settings;
    settings.nyears = {3, 3, 3, 3};
    settings.start_year = {2000, 2003, 2000, 2003};
    settings.limits = {
        {0.0f, 500.0f, 1, 0, 0.0f}, {-60.0f, 60.0f, 0, 0, 0.0f}, {-60.0f, 60.0f, 0, 0, 0.0f}};
    return settings;
  }
  // Rewrites line `number` (from 1) of a file.
  void replace_line(const std::string& name, int number, const std::string& text) {
    std::vector<std::string> lines = e2e::split_lines(e2e::read_file(dir / name));
    // at() throws for a line beyond the end of the file, so a wrong number cannot pass unnoticed.
    lines.at(number - 1) = text;
    std::string contents;
    for (const std::string& line : lines) contents += line + "\n";
    e2e::write_file(dir / name, contents);
  }
  const char* program() const { return program_path(GetParam()); }
  TempDir dir{"driver_input_e2e"};
};

TEST_P(DriverInputE2E, UnreadableRecordStopsTheRunWithStatusOne) {
  const std::string bad = " 2000  2  9     1.250    wet     -2.500";
  replace_line("obs_cal.dat", 41, bad);
  const std::string model_cal_header = read_series(dir / "model_cal.dat", 3, false).header;
  const std::string model_val_header = read_series(dir / "model_val.dat", 3, false).header;

  const RunResult run = e2e::run_program(program(), dir.path());
  EXPECT_EQ(run.exit_status, 1);
  // The echo is the record padded to 280 characters without its first one, which leaves 279.
  std::string echoed = bad.substr(1);
  echoed.resize(279, ' ');
  const std::string stop = "          3\n" + echoed + "\nStop - Program terminated.\n";
  // If the output were shorter than the expected ending, the subtraction below would wrap and
  // substr would throw.
  ASSERT_GE(run.out.size(), stop.size());
  // Compares the tail of the output, so nothing may be printed after the stop text.
  EXPECT_EQ(run.out.substr(run.out.size() - stop.size()), stop);
  EXPECT_FALSE(contains(run.out, "Finished data reading"));
  EXPECT_TRUE(contains(run.err, "obs_cal.dat, line 41")) << run.err;
  // Nothing but the header lines reached the corrected series files; no statistics were written.
  std::string header_cal = model_cal_header, header_val = model_val_header;
  // Header lines are padded with blanks to 280 characters and end in a carriage return and a line
  // feed.
  header_cal.resize(280, ' ');
  header_val.resize(280, ' ');
  EXPECT_EQ(e2e::read_file(dir / "corrected_cal.dat"), header_cal + "\r\n");
  EXPECT_EQ(e2e::read_file(dir / "corrected_val.dat"), header_val + "\r\n");
  EXPECT_FALSE(e2e::file_exists(dir / "stats_raw_cal.txt"));
}

TEST_P(DriverInputE2E, ShortRawFileIsReportedAndItsUnreadDaysWrittenAsMissing) {
  // The raw validation file ends after its first 100 days; the run goes on.
  std::vector<std::string> lines = e2e::split_lines(e2e::read_file(dir / "model_val.dat"));
  // One header line and 100 records: the last day left is 10 April 2003, since January to March
  // have 90 days.
  lines.resize(1 + 100);
  std::string contents;
  for (const std::string& line : lines) contents += line + "\n";
  e2e::write_file(dir / "model_val.dat", contents);

  const RunResult run = e2e::run_program(program(), dir.path());
  EXPECT_EQ(run.exit_status, 0) << run.err;
  // In the console text "future" stands for the validation period and "current" for the
  // calibration period, whose file is whole and must not be reported.
  EXPECT_TRUE(contains(run.out, "\nOnly a part of future raw data is read\n")) << run.out;
  EXPECT_FALSE(contains(run.out, "Only a part of current"));
  const std::vector<Date> dates = calendar(2003, 3, false);
  // This reads the shortened file, so raw.values ends after the first 100 days. The test on k
  // below keeps the loop from indexing past it, and the other 996 of the 1096 days must be
  // missing.
  const Series raw = read_series(dir / "model_val.dat", 3, false);
  const std::vector<std::vector<double>> corrected =
      check_corrected_file(dir / "corrected_val.dat", raw.header, dates, 3, false);
  ASSERT_EQ(corrected.size(), dates.size());
  for (std::size_t k = 0; k < dates.size(); ++k) {
    for (int v = 0; v < 3; ++v) {
      if (k < 100) {
        ASSERT_NEAR(corrected[k][v], raw.values[k][v],
                    1.01e-4 * std::fabs(raw.values[k][v]) + 1e-6);
      } else {
        ASSERT_EQ(corrected[k][v], -999.0) << "record " << k + 1;
      }
    }
  }
}

TEST_P(DriverInputE2E, MissingSeriesFileEndsTheRunNamingIt) {
  std::remove((dir / "obs_val.dat").c_str());
  const RunResult run = e2e::run_program(program(), dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(contains(run.err, "obs_val.dat")) << run.err;
  // The run ends by one line on standard error, after the open console line has been ended.
  EXPECT_EQ(run.err.rfind("Error: ", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.err.back(), '\n');
  // Calling back() on an empty string is undefined, so an empty output has to end the test first.
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.back(), '\n');
}

TEST_P(DriverInputE2E, MoreYearsThanTheDataArraysHoldEndTheRunNamingTheSetting) {
  ControlSettings settings;
  // One count alone is too large, so the message must single out the model validation years.
  settings.nyears = {3, 151, 3, 3};
  settings.start_year = {2000, 2003, 2000, 2003};
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
  const RunResult run = e2e::run_program(program(), dir.path());
  EXPECT_EQ(run.exit_status, 1);
  EXPECT_TRUE(contains(run.err, "nyears_model_val = 151")) << run.err;
  EXPECT_FALSE(contains(run.out, "Finished data reading"));
}

TEST_P(DriverInputE2E, CrLfInputsAndNamesIndentedByBlanksAndTabsGiveTheSameRun) {
  const std::vector<std::string>& outputs = e2e::run_output_files();
  const RunResult plain = e2e::run_program(program(), dir.path());
  ASSERT_EQ(plain.exit_status, 0) << plain.err;
  // The second run writes to the same names, so the first run's files are kept in memory.
  std::vector<std::string> expected;
  for (const std::string& name : outputs) expected.push_back(e2e::read_file(dir / name));

  ControlSettings settings = generated_settings();
  // The pointers lead into settings, so the names are changed in place. The files on disk keep
  // their plain names, and the programs must drop the blanks and tabs to find them.
  for (std::string* name :
       {&settings.obs_cal_file, &settings.obs_val_file, &settings.model_cal_file,
        &settings.model_val_file, &settings.corrected_cal_file, &settings.corrected_val_file,
        &settings.stats_raw_cal_file, &settings.stats_raw_val_file,
        &settings.stats_corrected_cal_file, &settings.stats_corrected_val_file}) {
    *name = " \t  \t" + *name;
  }
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
  // The control file is converted too, so this comes after it has been written with the indented
  // names.
  for (const char* name :
       {"basic.dat", "obs_cal.dat", "obs_val.dat", "model_cal.dat", "model_val.dat"}) {
    std::string contents;
    for (const std::string& line : e2e::split_lines(e2e::read_file(dir / name))) {
      contents += line + "\r\n";
    }
    e2e::write_file(dir / name, contents);
  }

  const RunResult crlf = e2e::run_program(program(), dir.path());
  ASSERT_EQ(crlf.exit_status, 0) << crlf.err;
  // The console text has to agree as well, so neither the line ends nor the indentation may show
  // in it.
  EXPECT_EQ(crlf.out, plain.out);
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    EXPECT_EQ(e2e::read_file(dir / outputs[k]), expected[k]) << outputs[k];
  }
}

TEST_P(DriverInputE2E, BothCorrectedSeriesDiscardedIntoDevNullLeaveTheOtherOutputsAsTheyWere) {
  const std::vector<std::string>& outputs = e2e::run_output_files();
  const RunResult kept = e2e::run_program(program(), dir.path());
  ASSERT_EQ(kept.exit_status, 0) << kept.err;
  std::vector<std::string> expected;
  for (const std::string& name : outputs) {
    expected.push_back(e2e::read_file(dir / name));
    // With the first run's files gone, a file found after the second run must have been written by
    // that run.
    std::remove((dir / name).c_str());
  }

  ControlSettings settings = generated_settings();
  // The names are copied before the next line overwrites them; the loop at the end needs them to
  // tell the series files from the statistics files.
  const std::string corrected[] = {settings.corrected_cal_file, settings.corrected_val_file};
  settings.corrected_cal_file = settings.corrected_val_file = "/dev/null";
  e2e::write_file(dir / "basic.dat", e2e::control_file_text(settings));
  const RunResult discarded = e2e::run_program(program(), dir.path());
  ASSERT_EQ(discarded.exit_status, 0) << discarded.err;
  // Both outputs name the same path, yet nothing may be reported: the rule against two outputs in
  // one file does not apply to the null device.
  EXPECT_EQ(discarded.err, "");
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    if (outputs[k] == corrected[0] || outputs[k] == corrected[1]) {
      EXPECT_FALSE(e2e::file_exists(dir / outputs[k])) << outputs[k];
    } else {
      // The statistics of the corrected data must agree too, although nothing can be read back
      // from /dev/null.
      EXPECT_EQ(e2e::read_file(dir / outputs[k]), expected[k]) << outputs[k];
    }
  }
}

// No name function is given, so the test names end in the index of the parameter: 0 for velbrin
// and 1 for askarn.
INSTANTIATE_TEST_SUITE_P(Programs, DriverInputE2E, ::testing::Values("velbrin", "askarn"));

}  // namespace
