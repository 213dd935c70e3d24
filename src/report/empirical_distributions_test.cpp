#include "report/empirical_distributions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/array.h"
#include "common/dimension.h"
#include "common/expect_run_ends.h"
#include "common/temp.h"
#include "common/test_dir.h"
#include "common/text_file.h"
#include "report/report_tables.h"
#include "report/report_test_fixture.h"
#include "report/stats_file.h"
#include "toolkit/calendar.h"

namespace {

constexpr float missing = -999.0f;

// One variable, its missing-data marker "NA".
struct SmallCall : report_test::TwoDayMonths {
  SmallCall() {
    nvar = 1;
    for (int v = 1; v <= max_vars; ++v) na_marker(v) = "NA";
  }
};

// Sets variable v of year y to value on every day slot of the two-day months.
void fill_year(DataArray& data, int v, int y, float value) {
  for (int m = 1; m <= 12; ++m) {
    for (int d = 1; d <= 2; ++d) data(v, y, m, d) = value;
  }
}

std::vector<float> column(const RealMatrix& table, int v, int rows) {
  std::vector<float> values;
  for (int k = 1; k <= rows; ++k) values.push_back(table(k, v));
  return values;
}

TEST(Rank, SortsTheLeadingValuesOnlyTiesIncluded) {
  RealVector x("x", {6});
  const float values[] = {3.0f, 1.0f, 2.0f, 1.0f, -1.0f, 0.5f};
  for (int k = 1; k <= 6; ++k) x(k) = values[k - 1];
  RANK(x, 4, 6);
  std::vector<float> sorted;
  for (int k = 1; k <= 6; ++k) sorted.push_back(x(k));
  EXPECT_EQ(sorted, (std::vector<float>{1.0f, 1.0f, 2.0f, 3.0f, -1.0f, 0.5f}));
  RANK(x, 1, 6);
  RANK(x, 0, 6);
  EXPECT_EQ(x(1), 1.0f);
  EXPECT_RUN_ENDS(RANK(x, 7, 6), "RANK");
}

// Long samples go through the key sort: negative and positive values, both zeros, ties,
// subnormal and huge values and a value range that leaves some digits the same for every key.
// The result must be the ascending order std::sort gives (-0.0 and +0.0 compare equal).
TEST(Rank, LongSamplesInAscendingOrder) {
  const std::vector<std::vector<float>> extras = {
      {0.0f, -0.0f, 1.0e-40f, -1.0e-40f, 3.0e38f, -3.0e38f, 5.0f, 5.0f, -5.0f},
      {},
  };
  for (int variant = 0; variant < 2; ++variant) {
    const int n = 54900;
    RealVector x("x", {n + 1});
    unsigned seed = 777u + variant;
    std::vector<float> expected;
    for (int k = 1; k <= n; ++k) {
      seed = seed * 1103515245u + 12345u;
      // Variant 1 keeps every value in [1, 2): the high digits of all keys agree.
      const float value =
          variant == 0 ? static_cast<float>(static_cast<int>(seed >> 8) % 20001 - 10000) / 7.0f
                       : 1.0f + static_cast<float>((seed >> 9) % 4096) / 4096.0f;
      x(k) = value;
    }
    for (std::size_t e = 0; e < extras[variant].size(); ++e)
      x(static_cast<int>(e) * 97 + 1) = extras[variant][e];
    x(n + 1) = -123.0f;
    for (int k = 1; k <= n; ++k) expected.push_back(x(k));
    std::sort(expected.begin(), expected.end());
    RANK(x, n, n + 1);
    for (int k = 1; k <= n; ++k) ASSERT_EQ(x(k), expected[static_cast<std::size_t>(k - 1)]) << k;
    EXPECT_EQ(x(n + 1), -123.0f);
  }
}

TEST(DailySamples, StoredSortedPerSideAfterClearing) {
  pdf_observed_daily.fill(9.0f);
  pdf_modelled_daily.fill(9.0f);
  clear_daily_samples();
  RealVector sample("sample", {max_series});
  sample(1) = 3.0f, sample(2) = 1.0f, sample(3) = 2.0f;
  store_daily_sample(Side::observed, 2, sample, 3);
  sample(1) = 5.0f, sample(2) = 4.0f;
  store_daily_sample(Side::modelled, 2, sample, 2);
  EXPECT_EQ(column(pdf_observed_daily, 2, 4), (std::vector<float>{1.0f, 2.0f, 3.0f, 0.0f}));
  EXPECT_EQ(column(pdf_modelled_daily, 2, 3), (std::vector<float>{4.0f, 5.0f, 0.0f}));
  EXPECT_EQ(pdf_observed_daily(1, 1), 0.0f);
}

TEST(AggregateSamples, AnnualMeansAndSumsLeaveOutYearsWithoutValidValues) {
  SmallCall s;
  s.nvar = 2;
  s.nyears_obs = 3;
  s.nyears_model = 2;
  s.aggregation_switch(2) = 1;
  // Variable 1, mean: year 1 has 22 days of 4.0, one of 16.0 and one missing; year 2 nothing
  // valid; year 3 all 2.0. Model: 5.0 in both years (a tie).
  fill_year(s.observed, 1, 1, 4.0f);
  s.observed(1, 1, 1, 1) = missing;
  s.observed(1, 1, 1, 2) = 16.0f;
  fill_year(s.observed, 1, 3, 2.0f);
  fill_year(s.model, 1, 1, 5.0f);
  fill_year(s.model, 1, 2, 5.0f);
  // Variable 2, sum: 24 days of 1.0, 24 of 0.5, one valid day of 3.0; model only year 2.
  fill_year(s.observed, 2, 1, 1.0f);
  fill_year(s.observed, 2, 2, 0.5f);
  s.observed(2, 3, 7, 2) = 3.0f;
  fill_year(s.model, 2, 2, 7.0f);
  pdf_observed.fill(99.0f);
  pdf_modelled.fill(99.0f);
  var_number.fill(0);

  pdf_samples(s.call(), 4);

  EXPECT_EQ(column(pdf_observed, 1, 3),
            (std::vector<float>{2.0f, static_cast<float>(104.0 / 23.0), 0.0f}));
  EXPECT_EQ(column(pdf_modelled, 1, 3), (std::vector<float>{5.0f, 5.0f, 0.0f}));
  EXPECT_EQ(column(pdf_observed, 2, 4), (std::vector<float>{3.0f, 12.0f, 24.0f, 0.0f}));
  EXPECT_EQ(column(pdf_modelled, 2, 2), (std::vector<float>{168.0f, 0.0f}));
  // The counts are those of the last variable, nvar.
  EXPECT_EQ(pdf_count_observed, 3);
  EXPECT_EQ(pdf_count_modelled, 1);
  EXPECT_EQ(var_number(1), 1);
  EXPECT_EQ(var_number(2), 2);
  EXPECT_EQ(var_number(3), 0);
}

TEST(AggregateSamples, SeasonsPoolTheirMonthsWithinOneCalendarYear) {
  SmallCall s;
  s.nyears_obs = 2;
  s.nyears_model = 2;
  // Season 1 lists December, January and February; season 2 February (already taken by season
  // 1) and June. Other months are in no season.
  s.set_seasons({{12, 1, 2}, {2, 6}});
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 12; ++m) {
      for (int d = 1; d <= 2; ++d) {
        s.observed(1, y, m, d) = static_cast<float>(100 * y + m);
        s.model(1, y, m, d) = static_cast<float>(100 * y + m);
      }
    }
  }
  s.model(1, 2, 6, 1) = missing;
  s.model(1, 2, 6, 2) = missing;

  pdf_samples(s.call(), 3);
  // Season 1 of year y: mean of 100y + 1, 100y + 2, 100y + 12 = 100y + 5; season 2: 100y + 6.
  EXPECT_EQ(column(pdf_observed, 1, 5), (std::vector<float>{105.0f, 106.0f, 205.0f, 206.0f, 0.0f}));
  EXPECT_EQ(column(pdf_modelled, 1, 4), (std::vector<float>{105.0f, 106.0f, 205.0f, 0.0f}));
  EXPECT_EQ(pdf_count_observed, 4);
  EXPECT_EQ(pdf_count_modelled, 3);

  s.nseasons = 0;
  pdf_samples(s.call(), 3);
  EXPECT_EQ(pdf_count_observed, 0);
  EXPECT_EQ(pdf_count_modelled, 0);
  EXPECT_EQ(pdf_observed(1, 1), 0.0f);
}

