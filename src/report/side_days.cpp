/*
 * Turns one side's data, indexed by year, month and day, into one run of day slots per variable,
 * with a table of where each month starts. The layout is done in two passes: month starts are
 * summed in order, then the years are copied in parallel from those starts. Readers get either the
 * layout that the call carries or one built into their own scratch.
 */
#include "report/side_days.h"

#include "common/dimension.h"
#include "common/parallel.h"

SideDays::SideDays()
    : values("day slots of a side", {0, max_vars}),
      month_start("first day slot of a month", {max_years, max_months}),
      month_days("day slots of a month", {max_years, max_months}) {}

// A raw pointer is not checked on reading, so the variable and the last slot are checked here once
// for the whole column.
const float* day_column(const SideDays& days, int v) {
  if (days.n_slots == 0) return nullptr;
  days.values.check(2, v);
  days.values.check(1, days.n_slots);
  return &days.values(1, v);
}

void lay_out_days(const StatsCall& call, Side side, SideDays& days) {
  const DataArray& data = side_data(call, side);
  const int nyears = side_nyears(call, side);
  days.n_slots = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int length = side_month_length(call, side, y, m);
      days.month_start(y, m) = days.n_slots + 1;
      // A negative length counts as no days, so an empty month shares its start with the next:
      // lengths 3, 0, 2 give starts 1, 4, 4.
      days.month_days(y, m) = length > 0 ? length : 0;
      days.n_slots += days.month_days(y, m);
    }
  }
  // Sized to the side's slots (at most max_slots): a short run lays out no more than it reads.
  days.values.resize({days.n_slots, max_vars});
  // Every year fills slots of its own.
  parallel_for(nyears, [&](int y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int first = days.month_start(y, m);
      for (int d = 1; d <= days.month_days(y, m); ++d) {
        for (int v = 1; v <= call.nvar; ++v) days.values(first + d - 1, v) = data(v, y, m, d);
      }
    }
  });
}

const SideDays& side_days(const StatsCall& call, Side side, std::unique_ptr<SideDays>& scratch) {
  const SideDays* carried = side == Side::observed ? call.observed_days : call.modelled_days;
  if (carried != nullptr) return *carried;
  scratch = std::make_unique<SideDays>();
  lay_out_days(call, side, *scratch);
  return *scratch;
}
