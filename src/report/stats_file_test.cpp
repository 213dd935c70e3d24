/*
 * Checks the text layout of the statistics file by comparing written lines with golden ones. The
 * tests load the global result tables and counters with values that encode their own cell, run the
 * line writers into a file of a test directory, close it and split its bytes at CR LF. A number
 * taken from a wrong table, side, variable or slot then shows in the differing line. The tables
 * are global and the writer overwrites some of them for monthly data, so the tests set the tables
 * they print before they write.
 */
#include "report/stats_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/test_dir.h"
#include "common/text_file.h"
#include "report/report_tables.h"
#include "report/report_test_files.h"
#include "report/report_test_fixture.h"

namespace {

using report_test::Fixture;
using report_test::read_bytes;

// The lines of a file; every line, the last one too, must end with CR LF, and none holds a lone
// CR or LF.
std::vector<std::string> crlf_lines(const std::string& bytes) {
  // The helper does the splitting; the loop below makes sure that no stray CR or LF is left inside
  // a line. It uses EXPECT because the ASSERT macros of gtest need a function that returns void.
  const std::vector<std::string> lines = report_test::crlf_lines(bytes);
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
  }
  return lines;
}

// Every result table of the writer with a distinct value per cell: moments v + q/10 + s/100
// (quantity q 1..5, side s 1 observed, 2 modelled) plus 10 seasonal, 20 monthly, 30 daily; slots
// other than 1 hold 999 so that a wrong slot shows.
void fill_tables() {
  // The order of this list and of the three after it is the column order of a moment row: mean,
  // SD, lag 1, lag 2, skewness, each observed and then modelled. The loop takes quantity and side
  // from the position alone, so an entry out of place would put its number into the wrong column.
  const std::vector<RealVector*> annual = {
      &mean_observed_annual, &mean_modelled_annual, &sd_observed_annual,   &sd_modelled_annual,
      &lag1_observed_annual, &lag1_modelled_annual, &lag2_observed_annual, &lag2_modelled_annual,
      &skew_observed_annual, &skew_modelled_annual};
  const std::vector<RealVector*> daily = {
      &mean_observed_daily, &mean_modelled_daily, &sd_observed_daily,   &sd_modelled_daily,
      &lag1_observed_daily, &lag1_modelled_daily, &lag2_observed_daily, &lag2_modelled_daily,
      &skew_observed_daily, &skew_modelled_daily};
  const std::vector<RealMatrix*> seasonal = {&mean_observed_seasonal, &mean_modelled_seasonal,
                                             &sd_observed_seasonal,   &sd_modelled_seasonal,
                                             &lag1_observed_seasonal, &lag1_modelled_seasonal,
                                             &lag2_observed_seasonal, &lag2_modelled_seasonal,
                                             &skew_observed_seasonal, &skew_modelled_seasonal};
  const std::vector<RealMatrix*> monthly = {&mean_observed_monthly, &mean_modelled_monthly,
                                            &sd_observed_monthly,   &sd_modelled_monthly,
                                            &lag1_observed_monthly, &lag1_modelled_monthly,
                                            &lag2_observed_monthly, &lag2_modelled_monthly,
                                            &skew_observed_monthly, &skew_modelled_monthly};
  for (int k = 0; k < 10; ++k) {
    // From position to quantity and side: k = 5 gives q = 3 and s = 2, the model table of lag 1.
    // Variable 2 then holds 2 + .3 + .02 = 2.32 at the annual level, and 12.32, 22.32 and 32.32 at
    // the seasonal, monthly and daily levels.
    const int q = k / 2 + 1;
    const int s = k % 2 + 1;
    seasonal[k]->fill(999.0f);
    monthly[k]->fill(999.0f);
    for (int v = 1; v <= max_vars; ++v) {
      const float value = static_cast<float>(v + q / 10.0 + s / 100.0);
      (*annual[k])(v) = value;
      (*seasonal[k])(1, v) = value + 10.0f;
      (*monthly[k])(1, v) = value + 20.0f;
      (*daily[k])(v) = value + 30.0f;
    }
  }
  // Correlations: cell (i, j) of table t (1 to 8, daily observed to annual modelled) holds
  // t / 10 + i / 100 + j / 1000, negative in the lagged tables.
  const std::vector<RealMatrix*> cross = {&cross_observed_daily,    &cross_modelled_daily,
                                          &cross_observed_monthly,  &cross_modelled_monthly,
                                          &cross_observed_seasonal, &cross_modelled_seasonal,
                                          &cross_observed_annual,   &cross_modelled_annual};
  // Must keep the order of the list above it, since one loop fills both from the same t.
  const std::vector<RealMatrix*> lagcross = {
      &lagcross_observed_daily,   &lagcross_modelled_daily,    &lagcross_observed_monthly,
      &lagcross_modelled_monthly, &lagcross_observed_seasonal, &lagcross_modelled_seasonal,
      &lagcross_observed_annual,  &lagcross_modelled_annual};
  for (int t = 0; t < 8; ++t) {
    for (int i = 1; i <= max_vars; ++i) {
      for (int j = 1; j <= max_vars; ++j) {
        // Table 1 holds .1 + .01 + .002 = .112 in cell (1, 2) and .121 in cell (2, 1), so an
        // exchange of row and column shows as well. The diagonal is filled too, although no golden
        // row pairs a variable with itself: the plain correlations list the pairs i < j, the
        // lagged ones both orders of each pair.
        const double value = (t + 1) / 10.0 + i / 100.0 + j / 1000.0;
        (*cross[t])(i, j) = static_cast<float>(value);
        (*lagcross[t])(i, j) = static_cast<float>(-value);
      }
    }
  }
  // Extremes: minima -(t + v / 10), maxima 1000 t + v; slot 2 holds 5555.
  const std::vector<RealMatrix*> minima = {
      &min_observed_daily,    &min_modelled_daily,    &min_observed_monthly, &min_modelled_monthly,
      &min_observed_seasonal, &min_modelled_seasonal, &min_observed_annual,  &min_modelled_annual};
  const std::vector<RealMatrix*> maxima = {
      &max_observed_daily,    &max_modelled_daily,    &max_observed_monthly, &max_modelled_monthly,
      &max_observed_seasonal, &max_modelled_seasonal, &max_observed_annual,  &max_modelled_annual};
  // Here t follows the value columns of an extremes row, daily observed first and annual modelled
  // last. For t = 2, monthly observed, variable 3 gets the minimum -(3 + .3) = -3.3 and the
  // maximum 3000 + 3 = 3003.
  for (int t = 0; t < 8; ++t) {
    minima[t]->fill(5555.0f);
    maxima[t]->fill(5555.0f);
    for (int v = 1; v <= max_vars; ++v) {
      (*minima[t])(1, v) = static_cast<float>(-(t + 1 + v / 10.0));
      (*maxima[t])(1, v) = static_cast<float>(1000 * (t + 1) + v);
    }
  }
  // Cleared first, so that the counters not set below are 0 whatever an earlier test left in them.
  wet_count_observed.fill(0);
  wet_count_modelled.fill(0);
  slot_count_observed.fill(0);
  slot_count_modelled.fill(0);
  // Variable 1: 3 of 8 and 1 of 3 slots; variable 2 no threshold variable; variable 3 has no
  // observed slot and no wet model slot.
  wet_count_observed(1) = 3;
  // 3 / 8 prints as 37.500 and, on the model side, 1 / 3 as 33.333.
  slot_count_observed(1) = 8;
  wet_count_modelled(1) = 1;
  slot_count_modelled(1) = 3;
  // The quotient of these two would be 50 percent. The golden row has 100.00, so it shows that the
  // counters of a variable without a threshold are not used.
  wet_count_observed(2) = 5;
  slot_count_observed(2) = 10;
  // 0 of 5 gives .00000 on the model side. On the observed side both counters stay 0, and the
  // golden row has 100.00 in place of a quotient.
  slot_count_modelled(3) = 5;
}

