#include "toolkit/calendar.h"

#include <gtest/gtest.h>

#include "common/dimension.h"

namespace {

struct Date {
  int year_index, month, day;
};

// A standard-calendar fixture: DAY's table, every data set on the Gregorian rule.
class CalendarTest : public testing::Test {
 protected:
  CalendarTest() {
    DAY(days_in_month, max_months);
    month_length_table.fill(30);
  }

  // Shifts with DAY_POS for a day of at least 1, DAY_NEG otherwise, as the moving window does.
  Date shift(Date date, int base_year, int nyears, int& end_flag, int data_set = 1) {
    if (date.day >= 1) {
      DAY_POS(date.year_index, date.month, date.day, 12, base_year, data_set, calendar_switch,
              month_length_table, days_in_month, nyears, max_months, end_flag);
    } else {
      DAY_NEG(date.year_index, date.month, date.day, 12, base_year, data_set, calendar_switch,
              month_length_table, 0, days_in_month, max_months, end_flag);
    }
    return date;
  }

  void expect_shifts(const char* label, int base_year, int nyears, int data_set,
                     const std::vector<std::pair<Date, Date>>& cases, int expected_flag) {
    for (const auto& [from, to] : cases) {
      int end_flag = -1;
      const Date got = shift(from, base_year, nyears, end_flag, data_set);
      const std::string where = std::string(label) + " from (" + std::to_string(from.year_index) +
                                ", " + std::to_string(from.month) + ", " +
                                std::to_string(from.day) + ")";
      EXPECT_EQ(end_flag, expected_flag) << where;
      EXPECT_EQ(got.year_index, to.year_index) << where;
      EXPECT_EQ(got.month, to.month) << where;
      EXPECT_EQ(got.day, to.day) << where;
    }
  }

