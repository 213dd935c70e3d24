/*
 * Checks the decade factors of AFACT on single values, and SCALE_STAT by comparing the plot factor
 * file it writes byte for byte with expected text. The good inputs are stored statistics files;
 * the bad ones are made by splitting such a file into lines, changing or dropping some, and
 * joining them again. Because the output goes to the working directory under a fixed name, the
 * file tests share a fixture that moves into a directory of its own and back. Runs that must end
 * are matched on their message, which has to name the file and, for bad content, the line.
 */
#include "report/plot_factors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/array.h"
#include "common/expect_run_ends.h"
#include "common/test_dir.h"

namespace {

// The tests call this after the working directory has changed, so the data directory has to be an
// absolute path; a relative one would be looked up inside the test's own directory.
std::string fixture(const std::string& name) {
  return std::string(HALVET_TEST_DATA_DIR) + "/" + name;
}

// Binary mode keeps CR LF as two bytes, so line ends take part in the comparisons. A file that
// cannot be opened gives an empty string.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Expects every line, the last included, to end with CR LF; the pair is dropped here and put back
// by joined.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// Takes the first count lines; a count beyond the end takes them all.
std::string joined(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) text += lines[i] + "\r\n";
  return text;
}

// No byte is read, so an empty file counts as existing too.
bool exists(const std::string& path) { return std::ifstream(path).good(); }

// Each test runs in a directory of its own, where the plot factor files are written.
class PlotFactorFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    // Kept before the move, since the working directory belongs to the whole process and TearDown
    // must restore it for later tests.
    previous_ = here;
    ASSERT_EQ(chdir(directory_.path().c_str()), 0);
  }
  // Runs before directory_ is destroyed, so the process has left that directory by then.
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }
  const TestDir directory_{"report_plot_factors"};
  std::string previous_;
};

TEST(DecadeFactor, BandsAndTheirEdges) {
  struct Row {
    float x;
    float factor;
  };
  // The lower edge belongs to its band: 0.1 gives 10 while 0.0999 gives 100. Negative values go by
  // magnitude, so -2.5 gives 1.
  const Row rows[] = {
      {0.0f, 1.0f},          {-0.0f, 1.0f},         {1.0e-30f, 1000000.0f}, {0.000009f, 1000000.0f},
      {0.00001f, 100000.0f}, {0.00005f, 100000.0f}, {0.0001f, 10000.0f},    {0.001f, 1000.0f},
      {0.01f, 100.0f},       {0.05f, 100.0f},       {0.0999f, 100.0f},      {0.1f, 10.0f},
      {0.999f, 10.0f},       {1.0f, 1.0f},          {-2.5f, 1.0f},          {9.99f, 1.0f},
      {10.0f, 0.1f},         {100.0f, 0.01f},       {1000.0f, 0.001f},      {10000.0f, 0.0001f},
      {99999.0f, 0.0001f},   {100000.0f, 0.00001f}, {-1.0e30f, 0.00001f},
  };
  for (const Row& row : rows) {
    // Not a possible factor, so a call that left it unset would fail the comparison.
    float factor = -1.0f;
    AFACT(row.x, factor);
    EXPECT_EQ(factor, row.factor) << "x = " << row.x;
  }
}

TEST_F(PlotFactorFile, DailyDataGiveEveryPositionAndFileNameDigit) {
  // nvar = 2: the cross-correlation title and its one pair row are passed over; the threshold
  // and lagged blocks after the maximum values are never read.
  SCALE_STAT(fixture("plot_daily_stats.txt") + std::string(40, ' '), 2, 3, 30, 0);
  // Each row is a 5-column number and 16 fields of 10 columns with three decimals. Hence 0.0001
  // and 0.00001 both print as .000, 100000.000 fills its field and touches its neighbour, and
  // 1000000.000 needs 11 columns and becomes asterisks.
  const std::string expected =
      "    1      .100      .010      .001 10000.000     1.000     1.000      .000100000.000"
      "      .100     1.000     1.000      .100    10.000     1.000      .100      .010\r\n"
      "    2   100.000      .000    10.000     1.000     1.000**********  1000.000     1.000"
      "  1000.000      .001    10.000   100.000      .000100000.000     1.000100000.000\r\n";
  EXPECT_EQ(read_file("P3_fact.plt"), expected);
  EXPECT_FALSE(exists("P1_fact.plt"));
}

TEST_F(PlotFactorFile, ValuesFillingTheirWholeFieldAreReadByColumns) {
  // G12.5 writes -1.0 as "-1.00000" and four blanks, filling its 12 columns, and an E-form value
  // ends in its last column, so such a pair runs together with no blank between them.
  std::vector<std::string> lines = lines_of(read_file(fixture("plot_daily_stats.txt")));
  // Ten columns, so the first value starts in column 11. Four 12-column values follow and end at
  // column 58, which is why the rest of the old row is taken from offset 58.
  const std::string row_start = "    1     ";
  lines[5] = row_start + "  .74648E-01-1.00000      .12345E-02-1.00000    " + lines[5].substr(58);
  lines[23] = row_start +
              "  .74648E-01-1.00000               0           0           1           3"
              "  .50000E-01-1.00000    ";
  write_file("run_together.txt", joined(lines, lines.size()));
  SCALE_STAT("run_together.txt", 2, 1, 30, 0);
  const std::vector<std::string> written = lines_of(read_file("P1_fact.plt"));
  ASSERT_EQ(written.size(), 2u);
  // The factor comes from the average of each observed and modelled pair: .074648 and -1.0 average
  // to about -0.463, giving 10. The changed pairs show in positions 1, 5, 9 and 12; a pair of
  // zeros gives 1 in position 10.
  EXPECT_EQ(written[0],
            "    1    10.000      .010      .001 10000.000    10.000     1.000      .000100000.000"
            "    10.000     1.000     1.000    10.000    10.000     1.000      .100      .010");
  EXPECT_EQ(written[1],
            "    2   100.000      .000    10.000     1.000     1.000**********  1000.000     1.000"
            "  1000.000      .001    10.000   100.000      .000100000.000     1.000100000.000");
}

