#include "report/side_days.h"

#include <gtest/gtest.h>

#include "report/report_test_fixture.h"

namespace {

// Two years of an own calendar (January 3 days, February 0, March 2; the other months none) on
// the observed side and the standard calendar on the model side: slots run through the years in
// calendar order, each variable's values side by side with the others'.
TEST(SideDays, SlotsInTimeOrderPerVariable) {
  report_test::Fixture f;
  f.nvar = 2;
  f.nyears_obs = 2;
  f.own_calendar({3, 0, 2});
  f.calendar_switch(1) = 0;
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 3; ++m) {
      for (int d = 1; d <= 3; ++d) {
        f.observed(1, y, m, d) = 100.0f * y + 10.0f * m + d;
        f.observed(2, y, m, d) = -(100.0f * y + 10.0f * m + d);
      }
    }
  }
  SideDays observed;
  lay_out_days(f.call(), Side::observed, observed);
  EXPECT_EQ(observed.n_slots, 10);
  const int starts[2][3] = {{1, 4, 4}, {6, 9, 9}};
  const int lengths[3] = {3, 0, 2};
  for (int y = 1; y <= 2; ++y) {
    for (int m = 1; m <= 3; ++m) {
      EXPECT_EQ(observed.month_start(y, m), starts[y - 1][m - 1]) << y << " " << m;
      EXPECT_EQ(observed.month_days(y, m), lengths[m - 1]) << y << " " << m;
    }
  }
  const float slots[] = {111, 112, 113, 131, 132, 211, 212, 213, 231, 232};
  const float* first = day_column(observed, 1);
  const float* second = day_column(observed, 2);
  for (int t = 1; t <= 10; ++t) {
    EXPECT_EQ(first[t - 1], slots[t - 1]) << t;
    EXPECT_EQ(second[t - 1], -slots[t - 1]) << t;
  }

  // Year index 1 after the base year 1999 is 2000, a leap year: 366 slots, December from 336.
  SideDays modelled;
  lay_out_days(f.call(), Side::modelled, modelled);
  EXPECT_EQ(modelled.n_slots, 366);
  EXPECT_EQ(modelled.month_start(1, 12), 336);
  EXPECT_EQ(modelled.month_days(1, 2), 29);
}

}  // namespace