// The file through the lagged cross-correlations, for three variables of daily data.
const std::vector<std::string> golden_tables = report_test::with_moment_heading({
    "    1       1.1100      1.1200      1.2100      1.2200      1.3100      1.3200      1.4100  "
    "    1.4200      1.5100      1.5200    ",
    "    2       2.1100      2.1200      2.2100      2.2200      2.3100      2.3200      2.4100  "
    "    2.4200      2.5100      2.5200    ",
    "    3       3.1100      3.1200      3.2100      3.2200      3.3100      3.3200      3.4100  "
    "    3.4200      3.5100      3.5200    ",
    " Statistics at Seasonal Level",
    "    1       11.110      11.120      11.210      11.220      11.310      11.320      11.410  "
    "    11.420      11.510      11.520    ",
    "    2       12.110      12.120      12.210      12.220      12.310      12.320      12.410  "
    "    12.420      12.510      12.520    ",
    "    3       13.110      13.120      13.210      13.220      13.310      13.320      13.410  "
    "    13.420      13.510      13.520    ",
    " Statistics at Monthly Level",
    "    1       21.110      21.120      21.210      21.220      21.310      21.320      21.410  "
    "    21.420      21.510      21.520    ",
    "    2       22.110      22.120      22.210      22.220      22.310      22.320      22.410  "
    "    22.420      22.510      22.520    ",
    "    3       23.110      23.120      23.210      23.220      23.310      23.320      23.410  "
    "    23.420      23.510      23.520    ",
    " Statistics at Daily Level",
    "    1       31.110      31.120      31.210      31.220      31.310      31.320      31.410  "
    "    31.420      31.510      31.520    ",
    "    2       32.110      32.120      32.210      32.220      32.310      32.320      32.410  "
    "    32.420      32.510      32.520    ",
    "    3       33.110      33.120      33.210      33.220      33.310      33.320      33.410  "
    "    33.420      33.510      33.520    ",
    std::string(134, '_'),
    "Var1  Var2            Daily                 Monthly                 Seasonal                 "
    "Annual",
    "                 Observed  Modelled      Observed  Modelled      Observed  Modelled       "
    "Observed Modelled",
    std::string(134, '_'),
    " Cross correlations",
    "    1    2  .11200      .21200      .31200      .41200      .51200      .61200    "
    "  .71200      .81200    ",
    "    1    3  .11300      .21300      .31300      .41300      .51300      .61300    "
    "  .71300      .81300    ",
    "    2    3  .12300      .22300      .32300      .42300      .52300      .62300    "
    "  .72300      .82300    ",
    " Minimum values",
    "    1      -1.1000     -2.1000     -3.1000     -4.1000     -5.1000     -6.1000     -7.1000  "
    "   -8.1000    ",
    "    2      -1.2000     -2.2000     -3.2000     -4.2000     -5.2000     -6.2000     -7.2000  "
    "   -8.2000    ",
    "    3      -1.3000     -2.3000     -3.3000     -4.3000     -5.3000     -6.3000     -7.3000  "
    "   -8.3000    ",
    " Maximum values",
    "    1       1001.0      2001.0      3001.0      4001.0      5001.0      6001.0      7001.0  "
    "    8001.0    ",
    "    2       1002.0      2002.0      3002.0      4002.0      5002.0      6002.0      7002.0  "
    "    8002.0    ",
    "    3       1003.0      2003.0      3003.0      4003.0      5003.0      6003.0      7003.0  "
    "    8003.0    ",
    " Percentage above a given threshold",
    "    1       37.500      33.333    ",
    "    2       100.00      100.00    ",
    "    3       100.00      .00000    ",
    " Lagged Cross correlations",
    "    1    2 -.11200     -.21200     -.31200     -.41200     -.51200     -.61200    "
    " -.71200     -.81200    ",
    "    1    3 -.11300     -.21300     -.31300     -.41300     -.51300     -.61300    "
    " -.71300     -.81300    ",
    "    2    1 -.12100     -.22100     -.32100     -.42100     -.52100     -.62100    "
    " -.72100     -.82100    ",
    "    2    3 -.12300     -.22300     -.32300     -.42300     -.52300     -.62300    "
    " -.72300     -.82300    ",
    "    3    1 -.13100     -.23100     -.33100     -.43100     -.53100     -.63100    "
    " -.73100     -.83100    ",
    "    3    2 -.13200     -.23200     -.33200     -.43200     -.53200     -.63200    "
    " -.73200     -.83200    ",
});

