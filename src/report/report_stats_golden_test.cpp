// A whole statistics file of a tiny fixture, line by line: monthly data of two variables over two
// years, the first a threshold variable of means, the second summed, with missing months on both
// sides and seasons that leave most months out. Every number of it was checked against a plain
// double-precision calculation of the same statistics; the daily columns hold -999.0 because the
// data are monthly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "report/report_tables.h"
#include "report/report_test_fixture.h"
#include "report/stats.h"

namespace {

using report_test::Fixture;
using report_test::missing;

// Returns an empty string when the file cannot be opened, so a report that was not written shows
// up as failed comparisons.
std::string read_bytes(const std::string& path) {
  std::string bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return bytes;
  // An int keeps EOF apart from the byte 0xFF, which a char could confuse with it.
  int c;
  while ((c = std::fgetc(file)) != EOF) bytes += static_cast<char>(c);
  std::fclose(file);
  return bytes;
}

// Builds input small enough to work out by hand. The values are small integers and halves, which
// float holds exactly, so rounding enters with the statistics and not with the data.
Fixture tiny_fixture() {
  Fixture f;
  // Monthly data use day slot 1 alone, which is why the loop below fills no other slot.
  f.data_kind = 1;
  f.nvar = 2;
  f.nyears_obs = 2;
  f.nyears_model = 2;
  f.nseasons = 2;
  // December is pooled with January and February of the same calendar year. Season 1 of year 1
  // therefore averages 3, 1 and 8 for variable 1, giving the observed 4.0000 in the seasonal PDF
  // rows.
  f.months_in_season(1) = 3;
  f.season_months(1, 1) = 12;
  f.season_months(1, 2) = 1;
  f.season_months(1, 3) = 2;
  // Season 2 is June and July; for variable 1 in year 1 that is (9 + 2) / 2 = 5.5.
  f.months_in_season(2) = 2;
  f.season_months(2, 1) = 6;
  f.season_months(2, 2) = 7;
  // Variable 2 is summed, so its annual figures are totals such as 47, while variable 1 shows
  // means such as 52 / 12 = 4.3333.
  f.aggregation_switch(2) = 1;
  f.threshold_switch(1) = 1;
  // A value equal to the threshold counts: 19 of the 24 observed values are 3.0 or more, which
  // gives the 79.167 percent in the golden file. Counting only values above 3.0 would give 15 of
  // 24, or 62.5.
  f.threshold(1) = 3.0f;
  f.threshold(2) = 1.0e-8f;
  const float obs1[2][12] = {{3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8},
                             {9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4}};
  const float obs2[2][12] = {{2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5},
                             {9, 0, 4, 5, 2, 3, 5, 3, 6, 0, 2, 8}};
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      f.observed(1, y, m, 1) = obs1[y - 1][m - 1];
      f.observed(2, y, m, 1) = obs2[y - 1][m - 1];
      // Scaling by 1.5 here and adding 1 below keep the order of the values, so in the PDF rows a
      // modelled value is easily traced to its observed one, as 9 to 13.5 or 8 to 9.
      f.model(1, y, m, 1) = obs1[y - 1][m - 1] * 1.5f;
      f.model(2, y, m, 1) = obs2[y - 1][m - 1] + 1.0f;
    }
  }
  // The gaps must come after the loop, which would otherwise overwrite them. This one removes an
  // 8: the observed sum of year 1 falls from 56 to 48, and season 2 of that year is left with
  // July's 1 alone.
  f.observed(2, 1, 6, 1) = missing;
  // Removes a 13.5. The modelled mean of year 2 is then taken over eleven months, 81 / 11 =
  // 7.3636, and its season 1 over two, (10.5 + 6) / 2 = 8.25.
  f.model(1, 2, 1, 1) = missing;
  return f;
}

// One entry per file line, without its ending; long lines are adjacent literals joined by the
// compiler, so a lost comma would merge two lines. Spelling and trailing blanks count, as the
// comparison is by bytes. PDF positions are (k - 0.44) / (n + 0.12), so the first of two years
// gives 0.56 / 2.12 = .26415. In the monthly rows n is the count of variable 2: 23 observed and 24
// modelled. Row 24 therefore has NA in the observed cells, and .00000 for modelled variable 1,
// which has just 23 values.
const std::vector<std::string> golden = {
    std::string(134, '_'),
    "Variable           Mean                       SD                 LAG1 Correl              "
    "LAG2 Correl            Skewness",
    "               Observed  Modelled      Observed   Modelled      Observed  Modelled    "
    "Observed  Modelled      Observed   Modelled",
    std::string(134, '_'),
    " Statistics at Annual Level  ",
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
    "    1       4.8696     -36.717      2.5247      205.19      .10462     -.54315E-01  "
    ".80683E-01 -.54761E-01  .28529     -4.5850    ",
    "    2       4.0435      5.3913      2.8663      2.8398     -.38275     -.61426     "
    "-.15481E-02  .35775      .28352      .16953    ",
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
    "    1      -999.00     -999.00      1.0000     -999.00      4.0000      6.0000      4.3333    "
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
};

// Runs STATS once on the fixture and compares the file it writes with the golden lines. The
// fixture is const, so its arrays are passed read-only.
TEST(StatsGolden, TinyMonthlyFixture) {
  const Fixture f = tiny_fixture();
  // The process id keeps test processes that run at the same time from writing to the same file.
  const std::string path =
      testing::TempDir() + "report_stats_golden_" + std::to_string(getpid()) + ".txt";
  STATS(f.observed, f.model, f.nvar, f.base_year_obs, f.nyears_obs, f.base_year_model,
        f.nyears_model, f.missing_value, path, f.nseasons, f.data_kind, f.months_in_season,
        f.season_months, 12, f.calendar_switch, f.month_length_table, f.aggregation_switch, 1,
        f.threshold, f.threshold_switch);
  // Each golden line gets its CR LF here, the last one included.
  std::string expected;
  for (const std::string& line : golden) expected += line + "\r\n";
  const std::string actual = read_bytes(path);
  // The content is already in memory, so the file can go before the checks and does not stay
  // behind when they fail.
  std::remove(path.c_str());
  std::vector<std::string> lines;
  // Splits at CR LF; a last line without an ending is still kept, taken up to the end of the text.
  for (std::size_t start = 0; start < actual.size();) {
    std::size_t end = actual.find("\r\n", start);
    if (end == std::string::npos) end = actual.size();
    lines.push_back(actual.substr(start, end - start));
    start = end + 2;
  }
  // The differing line first, then the whole file byte for byte (CR LF endings included).
  for (std::size_t k = 0; k < lines.size() && k < golden.size(); ++k) {
    // EXPECT rather than ASSERT lets one run list all differing lines, numbered from 1 as in an
    // editor.
    EXPECT_EQ(lines[k], golden[k]) << "line " << k + 1;
  }
  // The loop above stops at the shorter list, so surplus or absent lines at the end are caught
  // here.
  EXPECT_EQ(lines.size(), golden.size());
  // Catches what the split hides: a file without its final CR LF gives the same lines and the same
  // count, but not the same bytes.
  EXPECT_EQ(actual, expected);
}

}  // namespace
