#include "toolkit/earlier_wet_day.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "common/data.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/wet_day_walk.h"

namespace {

// The model_cal values of one variable in ascending order, so that each count of the search is
// a binary search. A walk has at most max_years years of max_months months of max_days days.
constexpr int max_slots = max_years * max_months * max_days;
RealVector sorted_model("ZEROS sorted model values", {max_slots});

using wet_day_walk::DataSet;
using wet_day_walk::Walk;

// Calls visit(value) for every day slot of variable j of the data set, in walk order.
template <typename Visit>
void walk_slots(const Walk& walk, DataSet& set, int j, Visit visit) {
  for (int y = 1; y <= set.nyears; ++y) {
    for (int m = 1; m <= walk.months_per_year; ++m) {
      const int days =
          data_month_length(walk.data_kind, m, y, set.base_year, set.number, walk.calendar_switch,
                            walk.month_length_table, walk.days_in_month);
      for (int d = 1; d <= days; ++d) visit(set.values(j, y, m, d));
    }
  }
}

int count_wet(const Walk& walk, DataSet& set, int j, float t) {
  int wet = 0;
  walk_slots(walk, set, j, [&](float& value) {
    if (value >= t) ++wet;
  });
  return wet;
}

// Sorts the model values of variable j into sorted_model and gives their number. A NaN, which
// no comparison counts as wet, is left out so that the order is strict.
int sort_model(const Walk& walk, DataSet& set, int j) {
  int n = 0;
  walk_slots(walk, set, j, [&](float& value) {
    if (value == value) sorted_model(++n) = value;
  });
  std::sort(sorted_model.data(), sorted_model.data() + n);
  return n;
}

// The number of sorted model values at or above level.
int count_sorted_at_or_above(int n, float level) {
  const float* begin = sorted_model.data();
  return static_cast<int>(begin + n - std::lower_bound(begin, begin + n, level));
}

// Difference of the model count from the observed one in percent of the observed count.
float difference(int n_model, int n_obs) {
  return (float)((double)(n_model - n_obs) * (double)100.0f / n_obs);
}

// Moves the shifted threshold from t by steps of 0.1 t, down (direction -1, model drier) or up
// (direction +1, model wetter), until the model count lies within 5 percent of n_obs. The step is
// doubled while the count is still short of the target and halved once it has passed it, without
// taking the step back.
float search_shifted_threshold(int n_sorted, float t, int n_obs, int direction) {
  float t2 = t;
  float step = (float)((double)0.1f * t);
  for (int counts = 1;; ++counts) {
    const double next = (double)t2 + direction * (double)step;
    if (!(std::fabs(next) <= FLT_MAX)) break;
    t2 = (float)next;
    const float d = difference(count_sorted_at_or_above(n_sorted, t2), n_obs);
    // The search has no other end once a step has carried the count past the target, nor when
    // the target cannot be reached; the run's adjustment stops after 1001 counts, and so does this.
    if (std::fabs((double)d) < (double)5.0f || counts > 1000) break;
    if (direction * (double)d < 0.0) {
      step = (float)((double)step / 2.0);
    } else {
      const double doubled = 2.0 * (double)step;
      if (!(std::fabs(doubled) <= FLT_MAX)) break;
      step = (float)doubled;
    }
  }
  return t2;
}

}  // namespace

void ZEROS(int base_year_obs_cal, int base_year_model_cal, int nyears_obs_cal, int nyears_model_cal,
           int nvar, int window_half_width, int data_kind, int nyears_model_val,
           int base_year_model_val, const IntVector& calendar_switch,
           const IntMatrix& month_length_table, const IntMatrix& season_months,
           const IntVector& months_in_season, int nseasons, int months_per_year,
           float missing_value, int debug_print, const RealVector& threshold,
           const IntVector& days_in_month, const IntVector& threshold_switch) {
  (void)window_half_width;
  (void)season_months;
  (void)months_in_season;
  (void)nseasons;
  (void)missing_value;
  (void)debug_print;
  const Walk walk{data_kind, months_per_year, calendar_switch, month_length_table, days_in_month};
  DataSet observed{obs_cal, 3, base_year_obs_cal, nyears_obs_cal};
  DataSet calibration{model_cal, 1, base_year_model_cal, nyears_model_cal};
  DataSet validation{model_val, 2, base_year_model_val, nyears_model_val};

  for (int j = 1; j <= nvar; ++j) {
    if (threshold_switch(j) < 1) continue;
    const float t = threshold(j);
    const int n_obs = count_wet(walk, observed, j, t);
    // Without an observed wet slot there is no percentage to bring the model to.
    if (n_obs == 0) continue;
    const int n_model = count_wet(walk, calibration, j, t);
    const float d = difference(n_model, n_obs);
    if (std::fabs((double)d) < (double)5.0f) continue;

    const int n_sorted = sort_model(walk, calibration, j);
    if (d < 0.0f) {
      const float t2 = search_shifted_threshold(n_sorted, t, n_obs, -1);
      for (DataSet* set : {&calibration, &validation}) {
        walk_slots(walk, *set, j, [&](float& value) {
          if (t2 <= value && value < t) value = t;
        });
      }
    } else {
      const float t2 = search_shifted_threshold(n_sorted, t, n_obs, +1);
      for (DataSet* set : {&calibration, &validation}) {
        walk_slots(walk, *set, j, [&](float& value) {
          if (t < value && value <= t2) value = t;
        });
      }
    }
  }
}
