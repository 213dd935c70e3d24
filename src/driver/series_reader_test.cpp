#include "driver/series_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/test_dir.h"
#include "common/text_file.h"
#include "toolkit/calendar.h"
#include "toolkit/random.h"

namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

void write_file(const fs::path& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
}

// The values stored for the raw values xs when they are the first values of a run, in order.
std::vector<float> jittered(const std::vector<float>& xs) {
  reset_random_state();
  int seed = -1341;
  for (int i = 0; i < 1000; ++i) RAN1(seed);
  std::vector<float> stored;
  for (float x : xs) {
    const float u = RAN1(seed);
    stored.push_back(static_cast<float>(
        (static_cast<double>(u) * x) * static_cast<double>(1.0e-4f) + static_cast<double>(x)));
  }
  return stored;
}

// A record line of a daily series file.
std::string record(int year, int month, int day, const std::vector<float>& values) {
  std::string line = std::to_string(year) + " " + std::to_string(month) + " " + std::to_string(day);
  for (float v : values) {
    char text[32];
    std::snprintf(text, sizeof text, " %.3f", v);
    line += text;
  }
  return line + "\n";
}

class SeriesReaderTest : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }

  // Fresh data arrays, generator and seed; every series file a header without records.
  void reset() {
    seed = -1341;
    DAY(days_in_month, max_months);
    model_cal.fill(0.0f);
    model_val.fill(0.0f);
    obs_cal.fill(0.0f);
    obs_val.fill(0.0f);
    reset_random_state();
    for (const char* name : {"model_cal.dat", "model_val.dat", "obs_cal.dat", "obs_val.dat"}) {
      write_file(dir / name, "header only\n");
    }
  }

  // Every data set on an own calendar of `days` days in January and none in other months.
  void use_short_calendar(int days) {
    for (int s = 1; s <= n_data_sets; ++s) {
      calendar_switch(s) = 1;
      month_length_table(1, s) = days;
    }
  }

  std::string name(const char* file) { return pad_to((dir / file).string(), name_length); }

  // Runs READDATA on model_cal.dat, model_val.dat, obs_cal.dat and obs_val.dat of the test
  // directory and gives the console output when it is captured; otherwise the console goes to
  // console.txt of the test directory.
  std::string run(bool capture = true) {
    std::optional<run_end_testing::ConsoleToFile> console;
    if (!capture) console.emplace((dir / "console.txt").string());
    OutputFile corrected_cal, corrected_val;
    corrected_cal.open((dir / "corrected_cal.dat").string());
    corrected_val.open((dir / "corrected_val.dat").string());
    if (capture) ::testing::internal::CaptureStdout();
    READDATA(nyears[0], nyears[1], nyears[2], nyears[3], days_in_month, 12, nvar, base_year[2],
             base_year[3], base_year[0], base_year[1], calendar_switch, month_length_table, 15,
             name("obs_cal.dat"), name("obs_val.dat"), name("model_cal.dat"), name("model_val.dat"),
             obs_val, data_kind, threshold, seed, corrected_cal, corrected_val, missing_value);
    console_end();
    corrected_cal.close();
    corrected_val.close();
    return capture ? ::testing::internal::GetCapturedStdout() : std::string();
  }

  const TestDir scratch{"series_reader"};
  const fs::path dir{scratch.path()};
  // model_cal, model_val, obs_cal, obs_val
  int nyears[4] = {0, 0, 0, 0};
  int base_year[4] = {1999, 1999, 1999, 1999};
  int nvar = 2;
  int data_kind = 0;
  int seed = -1341;
  float missing_value = -999.0f;
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  RealVector threshold{"threshold", {max_vars}};
  DataArray obs_val = make_data_array("obs_val");
};

