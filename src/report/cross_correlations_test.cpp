#include "report/cross_correlations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/array.h"
#include "common/dimension.h"
#include "common/temp.h"
#include "report/report_tables.h"
#include "report/report_test_fixture.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

constexpr float missing = -999.0f;

using SmallCall = report_test::TwoDayMonths;

// Pearson correlation in double precision, the definition the tables are checked against.
float pearson(const std::vector<double>& x, const std::vector<double>& y) {
  const double n = static_cast<double>(x.size());
  double mx = 0.0, my = 0.0;
  for (std::size_t k = 0; k < x.size(); ++k) mx += x[k] / n, my += y[k] / n;
  double sxy = 0.0, sxx = 0.0, syy = 0.0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sxy += (x[k] - mx) * (y[k] - my);
    sxx += (x[k] - mx) * (x[k] - mx);
    syy += (y[k] - my) * (y[k] - my);
  }
  return static_cast<float>(sxy / std::sqrt(sxx * syy));
}

void fill_month(DataArray& data, int v, int y, int m, float value) {
  for (int d = 1; d <= 2; ++d) data(v, y, m, d) = value;
}

void fill_year(DataArray& data, int v, int y, float value) {
  for (int m = 1; m <= 12; ++m) fill_month(data, v, y, m, value);
}

void clear_tables() {
  for (RealMatrix* table :
       {&cross_observed_daily, &cross_modelled_daily, &lagcross_observed_daily,
        &lagcross_modelled_daily, &cross_observed_monthly, &cross_modelled_monthly,
        &lagcross_observed_monthly, &lagcross_modelled_monthly, &cross_observed_seasonal,
        &cross_modelled_seasonal, &lagcross_observed_seasonal, &lagcross_modelled_seasonal,
        &cross_observed_annual, &cross_modelled_annual, &lagcross_observed_annual,
        &lagcross_modelled_annual}) {
    table->fill(7.0f);
  }
}

// The series a = 1, 1, 2, 4 and b = 1, 2, 4, 3 at four time steps: b at each step is a at the
// next one (and a and b agree at the first), so a at a step against b at the previous one (the
// first step paired with itself) is a perfect correlation: lagcross(1, 2) = 1. The other
// direction pairs b = 1, 2, 4, 3 with a = 1, 1, 1, 2: Sxy = 0.5, Sxx = 5, Syy = 0.75, r =
// 0.5 / sqrt(3.75). Lag 0: Sxy = 3, Sxx = 6, Syy = 5, r = 3 / sqrt(30).
const float a_series[] = {1.0f, 1.0f, 2.0f, 4.0f};
const float b_series[] = {1.0f, 2.0f, 4.0f, 3.0f};
const float lag0_r = static_cast<float>(3.0 / std::sqrt(30.0));
const float lag_ab_r = 1.0f;
const float lag_ba_r = static_cast<float>(0.5 / std::sqrt(3.75));

TEST(DailyCrossCorrelations, LagDirectionAndJointValidDays) {
  SmallCall s;
  // Joint valid days: January 1, February 2, June 1, December 2. On January 2 only variable 1 is
  // valid: that day enters no pair, and February 2 pairs with January 1.
  const int months[] = {1, 2, 6, 12};
  const int days[] = {1, 2, 1, 2};
  for (int k = 0; k < 4; ++k) {
    s.observed(1, 1, months[k], days[k]) = a_series[k];
    s.observed(2, 1, months[k], days[k]) = b_series[k];
    // The model side holds the two series the other way round.
    s.model(1, 1, months[k], days[k]) = b_series[k];
    s.model(2, 1, months[k], days[k]) = a_series[k];
  }
  s.observed(1, 1, 1, 2) = 100.0f;
  s.model(2, 1, 3, 1) = -50.0f;
  clear_tables();

  cross_correlations(s.call(), 1);

  EXPECT_FLOAT_EQ(cross_observed_daily(1, 2), lag0_r);
  EXPECT_FLOAT_EQ(lagcross_observed_daily(1, 2), lag_ab_r);
  EXPECT_FLOAT_EQ(lagcross_observed_daily(2, 1), lag_ba_r);
  EXPECT_FLOAT_EQ(cross_modelled_daily(1, 2), lag0_r);
  EXPECT_FLOAT_EQ(lagcross_modelled_daily(1, 2), lag_ba_r);
  EXPECT_FLOAT_EQ(lagcross_modelled_daily(2, 1), lag_ab_r);
  // Only i < j of the cross table and i != j of the lagged one are set; other scales untouched.
  EXPECT_EQ(cross_observed_daily(2, 1), 7.0f);
  EXPECT_EQ(lagcross_observed_daily(1, 1), 7.0f);
  EXPECT_EQ(cross_observed_monthly(1, 2), 7.0f);
}

