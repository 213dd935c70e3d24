// Whole statistics files of two tiny fixtures, line by line: two variables over two years, the
// first a threshold variable of means, the second summed, with missing values on both sides and
// seasons that leave most months out; once as monthly data, once as daily data. Every number was
// checked against a plain double-precision calculation of the same statistics (the annual
// skewness of two values is the rounding residue of the skewness sums).
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "common/test_dir.h"
#include "report/plot_factors.h"
#include "report/report_tables.h"
#include "report/report_test_files.h"
#include "report/report_test_fixture.h"
#include "report/stats.h"

namespace {

using report_test::Fixture;
using report_test::missing;
using report_test::read_bytes;

// Two variables over two years, the first a threshold variable (threshold 3), the second summed.
Fixture tiny_variables() {
  // Variables and thresholds common to the monthly and the daily fixture, which add the data. Only
  // variable 1 gets its switch set here, and both golden files show the difference: percentages
  // formed from the data for variable 1, 100.00 on both sides for variable 2.
  Fixture f;
  f.two_variables_two_years();
  f.threshold_switch(1) = 1;
  // A value equal to the threshold counts as reaching it. Of the 24 observed monthly values of
  // variable 1, 19 are 3 or more and 15 are above 3; the golden file has 19 / 24 = 79.167 percent.
  f.threshold(1) = 3.0f;
  f.threshold(2) = 1.0e-8f;
  return f;
}

// Monthly data: data_kind is 1 and each month has its single value at day 1. The numbers are small
// and whole, so that the means, sums and extremes of the golden file can be followed by hand.
Fixture tiny_fixture() {
  Fixture f = tiny_variables();
  f.data_kind = 1;
  // One row per year, January first. The years sum to 52 and 63, and as this variable is averaged,
  // its annual values are 52 / 12 = 4.3333 and 63 / 12 = 5.2500, the observed column of the annual
  // distribution block.
  const float obs1[2][12] = {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8},
                             {9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4}};
  // This variable is summed. Year 1 adds up to 56, less the 8 of June that is taken out below,
  // which gives 48; year 2 gives 47. These are the observed annual maximum and minimum in the
  // golden file.
  const float obs2[2][12] = {{2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5},
                             {9, 0, 4, 5, 2, 3, 5, 3, 6, 0, 2, 8}};
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      f.observed(1, y, m, 1) = obs1[y - 1][m - 1];
      f.observed(2, y, m, 1) = obs2[y - 1][m - 1];
      // The factor 1.5 and the added 1 are exact in float for these values, so the model side
      // brings in no rounding of its own. An annual sum grows by 12: 47 becomes 59, and year 1,
      // complete on the model side, becomes 56 + 12 = 68.
      f.model(1, y, m, 1) = obs1[y - 1][m - 1] * 1.5f;
      f.model(2, y, m, 1) = obs2[y - 1][m - 1] + 1.0f;
    }
  }
  // Set after the loops, which write every month and would overwrite it. June of year 1 drops out
  // of variable 2 on the observed side, leaving 23 monthly values there against 24 in the model,
  // so row 24 of the monthly distribution block has NA for the observed side.
  f.observed(2, 1, 6, 1) = missing;
  // A missing month leaves the divisor of a mean as well as the sum: year 2 of the model has (94.5
  // - 13.5) / 11 = 7.3636. The season of January, February and December gives (10.5 + 6) / 2 =
  // 8.2500, where the observed side has 20 / 3 = 6.6667. In the threshold percentage the month
  // stays among the slots: 21 / 24 = 87.500.
  f.model(1, 2, 1, 1) = missing;
  return f;
}

