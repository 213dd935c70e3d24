#include "report/cross_correlations.h"

#include <string>

#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

constexpr int daily_scale = 1;
constexpr int monthly_scale = 2;
constexpr int seasonal_scale = 3;
constexpr int annual_scale = 4;

// Day slots of one side: 150 years of 13 month slots of 31 days at most.
constexpr int max_slots = max_years * max_months * max_days;
// Time steps of one side at a coarse scale: at most 13 per year.
constexpr int max_steps = max_years * max_months;

// One side laid out once per call, so that every pair walks two contiguous columns:
// slot_values(t, v) is the value of variable v at the side's t-th day slot in time order, and
// slot_step(t) the time step of the slot at the scale in hand, numbered through the years in time
// order (0: a month that no season lists).
RealMatrix slot_values("cross-correlation day slots", {max_slots, max_vars});
IntVector slot_step("cross-correlation time step of a day slot", {max_slots});
int n_slots = 0;
int n_steps = 0;

// The pair series of the pair in hand: first_values(k) and second_values(k) are the two
// variables' values at the k-th time step with a joint valid day.
RealVector first_values("cross-correlation values of the first variable", {max_series});
RealVector second_values("cross-correlation values of the second variable", {max_series});

// Running sums and joint-day counts of every time step of the pair in hand.
RealVector first_sum("cross-correlation sums of the first variable", {max_steps});
RealVector second_sum("cross-correlation sums of the second variable", {max_steps});
IntVector joint_days("cross-correlation joint valid days", {max_steps});

// The time step within its year of each month (0: a month that no season lists); gives the
// number of steps a year can hold. A season beyond the last one that lists a month has no days,
// so it can never be a time step.
IntVector step_of_month("cross-correlation step of month", {max_months});

int steps_of_months(const StatsCall& call, int time_scale) {
  int steps = 0;
  for (int m = 1; m <= call.months_per_year; ++m) {
    int step = 1;
    if (time_scale == monthly_scale) step = m;
    if (time_scale == seasonal_scale) {
      step = ISEAS(m, call.nseasons, call.months_in_season, call.season_months, max_seasons,
                   max_months);
    }
    step_of_month(m) = step;
    if (step > steps) steps = step;
  }
  return steps;
}

void lay_out_side(const StatsCall& call, Side side, int time_scale) {
  const DataArray& data = side_data(call, side);
  const int nyears = side_nyears(call, side);
  const int steps = time_scale == daily_scale ? 0 : steps_of_months(call, time_scale);
  n_slots = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int length = side_month_length(call, side, y, m);
      const int step = steps == 0 || step_of_month(m) == 0 ? 0 : (y - 1) * steps + step_of_month(m);
      for (int d = 1; d <= length; ++d) {
        ++n_slots;
        for (int v = 1; v <= call.nvar; ++v) slot_values(n_slots, v) = data(v, y, m, d);
        slot_step(n_slots) = step;
      }
    }
  }
  n_steps = nyears > 0 ? nyears * steps : 0;
}

void append(int& n, float first, float second) {
  if (n == max_series) {
    fail("statistics report: a cross-correlation series has more than " +
         std::to_string(max_series) + " time steps");
  }
  ++n;
  first_values(n) = first;
  second_values(n) = second;
}

// The value of a variable over the joint valid days of a time step: their mean, or their sum
// when the variable's aggregation_switch is non-zero.
float step_value(float sum, int count, int aggregation_switch) {
  if (aggregation_switch != 0) return sum;
  return static_cast<float>(static_cast<double>(sum) / count);
}

