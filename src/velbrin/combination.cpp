#include "velbrin/combination.h"

#include "common/data.h"
#include "common/dimension.h"
#include "toolkit/calendar.h"
#include "toolkit/correction_frame.h"
#include "velbrin/core_state.h"

namespace {

// numerator / denominator, or 1 when the denominator is 0.
float ratio(float numerator, float denominator) {
  return denominator != 0.0f ? (float)((double)numerator / denominator) : 1.0f;
}

DoubleVector coarse_product("coarse_product", {max_vars});

}  // namespace

void combine_and_write_back(int period, int nvar, int nyears, int base_year, int data_kind,
                            const IntVector& calendar_switch, const IntMatrix& month_length_table,
                            const IntVector& months_in_season, const IntMatrix& season_months,
                            int nseasons, int months_per_year, float missing_value,
                            const RealVector& threshold, const IntVector& threshold_switch) {
  DataArray& model = period == 1 ? model_cal : model_val;
  // Without a complete block in this period there is no three-year correction to carry.
  const bool with_blocks = triannual_on == 1 && n_blocks_model > 0;
  for (int y = 1; y <= nyears; ++y) {
    const int b = with_blocks ? block_of_year(y, n_blocks_model) : 0;
    for (int m = 1; m <= months_per_year; ++m) {
      const int s = ISEAS(m, nseasons, months_in_season, season_months, max_seasons, max_months);
      // The product of the four coarser ratios of each variable, held in double as the running
      // product of the one expression f = triannual x annual x seasonal x monthly x daily.
      for (int v = 1; v <= nvar; ++v) {
        const float monthly = ratio(working_month(v, y, m), aggregate_month(v, y, m));
        const float seasonal = ratio(working_season(v, y, s), aggregate_season(v, y, s));
        const float annual = ratio(working_year(v, y), aggregate_year(v, y));
        const float triannual =
            with_blocks ? ratio(working_triannual(v, b), aggregate_triannual(v, b)) : 1.0f;
        coarse_product(v) = (double)triannual * annual * seasonal * monthly;
      }
      const int length = core_month_length(data_kind, period, base_year, y, m, calendar_switch,
                                           month_length_table);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= nvar; ++v) {
          const float x = model(v, y, m, d);
          if (!(x > missing_value)) {
            model(v, y, m, d) = missing_value;
            continue;
          }
          const float daily =
              data_kind == 0 ? ratio(working_day(v, y, m, d), working_copy(v, y, m, d)) : 1.0f;
          float f = (float)(coarse_product(v) * daily);
          if (threshold_switch(v) > 0) f = threshold_factor(x, f, threshold(v));
          model(v, y, m, d) = clip_to_bounds((float)((double)x * f), period, v);
        }
      }
    }
  }
}