TEST_F(SeriesReaderTest, WalksTheGregorianCalendarAndJittersEveryValue) {
  // 2000 is a leap year, 2001 is not.
  nyears[0] = 2;
  std::string contents = "Raw model data with a header longer than nothing\n";
  std::vector<float> raw;
  int days = 0;
  for (int year = 2000; year <= 2001; ++year) {
    for (int month = 1; month <= 12; ++month) {
      const int lengths[12] = {31, year == 2000 ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
      for (int day = 1; day <= lengths[month - 1]; ++day) {
        ++days;
        const float a = static_cast<float>(days % 7) - 3.0f;  // exact zeros included
        const float b = 100.0f + days;
        contents += record(year, month, day, {a, b});
        raw.push_back(a);
        raw.push_back(b);
      }
    }
  }
  contents += "2002 1 1 abc def\n";  // beyond the walk: never read
  write_file(dir / "model_cal.dat", contents);
  ASSERT_EQ(days, 366 + 365);

  EXPECT_EQ(run(), "");

  const std::vector<float> expected = jittered(raw);
  std::size_t k = 0;
  int zeros = 0;
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const int base = 1999;
      const int length = m == 2 ? (y == 1 ? 29 : 28) : days_in_month(m);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v, ++k) {
          ASSERT_EQ(model_cal(v, y, m, d), expected[k]) << base + y << "-" << m << "-" << d;
          const float x = raw[k];
          if (x == 0.0f) {
            ++zeros;
            EXPECT_EQ(model_cal(v, y, m, d), 0.0f);
          }
          // Away from zero, by less than 0.01 % before the rounding of the sum.
          const float moved = (model_cal(v, y, m, d) - x) * (x < 0.0f ? -1.0f : 1.0f);
          EXPECT_GE(moved, 0.0f);
          EXPECT_LE(moved, 1.0e-4f * std::fabs(x) + std::fabs(x) * 1.2e-7f);
        }
      }
    }
  }
  EXPECT_GT(zeros, 0);
  EXPECT_EQ(model_cal(1, 2, 2, 29), 0.0f);  // 2001-02-29 does not exist
  EXPECT_EQ(k, raw.size());

  // The generator advanced by 1000 draws plus one per value stored.
  reset_random_state();
  int replay = -1341;
  for (std::size_t i = 0; i < 1000 + raw.size(); ++i) RAN1(replay);
  EXPECT_EQ(seed, replay);
}

TEST_F(SeriesReaderTest, JitterTakesTheSinglePrecisionConstant) {
  // The first value of a run, chosen so that the double constant 1.0E-4 would round the other
  // way: (u * x) * 1.0E-4 + x gives 101.092079 there.
  use_short_calendar(1);
  nyears[0] = 1;
  nvar = 1;
  write_file(dir / "model_cal.dat", "raw\n2000 1 1 101.086624\n");
  run();
  EXPECT_EQ(model_cal(1, 1, 1, 1), 101.092072f);
  EXPECT_EQ(model_cal(1, 1, 1, 1), jittered({101.086624f})[0]);
}

TEST_F(SeriesReaderTest, CopiesRawHeadersAsExactly280Characters) {
  const std::string long_header(300, 'h');
  write_file(dir / "model_cal.dat", "  short header\t\r\n");
  write_file(dir / "model_val.dat", long_header + "\n");
  write_file(dir / "obs_cal.dat", "observed header is not copied\n");
  run();
  EXPECT_EQ(read_file(dir / "corrected_cal.dat"), pad_to("  short header\t", 280) + "\r\n");
  EXPECT_EQ(read_file(dir / "corrected_val.dat"), std::string(280, 'h') + "\r\n");
}

