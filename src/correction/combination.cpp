#include "correction/combination.h"

#include "common/data.h"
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

void combine_period(const CoreSettings& settings, const PassPosition& at,
                    const CombinationSeries& series, int triannual_on, int n_blocks,
                    const RealMatrix& low, const RealMatrix& high) {
  DataArray& model = at.period == 1 ? model_cal : model_val;
  const int period = at.period;
  const int nvar = settings.nvar;
  const int nyears = at.nyears;
  const int base_year = at.base_year;
  const int data_kind = settings.data_kind;
  const int months_per_year = settings.months_per_year;
  const int nseasons = settings.nseasons;
  const float missing_value = settings.missing_value;
  const IntVector& months_in_season = settings.months_in_season;
  const IntMatrix& season_months = settings.season_months;
  const RealVector& threshold = settings.threshold;
  const IntVector& threshold_switch = settings.threshold_switch;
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
            ratio(series.month.result(v, y, m), series.month.reference(v, y, m), missing_aggregate);
        const float seasonal = ratio(series.season.result(v, y, s),
                                     series.season.reference(v, y, s), missing_aggregate);
        const float annual =
            ratio(series.year.result(v, y), series.year.reference(v, y), missing_aggregate);
        const float triannual = with_blocks
                                    ? ratio(series.triannual.result(v, b),
                                            series.triannual.reference(v, b), missing_aggregate)
                                    : 1.0f;
        coarse_product(v) = (double)triannual * annual * seasonal * monthly;
      }
      const int length = settings.month_length(period, base_year, y, m);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v) {
          const float x = model(v, y, m, d);
          if (!(x > missing_value)) {
            model(v, y, m, d) = missing_value;
            continue;
          }
          const float daily = data_kind == 0
                                  ? ratio(series.day.result(v, y, m, d),
                                          series.day.reference(v, y, m, d), missing_value)
                                  : 1.0f;
          float f = (float)(coarse_product(v) * daily);
          if (threshold_switch(v) > 0) f = threshold_factor(x, f, threshold(v));
          model(v, y, m, d) = clip_to_bounds((float)((double)x * f), low, high, period, v);
        }
      }
    }
  }
}
