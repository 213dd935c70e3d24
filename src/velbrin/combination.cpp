#include "velbrin/combination.h"

#include "common/data.h"
#include "correction/combination.h"
#include "velbrin/core_state.h"

void combine_and_write_back(int period, int nvar, int nyears, int base_year, int data_kind,
                            const IntVector& calendar_switch, const IntMatrix& month_length_table,
                            const IntVector& months_in_season, const IntMatrix& season_months,
                            int nseasons, int months_per_year, float missing_value,
                            const RealVector& threshold, const IntVector& threshold_switch) {
  const CombinationSeries series{
      working_copy,   working_day,    aggregate_month, working_month,       aggregate_season,
      working_season, aggregate_year, working_year,    aggregate_triannual, working_triannual};
  combine_period(period == 1 ? model_cal : model_val, period, nvar, nyears, base_year, data_kind,
                 calendar_switch, month_length_table, days_in_month, months_per_year, nseasons,
                 months_in_season, season_months, missing_value, threshold, threshold_switch,
                 triannual_on, n_blocks_model, bound_low, bound_high, series);
}