TEST(MonthlyCrossCorrelations, MeansAndSumsOverJointValidDaysOnly) {
  SmallCall s;
  s.nyears_obs = 2;
  s.aggregation_switch(2) = 1;  // variable 1 averaged, variable 2 summed
  // January of year 1: both days joint, means 3 and sums 4. March: day 1 has only variable 1
  // (50), so the month's values are day 2's: 1 and 2. May: day 2 has only variable 1: 5 and 6.
  // January of year 2: 2 and 1. Every other month has no joint valid day and is left out.
  s.observed(1, 1, 1, 1) = 2.0f, s.observed(2, 1, 1, 1) = 1.0f;
  s.observed(1, 1, 1, 2) = 4.0f, s.observed(2, 1, 1, 2) = 3.0f;
  s.observed(1, 1, 3, 1) = 50.0f;
  s.observed(1, 1, 3, 2) = 1.0f, s.observed(2, 1, 3, 2) = 2.0f;
  s.observed(1, 1, 5, 1) = 5.0f, s.observed(2, 1, 5, 1) = 6.0f;
  s.observed(1, 1, 5, 2) = 7.0f;
  s.observed(2, 1, 8, 1) = 9.0f;
  s.observed(1, 2, 1, 1) = 2.0f, s.observed(2, 2, 1, 1) = 1.0f;
  clear_tables();

  cross_correlations(s.call(), 2);

  const std::vector<double> a = {3, 1, 5, 2}, b = {4, 2, 6, 1};
  EXPECT_FLOAT_EQ(cross_observed_monthly(1, 2), pearson(a, b));
  EXPECT_FLOAT_EQ(lagcross_observed_monthly(1, 2), pearson(a, {4, 4, 2, 6}));
  EXPECT_FLOAT_EQ(lagcross_observed_monthly(2, 1), pearson(b, {3, 3, 1, 5}));
  // The model side has no valid value at all: an empty pair series gives 0.
  EXPECT_EQ(cross_modelled_monthly(1, 2), 0.0f);
  EXPECT_EQ(lagcross_modelled_monthly(1, 2), 0.0f);
  EXPECT_EQ(lagcross_modelled_monthly(2, 1), 0.0f);
}

TEST(SeasonalCrossCorrelations, SeasonsWithinOneCalendarYear) {
  SmallCall s;
  s.nyears_obs = 2;
  s.nyears_model = 2;
  s.set_seasons({{12, 1, 2}, {6}});
  // Seasons (year 1: DJF, JJA; year 2: DJF, JJA) give a = 1, 1, 2, 4 and b = 1, 2, 4, 3.
  // Year 1's December (3) is averaged with its own January and February (0).
  for (DataArray* data : {&s.observed, &s.model}) {
    fill_month(*data, 1, 1, 1, 0.0f), fill_month(*data, 1, 1, 2, 0.0f);
    fill_month(*data, 1, 1, 12, 3.0f), fill_month(*data, 1, 1, 6, 1.0f);
    fill_month(*data, 1, 2, 1, 2.0f), fill_month(*data, 1, 2, 2, 2.0f);
    fill_month(*data, 1, 2, 12, 2.0f), fill_month(*data, 1, 2, 6, 4.0f);
    for (int m : {1, 2, 12}) fill_month(*data, 2, 1, m, 1.0f), fill_month(*data, 2, 2, m, 4.0f);
    fill_month(*data, 2, 1, 6, 2.0f), fill_month(*data, 2, 2, 6, 3.0f);
    // March is in no season: its values enter no seasonal value.
    fill_month(*data, 1, 1, 3, 100.0f), fill_month(*data, 2, 1, 3, -100.0f);
  }
  clear_tables();

  cross_correlations(s.call(), 3);

  EXPECT_FLOAT_EQ(cross_observed_seasonal(1, 2), lag0_r);
  EXPECT_FLOAT_EQ(lagcross_observed_seasonal(1, 2), lag_ab_r);
  EXPECT_FLOAT_EQ(lagcross_observed_seasonal(2, 1), lag_ba_r);
  EXPECT_FLOAT_EQ(lagcross_modelled_seasonal(2, 1), lag_ba_r);
}