// The monthly file has no daily moment block and no daily distribution block, and its daily
// columns hold -999.00. The plotting positions are (k - .44) / (count + .12): the first rows have
// .56 / 2.12 = .26415 for 2 years, .56 / 4.12 = .13592 for 4 seasonal values, and .56 / 23.12 =
// .24221E-01 beside .56 / 24.12 = .23217E-01 for the months. Numbers below .1 print with an
// exponent, so a small change of a value can change the look of its column.
const std::vector<std::string> golden = report_test::with_moment_heading({
    "    1       4.3333      6.5000      .00000      .00000      .00000      .00000      .00000    "
    "  .00000      .00000      .00000    ",
    "    2       48.000      68.000      .00000      .00000      .00000      .00000      .00000    "
    "  .00000      .00000      .00000    ",
    " Statistics at Seasonal Level",
    "    1       5.8889      8.2500      .54997      .00000      .71982E-01  .00000     -1.0000    "
    "  .00000     -.26209     -1.1547    ",
    "    2       8.6667      13.667      6.5490      4.4969     -.80870     -.97073      1.0000    "
    "  1.0000     -.35926      .16749    ",
    " Statistics at Monthly Level",
    "    1       4.8696      6.8571      2.5247      3.6323      .10462     -.71915E-01  "
    ".80683E-01 -.73042E-01  .28529      .33314    ",
    "    2       4.3810      5.3913      2.7685      2.8398     -.56865     -.61426     "
    " .21994      .35775      .25714      .16953    ",
    std::string(134, '_'),
    "Var1  Var2            Daily                 Monthly                 Seasonal                 "
    "Annual",
    "                 Observed  Modelled      Observed  Modelled      Observed  Modelled       "
    "Observed Modelled",
    std::string(134, '_'),
    " Cross correlations",
    "    1    2 -999.00     -999.00      .11927      .92784E-01  .78740     -.99015     -1.0000    "
    " -1.0000    ",
    " Minimum values",
    "    1      -999.00     -999.00      1.0000      1.5000      4.0000      6.0000      4.3333    "
    "  6.5000    ",
    "    2      -999.00     -999.00      .00000      1.0000      1.0000      10.000      47.000    "
    "  59.000    ",
    " Maximum values",
    "    1      -999.00     -999.00      9.0000      13.500      6.6667      8.2500      5.2500    "
    "  7.3636    ",
    "    2      -999.00     -999.00      9.0000      10.000      17.000      20.000      48.000    "
    "  68.000    ",
    " Percentage above a given threshold",
    "    1       79.167      87.500    ",
    "    2       100.00      100.00    ",
    " Lagged Cross correlations",
    "    1    2 -999.00     -999.00      .87185E-01 -.17891     -.57316     -.57396      .00000    "
    "  .00000    ",
    "    2    1 -999.00     -999.00      .67070E-01 -.87672E-01 -.47595     -.68599      .00000    "
    "  .00000    ",
    std::string(134, '_'),
    " Sr No         Obs_Prob     Mod_Prob Obs_Value 1 Mod_value 1 Obs_Value 2 Mod_value 2 "
    "Obs_Value",
    "      2      2 Obsvered and modelled years used for Annual empirical PDFs",
    "    1       .26415      .26415      4.3333      6.5000      47.000      59.000    ",
    "    2       .73585      .73585      5.2500      7.3636      48.000      68.000    ",
    " Empirical PDFs at seasonal time scale",
    "    1       .13592      .13592      4.0000      6.0000      1.0000      10.000    ",
    "    2       .37864      .37864      5.5000      8.2500      8.0000      11.000    ",
    "    3       .62136      .62136      5.5000      8.2500      14.000      17.000    ",
    "    4       .86408      .86408      6.6667      8.2500      17.000      20.000    ",
    " Empirical PDFs at monthly time scale",
    "    1       .24221E-01  .23217E-01  1.0000      1.5000      .00000      1.0000    ",
    "    2       .67474E-01  .64677E-01  1.0000      1.5000      .00000      1.0000    ",
    "    3       .11073      .10614      2.0000      3.0000      1.0000      2.0000    ",
    "    4       .15398      .14760      2.0000      3.0000      1.0000      2.0000    ",
    "    5       .19723      .18905      2.0000      3.0000      2.0000      3.0000    ",
    "    6       .24048      .23051      3.0000      4.5000      2.0000      3.0000    ",
    "    7       .28374      .27197      3.0000      4.5000      2.0000      3.0000    ",
    "    8       .32699      .31343      3.0000      4.5000      2.0000      3.0000    ",
    "    9       .37024      .35489      3.0000      4.5000      2.0000      3.0000    ",
    "   10       .41349      .39635      4.0000      6.0000      3.0000      4.0000    ",
    "   11       .45675      .43781      4.0000      6.0000      3.0000      4.0000    ",
    "   12       .50000      .47927      4.0000      6.0000      4.0000      5.0000    ",
    "   13       .54325      .52073      5.0000      7.5000      4.0000      5.0000    ",
    "   14       .58651      .56219      5.0000      7.5000      5.0000      6.0000    ",
    "   15       .62976      .60365      5.0000      7.5000      5.0000      6.0000    ",
    "   16       .67301      .64511      6.0000      9.0000      5.0000      6.0000    ",
    "   17       .71626      .68657      6.0000      9.0000      6.0000      7.0000    ",
    "   18       .75952      .72803      6.0000      9.0000      7.0000      8.0000    ",
    "   19       .80277      .76949      7.0000      10.500      8.0000      9.0000    ",
    "   20       .84602      .81095      8.0000      12.000      8.0000      9.0000    ",
    "   21       .88927      .85240      8.0000      12.000      8.0000      9.0000    ",
    "   22       .93253      .89386      9.0000      13.500      8.0000      9.0000    ",
    "   23       .97578      .93532      9.0000      13.500      9.0000      9.0000    ",
    "   24          NA       .97678         NA       .00000         NA       10.000    ",
});

