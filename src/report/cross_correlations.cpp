#include "report/cross_correlations.h"

#include <string>

#include "common/codes.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "common/temp.h"
#include "toolkit/calendar.h"
#include "toolkit/sample_stats.h"

namespace {

// Day slots of one side: 150 years of 13 month slots of 31 days at most.
constexpr int max_slots = max_years * max_months * max_days;
// Time steps of one side at a coarse scale: at most 13 per year.
constexpr int max_steps = max_years * max_months;

// One side laid out once per call, so that every pair walks two contiguous columns:
// slot_values(t, v) is the value of variable v at the side's t-th day slot in time order, and the
// days of month m of year y are the month_days(y, m) slots from month_start(y, m).
RealMatrix slot_values("cross-correlation day slots", {max_slots, max_vars});
IntMatrix month_start("cross-correlation first slot of a month", {max_years, max_months});
IntMatrix month_days("cross-correlation slots of a month", {max_years, max_months});
int n_slots = 0;

// Time steps of a coarse scale, numbered through the years in time order (step s of year y is
// (y - 1) * steps_per_year + s). Per step and variable: the sum of the variable's own valid
// values in calendar order and their count; per step, its number of day slots. When both
// variables of a pair are valid on every day of a step, the pair's joint sums are these own sums,
// added in the same order.
RealMatrix own_sum("cross-correlation sums of a variable per time step", {max_steps, max_vars});
IntMatrix own_count("cross-correlation valid days of a variable per time step",
                    {max_steps, max_vars});
IntVector step_days("cross-correlation days of a time step", {max_steps});
int steps_per_year = 0;
int n_steps = 0;

// The pair series of the pair in hand: first_values(k) and second_values(k) are the two
// variables' values at the k-th time step with a joint valid day.
RealVector first_values("cross-correlation values of the first variable", {max_series});
RealVector second_values("cross-correlation values of the second variable", {max_series});

// The time step within its year of each month (0: a month that no season lists); gives the
// number of steps a year can hold. A season beyond the last one that lists a month has no days,
// so it can never be a time step.
IntVector step_of_month("cross-correlation step of month", {max_months});

int steps_of_months(const StatsCall& call, int time_scale) {
  int steps = 0;
  for (int m = 1; m <= call.months_per_year; ++m) {
    int step = 1;
    if (time_scale == TimeScale::monthly) step = m;
    if (time_scale == TimeScale::seasonal) {
      step = ISEAS(m, call.nseasons, call.months_in_season, call.season_months, max_seasons,
                   max_months);
    }
    step_of_month(m) = step;
    if (step > steps) steps = step;
  }
  return steps;
}

// Adds to sum_i, sum_j and count the joint valid days of variables i and j in time step g.
void joint_sums(int months_per_year, float missing, int g, int i, int j, float& sum_i, float& sum_j,
                int& count) {
  const int y = (g - 1) / steps_per_year + 1;
  const int s = (g - 1) % steps_per_year + 1;
  for (int m = 1; m <= months_per_year; ++m) {
    if (step_of_month(m) != s) continue;
    const int first = month_start(y, m);
    for (int t = first; t < first + month_days(y, m); ++t) {
      const float xi = slot_values(t, i);
      const float xj = slot_values(t, j);
      if (xi > missing && xj > missing) {
        sum_i = static_cast<float>(static_cast<double>(sum_i) + xi);
        sum_j = static_cast<float>(static_cast<double>(sum_j) + xj);
        ++count;
      }
    }
  }
}

void lay_out_side(const StatsCall& call, Side side, int time_scale) {
  const DataArray& data = side_data(call, side);
  const int nyears = side_nyears(call, side);
  n_slots = 0;
  for (int y = 1; y <= nyears; ++y) {
    for (int m = 1; m <= call.months_per_year; ++m) {
      const int length = side_month_length(call, side, y, m);
      month_start(y, m) = n_slots + 1;
      month_days(y, m) = length > 0 ? length : 0;
      for (int d = 1; d <= length; ++d) {
        ++n_slots;
        for (int v = 1; v <= call.nvar; ++v) slot_values(n_slots, v) = data(v, y, m, d);
      }
    }
  }
  if (time_scale == TimeScale::daily) return;

  steps_per_year = steps_of_months(call, time_scale);
  n_steps = nyears > 0 ? nyears * steps_per_year : 0;
  for (int g = 1; g <= n_steps; ++g) {
    const int y = (g - 1) / steps_per_year + 1;
    const int s = (g - 1) % steps_per_year + 1;
    step_days(g) = 0;
    for (int m = 1; m <= call.months_per_year; ++m) {
      if (step_of_month(m) == s) step_days(g) += month_days(y, m);
    }
    for (int v = 1; v <= call.nvar; ++v) {
      // A variable paired with itself: its joint valid days are its own valid days.
      float sum = 0.0f, same = 0.0f;
      int count = 0;
      joint_sums(call.months_per_year, call.missing_value, g, v, v, sum, same, count);
      own_sum(g, v) = sum;
      own_count(g, v) = count;
    }
  }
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
  if (time_scale == TimeScale::daily) {
    for (int t = 1; t <= n_slots; ++t) {
      const float xi = slot_values(t, i);
      const float xj = slot_values(t, j);
      if (xi > missing && xj > missing) append(n, xi, xj);
    }
    return n;
  }
  for (int g = 1; g <= n_steps; ++g) {
    const int days_i = own_count(g, i);
    const int days_j = own_count(g, j);
    if (days_i == 0 || days_j == 0) continue;
    float sum_i = 0.0f, sum_j = 0.0f;
    int count = 0;
    if (days_i == step_days(g) && days_j == step_days(g)) {
      sum_i = own_sum(g, i);
      sum_j = own_sum(g, j);
      count = step_days(g);
    } else {
      joint_sums(call.months_per_year, call.missing_value, g, i, j, sum_i, sum_j, count);
      if (count == 0) continue;
    }
    append(n, step_value(sum_i, count, call.aggregation_switch(i)),
           step_value(sum_j, count, call.aggregation_switch(j)));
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
  if (time_scale == TimeScale::annual) {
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
    case TimeScale::daily:
      return observed ? SideTables{cross_observed_daily, lagcross_observed_daily}
                      : SideTables{cross_modelled_daily, lagcross_modelled_daily};
    case TimeScale::monthly:
      return observed ? SideTables{cross_observed_monthly, lagcross_observed_monthly}
                      : SideTables{cross_modelled_monthly, lagcross_modelled_monthly};
    case TimeScale::seasonal:
      return observed ? SideTables{cross_observed_seasonal, lagcross_observed_seasonal}
                      : SideTables{cross_modelled_seasonal, lagcross_modelled_seasonal};
    default:
      return observed ? SideTables{cross_observed_annual, lagcross_observed_annual}
                      : SideTables{cross_modelled_annual, lagcross_modelled_annual};
  }
}

}  // namespace

void cross_correlations(const StatsCall& call, int time_scale) {
  if (time_scale < TimeScale::daily || time_scale > TimeScale::annual) {
    fail("cross_correlations: time scale " + std::to_string(time_scale) + " is not 1 to 4");
  }
  if (time_scale == TimeScale::daily && call.data_kind != 0) return;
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
