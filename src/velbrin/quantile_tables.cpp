#include "velbrin/quantile_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/calendar.h"

namespace velbrin {

Array<float, 4> cdf_model_cal("cdf_model_cal");
Array<float, 4> cdf_working("cdf_working");
Array<float, 4> cdf_obs("cdf_obs");

namespace {

// The dates of one calendar day's moving window over all years, in sample order. The window is
// the same for every variable, so it is shifted once per calendar day and reused.
IntVector window_year("window_year", {max_window_values});
IntVector window_month("window_month", {max_window_values});
IntVector window_day("window_day", {max_window_values});
Array<long, 1> window_offset("window_offset", {max_window_values});

// Consecutive calendar days share most of their window days. The window of a day, as sorted
// offsets, is compared with the previous day's; when few days differ, each variable's sorted
// sample is the previous day's with the values of the days that left removed and those of the
// days that came merged in, the same array a full sort gives.
Array<long, 1> day_keys("day_keys", {max_window_values});
Array<long, 1> previous_keys("previous_keys", {max_window_values});
Array<long, 1> removed_offset("removed_offset", {max_window_values});
Array<long, 1> added_offset("added_offset", {max_window_values});
RealVector removed_values("removed_values", {max_window_values});
RealVector added_values("added_values", {max_window_values});

// Scratch of the radix sort: the keys of a sample and the keys after each pass.
constexpr int radix_capacity = max_window_values;
Array<std::uint32_t, 1> radix_keys("radix_keys", {radix_capacity});
Array<std::uint32_t, 1> radix_passed("radix_passed", {radix_capacity});
Array<int, 1> radix_start("radix_start", {257});

// Key whose ascending order is the descending order of the value: negative values keep their
// bits, non-negative ones have the lower 31 bits inverted (+0 comes just before -0).
std::uint32_t descending_key(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x80000000u) != 0 ? bits : ~bits & 0x7FFFFFFFu;
}

float value_of_key(std::uint32_t key) {
  const std::uint32_t bits = (key & 0x80000000u) != 0 ? key : ~key & 0x7FFFFFFFu;
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Any sort that yields the non-increasing order fills the same sample as the exchange sort. Long
// samples (a calendar day's window over many years) go through a least-significant-digit radix
// sort of the keys above, four passes of 8 bits; short ones through std::sort. The sort works on
// the contiguous storage of ranges whose bounds it checks first.
void sort_descending(RealVector& sample, int n) {
  if (n <= 1) return;
  sample.check(1, n);
  float* values = &sample(1);
  if (n < 256 || n > radix_capacity) {
    std::sort(values, values + n, std::greater<float>());
    return;
  }
  std::uint32_t* from = radix_keys.data();
  std::uint32_t* to = radix_passed.data();
  for (int k = 0; k < n; ++k) from[k] = descending_key(values[k]);
  for (int shift = 0; shift < 32; shift += 8) {
    // start[digit + 1] counts the keys of digit; then start[digit] is the first place of its run.
    radix_start.fill(0);
    int* start = radix_start.data();
    for (int k = 0; k < n; ++k) ++start[((from[k] >> shift) & 0xFFu) + 1];
    for (int digit = 1; digit <= 256; ++digit) start[digit] += start[digit - 1];
    for (int k = 0; k < n; ++k) to[start[(from[k] >> shift) & 0xFFu]++] = from[k];
    std::swap(from, to);
  }
  for (int k = 0; k < n; ++k) values[k] = value_of_key(from[k]);
}

// Forms in sample(1..n) the sorted sample of a day from the sorted sample previous(1..n_previous)
// of the day before, the sorted values removed(1..n_removed) of the days that left the window and
// added(1..n_added) of those that came in. Returns false (sample unusable) when the removed
// values are not all found, which a consistent input never gives.
bool merge_window(const float* previous, int n_previous, const float* removed, int n_removed,
                  const float* added, int n_added, float* sample, int n) {
  int kept = 0, r = 0, a = 0, out = 0;
  for (; kept < n_previous; ++kept) {
    const float value = previous[kept];
    if (r < n_removed && value == removed[r]) {
      ++r;
      continue;
    }
    while (a < n_added && added[a] > value) {
      if (out == n) return false;
      sample[out++] = added[a++];
    }
    if (out == n) return false;
    sample[out++] = value;
  }
  while (a < n_added) {
    if (out == n) return false;
    sample[out++] = added[a++];
  }
  return r == n_removed && out == n;
}

// Number of calendar days of month m in the data set's calendar (February has 29 in the
// standard calendar; the leap-year rule is applied per year while the window is collected).
int calendar_days(int month, int data_set, const IntVector& calendar_switch,
                  const IntMatrix& month_length_table, const IntVector& days_in_month) {
  int length =
      calendar_switch(data_set) != 0 ? month_length_table(month, data_set) : days_in_month(month);
  if (length > max_days) {
    fail("month " + std::to_string(month) + " of data set " + std::to_string(data_set) + " has " +
         std::to_string(length) + " days, more than " + std::to_string(max_days));
  }
  return length;
}

// Collects the window dates of calendar day (m, d) into window_year/month/day; returns their
// number. With store false only counts them.
int collect_window(int month, int day, int window_half_width, const IntVector& days_in_month,
                   int nyears, int base_year, int months_per_year, int data_set,
                   const IntVector& calendar_switch, const IntMatrix& month_length_table,
                   bool store) {
  int n = 0;
  for (int y = 1; y <= nyears; ++y) {
    if (month == 2 && calendar_switch(data_set) == 0) {
      int february = 0;
      DAYCOUNT(base_year, y, february);
      if (february < day) continue;
    }
    for (int j = day - window_half_width; j <= day + window_half_width; ++j) {
      int year_index = y;
      int shifted_month = month;
      int shifted_day = j;
      int end_flag = 0;
      if (j < 1) {
        DAY_NEG(year_index, shifted_month, shifted_day, months_per_year, base_year, data_set,
                calendar_switch, month_length_table, 0, days_in_month, max_months, end_flag);
      } else {
        DAY_POS(year_index, shifted_month, shifted_day, months_per_year, base_year, data_set,
                calendar_switch, month_length_table, days_in_month, nyears, max_months, end_flag);
      }
      if (end_flag == 1) continue;
      ++n;
      if (n > max_window_values) {
        fail("the moving-window sample of month " + std::to_string(month) + ", day " +
             std::to_string(day) + " holds more than " + std::to_string(max_window_values) +
             " values");
      }
      if (store) {
        window_year(n) = year_index;
        window_month(n) = shifted_month;
        window_day(n) = shifted_day;
      }
    }
  }
  return n;
}

}  // namespace

void CDFSMOOTH(const DataArray& series, IntMatrix& sample_size, int window_half_width, int nvar,
               const IntVector& days_in_month, int nyears, int base_year, int months_per_year,
               int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
               int selector) {
  if (nvar > max_vars) fail("more than " + std::to_string(max_vars) + " variables");
  if (nyears > max_years) fail("more than " + std::to_string(max_years) + " years");
  if (months_per_year > max_months) fail("more than " + std::to_string(max_months) + " months");
  if (data_set < 1 || data_set > n_data_sets) fail("data set " + std::to_string(data_set));

  Array<float, 4>* table = nullptr;
  if (selector == QuantileTable::model_cal) table = &cdf_model_cal;
  if (selector == QuantileTable::working) table = &cdf_working;
  if (selector == QuantileTable::obs) table = &cdf_obs;

  // Size the table from the longest sample of this fill; it only grows, so alternating periods
  // of different lengths do not reallocate it.
  int longest = 0;
  for (int m = 1; m <= months_per_year; ++m) {
    int length = calendar_days(m, data_set, calendar_switch, month_length_table, days_in_month);
    for (int d = 1; d <= length; ++d) {
      longest = std::max(longest, collect_window(m, d, window_half_width, days_in_month, nyears,
                                                 base_year, months_per_year, data_set,
                                                 calendar_switch, month_length_table, false));
    }
  }
  if (table != nullptr) {
    if (table->upper(1) < longest || table->upper(2) < nvar || table->upper(3) < months_per_year) {
      table->resize({std::max(longest, table->upper(1)), std::max(nvar, table->upper(2)),
                     std::max(months_per_year, table->upper(3)), max_days});
    } else {
      table->fill(0.0f);
    }
  }

  int n_previous = 0;
  int previous_month = 0, previous_day = 0;
  for (int m = 1; m <= months_per_year; ++m) {
    int length = calendar_days(m, data_set, calendar_switch, month_length_table, days_in_month);
    for (int d = 1; d <= length; ++d) {
      int n = collect_window(m, d, window_half_width, days_in_month, nyears, base_year,
                             months_per_year, data_set, calendar_switch, month_length_table, true);
      if (nvar >= 1) series.check(1, nvar);
      // Where each window day's values start; the variables of a day are adjacent. Taking the
      // element of variable 1 checks the date against the series' bounds.
      const float* values = series.data();
      for (int k = 1; k <= n; ++k) {
        window_offset(k) = &series(1, window_year(k), window_month(k), window_day(k)) - values;
        day_keys(k) = window_offset(k);
      }
      if (n >= 1) std::sort(&day_keys(1), &day_keys(1) + n);

      // The window days that left and came in since the previous calendar day, as multisets.
      int n_removed = 0, n_added = 0;
      bool incremental = false;
      if (table != nullptr && previous_month != 0 && n >= 1) {
        int i = 1, j = 1;
        while (i <= n_previous || j <= n) {
          if (j > n || (i <= n_previous && previous_keys(i) < day_keys(j))) {
            removed_offset(++n_removed) = previous_keys(i++);
          } else if (i > n_previous || day_keys(j) < previous_keys(i)) {
            added_offset(++n_added) = day_keys(j++);
          } else {
            ++i;
            ++j;
          }
        }
        incremental = 4 * (n_removed + n_added) <= n;
      }

      if (n >= 1) work_x.check(1, n);
      for (int v = 1; v <= nvar; ++v) {
        float* sample = n >= 1 ? &work_x(1) : nullptr;
        bool merged = false;
        if (incremental) {
          for (int k = 1; k <= n_removed; ++k)
            removed_values(k) = values[removed_offset(k) + (v - 1)];
          for (int k = 1; k <= n_added; ++k) added_values(k) = values[added_offset(k) + (v - 1)];
          sort_descending(removed_values, n_removed);
          sort_descending(added_values, n_added);
          table->check(1, n_previous);
          merged = merge_window(&(*table)(1, v, previous_month, previous_day), n_previous,
                                n_removed >= 1 ? &removed_values(1) : nullptr, n_removed,
                                n_added >= 1 ? &added_values(1) : nullptr, n_added, sample, n);
        }
        if (!merged) {
          for (int k = 1; k <= n; ++k) sample[k - 1] = values[window_offset(k) + (v - 1)];
          sort_descending(work_x, n);
        }
        if (table != nullptr && n >= 1) {
          table->check(1, n);
          std::copy(sample, sample + n, &(*table)(1, v, m, d));
        }
      }
      sample_size(m, d) = n;
      for (int k = 1; k <= n; ++k) previous_keys(k) = day_keys(k);
      n_previous = n;
      previous_month = m;
      previous_day = d;
    }
  }
}

void CDFMS(const Array<float, 3>& aggregates, int nvar, int nyears, Array<float, 3>& sorted,
           int count, int var_extent, int year_extent, int extent) {
  if (nvar > var_extent || nyears > year_extent || count > extent) {
    fail("CDFMS: " + std::to_string(nvar) + " variables, " + std::to_string(nyears) + " years or " +
         std::to_string(count) + " months or seasons exceed the capacity");
  }
  RealVector sample("CDFMS sample", {std::max(year_extent, 1)});
  for (int v = 1; v <= nvar; ++v) {
    for (int j = 1; j <= count; ++j) {
      for (int y = 1; y <= nyears; ++y) sample(y) = aggregates(v, y, j);
      sort_descending(sample, nyears);
      for (int r = 1; r <= nyears; ++r) sorted(v, j, r) = sample(r);
    }
  }
}

void CDFY(const RealMatrix& series, int nvar, int nyears, RealMatrix& sorted, int var_extent,
          int year_extent) {
  if (nvar > var_extent || nyears > year_extent) {
    fail("CDFY: " + std::to_string(nvar) + " variables or " + std::to_string(nyears) +
         " years exceed the capacity");
  }
  RealVector sample("CDFY sample", {std::max(year_extent, 1)});
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) sample(y) = series(v, y);
    sort_descending(sample, nyears);
    for (int r = 1; r <= nyears; ++r) sorted(v, r) = sample(r);
  }
}

}  // namespace velbrin