TEST_F(SeriesReaderTest, ShortFileIsReportedOnlyWhenAnEarlierYearIsCutAndUnreadDaysAreMissing) {
  // Three years of three January days each; each row keeps the first `records` records.
  struct Row {
    int file;  // 0 model_cal, 1 model_val, 2 obs_cal, 3 obs_val
    int records;
    const char* message;
  };
  const Row rows[] = {
      {0, 0, "Only a part of current raw data is read\n"},
      {1, 2, "Only a part of future raw data is read\n"},
      {2, 3, "Only a part of current observed data is read\n"},  // ends at the end of year 1
      {3, 5, "Only a part of future observed data is read\n"},   // within year 2
      {0, 6, ""},                                                // at the end of year 2
      {2, 8, ""},                                                // within the last year
      {3, 9, ""},
      {1, 12, ""},  // surplus records are never read
  };
  const char* files[4] = {"model_cal.dat", "model_val.dat", "obs_cal.dat", "obs_val.dat"};
  DataArray* arrays[4] = {&model_cal, &model_val, &obs_cal, &obs_val};
  nvar = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(files[row.file]) + " with " + std::to_string(row.records));
    reset();
    use_short_calendar(3);
    for (int& n : nyears) n = 3;
    for (int f = 0; f < 4; ++f) {
      std::string contents = "header\n";
      for (int i = 1; i <= (f == row.file ? row.records : 9); ++i) {
        contents += record(2000 + (i - 1) / 3, 1, 1 + (i - 1) % 3, {static_cast<float>(i)});
      }
      write_file(dir / files[f], contents);
    }
    EXPECT_EQ(run(), row.message);
    DataArray& data = *arrays[row.file];
    for (int i = 1; i <= 9; ++i) {
      const int y = 1 + (i - 1) / 3, d = 1 + (i - 1) % 3;
      if (i <= row.records) {
        EXPECT_NEAR(data(1, y, 1, d), i, 1.0e-3) << "record " << i;
      } else {
        EXPECT_EQ(data(1, y, 1, d), missing_value) << "record " << i;
      }
    }
  }
}

TEST_F(SeriesReaderTest, PartlyReadLastRecordIsMissing) {
  // Every day of the walk from the partly read record on is missing, across a month end; the
  // slots beyond a month's length and the other files' arrays are not touched; no value is drawn
  // for a missing day.
  nyears[3] = 1;
  base_year[3] = 2000;
  write_file(dir / "obs_val.dat", "header\n2001 1 1 1.0 2.0\n2001 1 2 3.0\n");
  EXPECT_EQ(run(), "");
  EXPECT_EQ(obs_val(1, 1, 1, 1), jittered({1.0f, 2.0f})[0]);
  EXPECT_EQ(obs_val(2, 1, 1, 1), jittered({1.0f, 2.0f})[1]);
  for (int v = 1; v <= nvar; ++v) {
    EXPECT_EQ(obs_val(v, 1, 1, 2), missing_value);
    EXPECT_EQ(obs_val(v, 1, 1, 31), missing_value);
    EXPECT_EQ(obs_val(v, 1, 2, 28), missing_value);
    EXPECT_EQ(obs_val(v, 1, 2, 29), 0.0f);  // 2001-02-29 does not exist
    EXPECT_EQ(obs_val(v, 1, 12, 31), missing_value);
  }
  EXPECT_EQ(obs_val(3, 1, 1, 2), 0.0f);
  EXPECT_EQ(obs_cal(1, 1, 1, 2), 0.0f);
  reset_random_state();
  int replay = -1341;
  for (int i = 0; i < 1000 + 2; ++i) RAN1(replay);
  EXPECT_EQ(seed, replay);
}