  IntVector days_in_month{"days_in_month", {max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
};

TEST(Daycount, GregorianRuleOnTheCalendarYear) {
  struct Row {
    int base_year, year_index, expected;
  } rows[] = {
      {1999, 1, 29}, {1999, 2, 28}, {0, 2000, 29}, {0, 2004, 29}, {0, 1900, 28},
      {0, 2100, 28}, {0, 2001, 28}, {1899, 1, 28}, {2099, 1, 28}, {0, 0, 29},
      {-5, 1, 29},   {-101, 1, 28}, {-401, 1, 29}, {-7, 1, 28},
  };
  for (const Row& row : rows) {
    int ndays = 0;
    DAYCOUNT(row.base_year, row.year_index, ndays);
    EXPECT_EQ(ndays, row.expected) << "year " << row.base_year + row.year_index;
  }
}

TEST(Day, FillsStandardLengthsAndLeavesSlot13) {
  IntVector days("days", {max_months});
  days(13) = 77;
  DAY(days, max_months);
  const int expected[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(days(m), expected[m - 1]) << "month " << m;
  EXPECT_EQ(days(13), 77);
}

TEST_F(CalendarTest, ShiftsAcrossMonthAndYearEnds) {
  // Two years from 1904: year index 1 is the leap year 1904, 2 is 1905.
  expect_shifts("standard", 1903, 2, 1,
                {{{1, 2, 30}, {1, 3, 1}},
                 {{1, 2, 29}, {1, 2, 29}},
                 {{2, 2, 29}, {2, 3, 1}},
                 {{1, 12, 33}, {2, 1, 2}},
                 {{1, 6, 15}, {1, 6, 15}},
                 {{2, 1, 0}, {1, 12, 31}},
                 {{2, 3, -1}, {2, 2, 27}},
                 {{1, 3, 0}, {1, 2, 29}},
                 {{2, 3, -60}, {1, 12, 30}}},
                0);
  // Base year 1904: January and February of 1905 are 59 days.
  expect_shifts("several months", 1904, 2, 1, {{{1, 1, 70}, {1, 3, 11}}}, 0);
}

TEST_F(CalendarTest, DatesOutsideTheDataSetSetEndFlag) {
  // (2, 12, 32) is in the last month of the last year: returned unchanged. (2, 11, 62) runs out
  // of the last year and holds year nyears + 1, month 1 and the remaining day.
  expect_shifts("past the end", 1903, 2, 1,
                {{{2, 12, 32}, {2, 12, 32}}, {{2, 11, 62}, {3, 1, 1}}, {{1, 1, 800}, {3, 1, 69}}},
                1);
  expect_shifts("before the start", 1903, 2, 1, {{{1, 1, 0}, {1, 1, 0}}, {{1, 3, -60}, {0, 12, 0}}},
                1);
}

TEST_F(CalendarTest, February29UnderTheLeapYearRule) {
  // 1900 and 2100 have no February 29; 2000 has one.
  struct Row {
    int base_year;
    Date expected;
  } rows[] = {{1899, {1, 3, 1}}, {1999, {1, 2, 29}}, {2099, {1, 3, 1}}};
  for (const Row& row : rows) {
    int end_flag = -1;
    const Date got = shift({1, 2, 29}, row.base_year, 1, end_flag);
    EXPECT_EQ(end_flag, 0);
    EXPECT_EQ(got.month, row.expected.month) << row.base_year + 1;
    EXPECT_EQ(got.day, row.expected.day) << row.base_year + 1;
    // March 0 goes back to the last day of that February.
    const Date back = shift({1, 3, 0}, row.base_year, 1, end_flag);
    EXPECT_EQ(back.day, row.expected.month == 2 ? 29 : 28) << row.base_year + 1;
  }
}

TEST_F(CalendarTest, OwnCalendarIgnoresTheLeapYearRule) {
  calendar_switch(2) = 1;  // data set 2 on 30-day months, 1904 a leap year notwithstanding
  expect_shifts("own 360-day", 1903, 3, 2,
                {{{1, 2, 31}, {1, 3, 1}},
                 {{2, 2, 31}, {2, 3, 1}},
                 {{1, 2, 30}, {1, 2, 30}},
                 {{1, 1, 31}, {1, 2, 1}},
                 {{2, 12, 31}, {3, 1, 1}},
                 {{2, 1, 0}, {1, 12, 30}},
                 {{1, 3, 0}, {1, 2, 30}}},
                0);
  // A February of 28 days in an own calendar, in every year.
  month_length_table(2, 2) = 28;
  expect_shifts("own February 28", 1999, 3, 2, {{{1, 2, 29}, {1, 3, 1}}}, 0);
}

TEST(Iseas, FirstSeasonListingTheMonth) {
  IntVector months_in_season("months_in_season", {max_months});
  IntMatrix season_months("season_months", {max_seasons, max_months});
  const int seasons[4][3] = {{12, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9, 10, 11}};
  for (int s = 1; s <= 4; ++s) {
    months_in_season(s) = 3;
    for (int i = 1; i <= 3; ++i) season_months(s, i) = seasons[s - 1][i - 1];
  }
  const int expected[13] = {0, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 1};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(ISEAS(m, 4, months_in_season, season_months, max_seasons, max_months), expected[m])
        << "month " << m;
  }
  EXPECT_EQ(ISEAS(13, 4, months_in_season, season_months, max_seasons, max_months), 0);
  EXPECT_EQ(ISEAS(1, 0, months_in_season, season_months, max_seasons, max_months), 0);
  // Month 7 listed in season 2 as well: the first season wins. Month 6 in none.
  months_in_season(2) = 4;
  season_months(2, 4) = 7;
  season_months(3, 1) = 0;
  EXPECT_EQ(ISEAS(7, 4, months_in_season, season_months, max_seasons, max_months), 2);
  EXPECT_EQ(ISEAS(6, 4, months_in_season, season_months, max_seasons, max_months), 0);
}

}  // namespace