// Three variables with the threshold switched on for 1 and 3, to go with the counters of
// fill_tables(). data_kind keeps the fixture's value, which stands for daily data; the monthly
// test sets it to 1.
Fixture three_variables() {
  Fixture f;
  f.nvar = 3;
  f.threshold_switch(1) = 1;
  f.threshold_switch(3) = 1;
  return f;
}

// Compares expected with the lines of actual from index first on. Surplus lines in actual are not
// noticed here, so the callers compare the line counts themselves. The ASSERT leaves this function
// only: the calling test goes on after it.
void expect_lines(const std::vector<std::string>& actual, const std::vector<std::string>& expected,
                  std::size_t first = 0) {
  for (std::size_t k = 0; k < expected.size(); ++k) {
    ASSERT_LT(first + k, actual.size()) << "file ends before line " << first + k + 1;
    EXPECT_EQ(actual[first + k], expected[k]) << "line " << first + k + 1;
  }
}

// Writes the statistics tables of the call into the file at path and gives the file's lines.
std::vector<std::string> written_tables(const Fixture& f, const std::string& path) {
  OutputFile file;
  file.open(path);
  write_statistics_tables(file, f.call());
  // Closed before the bytes are read back, so that the comparison sees the complete output.
  file.close();
  return crlf_lines(read_bytes(path));
}

