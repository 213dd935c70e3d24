#pragma once
#include <memory>

#include "common/array.h"
#include "report/report_tables.h"

// The day slots of one side of a STATS call, laid out once: values(t, v) is variable v at the
// side's t-th day slot in time order, so that each variable's days stand together, and the days
// of month m of year index y are the month_days(y, m) slots from month_start(y, m).
struct SideDays {
  SideDays();
  RealMatrix values;
  IntMatrix month_start;
  IntMatrix month_days;
  int n_slots = 0;
};

// Variable v's values at the side's slots 1 to n_slots, checked once and read contiguously:
// column[t - 1] is slot t. nullptr when the side has no slot.
const float* day_column(const SideDays& days, int v);

// Lays out one side of the call, month lengths from side_month_length in time order (a length
// beyond max_days ends the run there). Years are copied on the run's threads.
void lay_out_days(const StatsCall& call, Side side, SideDays& days);

// The days of one side: those the call carries (STATS lays out both sides once on entry), else
// the side laid out into scratch.
const SideDays& side_days(const StatsCall& call, Side side, std::unique_ptr<SideDays>& scratch);

// The days of both sides of a call for one section, observed side laid out first where the call
// carries none; kept while the object lives.
struct BothSides {
  explicit BothSides(const StatsCall& call)
      : observed(side_days(call, Side::observed, own_observed)),
        modelled(side_days(call, Side::modelled, own_modelled)) {}
  const SideDays& of(Side side) const { return side == Side::observed ? observed : modelled; }

 private:
  std::unique_ptr<SideDays> own_observed, own_modelled;  // before the references: set by them

 public:
  const SideDays& observed;
  const SideDays& modelled;
};