TEST(AnnualCrossCorrelations, FirstYearStartsNoPairAndEmptyYearsAreBridged) {
  SmallCall s;
  s.nyears_obs = 5;
  s.nyears_model = 2;
  // Years 1, 3, 4, 5 have joint valid days: a = 1, 3, 2, 5 and b = 2, 1, 4, 3; year 2 has only
  // variable 1. Lagged (1, 2): a of years 3, 4, 5 against b of years 1, 3, 4: 3, 2, 5 against
  // 2, 1, 4, a perfect correlation. Lagged (2, 1): 1, 4, 3 against 1, 3, 2.
  const float a[] = {1.0f, 0.0f, 3.0f, 2.0f, 5.0f};
  const float b[] = {2.0f, missing, 1.0f, 4.0f, 3.0f};
  for (int y = 1; y <= 5; ++y) {
    fill_year(s.observed, 1, y, a[y - 1]);
    fill_year(s.observed, 2, y, b[y - 1]);
  }
  // Model: two years give a single lagged pair, whose deviations are 0.
  fill_year(s.model, 1, 1, 1.0f), fill_year(s.model, 2, 1, 2.0f);
  fill_year(s.model, 1, 2, 3.0f), fill_year(s.model, 2, 2, 5.0f);
  clear_tables();

  cross_correlations(s.call(), 4);

  EXPECT_FLOAT_EQ(cross_observed_annual(1, 2), pearson({1, 3, 2, 5}, {2, 1, 4, 3}));
  EXPECT_FLOAT_EQ(lagcross_observed_annual(1, 2), 1.0f);
  EXPECT_FLOAT_EQ(lagcross_observed_annual(2, 1), pearson({1, 4, 3}, {1, 3, 2}));
  EXPECT_FLOAT_EQ(cross_modelled_annual(1, 2), 1.0f);
  EXPECT_EQ(lagcross_modelled_annual(1, 2), 0.0f);
  EXPECT_EQ(lagcross_modelled_annual(2, 1), 0.0f);
}

TEST(CrossCorrelations, OneVariableAndMonthlyDataLeaveTablesAlone) {
  SmallCall s;
  s.nvar = 1;
  fill_year(s.observed, 1, 1, 1.0f);
  clear_tables();
  for (int scale = 1; scale <= 4; ++scale) cross_correlations(s.call(), scale);
  EXPECT_EQ(lagcross_observed_monthly(1, 1), 7.0f);
  EXPECT_EQ(cross_observed_annual(1, 1), 7.0f);

  // Monthly data: the daily scale does not run; the monthly scale reads day slot 1 only.
  s.nvar = 2;
  s.data_kind = 1;
  s.nyears_obs = 1;
  for (int m = 1; m <= 4; ++m) {
    s.observed(1, 1, m, 1) = a_series[m - 1];
    s.observed(2, 1, m, 1) = b_series[m - 1];
    s.observed(1, 1, m, 2) = 50.0f * m;
    s.observed(2, 1, m, 2) = -50.0f * m;
  }
  cross_correlations(s.call(), 1);
  EXPECT_EQ(cross_observed_daily(1, 2), 7.0f);
  cross_correlations(s.call(), 2);
  EXPECT_FLOAT_EQ(cross_observed_monthly(1, 2), lag0_r);
  EXPECT_FLOAT_EQ(lagcross_observed_monthly(1, 2), lag_ab_r);
  EXPECT_FLOAT_EQ(lagcross_observed_monthly(2, 1), lag_ba_r);
}

