/*
 * Works out which calendar days a data set must lend to another and fills the gaps in its
 * statistics. The builders scan month lengths over the years of each data set concerned, then the
 * fill overloads copy one day's cell into the needed days beyond the source's longest month. The
 * copied cell is read from the table itself, so a table must be formed before it is filled.
 */
#include "correction/day_source.h"

#include <algorithm>

#include "common/codes.h"

namespace {

// The longest each month is in any year index 1..nyears of the data set.
void last_days(const CoreSettings& s, int data_set, int base_year, int nyears, IntVector& last) {
  for (int m = 1; m <= s.months_per_year; ++m) {
    for (int y = 1; y <= nyears; ++y) {
      // The old maximum takes part, so two calls on one vector keep the longer month of both model
      // periods.
      last(m) = std::max(last(m), s.month_length(data_set, base_year, y, m));
    }
  }
}

// The source data set's longest and shortest months (0 without years).
void source_days(const CoreSettings& s, int data_set, int base_year, int nyears,
                 DaySource& source) {
  for (int m = 1; m <= s.months_per_year; ++m) {
    for (int y = 1; y <= nyears; ++y) {
      const int length = s.month_length(data_set, base_year, y, m);
      source.last_day(m) = std::max(source.last_day(m), length);
      // Year 1 seeds the minimum, because a starting 0 would win every comparison. February
      // lengths 28, 28, 28, 29 give last_day 29 and common_day 28.
      source.common_day(m) = y == 1 ? length : std::min(source.common_day(m), length);
    }
  }
}

}  // namespace

DaySource observed_day_source(const CoreSettings& s) {
  DaySource source;
  source_days(s, DataSetNumber::obs_cal, s.base_year_obs_cal, s.nyears_obs_cal, source);
  last_days(s, DataSetNumber::model_cal, s.base_year_model_cal, s.nyears_model_cal,
            source.last_needed_day);
  last_days(s, DataSetNumber::model_val, s.base_year_model_val, s.nyears_model_val,
            source.last_needed_day);
  return source;
}

DaySource calibration_day_source(const CoreSettings& s) {
  DaySource source;
  source_days(s, DataSetNumber::model_cal, s.base_year_model_cal, s.nyears_model_cal, source);
  last_days(s, DataSetNumber::model_val, s.base_year_model_val, s.nyears_model_val,
            source.last_needed_day);
  return source;
}

void fill_lacking_days(const DaySource& source, int nvar, Array<float, 3>& table) {
  for (int m = 1; m <= max_months; ++m) {
    if (!source.lacks(m)) continue;
    const int from = source.common_day(m);
    // With last_day 29, common_day 28 and 30 needed, only d = 30 is written, from day 28. The day
    // read never exceeds last_day, so the loop cannot overwrite it.
    for (int d = source.last_day(m) + 1; d <= source.last_needed_day(m); ++d) {
      for (int v = 1; v <= nvar; ++v) table(v, m, d) = table(v, m, from);
    }
  }
}

void fill_lacking_days(const DaySource& source, Array<float, 4>& table) {
  for (int m = 1; m <= max_months; ++m) {
    if (!source.lacks(m)) continue;
    const int from = source.common_day(m);
    for (int d = source.last_day(m) + 1; d <= source.last_needed_day(m); ++d) {
      for (int j = table.lower(4); j <= table.upper(4); ++j) {
        for (int i = table.lower(3); i <= table.upper(3); ++i)
          table(m, d, i, j) = table(m, from, i, j);
      }
    }
  }
}

void fill_lacking_days(const DaySource& source, int nvar, Array<float, 3>& mean,
                       Array<float, 3>& sd, Array<float, 3>& lag1) {
  for (Array<float, 3>* table : {&mean, &sd, &lag1}) fill_lacking_days(source, nvar, *table);
}

void fill_lacking_days(const DaySource& source, Array<float, 4>& coefficient,
                       Array<float, 4>& innovation) {
  for (Array<float, 4>* table : {&coefficient, &innovation}) fill_lacking_days(source, *table);
}