TEST_F(SeriesReaderTest, NullValueCarriesThePreviousValueOver) {
  // Day 2 leaves variable 1 out with two commas, day 3 ends with a slash before variable 2, and
  // the first record of the next file leaves variable 1 out: each keeps the value read before,
  // jittered again with a fresh draw.
  use_short_calendar(3);
  nyears[0] = 1;
  nyears[1] = 1;
  fs::copy_file(fs::path(HALVET_TEST_DATA_DIR) / "series_null_values.dat", dir / "model_cal.dat",
                fs::copy_options::overwrite_existing);
  write_file(dir / "model_val.dat", "header\n2000,1,1,,6.0\n");
  EXPECT_EQ(run(), "");
  const std::vector<float> expected = jittered({1.5f, 2.5f, 1.5f, 4.0f, 8.0f, 4.0f, 8.0f, 6.0f});
  EXPECT_EQ(model_cal(1, 1, 1, 1), expected[0]);
  EXPECT_EQ(model_cal(2, 1, 1, 1), expected[1]);
  EXPECT_EQ(model_cal(1, 1, 1, 2), expected[2]);
  EXPECT_EQ(model_cal(2, 1, 1, 2), expected[3]);
  EXPECT_EQ(model_cal(1, 1, 1, 3), expected[4]);
  EXPECT_EQ(model_cal(2, 1, 1, 3), expected[5]);
  EXPECT_EQ(model_val(1, 1, 1, 1), expected[6]);
  EXPECT_EQ(model_val(2, 1, 1, 1), expected[7]);
}

TEST_F(SeriesReaderTest, RecordsMaySpanLinesWithTabsAndCommas) {
  use_short_calendar(3);
  nyears[2] = 1;
  fs::copy_file(fs::path(HALVET_TEST_DATA_DIR) / "series_split_records.dat", dir / "obs_cal.dat",
                fs::copy_options::overwrite_existing);
  EXPECT_EQ(run(), "");
  const std::vector<float> expected = jittered({1.5f, 2.5f, 3.5f, 4.5f, -5.5f, 0.0f});
  EXPECT_EQ(obs_cal(1, 1, 1, 1), expected[0]);
  EXPECT_EQ(obs_cal(2, 1, 1, 1), expected[1]);
  EXPECT_EQ(obs_cal(1, 1, 1, 2), expected[2]);
  EXPECT_EQ(obs_cal(2, 1, 1, 2), expected[3]);
  EXPECT_EQ(obs_cal(1, 1, 1, 3), expected[4]);
  EXPECT_EQ(obs_cal(2, 1, 1, 3), 0.0f);
}

TEST_F(SeriesReaderTest, MonthlyDataFillDaySlotOneOfEachMonth) {
  data_kind = 1;
  nvar = 1;
  nyears[1] = 1;
  std::string contents = "monthly header\n";
  for (int m = 1; m <= 12; ++m)
    contents += std::to_string(2000) + " " + std::to_string(m) + " " + std::to_string(m) + ".25\n";
  write_file(dir / "model_val.dat", contents);
  EXPECT_EQ(run(), "");
  for (int m = 1; m <= 12; ++m) {
    EXPECT_NEAR(model_val(1, 1, m, 1), m + 0.25, 2.0e-3) << m;
    EXPECT_EQ(model_val(1, 1, m, 2), 0.0f) << m;
  }
}

TEST_F(SeriesReaderTest, OwnCalendarOfZeroDaysReadsNothing) {
  // Data set 3 has months of 0 days; the others follow the standard calendar but have no years.
  calendar_switch(3) = 1;
  nyears[2] = 2;
  write_file(dir / "obs_cal.dat", "header\nnot a record\n");
  EXPECT_EQ(run(), "");
}

TEST_F(SeriesReaderTest, UnreadableRecordEchoesTheLineAndStops) {
  use_short_calendar(3);
  nyears[0] = 1;
  nyears[3] = 1;
  fs::copy_file(fs::path(HALVET_TEST_DATA_DIR) / "series_unreadable.dat", dir / "obs_val.dat",
                fs::copy_options::overwrite_existing);
  write_file(dir / "model_cal.dat", "raw header\n2000 1 1 1 1\n2000 1 2 1 1\n2000 1 3 1 1\n");
  EXPECT_RUN_ENDS(run(false), "obs_val.dat, line 3: unreadable series record");
  const std::string line = "2000  1  2  1.5  wet";
  EXPECT_EQ(read_file(dir / "console.txt"),
            "          2\n" + pad_to(line.substr(1), 279) + "\nStop - Program terminated.\n");
  // The header lines written before the stop stay.
  EXPECT_EQ(read_file(dir / "corrected_cal.dat"), pad_to("raw header", 280) + "\r\n");
  EXPECT_EQ(read_file(dir / "corrected_val.dat"), pad_to("header only", 280) + "\r\n");
}