// Indices into golden_tables, on which the next two tests build: 0 to 4 headings, 5 to 7 annual
// rows, 8 to 11 seasonal, 12 to 15 monthly and 16 to 19 daily block with title, 20 to 23 second
// heading, 24 to 27 cross-correlations, 28 to 31 minima, 32 to 35 maxima, 36 to 39 percentages, 40
// to 46 lagged correlations. A line added to the golden text shifts the numbers after it in those
// tests.
TEST(StatisticsFile, TablesOfThreeVariablesOfDailyData) {
  fill_tables();
  const Fixture f = three_variables();
  const TestDir dir("report_stats_file");
  const std::string path = dir / "tables.txt";
  const std::vector<std::string> lines = written_tables(f, path);
  EXPECT_EQ(lines.size(), golden_tables.size());
  expect_lines(lines, golden_tables);
  // The line lengths that the layout fixes.
  EXPECT_EQ(lines[1].size(), 121u);
  EXPECT_EQ(lines[2].size(), 129u);
  // A row has 10 columns ahead of its values and 12 per value, trailing blanks included: ten
  // moments make 10 + 120 = 130, the eight values of a correlation or extremes row 106, the two
  // percentages 34.
  EXPECT_EQ(lines[5].size(), 130u);
  EXPECT_EQ(lines[21].size(), 99u);
  EXPECT_EQ(lines[22].size(), 107u);
  EXPECT_EQ(lines[25].size(), 106u);
  EXPECT_EQ(lines[29].size(), 106u);
  EXPECT_EQ(lines[38].size(), 34u);
}

// The expected text is derived from the daily golden lines. Writing monthly data leaves -999.0 in
// the daily correlation and extremes tables, which is why a test that prints daily values has to
// call fill_tables() again first.
TEST(StatisticsFile, MonthlyDataHaveNoDailyBlockAndDailyCellsOfMinus999) {
  fill_tables();
  Fixture f = three_variables();
  f.data_kind = 1;
  const TestDir dir("report_stats_file");
  const std::string path = dir / "monthly.txt";
  const std::vector<std::string> lines = written_tables(f, path);

  std::vector<std::string> expected;
  for (std::size_t k = 0; k < golden_tables.size(); ++k) {
    if (k >= 16 && k <= 19) continue;  // the daily moment block
    std::string line = golden_tables[k];
    // The first two value columns of the correlation and extremes rows become -999.0.
    const bool pair_row = k >= 25 && k <= 27;
    const bool lagged_row = k >= 41;
    const bool extremes_row = (k >= 29 && k <= 31) || (k >= 33 && k <= 35);
    if (pair_row || lagged_row || extremes_row) {
      // Columns 10 to 33 are the two 12-character fields of the daily values. The replacement has
      // the same 24 characters, so the other columns stay where they are.
      line.replace(10, 24, " -999.00     -999.00    ");
    }
    expected.push_back(line);
  }
  EXPECT_EQ(lines.size(), expected.size());
  expect_lines(lines, expected);
}

