#include "velbrin/quantile_tables.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/parallel.h"
#include "toolkit/calendar.h"

namespace velbrin {

namespace {

// Scratch of the radix sort: the keys of a sample and the keys after each pass.
struct SortScratch {
  Array<std::uint32_t, 1> keys{"radix_keys", {max_window_values}};
  Array<std::uint32_t, 1> passed{"radix_passed", {max_window_values}};
  Array<int, 1> count{"radix_counts", {4 * 257}};
};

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

// Whether a sort's result is the same whatever sort gives the non-increasing order: values that
// compare equal are then the same value. Only +0 and -0 compare equal and differ, and NaN compares
// with nothing; a sample holding both zeros, or NaN, keeps the arrangement std::sort gives it.
bool any_sort_agrees(const float* values, int n) {
  bool positive_zero = false, negative_zero = false, unordered = false;
  for (int k = 0; k < n; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &values[k], sizeof bits);
    positive_zero |= bits == 0u;
    negative_zero |= bits == 0x80000000u;
    unordered |= !(values[k] == values[k]);
  }
  return !unordered && !(positive_zero && negative_zero);
}

// Any sort that yields the non-increasing order fills the same sample as the exchange sort. Long
// samples (a calendar day's window over many years) go through a least-significant-digit radix
// sort of the keys above, four passes of 8 bits, which puts +0 before -0; so do short ones in
// which every sort agrees, and the others through std::sort. Passes over a digit that all keys
// share are left out: a stable pass would keep their order. The sort works on the contiguous
// storage of ranges whose bounds it checks first.
void sort_descending(float* values, int n, SortScratch& scratch) {
  if (n <= 1) return;
  if (n > max_window_values || (n < 256 && (n < 16 || !any_sort_agrees(values, n)))) {
    std::sort(values, values + n, std::greater<float>());
    return;
  }
  std::uint32_t* from = scratch.keys.data();
  std::uint32_t* to = scratch.passed.data();
  // count(digit + 1, pass) counts the keys of digit in the pass; summed, count(digit, pass) is
  // then the first place of the digit's run.
  scratch.count.fill(0);
  int* count = scratch.count.data();
  for (int k = 0; k < n; ++k) {
    const std::uint32_t key = descending_key(values[k]);
    from[k] = key;
    for (int pass = 0; pass < 4; ++pass) ++count[pass * 257 + ((key >> (8 * pass)) & 0xFFu) + 1];
  }
  for (int pass = 0; pass < 4; ++pass) {
    int* start = count + pass * 257;
    const int shift = 8 * pass;
    if (start[((from[0] >> shift) & 0xFFu) + 1] == n) continue;
    for (int digit = 1; digit <= 256; ++digit) start[digit] += start[digit - 1];
    for (int k = 0; k < n; ++k) to[start[(from[k] >> shift) & 0xFFu]++] = from[k];
    std::swap(from, to);
  }
  for (int k = 0; k < n; ++k) values[k] = value_of_key(from[k]);
}

// Smallest index j in [from, n) with holds(values[j]), n when there is none, for a condition
// that, over values sorted in descending order, is false up to some index and true from there.
// Within a block of 32 values the place is the number of values for which it is false, counted
// without a branch on each value; the next place is seldom further than a block away.
template <typename Condition>
int first_where(const float* values, int from, int n, Condition holds) {
  constexpr int block = 32;
  int j = from;
  for (; n - j >= block; j += block) {
    int before = 0;
    for (int k = 0; k < block; ++k) before += holds(values[j + k]) ? 0 : 1;
    if (before < block) return j + before;
  }
  while (j < n && !holds(values[j])) ++j;
  return j;
}

// Forms in sample(1..n) the sorted sample of a day from the sorted sample previous(1..n_previous)
// of the day before, the sorted values removed(1..n_removed) of the days that left the window and
// added(1..n_added) of those that came in. Returns false (sample unusable) when the removed
// values are not all found, which a consistent input never gives.
//
// The sample is the one that a walk down previous gives which drops each value equal to the next
// removed one and puts each added value before the first kept value below it: removed value r
// takes the first value from the last removal on that is not above it (it must equal it), and
// added value a goes before the first value not removed that lies below a. Between these places
// the previous sample is copied in runs.
bool merge_window(const float* previous, int n_previous, const float* removed, int n_removed,
                  const float* added, int n_added, float* sample, int n) {
  if (n_previous - n_removed + n_added != n) return false;
  int kept = 0, r = 0, a = 0, out = 0;
  int removal = -1, insertion = -1;  // index in previous of the next removal and insertion
  while (r < n_removed || a < n_added) {
    if (r < n_removed && removal < kept) {
      const float value = removed[r];
      removal = first_where(previous, kept, n_previous, [value](float x) { return !(x > value); });
      if (removal == n_previous || !(previous[removal] == value)) return false;
    }
    if (a < n_added && insertion < kept) {
      const float value = added[a];
      insertion = first_where(previous, kept, n_previous, [value](float x) { return x < value; });
    }
    // Where a removal and an insertion meet, the removal comes first: the value it drops is below
    // the added one, which then goes before the next value kept.
    if (r < n_removed && (a == n_added || removal <= insertion)) {
      if (out + (removal - kept) > n) return false;
      std::copy(previous + kept, previous + removal, sample + out);
      out += removal - kept;
      kept = removal + 1;
      ++r;
    } else {
      if (out + (insertion - kept) + 1 > n) return false;
      std::copy(previous + kept, previous + insertion, sample + out);
      out += insertion - kept;
      kept = insertion;
      sample[out++] = added[a++];
      insertion = -1;  // the next added value is searched for from here
    }
  }
  if (out + (n_previous - kept) != n) return false;
  std::copy(previous + kept, previous + n_previous, sample + out);
  return true;
}

// The calendar of a data set and the moving window: what the windows of a fill depend on.
struct WindowCalendar {
  int window_half_width = 0;
  int nyears = 0;
  int base_year = 0;
  int months_per_year = 0;
  int data_set = 0;
  IntVector days_in_month{"window days_in_month"};
  IntVector calendar_switch{"window calendar_switch"};
  IntMatrix month_length_table{"window month_length_table"};
};

template <typename T, int Rank>
bool same_array(const Array<T, Rank>& a, const Array<T, Rank>& b) {
  for (int d = 1; d <= Rank; ++d) {
    if (a.lower(d) != b.lower(d) || a.upper(d) != b.upper(d)) return false;
  }
  return std::equal(a.data(), a.data() + a.size(), b.data());
}

bool same_calendar(const WindowCalendar& a, const WindowCalendar& b) {
  return a.window_half_width == b.window_half_width && a.nyears == b.nyears &&
         a.base_year == b.base_year && a.months_per_year == b.months_per_year &&
         a.data_set == b.data_set && same_array(a.days_in_month, b.days_in_month) &&
         same_array(a.calendar_switch, b.calendar_switch) &&
         same_array(a.month_length_table, b.month_length_table);
}

// Number of calendar days of month m in the data set's calendar (February has 29 in the
// standard calendar; the leap-year rule is applied per year while the window is collected).
int calendar_days(const WindowCalendar& c, int month) {
  const int length = c.calendar_switch(c.data_set) != 0 ? c.month_length_table(month, c.data_set)
                                                        : c.days_in_month(month);
  if (length > max_days) {
    fail("month " + std::to_string(month) + " of data set " + std::to_string(c.data_set) + " has " +
         std::to_string(length) + " days, more than " + std::to_string(max_days));
  }
  return length;
}

// Where day (y, m, d) of a variable is kept in a table: slots in the order of the days in a data
// array, so that the slots of a window, sorted, list its days in the order of their values in
// the series, and a fill reads the series in storage order.
int day_slot(const WindowCalendar& c, int year_index, int month, int day) {
  return year_index + c.nyears * ((month - 1) + c.months_per_year * (day - 1));
}

// Hands the slots of the window days of calendar day (m, d) in window order (years 1..nyears,
// within a year the days d - w .. d + w) to keep(k, slot), k = 1..n; returns n.
template <typename Keep>
int collect_window(const WindowCalendar& c, int month, int day, Keep keep) {
  int n = 0;
  for (int y = 1; y <= c.nyears; ++y) {
    if (month == 2 && c.calendar_switch(c.data_set) == 0) {
      int february = 0;
      DAYCOUNT(c.base_year, y, february);
      if (february < day) continue;
    }
    for (int j = day - c.window_half_width; j <= day + c.window_half_width; ++j) {
      int year_index = y;
      int shifted_month = month;
      int shifted_day = j;
      int end_flag = 0;
      if (j < 1) {
        DAY_NEG(year_index, shifted_month, shifted_day, c.months_per_year, c.base_year, c.data_set,
                c.calendar_switch, c.month_length_table, 0, c.days_in_month, max_months, end_flag);
      } else {
        DAY_POS(year_index, shifted_month, shifted_day, c.months_per_year, c.base_year, c.data_set,
                c.calendar_switch, c.month_length_table, c.days_in_month, c.nyears, max_months,
                end_flag);
      }
      if (end_flag == 1) continue;
      ++n;
      if (n > max_window_values) {
        fail("the moving-window sample of month " + std::to_string(month) + ", day " +
             std::to_string(day) + " holds more than " + std::to_string(max_window_values) +
             " values");
      }
      keep(n, day_slot(c, year_index, shifted_month, shifted_day));
    }
  }
  return n;
}

// One calendar day's window. Consecutive calendar days share most of their window days: when few
// differ, the day is incremental and its sample is the day before's with the values of the
// `removed` slots from `first` on taken out and those of the `added` slots after them merged in,
// the same array a full sort gives. Any other day's sample is the values of its n slots from
// `first` on, in window order, sorted.
struct WindowDay {
  int month = 0;
  int day = 0;
  int n = 0;
  bool incremental = false;
  int first = 0;
  int removed = 0;
  int added = 0;
  // An earlier incremental day, at most ring_days before, whose added slots are this day's
  // removed slots, in the same order: their sorted values are this day's removed values. 0: none.
  int removed_as_added_on = 0;
};

// How many days back a walk keeps the sorted added values of a day. A window day leaves the
// window 2w + 1 calendar days after it came in, so with w up to 31 most days find theirs.
constexpr int ring_days = 64;

}  // namespace

