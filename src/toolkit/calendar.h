#pragma once
#include "common/array.h"

// The calendar of every data set: February of a calendar year, the standard month lengths, date
// shifts across month and year ends, and the season of a month. No state is kept between calls.

// Sets ndays to 29 when calendar year base_year + year_index is a Gregorian leap year, else 28.
void DAYCOUNT(int base_year, int year_index, int& ndays);

// Fills slots 1 to 12 of days_in_month with 31, 29, 31, 30, ... 31 (February at 29); slot 13 and
// beyond are left alone. month_extent must be at least 12.
void DAY(IntVector& days_in_month, int month_extent);

// Length of month m in year index y of data set data_set (daily data): month_length_table(m,
// data_set) for a data set with its own calendar, else days_in_month(m), February from DAYCOUNT.
int month_length(int month, int year_index, int base_year, int data_set,
                 const IntVector& calendar_switch, const IntMatrix& month_length_table,
                 const IntVector& days_in_month);

// The number of time steps of month `month` in year index `year_index` of a data set's calendar
// walk: 1 for monthly data (data_kind not 0), else month_length() above. A length above max_days
// (possible only in an own month-length table) ends the run naming the setting.
int data_month_length(int data_kind, int month, int year_index, int base_year, int data_set,
                      const IntVector& calendar_switch, const IntMatrix& month_length_table,
                      const IntVector& days_in_month);

// Moves a date whose day has run past the end of its month forward into the right month and year
// of the data set. end_flag becomes 1 (date not valid) when the date lies beyond year nyears.
void DAY_POS(int& year_index, int& month, int& day, int months_per_year, int base_year,
             int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
             const IntVector& days_in_month, int nyears, int month_extent, int& end_flag);

// Moves a date whose day is 0 or less backward into the right month and year of the data set.
// end_flag becomes 1 (date not valid) when the date lies before year 1.
void DAY_NEG(int& year_index, int& month, int& day, int months_per_year, int base_year,
             int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
             int day_offset, const IntVector& days_in_month, int month_extent, int& end_flag);

// The first season 1..nseasons whose months_in_season(s) entries of season_months(s, .) list
// month, or 0 when none does. Reads only.
int ISEAS(int month, int nseasons, const IntVector& months_in_season,
          const IntMatrix& season_months, int season_extent, int month_extent);
