#include "askarn/askarn_aggregation.h"

#include "askarn/askarn_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"

namespace askarn {
namespace {

// Season sums of one variable and year; only six slots exist, and every season that ISEAS can
// return lies within them.
RealVector season_sum("season_sum", {max_seasons});

}  // namespace

void season_means(int v, int y, const Array<float, 3>& monthly, Array<float, 3>& seasonal) {
  season_sum.fill(0.0f);
  for (int m = 1; m <= settings.months_per_year; ++m) {
    const int s = ISEAS(m, settings.nseasons, settings.months_in_season, settings.season_months,
                        max_seasons, max_months);
    season_sum(s) = (float)((double)season_sum(s) + monthly(v, y, m));
  }
  for (int s = 1; s <= settings.nseasons; ++s) {
    seasonal(v, y, s) = (float)((double)season_sum(s) / settings.months_in_season(s));
  }
}

float year_mean(int v, int y, const Array<float, 3>& seasonal) {
  float sum = 0.0f;
  for (int s = 1; s <= settings.nseasons; ++s) sum = (float)((double)sum + seasonal(v, y, s));
  return (float)((double)sum / settings.nseasons);
}

float block_mean(const RealMatrix& annual, int v, int first) {
  float sum = 0.0f;
  for (int y = first; y <= first + 2; ++y) sum = (float)((double)sum + annual(v, y));
  return (float)((double)sum / 3.0);
}

int complete_blocks(int nyears) { return nyears >= 3 ? nyears / 3 : 0; }

void aggregate_monthly() {
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int y = 1; y <= nyears_period; ++y) {
      for (int m = 1; m <= settings.months_per_year; ++m) {
        const int length = period_month_length(y, m);
        float sum = 0.0f;
        for (int d = 1; d <= length; ++d) {
          sum = (float)((double)sum + series_daily_corrected(v, y, m, d));
        }
        const float value = (float)((double)sum / length);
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
      season_means(v, y, series_monthly_corrected, series_seasonal_raw);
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
      const float value = year_mean(v, y, series_seasonal_corrected);
      series_annual_raw(v, y) = value;
      series_annual(v, y) = value;
      series_annual_corrected(v, y) = value;
    }
  }
}

void aggregate_triannual() {
  nblocks_period = complete_blocks(nyears_period);
  for (int v = 1; v <= settings.nvar; ++v) {
    for (int b = 1; b <= nblocks_period; ++b) {
      const float value = block_mean(series_annual_corrected, v, 3 * b - 2);
      series_triannual_raw(v, b) = value;
      series_triannual(v, b) = value;
      series_triannual_corrected(v, b) = value;
    }
  }
}

}  // namespace askarn
