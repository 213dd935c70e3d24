/*
 * Tests the cleaning of single values and the records of the corrected series file. The value
 * rules run through one table of inputs and expected results. The file tests use a fixture: a test
 * sets model_cal and the settings, and write() runs the writer on a file on disk, then returns the
 * records read back from it. Expected line positions follow from counting calendar days, with
 * index 0 as the first record after the header. The last test calls the writer directly, because
 * it inspects the file after the run has ended in an error.
 */
#include "driver/series_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/fail.h"
#include "common/test_dir.h"
#include "toolkit/calendar.h"

namespace {

namespace fs = std::filesystem;

// Each row isolates one rule or a boundary between two. With crossed limits 5 and 2, the value 1
// is first raised to 5 and then lowered to 2, so the upper limit wins; swapping the two clamps
// would give 5.
TEST(CleanAndClamp, FollowsTheTableOfRules) {
  struct Row {
    float x;
    int threshold_switch;
    float threshold;
    float lower, upper, missing;
    float expected;
    const char* why;
  };
  const float big = 1.0e6f;
  const Row rows[] = {
      {-999.0f, 0, 1.0e-8f, 0.0f, big, -999.0f, -999.0f, "missing stays missing"},
      {-1500.0f, 0, 1.0e-8f, 0.0f, big, -999.0f, -999.0f, "below missing is written as missing"},
      {-999.05f, 1, 1.0f, 0.0f, big, -999.0f, -999.0f, "jittered missing, threshold variable"},
      {-998.9f, 0, 1.0e-8f, 0.0f, big, -999.0f, 0.0f, "just above missing is clamped"},
      {0.01f, 1, 1.0f, -big, big, -999.0f, 0.0f, "equal to 0.01 times the threshold"},
      {std::nextafter(0.01f, 1.0f), 1, 1.0f, -big, big, -999.0f, std::nextafter(0.01f, 1.0f),
       "just above 0.01 times the threshold"},
      // 0.001f lies above the double product 0.01f * 0.1f, though not above its float rounding.
      {0.001f, 1, 0.1f, -big, big, -999.0f, 0.001f, "compared in double precision"},
      {0.0009f, 1, 0.1f, -big, big, -999.0f, 0.0f, "small wet value made dry"},
      {0.005f, 0, 1.0f, -big, big, -999.0f, 0.005f, "switch 0: no threshold rule"},
      {0.005f, -1, 1.0f, -big, big, -999.0f, 0.005f, "negative switch: no threshold rule"},
      {-0.001f, 1, 1.0f, -big, big, -999.0f, -0.001f, "negative values untouched"},
      {0.0f, 1, 1.0f, -big, big, -999.0f, 0.0f, "zero untouched"},
      {0.005f, 1, 1.0f, 0.5f, big, -999.0f, 0.5f, "threshold rule before the lower clamp"},
      {-3.0f, 0, 1.0e-8f, -2.0f, 2.0f, -999.0f, -2.0f, "below the lower limit"},
      {3.0f, 0, 1.0e-8f, -2.0f, 2.0f, -999.0f, 2.0f, "above the upper limit"},
      {2.0f, 0, 1.0e-8f, -2.0f, 2.0f, -999.0f, 2.0f, "at the upper limit"},
      {1.0f, 0, 1.0e-8f, 5.0f, 2.0f, -999.0f, 2.0f, "crossed limits: below the lower"},
      {6.0f, 0, 1.0e-8f, 5.0f, 2.0f, -999.0f, 2.0f, "crossed limits: above the upper"},
  };
  for (const Row& row : rows) {
    // Exact float equality holds here because the function returns its input, a limit, the missing
    // value or 0, and never a computed result.
    EXPECT_EQ(clean_and_clamp(row.x, row.threshold_switch, row.threshold, row.lower, row.upper,
                              row.missing),
              row.expected)
        << row.why;
  }
}

std::string read_file(const fs::path& path) {
  // Binary mode keeps CR LF as stored; a text-mode read on Windows would hide the CR that
  // crlf_lines looks for.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The lines of a file, each of which must end with CR LF.
std::vector<std::string> crlf_lines(const std::string& contents) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < contents.size()) {
    std::size_t end = contents.find("\r\n", start);
    EXPECT_NE(end, std::string::npos) << "last line without CR LF";
    // Without this break, npos + 2 would wrap round to 1 and the scan would start again near the
    // front of the file.
    if (end == std::string::npos) break;
    lines.push_back(contents.substr(start, end - start));
    // The split is on the CR LF pair alone, so a lone LF remains inside a line and shows up here.
    EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "LF without CR: " << lines.back();
    start = end + 2;
  }
  return lines;
}

class SeriesWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DAY(days_in_month, max_months);
    // model_cal is not a member of the fixture, so values set by an earlier test would otherwise
    // still be there.
    model_cal.fill(0.0f);
    for (int v = 1; v <= max_vars; ++v) {
      // Limits this wide leave ordinary test values unchanged; a test narrows them where it wants
      // clamping.
      lower_limit(v) = -1.0e6f;
      upper_limit(v) = 1.0e6f;
      threshold(v) = 1.0e-8f;
    }
  }

  // Writes model_cal as data set `data_set` after a header line, as READDATA leaves the file.
  std::vector<std::string> write(int nyears, int base_year, int data_set = 1) {
    OutputFile file;
    file.open((dir / "corrected.dat").string());
    file.write_line(std::string(280, 'h'));
    write_corrected_series(file, model_cal, nyears, base_year, data_set, nvar, data_kind, 12,
                           days_in_month, calendar_switch, month_length_table, threshold_switch,
                           threshold, lower_limit, upper_limit, -999.0f);
    // The writer closes the file itself, and the read below relies on that for complete contents.
    EXPECT_FALSE(file.is_open());
    std::vector<std::string> lines = crlf_lines(read_file(dir / "corrected.dat"));
    EXPECT_FALSE(lines.empty());
    // A fatal ASSERT is not allowed in a function that returns a value, so this check guards
    // lines[0] instead.
    if (!lines.empty()) {
      EXPECT_EQ(lines[0], std::string(280, 'h'));
      lines.erase(lines.begin());
    }
    return lines;
  }

  // Must be declared before dir, since members are initialised in declaration order and dir takes
  // its path from this one.
  const TestDir scratch{"series_writer"};
  const fs::path dir{scratch.path()};
  int nvar = 2;
  int data_kind = 0;
  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
  RealVector threshold{"threshold", {max_vars}};
  RealVector lower_limit{"lower_limit", {max_vars}};
  RealVector upper_limit{"upper_limit", {max_vars}};
};

TEST_F(SeriesWriterTest, DailyRecordsFollowTheGregorianCalendar) {
  model_cal(1, 1, 1, 1) = 1.5f;
  model_cal(2, 1, 1, 1) = -2.25f;
  model_cal(1, 1, 2, 29) = 12.5f;
  model_cal(2, 1, 2, 29) = -999.0f;
  // Year index 1 is written as base year + 1, so base 1999 gives 2000.
  const std::vector<std::string> lines = write(2, 1999);  // 2000 (leap) and 2001
  ASSERT_EQ(lines.size(), 366u + 365u);
  EXPECT_EQ(lines[0], " 2000  1  1     1.5000000        -2.2500000    ");
  // January's 31 days and February's 29 make 60 records, so 29 February is at index 59. In 2001
  // the same index after the first 366 records is already 1 March.
  EXPECT_EQ(lines[59], " 2000  2 29     12.500000        -999.00000    ");
  EXPECT_EQ(lines[60].substr(0, 11), " 2000  3  1");
  EXPECT_EQ(lines[366].substr(0, 11), " 2001  1  1");
  EXPECT_EQ(lines[366 + 58].substr(0, 11), " 2001  2 28");
  EXPECT_EQ(lines[366 + 59].substr(0, 11), " 2001  3  1");
  EXPECT_EQ(lines.back().substr(0, 11), " 2001 12 31");
  // The date fields take 5 + 3 + 3 = 11 characters and each of the two values takes 18, which
  // gives 47.
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 11u + 2 * 18) << line;
}

