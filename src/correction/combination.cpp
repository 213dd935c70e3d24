#include "correction/combination.h"

#include "common/dimension.h"
#include "correction/aggregation.h"
#include "correction/value_bounds.h"
#include "toolkit/calendar.h"

namespace {

// The product of the four coarser ratios of each variable for one month.
DoubleVector coarse_product("coarse_product", {max_vars});

// numerator / denominator, or 1 when the denominator is 0 (a negative zero included) or either is
// at or below `missing` (a missing day, or a missing aggregate): the days under a missing
// aggregate are not corrected at its scale.
float ratio(float numerator, float denominator, float missing) {
  if (!(numerator > missing && denominator > missing)) return 1.0f;
  return denominator != 0.0f ? (float)((double)numerator / denominator) : 1.0f;
}

}  // namespace

float threshold_factor(float x, float f, float t) {
  if (x < t && x >= 0.0f) return 1.0f;
  if (x >= t && (double)x * f < t) return (float)((double)t / x * (double)1.001f);
  return f;
}

void combine_period(DataArray& model, int period, int nvar, int nyears, int base_year,
                    int data_kind, const IntVector& calendar_switch,
                    const IntMatrix& month_length_table, const IntVector& days_in_month,
                    int months_per_year, int nseasons, const IntVector& months_in_season,
                    const IntMatrix& season_months, float missing_value,
                    const RealVector& threshold, const IntVector& threshold_switch,
                    int triannual_on, int n_blocks, const RealMatrix& low, const RealMatrix& high,
                    const CombinationSeries& series) {
  // A period without a complete three-year block has no triannual correction to carry: its
  // years take a triannual ratio of 1 rather than a block another period left behind.
  const bool with_blocks = triannual_on == 1 && n_blocks > 0;
  for (int y = 1; y <= nyears; ++y) {
    const int b = with_blocks ? block_of_year(y, n_blocks) : 0;
    for (int m = 1; m <= months_per_year; ++m) {
      const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
      // Held in double as the running product of the one expression
      // f = triannual x annual x seasonal x monthly x daily.
      for (int v = 1; v <= nvar; ++v) {
        const float monthly =
            ratio(series.month_result(v, y, m), series.month_reference(v, y, m), missing_aggregate);
        const float seasonal = ratio(series.season_result(v, y, s),
                                     series.season_reference(v, y, s), missing_aggregate);
        const float annual =
            ratio(series.year_result(v, y), series.year_reference(v, y), missing_aggregate);
        const float triannual = with_blocks
                                    ? ratio(series.triannual_result(v, b),
                                            series.triannual_reference(v, b), missing_aggregate)
                                    : 1.0f;
        coarse_product(v) = (double)triannual * annual * seasonal * monthly;
      }
      const int length = data_month_length(data_kind, m, y, base_year, period, calendar_switch,
                                           month_length_table, days_in_month);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v) {
          const float x = model(v, y, m, d);
          if (!(x > missing_value)) {
            model(v, y, m, d) = missing_value;
            continue;
          }
          const float daily = data_kind == 0
                                  ? ratio(series.day_result(v, y, m, d),
                                          series.day_reference(v, y, m, d), missing_value)
                                  : 1.0f;
          float f = (float)(coarse_product(v) * daily);
          if (threshold_switch(v) > 0) f = threshold_factor(x, f, threshold(v));
          model(v, y, m, d) = clip_to_bounds((float)((double)x * f), low, high, period, v);
        }
      }
    }
  }
}