struct DaySampleTable::Store {
  explicit Store(const char* table_name) : name(table_name) {}
  const char* name;
  bool planned = false;  // calendar, days and slots describe the windows of a fill
  WindowCalendar calendar;
  int nvar = 0;
  int longest = 0;     // longest sample of the calendar
  int most_added = 0;  // most values added on one incremental day
  // The series as filled, (slot, variable); a variable's values are adjacent, so that one walk
  // reads one block. Grows only, so that fills of different lengths do not reallocate it.
  RealMatrix values{"day sample values"};
  Array<WindowDay, 1> days{"window days", {max_months * max_days}};
  int n_days = 0;
  Array<int, 1> slots{"window slots"};

  void plan(const WindowCalendar& c);
};

// The windows of every calendar day of c, in calendar order, and the slots each day needs.
void DaySampleTable::Store::plan(const WindowCalendar& c) {
  planned = false;
  n_days = 0;
  longest = 0;
  // The calendar days. A month longer than the day slots ends the run, after the windows of the
  // days before it, which may end it first.
  int overlong_month = 0;
  for (int m = 1; m <= c.months_per_year && overlong_month == 0; ++m) {
    const int length = c.calendar_switch(c.data_set) != 0 ? c.month_length_table(m, c.data_set)
                                                          : c.days_in_month(m);
    if (length > max_days) overlong_month = m;
    for (int d = 1; d <= length && overlong_month == 0; ++d) days(++n_days) = WindowDay{m, d};
  }

  // The windows of the days are collected side by side, each in its own column.
  Array<int, 2> windows("windows", {max_window_values, std::max(n_days, 1)});
  IntVector window_size("window sizes", {std::max(n_days, 1)});
  parallel_for(n_days, [&](int k) {
    window_size(k) = collect_window(c, days(k).month, days(k).day,
                                    [&windows, k](int i, int slot) { windows(i, k) = slot; });
  });
  if (overlong_month != 0) calendar_days(c, overlong_month);

  // The window days that left and came in since the previous calendar day, as multisets: count
  // holds how often each slot stands in the previous day's window.
  IntVector count("window counts", {std::max(c.nyears * c.months_per_year * max_days, 1)});
  std::vector<int> pool, removed, added;
  for (int k = 1; k <= n_days; ++k) {
    const int n = window_size(k);
    const int n_previous = k >= 2 ? window_size(k - 1) : 0;
    removed.clear();
    added.clear();
    if (k >= 2 && n >= 1) {
      for (int i = 1; i <= n; ++i) {
        int& in_previous = count(windows(i, k));
        if (in_previous > 0) {
          --in_previous;
        } else {
          added.push_back(windows(i, k));
        }
      }
      for (int i = 1; i <= n_previous; ++i) {
        int& left = count(windows(i, k - 1));
        if (left > 0) {
          removed.push_back(windows(i, k - 1));
          --left;
        }
      }
      std::sort(removed.begin(), removed.end());
      std::sort(added.begin(), added.end());
    } else {
      for (int i = 1; i <= n_previous; ++i) count(windows(i, k - 1)) = 0;
    }
    for (int i = 1; i <= n; ++i) ++count(windows(i, k));

    WindowDay& day = days(k);
    day.n = n;
    day.first = static_cast<int>(pool.size()) + 1;
    day.incremental = k >= 2 && n >= 1 && 4 * static_cast<int>(removed.size() + added.size()) <= n;
    if (day.incremental) {
      day.removed = static_cast<int>(removed.size());
      day.added = static_cast<int>(added.size());
      pool.insert(pool.end(), removed.begin(), removed.end());
      pool.insert(pool.end(), added.begin(), added.end());
    } else {
      for (int i = 1; i <= n; ++i) pool.push_back(windows(i, k));
    }
    longest = std::max(longest, n);
  }
  slots.resize({static_cast<int>(pool.size())});
  std::copy(pool.begin(), pool.end(), slots.data());

  // The days whose removed slots came in together on one earlier day, looked for where a window
  // day shifted by 2w + 1 days would have come in.
  most_added = 0;
  for (int k = 1; k <= n_days; ++k) {
    WindowDay& day = days(k);
    if (!day.incremental) continue;
    most_added = std::max(most_added, day.added);
    if (day.removed == 0) continue;
    const int expected = k - (2 * c.window_half_width + 1);
    for (int j = std::max({expected - 2, k - ring_days + 1, 1}); j <= std::min(expected + 2, k - 1);
         ++j) {
      const WindowDay& source = days(j);
      if (!source.incremental || source.added != day.removed) continue;
      const int* left = &slots(day.first);
      const int* came = &slots(source.first + source.removed);
      if (std::equal(left, left + day.removed, came)) {
        day.removed_as_added_on = j;
        break;
      }
    }
  }
  calendar = c;
  planned = true;
}

