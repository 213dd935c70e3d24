#pragma once
// The arguments of one STATS call for the report's unit tests: period 1 (observed data set 3,
// model data set 1), 12 months a year, daily data unless data_kind is set, and the report's
// month-length table filled as the frame fills it.
#include <vector>

#include "common/data.h"
#include "common/dimension.h"
#include "report/report_tables.h"
#include "toolkit/calendar.h"

namespace report_test {

constexpr float missing = -999.0f;

// The next draw of the tests' fixed pseudo-random sequence: 16 bits of the seed after one step.
inline unsigned next_draw(unsigned& seed) {
  seed = seed * 1103515245u + 12345u;
  return (seed >> 8) & 0xffffu;
}

// The data and array arguments of one STATS call, every element zero.
struct StatsArrays {
  DataArray observed = make_data_array("observed");
  DataArray model = make_data_array("model");
  IntVector months_in_season{"months_in_season", {max_months}};
  IntMatrix season_months{"season_months", {max_seasons, max_months}};
  IntVector calendar_switch{"calendar_switch", {n_data_sets}};
  IntMatrix month_length_table{"month_length_table", {max_months, n_data_sets}};
  IntVector aggregation_switch{"aggregation_switch", {max_vars}};
  RealVector threshold{"threshold", {max_vars}};
  IntVector threshold_switch{"threshold_switch", {max_vars}};
};

// Set calendar_switch(3) and (1) with month_length_table for a calendar of a few day slots a year.
struct Fixture : StatsArrays {
  int nvar = 2;
  int nyears_obs = 1;
  int nyears_model = 1;
  int base_year_obs = 1999;
  int base_year_model = 1999;
  float missing_value = missing;
  int nseasons = 0;
  int data_kind = 0;

  void own_calendar(const std::vector<int>& month_lengths) {
    calendar_switch(3) = 1;
    calendar_switch(1) = 1;
    for (int mo = 1; mo <= 12; ++mo) {
      const int length = mo <= static_cast<int>(month_lengths.size()) ? month_lengths[mo - 1] : 0;
      month_length_table(mo, 3) = length;
      month_length_table(mo, 1) = length;
    }
  }

  // nseasons seasons, season k of the months listed k-th.
  void set_seasons(const std::vector<std::vector<int>>& seasons) {
    nseasons = static_cast<int>(seasons.size());
    for (int k = 1; k <= nseasons; ++k) {
      const std::vector<int>& months = seasons[k - 1];
      months_in_season(k) = static_cast<int>(months.size());
      for (int i = 1; i <= months_in_season(k); ++i) season_months(k, i) = months[i - 1];
    }
  }

  // Two variables over two years, the second summed; seasons winter and June-July.
  void two_variables_two_years() {
    nvar = 2;
    nyears_obs = 2;
    nyears_model = 2;
    set_seasons({{12, 1, 2}, {6, 7}});
    aggregation_switch(2) = 1;
  }

  // The frame fills the report's month-length table on entry of every call.
  Fixture() { DAY(report_days_in_month, 13); }

  StatsCall call() const {
    return StatsCall{observed,
                     model,
                     nvar,
                     base_year_obs,
                     nyears_obs,
                     base_year_model,
                     nyears_model,
                     missing_value,
                     nseasons,
                     data_kind,
                     months_in_season,
                     season_months,
                     12,
                     calendar_switch,
                     month_length_table,
                     aggregation_switch,
                     1,
                     threshold,
                     threshold_switch};
  }
};

// Settings and data of one small STATS call: every data set has its own calendar of two days per
// month unless a test changes it, so a year has 24 day slots; every value starts missing; base
// years 1990.
struct TwoDayMonths : Fixture {
  TwoDayMonths() {
    base_year_obs = 1990;
    base_year_model = 1990;
    observed.fill(missing);
    model.fill(missing);
    calendar_switch.fill(1);
    month_length_table.fill(2);
  }
};

}  // namespace report_test