// Runs STATS on the fixture and compares its file with the golden lines.
void expect_golden(const Fixture& f, const std::vector<std::string>& golden) {
  // The parameter golden hides the constant of the same name, so inside this function the name
  // means the lines passed in, those of the daily fixture too.
  const TestDir dir("report_stats_golden");
  const std::string path = dir / "stats.txt";
  // Runs the fixture as the calibration period (1) with 12 months a year. STATS closes the file
  // before it returns, so it can be read right away.
  STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
        f.nyears_model, f.missing_value, path, f.nseasons, f.data_kind, f.months_in_season,
        f.season_months, 12, f.calendar_switch, f.month_length_table, f.aggregation_switch, 1,
        f.threshold, f.threshold_switch);
  // The complete expected file: each golden line with its CR LF, the last one too.
  std::string expected;
  for (const std::string& line : golden) expected += line + "\r\n";
  const std::string actual = read_bytes(path);
  std::vector<std::string> lines;
  // Splits at CR LF and steps over the two characters. For "a", CR LF, "b" the first round ends at
  // 1 and goes on at 3; the second finds no further CR LF, takes the rest as a line and leaves the
  // loop. An empty file gives no line.
  for (std::size_t start = 0; start < actual.size();) {
    std::size_t end = actual.find("\r\n", start);
    if (end == std::string::npos) end = actual.size();
    lines.push_back(actual.substr(start, end - start));
    start = end + 2;
  }
  // The differing line first, then the whole file byte for byte (CR LF endings included).
  for (std::size_t k = 0; k < lines.size() && k < golden.size(); ++k) {
    // Stops at the shorter of the two lists, so a file that breaks off early still reports its
    // differing lines by number and is then caught by the count below.
    EXPECT_EQ(lines[k], golden[k]) << "line " << k + 1;
  }
  EXPECT_EQ(lines.size(), golden.size());
  // Covers what the split cannot show: a last line without its CR LF gives the same list of lines,
  // but not the same bytes.
  EXPECT_EQ(actual, expected);
}

// Covers the monthly path through STATS, from one value per month to the annual, seasonal and
// monthly tables and their distribution blocks.
TEST(StatsGolden, TinyMonthlyFixture) { expect_golden(tiny_fixture(), golden); }