DaySampleTable::DaySampleTable(const char* name) : store_(std::make_unique<Store>(name)) {}
DaySampleTable::~DaySampleTable() = default;
int DaySampleTable::nvar() const { return store_->nvar; }

DaySampleTable cdf_model_cal("cdf_model_cal");
DaySampleTable cdf_working("cdf_working");
DaySampleTable cdf_obs("cdf_obs");

void CDFSMOOTH(const DataArray& series, IntMatrix& sample_size, int window_half_width, int nvar,
               const IntVector& days_in_month, int nyears, int base_year, int months_per_year,
               int data_set, const IntVector& calendar_switch, const IntMatrix& month_length_table,
               int selector) {
  if (nvar > max_vars) fail("more than " + std::to_string(max_vars) + " variables");
  if (nyears > max_years) fail("more than " + std::to_string(max_years) + " years");
  if (months_per_year > max_months) fail("more than " + std::to_string(max_months) + " months");
  if (data_set < 1 || data_set > n_data_sets) fail("data set " + std::to_string(data_set));

  DaySampleTable* table = nullptr;
  if (selector == QuantileTable::model_cal) table = &cdf_model_cal;
  if (selector == QuantileTable::working) table = &cdf_working;
  if (selector == QuantileTable::obs) table = &cdf_obs;

  WindowCalendar c;
  c.window_half_width = window_half_width;
  c.nyears = nyears;
  c.base_year = base_year;
  c.months_per_year = months_per_year;
  c.data_set = data_set;
  c.days_in_month = days_in_month;
  c.calendar_switch = calendar_switch;
  c.month_length_table = month_length_table;

  // The windows of a calendar are the same in every pass: they are planned once and kept.
  DaySampleTable::Store sizes_only("sizes only");
  DaySampleTable::Store& store = table != nullptr ? table->store() : sizes_only;
  if (!store.planned || !same_calendar(store.calendar, c)) store.plan(c);
  for (int k = 1; k <= store.n_days; ++k) {
    const WindowDay& day = store.days(k);
    sample_size(day.month, day.day) = day.n;
  }
  if (table == nullptr) return;

  const int slots = nyears * std::max(months_per_year, 0) * max_days;
  if (store.values.upper(1) < slots || store.values.upper(2) < nvar) {
    store.values.resize(
        {std::max(slots, store.values.upper(1)), std::max(nvar, store.values.upper(2))});
  }
  store.nvar = 0;
  if (nvar >= 1) series.check(1, nvar);
  // Day slot d of every month and year, side by side; a date's variables are adjacent in series.
  parallel_for(max_days, [&](int d) {
    for (int m = 1; m <= months_per_year; ++m) {
      for (int y = 1; y <= nyears; ++y) {
        const float* date = &series(1, y, m, d);
        const int slot = day_slot(c, y, m, d);
        for (int v = 1; v <= nvar; ++v) store.values(slot, v) = date[v - 1];
      }
    }
  });
  store.nvar = std::max(nvar, 0);
}