// The files are parsed side by side but taken in order: the first file's short-file message
// and header come out, the second file's missing file ends the run, and nothing of the fourth
// file's unreadable record is seen.
TEST_F(SeriesReaderTest, FaultsAreMetInFileOrder) {
  use_short_calendar(2);
  nyears[0] = 2;
  nyears[3] = 1;
  write_file(dir / "model_cal.dat", "raw header\n2000 1 1 1 1\n");
  fs::remove(dir / "model_val.dat");
  fs::copy_file(fs::path(HALVET_TEST_DATA_DIR) / "series_unreadable.dat", dir / "obs_val.dat",
                fs::copy_options::overwrite_existing);
  EXPECT_RUN_ENDS(run(false), "model_val.dat");
  EXPECT_EQ(read_file(dir / "console.txt"), "Only a part of current raw data is read\n");
  EXPECT_EQ(read_file(dir / "corrected_cal.dat"), pad_to("raw header", 280) + "\r\n");
  EXPECT_EQ(read_file(dir / "corrected_val.dat"), "");
}

TEST_F(SeriesReaderTest, MissingOrEmptyFileEndsTheRun) {
  fs::remove(dir / "model_val.dat");
  EXPECT_RUN_ENDS(run(false), "model_val.dat");
  reset();
  fs::copy_file(fs::path(HALVET_TEST_DATA_DIR) / "series_empty.dat", dir / "obs_cal.dat",
                fs::copy_options::overwrite_existing);
  EXPECT_RUN_ENDS(run(false), "obs_cal.dat, line 1: the series file has no header line");
}

TEST_F(SeriesReaderTest, SettingBeyondACapacityEndsTheRunNamingIt) {
  nyears[1] = max_years + 1;
  EXPECT_RUN_ENDS(run(false), "nyears_model_val = 151, is above the capacity of 150 years");
  nyears[1] = 0;
  nvar = max_vars + 1;
  EXPECT_RUN_ENDS(run(false), "nvar = 31, is above the capacity of 30 variables");
  nvar = 2;
  nyears[3] = 1;
  calendar_switch(4) = 1;
  month_length_table(5, 4) = 32;
  EXPECT_RUN_ENDS(
      run(false),
      "month 5 of data set 4 has 32 days in the month-length table, above the capacity of 31 days");
  month_length_table(5, 4) = 0;
  nyears[3] = 0;
  // The calendar year of the last year index would not fit an int.
  nyears[1] = 2;
  base_year[1] = std::numeric_limits<int>::max() - 1;
  EXPECT_RUN_ENDS(run(false),
                  "the calendar years of the raw validation data, nyears_model_val = 2, starting "
                  "in 2147483647, go beyond the integer range");
}

TEST_F(SeriesReaderTest, ValueBeyondTheFloatRangeOnceJitteredEndsTheRun) {
  // The largest float moves away from zero by its jitter and cannot be stored; its neighbour
  // a few thousand ulps lower can.
  use_short_calendar(1);
  nyears[0] = 1;
  write_file(dir / "model_cal.dat", "raw\n2000 1 1 3.4e38 1\n");
  run();
  EXPECT_GT(model_cal(1, 1, 1, 1), 3.4e38f);
  reset();
  use_short_calendar(1);
  nyears[0] = 1;
  write_file(dir / "model_cal.dat", "raw\n2000 1 1 1 -3.4028235e38\n");
  EXPECT_RUN_ENDS(run(false),
                  "model_cal.dat, line 2: value 2 of the record lies beyond the "
                  "single-precision range once jittered");
}