TEST(StatisticsFile, OneVariableHasNoCorrelationTitlesOrRows) {
  fill_tables();
  Fixture f = three_variables();
  f.nvar = 1;
  const TestDir dir("report_stats_file");
  const std::string path = dir / "one.txt";
  const std::vector<std::string> lines = written_tables(f, path);
  std::vector<std::string> expected;
  const std::vector<std::size_t> kept = {0,  1,  2,  3,  4,  5,  8,  9,  12, 13, 16,
                                         17, 20, 21, 22, 23, 28, 29, 32, 33, 36, 37};
  for (std::size_t k : kept) expected.push_back(golden_tables[k]);
  EXPECT_EQ(lines.size(), expected.size());
  expect_lines(lines, expected);
}

TEST(StatisticsFile, DistributionBlocksChooseFullAndNaRows) {
  const TestDir dir("report_stats_file");
  const std::string path = dir / "pdf.txt";
  const int nvar = 3;
  // The heading takes its numbers from var_number and the NA rows their text from na_marker, both
  // global, so they have to be set before the first write.
  for (int v = 1; v <= nvar; ++v) {
    var_number(v) = v;
    na_marker(v) = "NA";
  }
  pdf_observed.fill(0.0f);
  pdf_modelled.fill(0.0f);
  // Row k of variable v holds 10 v + k, negative on the model side: row 2 of variable 3 prints
  // 32.000 and -32.000. Rows from 6 on stay 0.
  for (int k = 1; k <= 5; ++k) {
    for (int v = 1; v <= nvar; ++v) {
      pdf_observed(k, v) = static_cast<float>(10 * v + k);
      pdf_modelled(k, v) = static_cast<float>(-(10 * v + k));
    }
  }
  // These globals feed the annual count line only; write_pdf_rows gets its counts as arguments,
  // here the same 3 and 5.
  pdf_count_observed = 3;
  pdf_count_modelled = 5;
  OutputFile file;
  file.open(path);
  write_pdf_heading(file, nvar);
  write_pdf_annual_count(file);
  // Rows 1 to 3 are full, rows 4 and 5 have no observed value. Row 1 has the positions .56 / 3.12
  // = .17949 and .56 / 5.12 = .10938. In row 4 the observed position would be 3.56 / 3.12, above
  // 1, and NA stands in its place.
  write_pdf_rows(file, nvar, pdf_observed, pdf_modelled, 3, 5);
  write_title(file, "Empirical PDFs at seasonal time scale");
  // The opposite case: row 2 has 1.56 / 2.12 = .73585 on the observed side, and NA for the model
  // with its single value.
  write_pdf_rows(file, nvar, pdf_observed, pdf_modelled, 2, 1);
  write_title(file, "Empirical PDFs at monthly time scale");
  // Counts of 0 give no row at all, so the daily count line follows the title directly.
  write_pdf_rows(file, nvar, pdf_observed, pdf_modelled, 0, 0);
  pdf_count_observed_daily = 10;
  pdf_count_modelled_daily = 10;
  write_pdf_daily_count(file);
  // .56 / 10.12 = .055336 lies below .1 and therefore prints with an exponent, as .55336E-01.
  write_pdf_rows(file, nvar, pdf_observed, pdf_modelled, 10, 10);
  file.close();

  const std::vector<std::string> expected = {
      std::string(134, '_'),
      " Sr No         Obs_Prob     Mod_Prob Obs_Value 1 Mod_value 1 Obs_Value 2 Mod_value 2 "
      "Obs_Value 3 Mod_value 3 Obs_Value",
      "      3      5 Obsvered and modelled years used for Annual empirical PDFs",
      "    1       .17949      .10938      11.000     -11.000      21.000     -21.000      31.000  "
      "   -31.000    ",
      "    2       .50000      .30469      12.000     -12.000      22.000     -22.000      32.000  "
      "   -32.000    ",
      "    3       .82051      .50000      13.000     -13.000      23.000     -23.000      33.000  "
      "   -33.000    ",
      "    4          NA       .69531         NA      -14.000         NA      -24.000         NA   "
      "   -34.000    ",
      "    5          NA       .89063         NA      -15.000         NA      -25.000         NA   "
      "   -35.000    ",
      " Empirical PDFs at seasonal time scale",
      "    1       .26415      .50000      11.000     -11.000      21.000     -21.000      31.000  "
      "   -31.000    ",
      "    2       .73585         NA       12.000         NA       22.000         NA       32.000  "
      "       NA",
      " Empirical PDFs at monthly time scale",
      "          10        10  no of data points for empirical PDFs at daily time scale",
      "    1       .55336E-01  .55336E-01  11.000     -11.000      21.000     -21.000      31.000  "
      "   -31.000    ",
  };
  const std::vector<std::string> lines = crlf_lines(read_bytes(path));
  // The last block writes 10 rows, of which expected lists the first; the other 9 enter only
  // through this count.
  EXPECT_EQ(lines.size(), expected.size() + 9);
  expect_lines(lines, expected);
  EXPECT_EQ(lines[1].size(), 36u + 24 * 3 + 10);
  EXPECT_EQ(lines[2].size(), 73u);
  EXPECT_EQ(lines[3].size(), 34u + 24 * 3);
  EXPECT_EQ(lines[6].size(), 34u + 24 * 3);
  // A row without a model value ends with the marker itself, not with the blanks that follow a
  // number, and is 5 characters shorter than a full row.
  EXPECT_EQ(lines[10].size(), 29u + 24 * 3);
  EXPECT_EQ(lines[12].size(), 80u);
  // Left by the last block: the larger of its two counts.
  EXPECT_EQ(pdf_rows, 10);
}