TEST_F(SeriesWriterTest, CleanedValuesReplaceThoseInTheDataArray) {
  nvar = 3;
  threshold_switch(1) = 1;
  threshold(1) = 1.0f;
  lower_limit(1) = 0.0f;
  lower_limit(2) = 10.0f;
  upper_limit(3) = 5.0f;
  model_cal(1, 1, 1, 1) = 0.004f;    // dry
  model_cal(2, 1, 1, 1) = -1000.0f;  // missing
  model_cal(3, 1, 1, 1) = 7.0f;      // above the upper limit
  model_cal(2, 1, 1, 2) = 3.0f;      // below the lower limit
  const std::vector<std::string> lines = write(1, 1999);
  EXPECT_EQ(model_cal(1, 1, 1, 1), 0.0f);
  // The missing rule comes first, so -1000 becomes -999 and is not raised to the lower limit of
  // 10.
  EXPECT_EQ(model_cal(2, 1, 1, 1), -999.0f);
  EXPECT_EQ(model_cal(3, 1, 1, 1), 5.0f);
  EXPECT_EQ(model_cal(2, 1, 1, 2), 10.0f);
  // A day the reader never filled is written as 0, cleaned and clamped like any value.
  EXPECT_EQ(model_cal(2, 1, 12, 31), 10.0f);
  ASSERT_EQ(lines.size(), 366u);
  // The second field starts 18 characters after the first. Its number takes 10 characters and is
  // followed by 4 blanks, which leaves 4 blanks in front.
  EXPECT_EQ(lines[0].substr(11, 3 * 18).find("-999.00000"), 18u + 4);
}

TEST_F(SeriesWriterTest, MonthlyRecordsHaveNoDayField) {
  data_kind = 1;
  nvar = 1;
  for (int m = 1; m <= 12; ++m) model_cal(1, 1, m, 1) = static_cast<float>(m) * 1.5f;
  model_cal(1, 1, 1, 2) = 99.0f;  // day slots beyond 1 are not written
  const std::vector<std::string> lines = write(1, 2009);
  ASSERT_EQ(lines.size(), 12u);
  EXPECT_EQ(lines[0], " 2010  1     1.5000000    ");
  EXPECT_EQ(lines[11], " 2010 12     18.000000    ");
}

TEST_F(SeriesWriterTest, OwnCalendarOfTheModelDataSetSetsTheRecords) {
  // Data set 2 has 30-day months; data set 1 would follow the standard calendar.
  calendar_switch(2) = 1;
  for (int m = 1; m <= 12; ++m) month_length_table(m, 2) = 30;
  nvar = 1;
  const std::vector<std::string> lines = write(1, 2003, 2);
  // Twelve months of 30 days give 360 records, and February ends at index 59 with day 30.
  ASSERT_EQ(lines.size(), 360u);
  EXPECT_EQ(lines[59].substr(0, 11), " 2004  2 30");
  EXPECT_EQ(lines[60].substr(0, 11), " 2004  3  1");
}

TEST_F(SeriesWriterTest, MonthLengthBeyondTheDaySlotsEndsTheRun) {
  calendar_switch(1) = 1;
  // The writer looks up the month lengths before it formats a value, so the run ends before a
  // record is written.
  month_length_table(1, 1) = 32;
  EXPECT_RUN_ENDS(
      write(1, 1999),
      "month 1 of data set 1 has 32 days in the month-length table, above the capacity of 31 days");
}

// Years are formatted a batch at a time; a value that cannot be written in a late year ends the
// run with the lines before it in the file, as a walk in time order leaves it.
TEST_F(SeriesWriterTest, UnwritableValueEndsTheFileAtItsLine) {
  nvar = 1;
  // Comparisons with NaN are false, so cleaning and clamping pass it through and the error comes
  // from formatting. Year 20 lies in the second batch of 16, which covers years 17 to 30, so later
  // years of that batch may already be formatted but must not reach the file.
  model_cal(1, 20, 2, 3) = std::nanf("");
  OutputFile file;
  file.open((dir / "corrected.dat").string());
  std::string message;
  try {
    write_corrected_series(file, model_cal, 30, 1999, 1, nvar, data_kind, 12, days_in_month,
                           calendar_switch, month_length_table, threshold_switch, threshold,
                           lower_limit, upper_limit, -999.0f);
  } catch (const RunEnded& ended) {
    message = ended.message();
  }
  // The error leaves the writer before its own close, so the file is closed here before it is read
  // back.
  file.close();
  EXPECT_NE(message.find("is not a finite number"), std::string::npos) << message;
  const std::vector<std::string> lines = crlf_lines(read_file(dir / "corrected.dat"));
  // Years 2000 to 2018 (five leap years), then January and February 1 and 2 of 2019.
  ASSERT_EQ(lines.size(), 19u * 365u + 5u + 31u + 2u);
  // The line for 3 February is never completed, so the file ends with the day before. No header
  // was written in this test, so the count above covers records alone.
  EXPECT_EQ(lines.back().substr(0, 11), " 2019  2  2");
}

}  // namespace