// Month lengths of the calendars a series file may be dated by.
int days_365(int, int month) {
  const int lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return lengths[month - 1];
}
int standard_days(int year, int month) {
  int february = 28;
  DAYCOUNT(year - 1, 1, february);
  return month == 2 ? february : days_365(year, month);
}
int days_360(int, int) { return 30; }

// A daily series file of one variable, its records dated from 1 January 2000 by the month
// lengths `days` until `count` records are written; the value of a record is its number.
std::string dated_file(int count, int (*days)(int, int)) {
  std::string contents = "header\n";
  int written = 0;
  for (int year = 2000; written < count; ++year) {
    for (int month = 1; month <= 12 && written < count; ++month) {
      for (int day = 1; day <= days(year, month) && written < count; ++day) {
        ++written;
        contents += record(year, month, day, {static_cast<float>(written)});
      }
    }
  }
  return contents;
}

// The records are taken in calendar order whatever their dates; the first record of a file
// whose date is not the date of the walk gives one warning, naming the line where it starts.
TEST_F(SeriesReaderTest, FirstMisdatedRecordOfAFileGivesOneWarning) {
  const char* files[4] = {"model_cal.dat", "model_val.dat", "obs_cal.dat", "obs_val.dat"};
  const std::string standard_hint =
      "its values are read in calendar order: if the file follows another calendar, set "
      "calendar_switch(";
  struct Row {
    const char* what;
    int file;      // 0 model_cal, 1 model_val, 2 obs_cal, 3 obs_val
    int own_days;  // 0: the standard calendar; else an own calendar of months of this length
    bool monthly;
    std::string contents;
    int line;             // of the warning, 0 for none
    std::string message;  // after "<file>, line <n>: "
  };
  const Row rows[] = {
      {"365-day file read as standard", 0, 0, false, dated_file(366, days_365), 61,
       "the record is dated 2000 3 1, but the calendar of the model calibration data expects "
       "2000 2 29 there; " +
           standard_hint + "1) and its month lengths, month_length_table(month,1), in basic.dat"},
      {"360-day file read as standard", 1, 0, false, dated_file(366, days_360), 32,
       "the record is dated 2000 2 1, but the calendar of the model validation data expects 2000 "
       "1 31 there; " +
           standard_hint + "2) and its month lengths, month_length_table(month,2), in basic.dat"},
      {"standard file read as 360-day", 2, 30, false, dated_file(366, standard_days), 32,
       "the record is dated 2000 1 31, but the calendar of the observed calibration data expects "
       "2000 2 1 there; its values are read in calendar order: if the file follows another "
       "calendar, correct its month lengths, month_length_table(month,3), in basic.dat, or set "
       "calendar_switch(3) to 0 for the standard calendar with its leap years"},
      {"monthly record with a wrong month", 3, 0, true,
       "header\n2000 1 1.0\n2000 2 2.0\n2000 4 3.0\n2000 5 4.0\n", 4,
       "the record is dated 2000 4, but the calendar of the observed validation data expects "
       "2000 3 there; its values are read in calendar order: one record per month from the start "
       "year in basic.dat"},
      {"wrong year and a fraction", 0, 0, true, "header\n1999.5 1 1.0\n", 2,
       "the record is dated 1999.5 1, but the calendar of the model calibration data expects 2000 "
       "1 there; its values are read in calendar order: one record per month from the start year "
       "in basic.dat"},
      {"record that starts after empty lines and spans two", 1, 0, false,
       "header\n2000 1 1 1.0\n\n  \n2000 1\n3 2.0\n", 5,
       "the record is dated 2000 1 3, but the calendar of the model validation data expects 2000 "
       "1 2 there; " +
           standard_hint + "2) and its month lengths, month_length_table(month,2), in basic.dat"},
      {"left-out date field", 2, 0, false, "header\n2000,,1 1.0\n2000 1 2 2.0\n2000,2,,3.0\n", 4,
       "the record is dated 2000 2 *, but the calendar of the observed calibration data expects "
       "2000 1 3 there; " +
           standard_hint + "3) and its month lengths, month_length_table(month,3), in basic.dat"},
      {"standard file read as standard", 0, 0, false, dated_file(366, standard_days), 0, ""},
      {"360-day file read as 360-day", 3, 30, false, dated_file(360, days_360), 0, ""},
      {"monthly file in order", 1, 0, true, "header\n2000 1 1.0\n2000 2 2.0\n2000 3 3.0\n", 0, ""},
      {"partly read last record", 0, 0, false, dated_file(59, days_365) + "2000 3", 0, ""},
  };
  nvar = 1;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    reset();
    data_kind = row.monthly ? 1 : 0;
    for (int s = 1; s <= n_data_sets; ++s) {
      calendar_switch(s) = row.own_days > 0 ? 1 : 0;
      for (int m = 1; m <= 12; ++m) month_length_table(m, s) = row.own_days;
    }
    for (int& n : nyears) n = 0;
    nyears[row.file] = 1;
    write_file(dir / files[row.file], row.contents);
    ::testing::internal::CaptureStderr();
    run();
    const std::string err = ::testing::internal::GetCapturedStderr();
    const std::string path = (dir / files[row.file]).string();
    EXPECT_EQ(err, row.line == 0 ? std::string()
                                 : "Warning: " + path + ", line " + std::to_string(row.line) +
                                       ": " + row.message + "\n");
  }
  data_kind = 0;
}