// The heading line names every variable twice; with fewer than 30 variables the values run out at
// the start of the next group, whose text " Obs_Value" ends the line, and with 30 the line ends
// with the last number.
TEST(StatisticsFile, DistributionHeadingEndsByTheNumberOfVariables) {
  // Expected length and tail of the heading for one number of variables.
  struct Row {
    int nvar;
    std::size_t length;
    std::string end;
  };
  // 36 columns precede the groups, each variable takes 24, and the unfinished group adds the 10
  // characters of " Obs_Value". So 29 variables give 36 + 696 + 10 = 742 and 30 give 36 + 720 =
  // 756.
  const Row rows[] = {
      {1, 36 + 24 + 10, " Obs_Value 1 Mod_value 1 Obs_Value"},
      {29, 36 + 24 * 29 + 10, " Obs_Value29 Mod_value29 Obs_Value"},
      {30, 36 + 24 * 30, " Obs_Value29 Mod_value29 Obs_Value30 Mod_value30"},
  };
  for (int v = 1; v <= 30; ++v) var_number(v) = v;
  for (const Row& row : rows) {
    const TestDir dir("report_stats_file");
    const std::string path = dir / "heading.txt";
    OutputFile file;
    file.open(path);
    write_pdf_heading(file, row.nvar);
    file.close();
    const std::vector<std::string> lines = crlf_lines(read_bytes(path));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(134, '_'));
    EXPECT_EQ(lines[1].size(), row.length) << row.nvar;
    EXPECT_EQ(lines[1].substr(0, 36), " Sr No         Obs_Prob     Mod_Prob");
    // Guards the subtraction below: with a line shorter than the tail, the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(lines[1].size(), row.end.size());
    EXPECT_EQ(lines[1].substr(lines[1].size() - row.end.size()), row.end) << row.nvar;
  }
}

}  // namespace