// The procedure as a plain walk, one member and one ordered pair at a time, straight from the
// data array: a time step's sums, the carried value of the lagged series, AVSDCOR of the pairs.
float plain_member(const StatsCall& call, Side side, int time_scale, bool lagged, int i, int j) {
  const DataArray& data = side_data(call, side);
  const int steps = time_scale == 1   ? 0
                    : time_scale == 2 ? 12
                    : time_scale == 3 ? call.nseasons
                                      : 1;
  int n = 0;
  int time_steps = 0;
  float carried = 0.0f;
  auto take = [&](float vi, float vj) {
    ++time_steps;
    if (lagged && time_scale == 4) {
      if (time_steps > 1) {
        ++n;
        work_x(n) = vi;
        work_y(n) = carried;
      }
      carried = vj;
      return;
    }
    ++n;
    work_x(n) = vi;
    if (!lagged) {
      work_y(n) = vj;
      return;
    }
    if (n == 1) carried = vj;
    work_y(n) = carried;
    carried = vj;
  };
  for (int y = 1; y <= side_nyears(call, side); ++y) {
    if (time_scale == 1) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= side_month_length(call, side, y, m); ++d) {
          if (data(i, y, m, d) > call.missing_value && data(j, y, m, d) > call.missing_value) {
            take(data(i, y, m, d), data(j, y, m, d));
          }
        }
      }
      continue;
    }
    for (int step = 1; step <= steps; ++step) {
      float sum_i = 0.0f, sum_j = 0.0f;
      int count = 0;
      for (int m = 1; m <= 12; ++m) {
        const int of_month = time_scale == 2   ? m
                             : time_scale == 3 ? ISEAS(m, call.nseasons, call.months_in_season,
                                                       call.season_months, 6, 13)
                                               : 1;
        if (of_month != step) continue;
        for (int d = 1; d <= side_month_length(call, side, y, m); ++d) {
          const float xi = data(i, y, m, d), xj = data(j, y, m, d);
          if (xi > call.missing_value && xj > call.missing_value) {
            ++count;
            sum_i = static_cast<float>(static_cast<double>(sum_i) + xi);
            sum_j = static_cast<float>(static_cast<double>(sum_j) + xj);
          }
        }
      }
      if (count == 0) continue;
      const float vi = call.aggregation_switch(i) != 0
                           ? sum_i
                           : static_cast<float>(static_cast<double>(sum_i) / count);
      const float vj = call.aggregation_switch(j) != 0
                           ? sum_j
                           : static_cast<float>(static_cast<double>(sum_j) / count);
      take(vi, vj);
    }
  }
  float r = 0.0f, mx = 0.0f, my = 0.0f, sx = 0.0f, sy = 0.0f;
  AVSDCOR(n, r, mx, my, sx, sy);
  return r;
}

