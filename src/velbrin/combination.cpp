#include "velbrin/combination.h"

#include "common/data.h"
#include "correction/combination.h"
#include "velbrin/core_state.h"

namespace velbrin {

void combine_and_write_back(const CoreSettings& s, const PassPosition& at) {
  const CombinationSeries series{
      working_copy,   working_day,    aggregate_month, working_month,       aggregate_season,
      working_season, aggregate_year, working_year,    aggregate_triannual, working_triannual};
  combine_period(at.period == 1 ? model_cal : model_val, at.period, s.nvar, at.nyears, at.base_year,
                 s.data_kind, s.calendar_switch, s.month_length_table, s.days_in_month,
                 s.months_per_year, s.nseasons, s.months_in_season, s.season_months,
                 s.missing_value, s.threshold, s.threshold_switch, triannual_on, n_blocks_model,
                 bound_low, bound_high, series);
}

}  // namespace velbrin
