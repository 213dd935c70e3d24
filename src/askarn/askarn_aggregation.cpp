/*
 * Averages the corrected daily series up to months, months to seasons, seasons to years and years
 * to three-year blocks. Each step reads the corrected series of the next finer scale, so that
 * scale's corrections must be finished before the step runs. Every mean is stored alike as raw,
 * working and corrected value, so a scale that is then left uncorrected enters the write-back with
 * a ratio of 1.
 */
#include "askarn/askarn_aggregation.h"

#include "askarn/askarn_state.h"
#include "correction/aggregation.h"

namespace askarn {

void aggregate_monthly() {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      for (int m = 1; m <= settings.months_per_year; ++m) {
        const int length = period_month_length(y, m);
        const float value =
            month_mean(series_daily_corrected, v, y, m, length, settings.missing_value);
        series_monthly_raw(v, y, m) = value;
        series_monthly(v, y, m) = value;
        series_monthly_corrected(v, y, m) = value;
      }
    }
  }
}

void aggregate_seasonal() {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      season_means(v, y, series_monthly_corrected, settings.months_per_year, settings.nseasons,
                   settings.months_in_season, settings.season_months, series_seasonal_raw);
      for (int s = 1; s <= settings.nseasons; ++s) {
        series_seasonal(v, y, s) = series_seasonal_raw(v, y, s);
        series_seasonal_corrected(v, y, s) = series_seasonal_raw(v, y, s);
      }
    }
  }
}

void aggregate_annual() {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      const float value = year_mean(v, y, series_seasonal_corrected, settings.nseasons);
      series_annual_raw(v, y) = value;
      series_annual(v, y) = value;
      series_annual_corrected(v, y) = value;
    }
  }
}

void aggregate_triannual() {
  // The block count is shared state: the three-year corrections and the write-back read it, so it
  // must be set here before they run.
  nblocks_period = complete_blocks(nyears_period);
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int b = 1; b <= nblocks_period; ++b) {
      // Block b starts at year 3 * b - 2, so b = 1 starts at year 1 and b = 2 at year 4.
      const float value =
          block_mean(series_annual_corrected, v, 3 * b - 2, BlockSum::single_precision);
      series_triannual_raw(v, b) = value;
      series_triannual(v, b) = value;
      series_triannual_corrected(v, b) = value;
    }
  }
}

}  // namespace askarn
