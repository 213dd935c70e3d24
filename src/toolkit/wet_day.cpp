#include "toolkit/wet_day.h"

#include <cmath>
#include <string>

#include "common/data.h"
#include "common/dimension.h"
#include "common/fail.h"
#include "toolkit/calendar.h"
#include "toolkit/random.h"
#include "toolkit/wet_day_walk.h"

namespace {

// The adjustment's own seed, carried from one variable to the next; 0 at the start of the run, so
// the first draw rebuilds the shared generator from 1.
int adjust_seed = 0;

// Dry-day list of the too-dry case, (year index, month, day) per entry, and which of its positions
// have been picked: a flag per position keeps the repeated draws linear in the list length.
IntMatrix dry_days("adj_thres_dry_days", {3, max_series});
Array<unsigned char, 1> picked("adj_thres_picked", {max_series});

using wet_day_walk::DataSet;
using wet_day_walk::Walk;

// Day slots of month m of year y: one for monthly data, else the data set's month length.
int walk_days(const Walk& walk, const DataSet& set, int m, int y) {
  return data_month_length(walk.data_kind, m, y, set.base_year, set.number, walk.calendar_switch,
                           walk.month_length_table, walk.days_in_month);
}

float random_dry(float t) {
  const float u = RAN1(adjust_seed);
  return static_cast<float>(std::fabs(static_cast<double>(u) * t * static_cast<double>(0.95f)));
}

float random_wet(float t) {
  const float u = RAN1(adjust_seed);
  return static_cast<float>(static_cast<double>(u) * t + t);
}

float percentage(int wet, int valid) { return static_cast<float>(100.0 * wet / valid); }

// Counts the valid and the wet values of one variable, replacing each valid exact zero by a
// random dry value (after it has been counted).
void count_and_replace_zeros(const Walk& walk, DataSet& set, int j, float t, float missing_value,
                             int& wet, int& valid) {
  wet = 0;
  valid = 0;
  for (int y = 1; y <= set.nyears; ++y) {
    for (int m = 1; m <= walk.months_per_year; ++m) {
      const int days = walk_days(walk, set, m, y);
      for (int d = 1; d <= days; ++d) {
        float& value = set.values(j, y, m, d);
        if (value <= missing_value) continue;
        if (value >= t) ++wet;
        if (value == 0.0f) value = random_dry(t);
        ++valid;
      }
    }
  }
}

// Percentage of the valid values at or above t + shift.
float shifted_percentage(const Walk& walk, const DataSet& set, int j, float t, float shift,
                         float missing_value) {
  const double level = static_cast<double>(t) + shift;
  int wet = 0;
  int valid = 0;
  for (int y = 1; y <= set.nyears; ++y) {
    for (int m = 1; m <= walk.months_per_year; ++m) {
      const int days = walk_days(walk, set, m, y);
      for (int d = 1; d <= days; ++d) {
        const float value = set.values(j, y, m, d);
        if (value <= missing_value) continue;
        ++valid;
        if (value >= level) ++wet;
      }
    }
  }
  return percentage(wet, valid);
}

// Too wet: values strictly between t and t + shift become random dry values; exact zeros too.
void dry_out(const Walk& walk, DataSet& set, int j, float t, float shift, float missing_value) {
  const double level = static_cast<double>(t) + shift;
  for (int y = 1; y <= set.nyears; ++y) {
    for (int m = 1; m <= walk.months_per_year; ++m) {
      const int days = walk_days(walk, set, m, y);
      for (int d = 1; d <= days; ++d) {
        float& value = set.values(j, y, m, d);
        if (value <= missing_value) continue;
        if (t < value && value < level) value = random_dry(t);
        if (value == 0.0f) value = random_dry(t);
      }
    }
  }
}

// Too dry: lists the valid dry days of the data set in walk order and turns up to n_convert of
// them, picked at random without repetition, into random wet values. n_convert never grows.
void wet_up(const Walk& walk, DataSet& set, int j, float t, float missing_value, int& n_convert) {
  int n_dry = 0;
  for (int y = 1; y <= set.nyears; ++y) {
    for (int m = 1; m <= walk.months_per_year; ++m) {
      const int days = walk_days(walk, set, m, y);
      for (int d = 1; d <= days; ++d) {
        const float value = set.values(j, y, m, d);
        if (value <= missing_value || value >= t) continue;
        if (n_dry == max_series) {
          fail("ADJ_THRES: variable " + std::to_string(j) + " has more than " +
               std::to_string(max_series) + " dry days in data set " + std::to_string(set.number));
        }
        ++n_dry;
        dry_days(1, n_dry) = y;
        dry_days(2, n_dry) = m;
        dry_days(3, n_dry) = d;
      }
    }
  }
  if (n_dry < n_convert) n_convert = n_dry;
  for (int k = 1; k <= n_dry; ++k) picked(k) = 0;
  for (int k = 1; k <= n_convert; ++k) {
    int position;
    do {
      const float u = RAN1(adjust_seed);
      position = 1 + static_cast<int>(static_cast<double>(u) * n_dry);
    } while (picked(position) != 0);
    picked(position) = 1;
    set.values(j, dry_days(1, position), dry_days(2, position), dry_days(3, position)) =
        random_wet(t);
  }
}

}  // namespace