TEST_F(PlotFactorFile, MonthlyDataLeaveTheDailyPositionsAtOne) {
  // One variable, no daily moment block, no cross-correlation title; the -999.0 daily extremes
  // are read and not used.
  SCALE_STAT(fixture("plot_monthly_stats.txt"), 1, 2, 30, 1);
  // Positions 4, 8, 12 and 16 are the daily ones of the mean, SD, minimum and maximum groups, and
  // stay 1.000.
  const std::string expected =
      "    1      .010     1.000   100.000     1.000      .100    10.000     1.000     1.000"
      "      .010     1.000    10.000     1.000 10000.000      .000      .001     1.000\r\n";
  EXPECT_EQ(read_file("P2_fact.plt"), expected);
}

TEST_F(PlotFactorFile, AnExistingPlotFileIsOverwritten) {
  // Longer than the new content, so any old bytes left behind would show in the size.
  write_file("P4_fact.plt", std::string(1000, 'x'));
  SCALE_STAT(fixture("plot_monthly_stats.txt"), 1, 4, 30, 1);
  // One row: 5 columns, 16 times 10, and CR LF make 167 bytes.
  EXPECT_EQ(read_file("P4_fact.plt").size(), 167u);
}

TEST_F(PlotFactorFile, StatisticsFileEndingEarlyEndsTheRunNamingFileAndLine) {
  const std::vector<std::string> lines = lines_of(read_file(fixture("plot_daily_stats.txt")));
  struct Row {
    int kept_lines;
    std::string message;
  };
  const Row rows[] = {
      {0, "line 1: the statistics file ends where the first rule is still needed"},
      {6, "line 7: the statistics file ends where the annual moment row of variable 2"},
      {21,
       "line 22: the statistics file ends where the cross-correlation row of variables 1 and 2"},
      {27, "line 28: the statistics file ends where the maximum row of variable 2"},
      {-28, "line 29: the statistics file ends where the maximum row of variable 2"},
  };
  for (const Row& row : rows) {
    const std::string path = directory_ / "short.txt";
    // A negative count keeps that many lines, the last one cut in the middle of its values.
    std::vector<std::string> kept(lines.begin(), lines.begin() + std::abs(row.kept_lines));
    if (row.kept_lines < 0) kept.back().resize(60);
    write_file(path, joined(kept, kept.size()));
    EXPECT_RUN_ENDS(SCALE_STAT(path, 2, 1, 30, 0), "short\\.txt, " + row.message)
        << row.kept_lines << " lines kept";
    // A run that ends on bad input must not leave a plot file behind.
    EXPECT_FALSE(exists("P1_fact.plt"));
  }
}

TEST_F(PlotFactorFile, ValueOfTheWrongKindEndsTheRunNamingFileAndLine) {
  const std::vector<std::string> lines = lines_of(read_file(fixture("plot_daily_stats.txt")));
  struct Row {
    // Counted from 1 as in the message, hence the - 1 when indexing.
    std::size_t line;
    std::string from;
    std::string to;
    std::string message;
  };
  const Row rows[] = {
      {7, "0.05", "NA",
       "line 7: expected a number for the annual moment row of variable 2, "
       "found \"NA\""},
      {9, "    1", "  1.0", "line 9: expected a number for the seasonal moment row of variable 1"},
      {25, "3000", "3OOO", "line 25: expected a number for the minimum row of variable 2"},

  };
  for (const Row& row : rows) {
    // A fresh copy for each row, so that only one fault is present at a time.
    std::vector<std::string> changed = lines;
    std::string& line = changed[row.line - 1];
    // Replaces the first occurrence; the text must be in the line, since replace throws when given
    // the position of a failed find.
    line.replace(line.find(row.from), row.from.size(), row.to);
    const std::string path = directory_ / "bad.txt";
    write_file(path, joined(changed, changed.size()));
    EXPECT_RUN_ENDS(SCALE_STAT(path, 2, 1, 30, 0), "bad\\.txt, " + row.message);
    EXPECT_FALSE(exists("P1_fact.plt"));
  }
  // A row cut short before the last value it needs holds no number there.
  std::vector<std::string> changed = lines;
  // Column 40 lies inside the third value field (35 to 46), so the fourth, columns 47 to 58, has
  // no text at all.
  changed[6].resize(40);
  const std::string path = directory_ / "bad.txt";
  write_file(path, joined(changed, changed.size()));
  EXPECT_RUN_ENDS(SCALE_STAT(path, 2, 1, 30, 0),
                  "bad\\.txt, line 7: expected a number for the annual moment row of variable 2, "
                  "found \"\"");
}

TEST_F(PlotFactorFile, MissingStatisticsFileOrTooSmallExtentEndsTheRun) {
  EXPECT_RUN_ENDS(SCALE_STAT(directory_ / "none.txt", 2, 1, 30, 0), "none\\.txt");
  // An extent of 1 cannot hold the two variables, so the run ends although the file itself is
  // good.
  EXPECT_RUN_ENDS(SCALE_STAT(fixture("plot_daily_stats.txt"), 2, 1, 1, 0), "plot factor columns");
}

}  // namespace