// The plot factor file read back from the whole statistics file of the monthly fixture: the
// averages of its observed and model means, SDs, minima and maxima (annual, seasonal, monthly),
// the daily positions left at 1.0 for monthly data. Variable 1: means 5.4167, 7.0694, 5.8634;
// SDs 0, .27499, 3.0785; minima 5.4167, 5.0, 1.25; maxima 6.3068, 7.4583, 11.25. Variable 2:
// means 58, 11.167, 4.8862; SDs 0, 5.523, 2.8042; minima 53, 5.5, .5; maxima 58, 18.5, 9.5. The
// months without a valid value (June of year 1 observed, January of year 2 modelled) are left
// out.
TEST(StatsGolden, PlotFactorsOfTheMonthlyFileReadBack) {
  // The test changes the working directory of the whole process, because SCALE_STAT writes its
  // file there under a fixed name. The order matters: remember the old directory, change, write,
  // read the plot file by its bare name, change back.
  const TestDir directory("report_stats_golden");
  char here[4096];
  // Without the old directory there would be no way back, so the test ends here before anything
  // has been changed.
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  ASSERT_EQ(chdir(directory.path().c_str()), 0);
  const Fixture f = tiny_fixture();
  // This path is used after the change of directory, so it has to be absolute; a relative one
  // would be looked up inside the new directory.
  const std::string path = directory / "stats.txt";
  // SCALE_STAT takes its averages from the text of the statistics file, so STATS has to have
  // written and closed it first.
  STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
        f.nyears_model, f.missing_value, path, f.nseasons, f.data_kind, f.months_in_season,
        f.season_months, 12, f.calendar_switch, f.month_length_table, f.aggregation_switch, 1,
        f.threshold, f.threshold_switch);
  // The 20 blanks check that trailing blanks are not taken as part of the file name. The 2 is the
  // file number and leads to the name P2_fact.plt; 30 is the variable capacity, not the number of
  // variables.
  SCALE_STAT(path + std::string(20, ' '), f.nvar, 2, 30, f.data_kind);
  const std::string plot = read_bytes("P2_fact.plt");
  // Goes back before the comparison, so that a difference in the text cannot leave later tests in
  // the wrong directory.
  ASSERT_EQ(chdir(here), 0);
  // Each row has four groups of four factors: means, SDs, minima and maxima, each annual,
  // seasonal, monthly and daily. A factor is the power of ten that brings the average to between 1
  // and 10: .27499 takes 10, 11.25 takes .1 and 5.4167 takes 1. An SD average of 0 has the factor
  // 1.000. For variable 2 the minima 53, 5.5 and .5 give .100, 1.000 and 10.000.
  const std::string expected =
      "    1     1.000     1.000     1.000     1.000     1.000    10.000     1.000     1.000"
      "     1.000     1.000     1.000     1.000     1.000     1.000      .100     1.000\r\n"
      "    2      .100      .100     1.000     1.000     1.000     1.000     1.000     1.000"
      "      .100     1.000    10.000     1.000      .100      .100     1.000     1.000\r\n";
  EXPECT_EQ(plot, expected);
}

// Daily data of two variables over two years of an own calendar of two days a month, the first a
// threshold variable of means, the second summed; one missing day on each side.
Fixture tiny_daily_fixture() {
  // data_kind is left as the fixture has it, for daily data, unlike in tiny_fixture(). With two
  // days in each of twelve months a side has 2 * 12 * 2 = 48 day slots, few enough for the golden
  // text to list each rank of the daily distribution.
  Fixture f = tiny_variables();
  f.own_calendar({2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2});
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 2; ++d) {
        // The remainders spread the days over 0 to 10 for this variable and over .5 to 6.5 for the
        // next, without a table of data. The first day of year 1 has (7 + 3 + 5) % 11 = 4 and (2 +
        // 5 + 3) % 7 + .5 = 3.5. Many days share a value, so the sorted columns contain long runs
        // of ties.
        const float x1 = static_cast<float>((7 * y + 3 * m + 5 * d) % 11);
        const float x2 = static_cast<float>((2 * y + 5 * m + 3 * d) % 7) + 0.5f;
        f.observed(1, y, m, d) = x1;
        f.observed(2, y, m, d) = x2;
        f.model(1, y, m, d) = x1 * 1.5f;
        f.model(2, y, m, d) = x2 + 1.0f;
      }
    }
  }
  // Written after the loops, which would overwrite it. The day held .5, so the sum of year 1 falls
  // from 87 to 86.5. June keeps its second day, and its sum of 3.5 is the smallest observed
  // monthly value of variable 2.
  f.observed(2, 1, 6, 1) = missing;
  // The day held 5 * 1.5 = 7.5. January of year 2 is left with its first day, whose value is 0,
  // hence the monthly model minimum of .00000. The season of January, February and December
  // averages its other five days, 24 / 5 = 4.8000, where the observed side has 21 / 6 = 3.5000.
  f.model(1, 2, 1, 2) = missing;
  return f;
}