TEST(AggregateSamples, MonthsOfDailyAndOfMonthlyData) {
  SmallCall s;
  s.aggregation_switch(1) = 0;
  for (int m = 1; m <= 12; ++m) {
    s.observed(1, 1, m, 1) = static_cast<float>(m);
    s.observed(1, 1, m, 2) = static_cast<float>(m) + 0.5f;
  }
  s.observed(1, 1, 3, 2) = missing;  // March: one valid day enters with its own value
  s.observed(1, 1, 5, 1) = missing;  // May: no valid day, left out
  s.observed(1, 1, 5, 2) = missing;
  fill_year(s.model, 1, 1, 1.0f);

  pdf_samples(s.call(), 2);
  EXPECT_EQ(column(pdf_observed, 1, 12),
            (std::vector<float>{1.25f, 2.25f, 3.0f, 4.25f, 6.25f, 7.25f, 8.25f, 9.25f, 10.25f,
                                11.25f, 12.25f, 0.0f}));
  EXPECT_EQ(pdf_count_observed, 11);
  EXPECT_EQ(pdf_count_modelled, 12);

  // Monthly data: day slot 1 only; the value of day slot 2 is never read.
  s.data_kind = 1;
  pdf_samples(s.call(), 2);
  EXPECT_EQ(column(pdf_observed, 1, 12),
            (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f,
                                0.0f}));
}

