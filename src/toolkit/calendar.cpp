/*
 * Answers calendar questions for data sets whose dates are a 1-based year index, month and day:
 * how long a month is, where a shifted day lands and which season a month belongs to. Month
 * lengths are looked up through month_length, which chooses between a data set's own table and the
 * standard calendar, so the shifts and the day loops agree. DAY has to fill days_in_month before
 * any standard lookup.
 */
#include "toolkit/calendar.h"

#include <string>

#include "common/dimension.h"
#include "common/fail.h"

// Index 1 is the year after base_year. A base of 1899 with index 1 gives 1900, divisible by 100
// but not by 400, so 28 days; 2000 and 2004 give 29. The sum is formed in long long so that it
// cannot overflow.
void DAYCOUNT(int base_year, int year_index, int& ndays) {
  // Truncating remainders, so years before 0 follow the same rule.
  const long long year = static_cast<long long>(base_year) + year_index;
  ndays = 28;
  if (year % 400 == 0) ndays = 29;
  if (year % 100 != 0 && year % 4 == 0) ndays = 29;
}

void DAY(IntVector& days_in_month, int month_extent) {
  // February carries its longest length here; month_length never reads that entry and asks
  // DAYCOUNT instead.
  static const int standard[12] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month_extent < 12) fail("DAY: the month-length table has fewer than 12 slots");
  for (int m = 1; m <= 12; ++m) days_in_month(m) = standard[m - 1];
}

int month_length(int month, int year_index, int base_year, int data_set,
                 const IntVector& calendar_switch, const IntMatrix& month_length_table,
                 const IntVector& days_in_month) {
  // An own calendar is taken as it stands, without any leap-year rule.
  if (calendar_switch(data_set) != 0) return month_length_table(month, data_set);
  if (month == 2) {
    int ndays = 0;
    DAYCOUNT(base_year, year_index, ndays);
    return ndays;
  }
  return days_in_month(month);
}

// Both shifts move by one month per step and stop once the year leaves the data set. Month
// lengths are 1 to max_days (the control file refuses any other own length), so a day shifted by
// a window that the driver keeps within the data's span stays far inside the int range.
void DAY_POS(int& year_index, int& month, int& day, int months_per_year, int base_year,
             int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
             const IntVector& days_in_month, int nyears, int /*month_extent*/, int& end_flag) {
  end_flag = 0;
  // A day already past the end of the data returns with the date untouched. When the loop below
  // runs off the end instead, year_index is left at nyears + 1 and month at 1, so callers must
  // test end_flag before using the date.
  if (year_index == nyears && month == months_per_year &&
      day > month_length(month, year_index, base_year, data_set, calendar_switch,
                         month_length_table, days_in_month)) {
    end_flag = 1;
    return;
  }
  for (;;) {
    const int length = month_length(month, year_index, base_year, data_set, calendar_switch,
                                    month_length_table, days_in_month);
    if (day <= length) return;
    // Takes off the length of the month being left, before stepping on: January 35 becomes
    // February 4.
    day -= length;
    ++month;
    if (month > months_per_year) {
      month = 1;
      ++year_index;
      if (year_index > nyears) {
        end_flag = 1;
        return;
      }
    }
  }
}

void DAY_NEG(int& year_index, int& month, int& day, int months_per_year, int base_year,
             int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
             int day_offset, const IntVector& days_in_month, int /*month_extent*/, int& end_flag) {
  end_flag = 0;
  if (year_index == 1 && month == 1 && day - day_offset < 1) {
    end_flag = 1;
    return;
  }
  // Day 0 is the last day of the month before. The month steps back first and then its own length
  // is added: March -3 in a 28-day February year becomes February 25.
  while (day <= 0) {
    --month;
    if (month < 1) {
      month = months_per_year;
      --year_index;
      if (year_index < 1) {
        end_flag = 1;
        return;
      }
    }
    const int length = month_length(month, year_index, base_year, data_set, calendar_switch,
                                    month_length_table, days_in_month);
    day += length;
  }
}

int ISEAS(int month, int nseasons, const IntVector& months_in_season,
          const IntMatrix& season_months, int /*season_extent*/, int /*month_extent*/) {
  // The first season that lists the month wins. A month in no season gives 0, which is not a valid
  // 1-based season index.
  for (int s = 1; s <= nseasons; ++s) {
    for (int i = 1; i <= months_in_season(s); ++i) {
      if (season_months(s, i) == month) return s;
    }
  }
  return 0;
}

int data_month_length(int data_kind, int month, int year_index, int base_year, int data_set,
                      const IntVector& calendar_switch, const IntMatrix& month_length_table,
                      const IntVector& days_in_month) {
  // Data that are not daily hold one value per month, so a loop over the days runs exactly once.
  if (data_kind != 0) return 1;
  const int length = month_length(month, year_index, base_year, data_set, calendar_switch,
                                  month_length_table, days_in_month);
  // An own table may hold a length beyond the day slots of the data arrays; the run ends here
  // before such a length can be used as an index.
  if (length > max_days) {
    fail("month " + std::to_string(month) + " of data set " + std::to_string(data_set) + " has " +
         std::to_string(length) + " days in the month-length table, above the capacity of " +
         std::to_string(max_days) + " days");
  }
  return length;
}