// A misdated file leaves the values as a file of matching dates gives them; the warnings of
// several files come in file order, and one comes before a later record ends the run.
TEST_F(SeriesReaderTest, MisdatedFilesAreReadInCalendarOrderAndWarnedOfInFileOrder) {
  nvar = 1;
  nyears[0] = nyears[3] = 1;
  write_file(dir / "model_cal.dat", dated_file(366, days_365));
  write_file(dir / "obs_val.dat", dated_file(366, days_360));
  ::testing::internal::CaptureStderr();
  run();
  const std::string err = ::testing::internal::GetCapturedStderr();
  const auto first = err.find("model_cal.dat, line 61: ");
  const auto second = err.find("obs_val.dat, line 32: ");
  EXPECT_NE(first, std::string::npos) << err;
  EXPECT_NE(second, std::string::npos) << err;
  EXPECT_LT(first, second) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
  // The values of every day slot of the year, in slot order.
  const auto year_of = [](const DataArray& data) {
    std::vector<float> values;
    for (int m = 1; m <= 12; ++m)
      for (int d = 1; d <= 31; ++d) values.push_back(data(1, 1, m, d));
    return values;
  };
  const std::vector<float> misdated_cal = year_of(model_cal), misdated_val = year_of(obs_val);

  reset();
  nyears[0] = nyears[3] = 1;
  write_file(dir / "model_cal.dat", dated_file(366, standard_days));
  write_file(dir / "obs_val.dat", dated_file(366, standard_days));
  ::testing::internal::CaptureStderr();
  run();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(year_of(model_cal), misdated_cal);
  EXPECT_EQ(year_of(obs_val), misdated_val);

  reset();
  nyears[0] = 1;
  write_file(dir / "model_cal.dat", "raw\n2000 1 2 1.0\n2000 1 2 wet\n");
  ::testing::internal::CaptureStderr();
  EXPECT_RUN_ENDS(run(false), "model_cal.dat, line 3: unreadable series record");
  EXPECT_THAT(::testing::internal::GetCapturedStderr(),
              ::testing::StartsWith("Warning: " + (dir / "model_cal.dat").string() +
                                    ", line 2: the record is dated 2000 1 2, but"));
}

}  // namespace