TEST(AggregateSamples, StandardCalendarTakesFebruaryFromTheLeapYearRule) {
  SmallCall s;
  s.calendar_switch.fill(0);
  s.aggregation_switch(1) = 1;
  s.nyears_obs = 2;  // calendar years 1991 and 1992
  for (int y = 1; y <= 2; ++y) {
    for (int d = 1; d <= 29; ++d) s.observed(1, y, 2, d) = 1.0f;
  }
  pdf_samples(s.call(), 2);
  EXPECT_EQ(pdf_count_observed, 2);
  EXPECT_EQ(pdf_observed(1, 1), 28.0f);
  EXPECT_EQ(pdf_observed(2, 1), 29.0f);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AggregateSamples, ThreeObservedAndFiveModelYearsGiveObservedNaRows) {
  SmallCall s;
  s.nyears_obs = 3;
  s.nyears_model = 5;
  const float obs_years[] = {3.0f, 1.0f, 2.0f};
  const float model_years[] = {50.0f, 10.0f, 40.0f, 20.0f, 30.0f};
  for (int y = 1; y <= 3; ++y) fill_year(s.observed, 1, y, obs_years[y - 1]);
  for (int y = 1; y <= 5; ++y) fill_year(s.model, 1, y, model_years[y - 1]);
  pdf_samples(s.call(), 4);
  ASSERT_EQ(pdf_count_observed, 3);
  ASSERT_EQ(pdf_count_modelled, 5);

  const TestDir dir("report_distributions");
  const std::string path = dir / "distributions.txt";
  OutputFile file;
  file.open(path);
  write_pdf_rows(file, 1, pdf_observed, pdf_modelled, pdf_count_observed, pdf_count_modelled);
  file.close();
  const std::string text = read_file(path);
  // Positions (k - 0.44) / (n + 0.12): row 3 gives 0.82051 and 0.50000; row 4's observed
  // position 1.1410 is above 1, so the observed cells read NA.
  const std::string expected =
      "    1       .17949      .10938      1.0000      10.000    \r\n"
      "    2       .50000      .30469      2.0000      20.000    \r\n"
      "    3       .82051      .50000      3.0000      30.000    \r\n"
      "    4          NA       .69531         NA       40.000    \r\n"
      "    5          NA       .89063         NA       50.000    \r\n";
  EXPECT_EQ(text, expected);
}

// The exchange sort: for every i, the smallest of x(i..n) brought to place i.
void exchange_sort(std::vector<float>& x) {
  for (std::size_t i = 0; i + 1 < x.size(); ++i) {
    for (std::size_t j = i + 1; j < x.size(); ++j) {
      if (x[j] < x[i]) std::swap(x[i], x[j]);
    }
  }
}

TEST(AggregateSamples, EveryBlockMatchesThePlainWalkAndExchangeSort) {
  SmallCall s;
  s.nvar = 3;
  s.nyears_obs = 4;
  s.nyears_model = 3;
  s.calendar_switch.fill(0);  // standard calendar, calendar years 1991 to 1994
  s.aggregation_switch(3) = 1;
  s.set_seasons({{12, 1, 2}, {7, 2}});
  unsigned seed = 777u;
  for (DataArray* data : {&s.observed, &s.model}) {
    for (int y = 1; y <= 4; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
          for (int v = 1; v <= 3; ++v) {
            // Most values missing, so that some months and seasons have none; ties are common.
            const unsigned draw = report_test::next_draw(seed);
            (*data)(v, y, m, d) = draw % 8 == 0 ? static_cast<float>(draw % 50) / 4.0f : missing;
          }
        }
      }
    }
  }
  const StatsCall call = s.call();
  for (int scale = 2; scale <= 4; ++scale) {
    pdf_samples(call, scale);
    for (Side side : {Side::observed, Side::modelled}) {
      const DataArray& data = side_data(call, side);
      for (int v = 1; v <= 3; ++v) {
        std::vector<float> sample;
        const int steps = scale == 2 ? 12 : scale == 3 ? 2 : 1;
        for (int y = 1; y <= side_nyears(call, side); ++y) {
          for (int step = 1; step <= steps; ++step) {
            float sum = 0.0f, count = 0.0f;
            for (int m = 1; m <= 12; ++m) {
              const int of_month =
                  scale == 2   ? m
                  : scale == 3 ? ISEAS(m, s.nseasons, s.months_in_season, s.season_months, 6, 13)
                               : 1;
              if (of_month != step) continue;
              for (int d = 1; d <= side_month_length(call, side, y, m); ++d) {
                if (data(v, y, m, d) > missing) {
                  sum = static_cast<float>(static_cast<double>(sum) + data(v, y, m, d));
                  count = static_cast<float>(static_cast<double>(count) + 1.0);
                }
              }
            }
            if (count > 0.0f) {
              sample.push_back(s.aggregation_switch(v) != 0
                                   ? sum
                                   : static_cast<float>(static_cast<double>(sum) / count));
            }
          }
        }
        exchange_sort(sample);
        sample.push_back(0.0f);
        const RealMatrix& table = side == Side::observed ? pdf_observed : pdf_modelled;
        EXPECT_EQ(column(table, v, static_cast<int>(sample.size())), sample)
            << "scale " << scale << " variable " << v;
        if (v == 3) {
          EXPECT_EQ(side == Side::observed ? pdf_count_observed : pdf_count_modelled,
                    static_cast<int>(sample.size()) - 1);
        }
      }
    }
  }
}

}  // namespace