void ADJ_THRES(int nvar, int base_year_obs_cal, int nyears_obs_cal, int base_year_model_cal,
               int nyears_model_cal, int nyears_model_val, int base_year_model_val,
               float missing_value, int data_kind, int months_per_year,
               const IntVector& calendar_switch, const IntMatrix& month_length_table,
               const RealVector& threshold, const IntVector& threshold_switch,
               const IntVector& days_in_month) {
  const Walk walk{data_kind, months_per_year, calendar_switch, month_length_table, days_in_month};
  DataSet observed{obs_cal, 3, base_year_obs_cal, nyears_obs_cal};
  DataSet calibration{model_cal, 1, base_year_model_cal, nyears_model_cal};
  DataSet validation{model_val, 2, base_year_model_val, nyears_model_val};

  for (int j = 1; j <= nvar; ++j) {
    if (threshold_switch(j) == 0) continue;
    const float t = threshold(j);

    int wet_obs, valid_obs, wet_model, valid_model;
    count_and_replace_zeros(walk, observed, j, t, missing_value, wet_obs, valid_obs);
    count_and_replace_zeros(walk, calibration, j, t, missing_value, wet_model, valid_model);
    // Without a valid value on either side there is no percentage to compare.
    if (valid_obs == 0 || valid_model == 0) continue;
    const float p_obs = percentage(wet_obs, valid_obs);
    float p_model = percentage(wet_model, valid_model);
    if (std::fabs(static_cast<double>(p_model) - p_obs) < 5.0) continue;

    if (p_model > p_obs) {
      // Raise a shifted threshold until the model's share above it comes within 5 points,
      // doubling the step while still too wet and backing off and halving it once too dry.
      float increment = static_cast<float>((static_cast<double>(t) + static_cast<double>(0.05f)) *
                                           static_cast<double>(0.01f));
      float shift = 0.0f;
      int iterations = 0;
      for (;;) {
        ++iterations;
        shift = static_cast<float>(static_cast<double>(shift) + increment);
        p_model = shifted_percentage(walk, calibration, j, t, shift, missing_value);
        if (iterations > 1000 || std::fabs(static_cast<double>(p_model) - p_obs) < 5.0) break;
        if (p_model > p_obs) {
          increment = static_cast<float>(static_cast<double>(increment) * 2.0);
        } else if (p_model < p_obs) {
          shift = static_cast<float>(static_cast<double>(shift) - increment);
          increment = static_cast<float>(static_cast<double>(increment) / 2.0);
        }
      }
      dry_out(walk, calibration, j, t, shift, missing_value);
      dry_out(walk, validation, j, t, shift, missing_value);
    } else {
      adjust_seed = -1875;
      for (int k = 1; k <= 1000; ++k) RAN1(adjust_seed);
      int n_convert = static_cast<int>((static_cast<double>(p_obs) - p_model) *
                                       static_cast<double>(valid_model) / 100.0);
      wet_up(walk, calibration, j, t, missing_value, n_convert);
      wet_up(walk, validation, j, t, missing_value, n_convert);
    }
  }
}