TEST(CrossCorrelations, EveryScaleMatchesThePlainWalkBitForBit) {
  SmallCall s;
  s.nvar = 4;
  s.nyears_obs = 4;    // calendar years 1991 to 1994 of the standard calendar
  s.nyears_model = 3;  // an own calendar
  s.calendar_switch.fill(0);
  s.calendar_switch(1) = 1;
  const int own_lengths[] = {31, 30, 31, 30, 31, 30, 31, 31, 30, 31, 30, 29};
  for (int m = 1; m <= 12; ++m) s.month_length_table(m, 1) = own_lengths[m - 1];
  s.aggregation_switch(2) = 1;
  // DJF, MAM with February listed again, and September alone.
  s.set_seasons({{12, 1, 2}, {3, 4, 5, 2}, {9}});
  unsigned seed = 12345u;
  for (DataArray* data : {&s.observed, &s.model}) {
    for (int y = 1; y <= 4; ++y) {
      for (int m = 1; m <= 12; ++m) {
        for (int d = 1; d <= 31; ++d) {
          for (int v = 1; v <= 4; ++v) {
            // Years 1 and 2 without gaps (steps whose joint sums are the variables' own sums),
            // then about one value in three missing; variable 4 missing for all of year 2.
            const unsigned draw = report_test::next_draw(seed);
            const bool valid = (y <= 2 || draw % 3 != 0) && !(v == 4 && y == 2);
            (*data)(v, y, m, d) = valid ? static_cast<float>(draw) / 3000.0f - 5.0f + v : missing;
          }
        }
      }
    }
  }
  const StatsCall call = s.call();
  struct Member {
    RealMatrix& cross;
    RealMatrix& lagcross;
    Side side;
  };
  for (int scale = 1; scale <= 4; ++scale) {
    clear_tables();
    cross_correlations(call, scale);
    const Member members[] = {
        {scale == 1   ? cross_observed_daily
         : scale == 2 ? cross_observed_monthly
         : scale == 3 ? cross_observed_seasonal
                      : cross_observed_annual,
         scale == 1   ? lagcross_observed_daily
         : scale == 2 ? lagcross_observed_monthly
         : scale == 3 ? lagcross_observed_seasonal
                      : lagcross_observed_annual,
         Side::observed},
        {scale == 1   ? cross_modelled_daily
         : scale == 2 ? cross_modelled_monthly
         : scale == 3 ? cross_modelled_seasonal
                      : cross_modelled_annual,
         scale == 1   ? lagcross_modelled_daily
         : scale == 2 ? lagcross_modelled_monthly
         : scale == 3 ? lagcross_modelled_seasonal
                      : lagcross_modelled_annual,
         Side::modelled},
    };
    for (const Member& member : members) {
      for (int i = 1; i <= 4; ++i) {
        for (int j = 1; j <= 4; ++j) {
          if (i == j) continue;
          if (i < j) {
            EXPECT_EQ(member.cross(i, j), plain_member(call, member.side, scale, false, i, j))
                << "scale " << scale << " cross " << i << " " << j;
          }
          EXPECT_EQ(member.lagcross(i, j), plain_member(call, member.side, scale, true, i, j))
              << "scale " << scale << " lagged " << i << " " << j;
        }
      }
    }
  }
}

// Thirty variables fill every vector lane of the daily pairs. The gaps differ per variable (one
// variable is missing on its first days, one on every day), so every pair has its own series; in
// the second variant variables 1 to 3 and 20 to 30 have no gap, so that the rows of those wholly
// valid variables share their sums; in the third no variable has a gap.
TEST(DailyCrossCorrelations, EveryLaneMatchesThePlainWalkBitForBit) {
  for (int variant = 0; variant < 3; ++variant) {
    SmallCall s;
    s.nvar = 30;
    s.nyears_obs = 3;
    s.nyears_model = 2;
    unsigned seed = 54321u;
    auto next = [&seed]() {
      seed = seed * 1103515245u + 12345u;
      return static_cast<float>((seed >> 8) % 100000u) / 997.0f - 40.0f;
    };
    for (DataArray* data : {&s.observed, &s.model}) {
      for (int v = 1; v <= s.nvar; ++v) {
        const bool gaps = variant == 0 || (variant == 1 && v >= 4 && v <= 19);
        int slot = 0;
        for (int y = 1; y <= 3; ++y) {
          for (int m = 1; m <= 12; ++m) {
            for (int d = 1; d <= 2; ++d, ++slot) {
              const float x = next();
              const bool gap = (slot + v) % (v % 5 + 3) == 0 || (v == 7 && slot < 5) || v == 13;
              (*data)(v, y, m, d) = gaps && gap ? missing : x;
            }
          }
        }
      }
    }
    const StatsCall call = s.call();
    clear_tables();

    cross_correlations(call, 1);

    for (int i = 1; i <= s.nvar; ++i) {
      for (int j = i + 1; j <= s.nvar; ++j) {
        for (Side side : {Side::observed, Side::modelled}) {
          const bool observed = side == Side::observed;
          const RealMatrix& cross = observed ? cross_observed_daily : cross_modelled_daily;
          const RealMatrix& lagcross = observed ? lagcross_observed_daily : lagcross_modelled_daily;
          SCOPED_TRACE(::testing::Message() << "variant " << variant << " pair " << i << " " << j
                                            << (observed ? " observed" : " modelled"));
          EXPECT_EQ(cross(i, j), plain_member(call, side, 1, false, i, j));
          EXPECT_EQ(lagcross(i, j), plain_member(call, side, 1, true, i, j));
          EXPECT_EQ(lagcross(j, i), plain_member(call, side, 1, true, j, i));
        }
      }
    }
  }
}

}  // namespace
