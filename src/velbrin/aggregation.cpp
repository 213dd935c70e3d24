#include "velbrin/aggregation.h"

#include "correction/aggregation.h"
#include "velbrin/core_state.h"

void aggregate_months(int data_set, int nvar, int nyears, int base_year, int data_kind,
                      const IntVector& calendar_switch, const IntMatrix& month_length_table,
                      int months_per_year, float missing_value) {
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int m = 1; m <= months_per_year; ++m) {
        const int length = core_month_length(data_kind, data_set, base_year, y, m, calendar_switch,
                                             month_length_table);
        const float mean = month_mean(working_day, v, y, m, length, missing_value);
        aggregate_month(v, y, m) = mean;
        working_month(v, y, m) = mean;
      }
    }
  }
}

void aggregate_seasons(int nvar, int nyears, int months_per_year, int nseasons,
                       const IntVector& months_in_season, const IntMatrix& season_months) {
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      season_means(v, y, working_month, months_per_year, nseasons, months_in_season, season_months,
                   aggregate_season);
      for (int k = 1; k <= nseasons; ++k) working_season(v, y, k) = aggregate_season(v, y, k);
    }
  }
}

void aggregate_years(int nvar, int nyears, int nseasons) {
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      const float mean = year_mean(v, y, working_season, nseasons);
      aggregate_year(v, y) = mean;
      working_year(v, y) = mean;
    }
  }
}

void aggregate_blocks(int period, int nvar, int nyears) {
  const int blocks = complete_blocks(nyears);
  for (int v = 1; v <= nvar; ++v) {
    for (int b = 1; b <= blocks; ++b) {
      const float mean = block_mean(working_year, v, 3 * b - 2, BlockSum::double_precision);
      aggregate_triannual(v, b) = mean;
      working_triannual(v, b) = mean;
    }
  }
  n_blocks_model = blocks;
  if (period == 1) n_blocks_cal = blocks;
}