struct DaySampleWalk::State {
  State(const DaySampleTable::Store& table_store, int v) : store(table_store), variable(v) {
    const int capacity = std::max(store.longest, 1);
    current.resize({capacity});
    previous.resize({capacity});
    removed.resize({capacity});
    added.resize({std::max(store.most_added, 1), ring_days});
  }
  const DaySampleTable::Store& store;
  const int variable;
  int next = 1;            // the next day of the table's calendar to form
  int month = 0, day = 0;  // the day last advanced to
  int n_current = 0;       // size of the last day formed
  RealVector current{"walk sample"};
  RealVector previous{"walk previous sample"};
  RealVector removed{"walk removed values"};
  // The sorted added values of day k in column k mod ring_days, for the days that remove them.
  RealMatrix added{"walk added values"};
  RealVector sorting{"walk values to sort"};
  Array<int, 1> window{"walk window", {max_window_values}};
  SortScratch scratch;

  void form(int k);
  const float* sorted_values(int first, int n, int column);
};

// Sorts the values of slots(first .. first + n - 1), n >= 1, in column `column` of the ring.
const float* DaySampleWalk::State::sorted_values(int first, int n, int column) {
  added.check(1, n);
  for (int i = 1; i <= n; ++i)
    added(i, column) = store.values(store.slots(first + i - 1), variable);
  sort_descending(&added(1, column), n, scratch);
  return &added(1, column);
}