// Beyond the blocks of the monthly file, this one has the daily moment block, real numbers in the
// daily columns and the daily distribution block at the end. One missing day does not remove its
// month, so both sides have 24 monthly values and equal positions, .56 / 24.12 = .23217E-01. The
// daily counts do differ, 47 and 48: the first positions are .56 / 47.12 = .11885E-01 and .56 /
// 48.12 = .11638E-01, and row 48 has NA for the observed side. The percentages are 35 / 48 =
// 72.917 and 38 / 48 = 79.167.
const std::vector<std::string> golden_daily = report_test::with_moment_heading({
    "    1       5.1250      7.6875      .00000      .00000      .00000      .00000      .00000    "
    "  .00000      .61391E-11  .67136E-11",
    "    2       86.500      111.00      .00000      .00000      .00000      .00000      .00000    "
    "  .00000      .00000      .00000    ",
    " Statistics at Seasonal Level",
    "    1       4.1667      6.1000      .77280      1.2995     -.47661     -.45772     -1.0000    "
    " -1.0000      .47084E-01 -.45003E-01",
    "    2       14.833      19.667      5.1045      5.9067     -.99985     -.99855      1.0000    "
    "  1.0000      .18385E-01  .24192E-01",
    " Statistics at Monthly Level",
    "    1       4.8913      7.1739      1.6283      2.7784     -.52659     -.47103      .52197    "
    "  .50669     -.41826E-01 -.56871    ",
    "    2       7.0652      9.0870      1.9466      1.9091     -.55115     -.56963      .39227    "
    "  .41236     -.87788E-01 -.26060E-01",
    " Statistics at Daily Level",
    "    1       4.9574      7.4348      3.2021      4.8551     -.23272     -.21195     -.17949    "
    " -.25112     -.11506E-02 -.30803E-03",
    "    2       3.7391      4.6702      1.9358      1.9713     -.34334     -.35123     -.21438    "
    " -.23674     -.54145E-01 -.34257E-01",
    std::string(134, '_'),
    "Var1  Var2            Daily                 Monthly                 Seasonal                 "
    "Annual",
    "                 Observed  Modelled      Observed  Modelled      Observed  Modelled       "
    "Observed Modelled",
    std::string(134, '_'),
    " Cross correlations",
    "    1    2  .21055      .17377      .58284      .55435      .42751      .21179      1.0000    "
    "  1.0000    ",
    " Minimum values",
    "    1       .00000      .00000      2.5000      .00000      3.5000      4.8000      4.7917    "
    "  7.1739    ",
    "    2       .50000      1.5000      3.5000      6.0000      10.500      15.000      86.000    "
    "  110.00    ",
    " Maximum values",
    "    1       10.000      15.000      7.5000      11.250      5.6667      8.5000      5.1250    "
    "  7.6875    ",
    "    2       6.5000      7.5000      10.000      12.000      24.000      30.000      86.500    "
    "  111.00    ",
    " Percentage above a given threshold",
    "    1       72.917      79.167    ",
    "    2       100.00      100.00    ",
    " Lagged Cross correlations",
    "    1    2  .16877      .20639     -.38438     -.37972      .23697      .61824      .00000    "
    "  .00000    ",
    "    2    1 -.21082     -.29064     -.44841     -.52613     -.15084      .22852      .00000    "
    "  .00000    ",
    std::string(134, '_'),
    " Sr No         Obs_Prob     Mod_Prob Obs_Value 1 Mod_value 1 Obs_Value 2 Mod_value 2 "
    "Obs_Value",
    "      2      2 Obsvered and modelled years used for Annual empirical PDFs",
    "    1       .26415      .26415      4.7917      7.1739      86.000      110.00    ",
    "    2       .73585      .73585      5.1250      7.6875      86.500      111.00    ",
    " Empirical PDFs at seasonal time scale",
    "    1       .13592      .13592      3.5000      4.8000      10.500      15.000    ",
    "    2       .37864      .37864      3.7500      5.6250      12.000      16.000    ",
    "    3       .62136      .62136      5.2500      7.8750      22.000      28.000    ",
    "    4       .86408      .86408      5.6667      8.5000      24.000      30.000    ",
    " Empirical PDFs at monthly time scale",
    "    1       .23217E-01  .23217E-01  2.5000      .00000      3.5000      6.0000    ",
    "    2       .64677E-01  .64677E-01  2.5000      3.7500      4.0000      6.0000    ",
    "    3       .10614      .10614      2.5000      3.7500      5.0000      7.0000    ",
    "    4       .14760      .14760      3.0000      4.5000      5.0000      7.0000    ",
    "    5       .18905      .18905      3.0000      4.5000      5.0000      7.0000    ",
    "    6       .23051      .23051      3.5000      5.2500      5.0000      7.0000    ",
    "    7       .27197      .27197      3.5000      5.2500      6.0000      8.0000    ",
    "    8       .31343      .31343      4.0000      6.0000      6.0000      8.0000    ",
    "    9       .35489      .35489      4.0000      6.0000      6.0000      8.0000    ",
    "   10       .39635      .39635      4.5000      6.7500      6.0000      8.0000    ",
    "   11       .43781      .43781      4.5000      6.7500      7.0000      9.0000    ",
    "   12       .47927      .47927      5.0000      7.5000      7.0000      9.0000    ",
    "   13       .52073      .52073      5.0000      7.5000      7.0000      9.0000    ",
    "   14       .56219      .56219      5.5000      8.2500      8.0000      10.000    ",
    "   15       .60365      .60365      5.5000      8.2500      8.0000      10.000    ",
    "   16       .64511      .64511      6.0000      9.0000      8.0000      10.000    ",
    "   17       .68657      .68657      6.0000      9.0000      9.0000      11.000    ",
    "   18       .72803      .72803      6.5000      9.7500      9.0000      11.000    ",
    "   19       .76949      .76949      6.5000      9.7500      9.0000      11.000    ",
    "   20       .81095      .81095      6.5000      9.7500      9.0000      11.000    ",
    "   21       .85240      .85240      7.0000      10.500      10.000      12.000    ",
    "   22       .89386      .89386      7.0000      10.500      10.000      12.000    ",
    "   23       .93532      .93532      7.5000      11.250      10.000      12.000    ",
    "   24       .97678      .97678      7.5000      11.250      10.000      12.000    ",
    "          47        48  no of data points for empirical PDFs at daily time scale",
    "    1       .11885E-01  .11638E-01  .00000      .00000      .50000      1.5000    ",
    "    2       .33107E-01  .32419E-01  .00000      .00000      .50000      1.5000    ",
    "    3       .54329E-01  .53200E-01  .00000      .00000      .50000      1.5000    ",
    "    4       .75552E-01  .73982E-01  .00000      .00000      .50000      1.5000    ",
    "    5       .96774E-01  .94763E-01  .00000      .00000      .50000      1.5000    ",
    "    6       .11800      .11554      1.0000      1.5000      1.5000      1.5000    ",
    "    7       .13922      .13633      1.0000      1.5000      1.5000      2.5000    ",
    "    8       .16044      .15711      1.0000      1.5000      1.5000      2.5000    ",
    "    9       .18166      .17789      1.0000      1.5000      1.5000      2.5000    ",
    "   10       .20289      .19867      2.0000      3.0000      1.5000      2.5000    ",
    "   11       .22411      .21945      2.0000      3.0000      1.5000      2.5000    ",
    "   12       .24533      .24023      2.0000      3.0000      1.5000      2.5000    ",
    "   13       .26655      .26101      2.0000      3.0000      2.5000      2.5000    ",
    "   14       .28778      .28180      3.0000      4.5000      2.5000      3.5000    ",
    "   15       .30900      .30258      3.0000      4.5000      2.5000      3.5000    ",
    "   16       .33022      .32336      3.0000      4.5000      2.5000      3.5000    ",
    "   17       .35144      .34414      3.0000      4.5000      2.5000      3.5000    ",
    "   18       .37267      .36492      4.0000      6.0000      2.5000      3.5000    ",
    "   19       .39389      .38570      4.0000      6.0000      2.5000      3.5000    ",
    "   20       .41511      .40648      4.0000      6.0000      3.5000      3.5000    ",
    "   21       .43633      .42727      4.0000      6.0000      3.5000      4.5000    ",
    "   22       .45756      .44805      4.0000      6.0000      3.5000      4.5000    ",
    "   23       .47878      .46883      5.0000      7.5000      3.5000      4.5000    ",
    "   24       .50000      .48961      5.0000      7.5000      3.5000      4.5000    ",
    "   25       .52122      .51039      5.0000      7.5000      3.5000      4.5000    ",
    "   26       .54244      .53117      5.0000      7.5000      4.5000      4.5000    ",
    "   27       .56367      .55195      5.0000      9.0000      4.5000      5.5000    ",
    "   28       .58489      .57273      6.0000      9.0000      4.5000      5.5000    ",
    "   29       .60611      .59352      6.0000      9.0000      4.5000      5.5000    ",
    "   30       .62733      .61430      6.0000      9.0000      4.5000      5.5000    ",
    "   31       .64856      .63508      6.0000      10.500      4.5000      5.5000    ",
    "   32       .66978      .65586      7.0000      10.500      4.5000      5.5000    ",
    "   33       .69100      .67664      7.0000      10.500      4.5000      5.5000    ",
    "   34       .71222      .69742      7.0000      10.500      5.5000      5.5000    ",
    "   35       .73345      .71820      7.0000      12.000      5.5000      6.5000    ",
    "   36       .75467      .73899      8.0000      12.000      5.5000      6.5000    ",
    "   37       .77589      .75977      8.0000      12.000      5.5000      6.5000    ",
    "   38       .79711      .78055      8.0000      12.000      5.5000      6.5000    ",
    "   39       .81834      .80133      8.0000      13.500      5.5000      6.5000    ",
    "   40       .83956      .82211      9.0000      13.500      6.5000      6.5000    ",
    "   41       .86078      .84289      9.0000      13.500      6.5000      7.5000    ",
    "   42       .88200      .86367      9.0000      13.500      6.5000      7.5000    ",
    "   43       .90323      .88446      9.0000      13.500      6.5000      7.5000    ",
    "   44       .92445      .90524      9.0000      15.000      6.5000      7.5000    ",
    "   45       .94567      .92602      10.000      15.000      6.5000      7.5000    ",
    "   46       .96689      .94680      10.000      15.000      6.5000      7.5000    ",
    "   47       .98812      .96758      10.000      15.000      6.5000      7.5000    ",
    "   48          NA       .98836         NA       .00000         NA       7.5000    ",
});

// Covers the daily path through STATS: months, seasons and years formed from days under an own
// calendar, and the daily blocks that the monthly test cannot reach.
TEST(StatsGolden, TinyDailyFixture) { expect_golden(tiny_daily_fixture(), golden_daily); }

}  // namespace