// The pair series of variables i and j on the side laid out; gives its length. The two values of
// a time step are formed over the same joint valid days, so the series of (j, i) is that of
// (i, j) with its members exchanged.
int pair_series(const StatsCall& call, int time_scale, int i, int j) {
  const float missing = call.missing_value;
  int n = 0;
  if (time_scale == daily_scale) {
    for (int t = 1; t <= n_slots; ++t) {
      const float xi = slot_values(t, i);
      const float xj = slot_values(t, j);
      if (xi > missing && xj > missing) append(n, xi, xj);
    }
    return n;
  }
  for (int g = 1; g <= n_steps; ++g) {
    first_sum(g) = 0.0f;
    second_sum(g) = 0.0f;
    joint_days(g) = 0;
  }
  // The slots run in time order, so each step's sums take its days in calendar order.
  for (int t = 1; t <= n_slots; ++t) {
    const int g = slot_step(t);
    if (g == 0) continue;
    const float xi = slot_values(t, i);
    const float xj = slot_values(t, j);
    if (xi > missing && xj > missing) {
      first_sum(g) = static_cast<float>(static_cast<double>(first_sum(g)) + xi);
      second_sum(g) = static_cast<float>(static_cast<double>(second_sum(g)) + xj);
      ++joint_days(g);
    }
  }
  for (int g = 1; g <= n_steps; ++g) {
    if (joint_days(g) == 0) continue;
    append(n, step_value(first_sum(g), joint_days(g), call.aggregation_switch(i)),
           step_value(second_sum(g), joint_days(g), call.aggregation_switch(j)));
  }
  return n;
}

// AVSDCOR of the pairs in work_x(1..n) and work_y(1..n); an empty list of pairs gives 0.
float correlation(int n) {
  float r = 0.0f, mean_x = 0.0f, mean_y = 0.0f, sd_x = 0.0f, sd_y = 0.0f;
  AVSDCOR(n, r, mean_x, mean_y, sd_x, sd_y);
  return r;
}

// Lag-0 correlation of the two members of the series.
float cross_correlation(int n, const RealVector& a, const RealVector& b) {
  for (int k = 1; k <= n; ++k) {
    work_x(k) = a(k);
    work_y(k) = b(k);
  }
  return correlation(n);
}

// Correlation of member a at a time step with member b at the previous one. Below the annual
// scale the first step pairs with itself, so there are as many pairs as steps; at the annual
// scale the first step starts no pair.
float lagged_correlation(int n, int time_scale, const RealVector& a, const RealVector& b) {
  if (time_scale == annual_scale) {
    for (int k = 2; k <= n; ++k) {
      work_x(k - 1) = a(k);
      work_y(k - 1) = b(k - 1);
    }
    return correlation(n - 1);
  }
  for (int k = 1; k <= n; ++k) {
    work_x(k) = a(k);
    work_y(k) = b(k == 1 ? 1 : k - 1);
  }
  return correlation(n);
}

struct SideTables {
  RealMatrix& cross;
  RealMatrix& lagcross;
};

SideTables tables_of(Side side, int time_scale) {
  const bool observed = side == Side::observed;
  switch (time_scale) {
    case daily_scale:
      return observed ? SideTables{cross_observed_daily, lagcross_observed_daily}
                      : SideTables{cross_modelled_daily, lagcross_modelled_daily};
    case monthly_scale:
      return observed ? SideTables{cross_observed_monthly, lagcross_observed_monthly}
                      : SideTables{cross_modelled_monthly, lagcross_modelled_monthly};
    case seasonal_scale:
      return observed ? SideTables{cross_observed_seasonal, lagcross_observed_seasonal}
                      : SideTables{cross_modelled_seasonal, lagcross_modelled_seasonal};
    default:
      return observed ? SideTables{cross_observed_annual, lagcross_observed_annual}
                      : SideTables{cross_modelled_annual, lagcross_modelled_annual};
  }
}

}  // namespace

void cross_correlations(const StatsCall& call, int time_scale) {
  if (time_scale < daily_scale || time_scale > annual_scale) {
    fail("cross_correlations: time scale " + std::to_string(time_scale) + " is not 1 to 4");
  }
  if (time_scale == daily_scale && call.data_kind != 0) return;
  for (Side side : {Side::observed, Side::modelled}) {
    lay_out_side(call, side, time_scale);
    const SideTables tables = tables_of(side, time_scale);
    for (int i = 1; i <= call.nvar; ++i) {
      for (int j = i + 1; j <= call.nvar; ++j) {
        const int n = pair_series(call, time_scale, i, j);
        tables.cross(i, j) = cross_correlation(n, first_values, second_values);
        tables.lagcross(i, j) = lagged_correlation(n, time_scale, first_values, second_values);
        tables.lagcross(j, i) = lagged_correlation(n, time_scale, second_values, first_values);
      }
    }
  }
}