// Forms the sample of day k from the day before's, as the fill's plan says. Values go into each
// sort in slot order or window order, as in a sort of the series' own values: +0 and -0 compare
// equal, and the order a sort leaves them in depends on the order it was given.
void DaySampleWalk::State::form(int k) {
  const WindowDay& w = store.days(k);
  std::swap(current, previous);
  const int n_previous = n_current;
  const int v = variable;
  bool merged = false;
  if (w.incremental) {
    // The sorted added values go into the ring, where the day that removes them finds them.
    const int column = k % ring_days + 1;
    const float* came =
        w.added >= 1 ? sorted_values(w.first + w.removed, w.added, column) : nullptr;
    const float* left = nullptr;
    if (w.removed_as_added_on != 0) {
      added.check(1, w.removed);
      left = &added(1, w.removed_as_added_on % ring_days + 1);
    } else if (w.removed >= 1) {
      for (int i = 1; i <= w.removed; ++i)
        removed(i) = store.values(store.slots(w.first + i - 1), v);
      sort_descending(&removed(1), w.removed, scratch);
      left = &removed(1);
    }
    merged =
        merge_window(&previous(1), n_previous, left, w.removed, came, w.added, &current(1), w.n);
  }
  if (!merged) {
    if (w.incremental) {
      // Only values that compare unequal to themselves make a merge fail; the sample is then
      // sorted afresh from its window in window order, as for any other day.
      collect_window(store.calendar, w.month, w.day, [this](int i, int slot) { window(i) = slot; });
      for (int i = 1; i <= w.n; ++i) current(i) = store.values(window(i), v);
    } else {
      for (int i = 1; i <= w.n; ++i) current(i) = store.values(store.slots(w.first + i - 1), v);
    }
    if (w.n >= 1) sort_descending(&current(1), w.n, scratch);
  }
  n_current = w.n;
}

