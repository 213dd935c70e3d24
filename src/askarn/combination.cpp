#include "askarn/combination.h"

#include "askarn/core_state.h"
#include "common/data.h"
#include "correction/combination.h"

namespace askarn {

void combine_and_write_back(const CoreSettings& s, const PassPosition& at) {
  const CombinationSeries series{
      series_daily_raw,     series_daily_corrected,    series_monthly_raw, series_monthly_corrected,
      series_seasonal_raw,  series_seasonal_corrected, series_annual_raw,  series_annual_corrected,
      series_triannual_raw, series_triannual_corrected};
  combine_period(at.period == 1 ? model_cal : model_val, at.period, s.nvar, at.nyears, at.base_year,
                 s.data_kind, s.calendar_switch, s.month_length_table, s.days_in_month,
                 s.months_per_year, s.nseasons, s.months_in_season, s.season_months,
                 s.missing_value, s.threshold, s.threshold_switch, triannual_on, nblocks_period,
                 low_bound, high_bound, series);
}

}  // namespace askarn
