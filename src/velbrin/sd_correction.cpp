/*
 * Stretches or shrinks the spread of the monthly, seasonal or annual working series, in place,
 * around the mean of the period at hand. Period 1 leaves the calibration SD in the shared
 * calibration statistics and period 2 reads it from there, so period 1 has to run first in each
 * pass. The observed SD must already be in the observed statistics. Monthly and seasonal series
 * share one routine, while the annual series, which has no cell index, is handled in its own
 * branch.
 */
#include "velbrin/sd_correction.h"

#include "common/codes.h"
#include "common/dimension.h"
#include "common/missing.h"
#include "toolkit/across_year_stats.h"
#include "velbrin/core_state.h"

namespace velbrin {

namespace {

// (x - current mean) * observed SD / calibration SD + current mean, in this order.
float rescale(float x, float current_mean, float observed_sd, float calibration_sd) {
  // With x 30, mean 20, observed SD 2 and calibration SD 1.118034 this gives 10 * 2 / 1.118034 +
  // 20, about 37.89.
  return static_cast<float>((static_cast<double>(x) - static_cast<double>(current_mean)) *
                                static_cast<double>(observed_sd) /
                                static_cast<double>(calibration_sd) +
                            static_cast<double>(current_mean));
}

// Monthly or seasonal scale: cells 1..count of working (variable, year index, cell).
void rescale_cells(int period, int nvar, bool clip, Array<float, 3>& working, int count, int extent,
                   CellStatistics& cal, CellStatistics& cur, const CellStatistics& obs, int nyears,
                   int nyears_cal) {
  // The calibration call writes the mean into the current set, which the second call replaces:
  // the calibration mean of the mean correction is left alone.
  if (period == 1) {
    // The calibration SD has to be taken before the loop below overwrites the series it describes.
    AVSDS(working, nvar, nyears_cal, cur.mean, cal.sd, cal.lag1, count, cal.minimum, cal.maximum,
          extent);
  }
  // The mean is fixed here for the whole loop, so values already rescaled do not shift it for
  // later years.
  AVSDS(working, nvar, nyears, cur.mean, cur.sd, cur.lag1, count, cur.minimum, cur.maximum, extent);
  for (int v = 1; v <= nvar; ++v) {
    for (int y = 1; y <= nyears; ++y) {
      for (int j = 1; j <= count; ++j) {
        // Rescaling a missing marker would turn it into an ordinary-looking number.
        if (!valid_aggregate(working(v, y, j))) continue;
        const float x = rescale(working(v, y, j), cur.mean(v, j), obs.sd(v, j), cal.sd(v, j));
        // Clipping comes after rescaling, so a cell that meets a bound can end with an SD other
        // than the observed one.
        working(v, y, j) = clip ? clip_to_bounds(x, period, v) : x;
      }
    }
  }
}

}  // namespace

void correct_sd(const CoreSettings& s, const PassPosition& at, int time_scale) {
  if (time_scale < TimeScale::monthly || time_scale > TimeScale::annual) return;
  // Any non-zero switch runs the step, -1 included.
  if (s.nesting_table(time_scale, CorrectionType::sd_or_distribution) == 0) return;
  const int period = at.period;
  const int nvar = s.nvar;
  const int nyears = at.nyears;
  const int nyears_model_cal = s.nyears_model_cal;
  const int months_per_year = s.months_per_year;
  const int nseasons = s.nseasons;
  const int data_kind = s.data_kind;

  switch (time_scale) {
    case TimeScale::monthly:
      // The monthly working series of daily data is never clipped.
      rescale_cells(period, nvar, data_kind != 0, working_month, months_per_year, max_months,
                    cal_stats_month, cur_stats_month, obs_stats_month, nyears, nyears_model_cal);
      break;
    case TimeScale::seasonal:
      rescale_cells(period, nvar, true, working_season, nseasons, max_seasons, cal_stats_season,
                    cur_stats_season, obs_stats_season, nyears, nyears_model_cal);
      break;
    case TimeScale::annual:
      if (period == 1) {
        AVSDY(working_year, nvar, nyears_model_cal, cur_stats_year.mean, cal_stats_year.sd,
              cal_stats_year.lag1, cal_stats_year.minimum, cal_stats_year.maximum);
      }
      // In period 2 the SD formed here does not enter the correction; the mean does.
      AVSDY(working_year, nvar, nyears, cur_stats_year.mean, cur_stats_year.sd, cur_stats_year.lag1,
            cur_stats_year.minimum, cur_stats_year.maximum);
      for (int v = 1; v <= nvar; ++v) {
        for (int y = 1; y <= nyears; ++y) {
          if (!valid_aggregate(working_year(v, y))) continue;
          const float x = rescale(working_year(v, y), cur_stats_year.mean(v), obs_stats_year.sd(v),
                                  cal_stats_year.sd(v));
          working_year(v, y) = clip_to_bounds(x, period, v);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace velbrin