DaySampleWalk::DaySampleWalk(const DaySampleTable& table, int variable)
    : state_(std::make_unique<State>(table.store(), variable)) {
  if (variable < 1 || variable > table.nvar()) {
    fail(std::string("variable ") + std::to_string(variable) + " of " + table.store().name +
         " is outside 1 to " + std::to_string(table.nvar()));
  }
}

DaySampleWalk::~DaySampleWalk() = default;

int DaySampleWalk::advance_to(int month, int day) {
  State& s = *state_;
  if (month < s.month || (month == s.month && day < s.day)) {
    fail(std::string("the walk over ") + s.store.name + " goes back from month " +
         std::to_string(s.month) + ", day " + std::to_string(s.day));
  }
  s.month = month;
  s.day = day;
  while (s.next <= s.store.n_days) {
    const WindowDay& w = s.store.days(s.next);
    if (w.month > month || (w.month == month && w.day > day)) break;
    s.form(s.next);
    ++s.next;
  }
  if (s.next == 1) return 0;
  const WindowDay& last = s.store.days(s.next - 1);
  return last.month == month && last.day == day ? last.n : 0;
}

const float* DaySampleWalk::sample() const { return &state_->current(1); }

void CDFMS(const Array<float, 3>& aggregates, int nvar, int nyears, Array<float, 3>& sorted,
           int count, int var_extent, int year_extent, int extent) {
  if (nvar > var_extent || nyears > year_extent || count > extent) {
    fail("CDFMS: " + std::to_string(nvar) + " variables, " + std::to_string(nyears) + " years or " +
         std::to_string(count) + " months or seasons exceed the capacity");
  }
  RealVector sample("CDFMS sample", {std::max(year_extent, 1)});
  SortScratch scratch;
  for (int v = 1; v <= nvar; ++v) {
    for (int j = 1; j <= count; ++j) {
      for (int y = 1; y <= nyears; ++y) sample(y) = aggregates(v, y, j);
      if (nyears >= 1) sort_descending(&sample(1), nyears, scratch);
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
  SortScratch scratch;
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) sample(y) = series(v, y);
    if (nyears >= 1) sort_descending(&sample(1), nyears, scratch);
    for (int r = 1; r <= nyears; ++r) sorted(v, r) = sample(r);
  }
}

}  // namespace velbrin
