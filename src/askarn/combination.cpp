#include "askarn/combination.h"

#include "askarn/core_state.h"
#include "correction/combination.h"

namespace askarn {

void combine_and_write_back(DataArray& model) {
  const Settings& s = settings;
  const CombinationSeries series{
      series_daily_raw,     series_daily_corrected,    series_monthly_raw, series_monthly_corrected,
      series_seasonal_raw,  series_seasonal_corrected, series_annual_raw,  series_annual_corrected,
      series_triannual_raw, series_triannual_corrected};
  combine_period(model, period, s.nvar, nyears_period, base_year_period, s.data_kind,
                 s.calendar_switch, s.month_length_table, days_in_month, s.months_per_year,
                 s.nseasons, s.months_in_season, s.season_months, s.missing_value, s.threshold,
                 s.threshold_switch, triannual_on, nblocks_period, low_bound, high_bound, series);
}

}  // namespace askarn
