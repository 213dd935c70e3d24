/*
 * Carries the corrections of all time scales back into the model data of the period in hand. For
 * each valid value the corrected/raw ratios of its day, month, season, year and three-year block
 * are multiplied into one factor, which scales the value before it is clipped. The aggregated
 * series must still hold this period's values, since only their ratios are used here and not their
 * levels.
 */
#include "askarn/askarn_combination.h"

#include "askarn/askarn_state.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/correction_frame.h"

namespace askarn {
namespace {

// corrected / uncorrected, or 1 when the uncorrected value is 0 (a negative zero included).
float correction_ratio(float corrected, float uncorrected) {
  return uncorrected != 0.0f ? (float)((double)corrected / uncorrected) : 1.0f;
}

}  // namespace

void combine_and_write_back(DataArray& model) {
  const Settings& s = settings;
  // A period without a complete three-year block has no triannual correction to carry: its
  // years take a triannual ratio of 1 rather than a block another period left behind.
  const bool with_blocks = triannual_on == 1 && nblocks_period > 0;
  for (int y = 1; y <= nyears_period; ++y) {
    const int b = with_blocks ? block_of_year(y, nblocks_period) : 0;
    for (int m = 1; m <= s.months_per_year; ++m) {
      const int season =
          ISEAS(m, s.nseasons, s.months_in_season, s.season_months, max_seasons, max_months);
      const int month_days = period_month_length(y, m);
      for (int d = 1; d <= month_days; ++d) {
        for (int v = 1; v <= s.nvar; ++v) {
          const float w = model(v, y, m, d);
          // The negated test also catches NaN, which compares false with everything, and turns it
          // into the missing value.
          if (!(w > s.missing_value)) {
            model(v, y, m, d) = s.missing_value;
            continue;
          }
          // Only daily data have a daily series to compare; for other data the finest ratio is the
          // monthly one.
          const float daily = s.data_kind == 0
                                  ? correction_ratio(series_daily_corrected(v, y, m, d),
                                                     series_daily_raw(v, y, m, d))
                                  : 1.0f;
          const float monthly =
              correction_ratio(series_monthly_corrected(v, y, m), series_monthly_raw(v, y, m));
          const float seasonal = correction_ratio(series_seasonal_corrected(v, y, season),
                                                  series_seasonal_raw(v, y, season));
          const float annual =
              correction_ratio(series_annual_corrected(v, y), series_annual_raw(v, y));
          const float triannual = with_blocks ? correction_ratio(series_triannual_corrected(v, b),
                                                                 series_triannual_raw(v, b))
                                              : 1.0f;
          // The product is formed in double and rounded once. With daily 1.5, monthly 0.8 and the
          // rest 1 the factor is 1.2, so a value of 10 becomes 12 before clipping.
          float f = (float)((double)triannual * annual * seasonal * monthly * daily);
          if (s.threshold_switch(v) > 0) f = threshold_factor(w, f, s.threshold(v));
          // Clipping comes last because several moderate ratios can together push a value out of
          // its bounds.
          model(v, y, m, d) = clip_to_bounds((float)((double)w * f), period, v);
        }
      }
    }
  }
}

}  // namespace askarn
