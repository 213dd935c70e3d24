/*
 * Replaces each valid value of a scale by its bounded shift and copies missing ones through,
 * reading from the reference series and writing to the other two. Because the reference is not
 * changed, the statistics and the shift work on the same uncorrected values. At the coarser scales
 * period 1 has to run before period 2, which relies on the model means it finds in the tables.
 */
#include "correction/mean_shift.h"

#include "common/missing.h"
#include "toolkit/across_year_stats.h"

namespace {

template <int Rank, typename... Index>
void store(const ScaleSeries<Rank>& series, float value, Index... index) {
  series.working(index...) = value;
  series.result(index...) = value;
}

}  // namespace

// Both operations run in double, so the cast is the one rounding to float. For instance x = 32
// with means 31.5 and 300 gives 300.5.
float shifted(float x, float model_mean, float observed_mean) {
  return (float)(((double)x - (double)model_mean) + (double)observed_mean);
}

void shift_days(const CoreSettings& s, const PassPosition& at, const ScaleSeries<4>& days,
                const Array<float, 3>& model_mean, const Array<float, 3>& observed_mean,
                const StepBounds& bounds) {
  // Each value is shifted on its own, so the loops may run in storage order.
  for (int y = 1; y <= at.nyears; ++y) {
    for (int m = 1; m <= s.months_per_year; ++m) {
      // The length depends on the year, so day slots past the end of a short month are neither
      // read nor written.
      const int length = s.month_length(at.period, at.base_year, y, m);
      for (int d = 1; d <= length; ++d) {
        for (int v = 1; v <= s.nvar; ++v) {
          const float x = days.reference(v, y, m, d);
          // A missing day stays missing: no shift, no clipping.
          const float value =
              x > s.missing_value
                  ? bounds(shifted(x, model_mean(v, m, d), observed_mean(v, m, d)), v)
                  : x;
          store(days, value, v, y, m, d);
        }
      }
    }
  }
}

void shift_cells(const CoreSettings& s, const PassPosition& at, const ScaleSeries<3>& cells,
                 int count, int extent, const StatisticsTables<2>& model,
                 const RealMatrix& observed_mean, const StepBounds& bounds) {
  // The means cover all years of the period, so the tables must be complete before the first value
  // is shifted. Reference values 21 and 22 in a cell give a model mean of 21.5.
  if (at.period == 1) {
    AVSDS(cells.reference, s.nvar, at.nyears, model.mean, model.sd, model.lag1, count,
          model.minimum, model.maximum, extent);
  }
  for (int v = 1; v <= s.nvar; ++v) {
    for (int y = 1; y <= at.nyears; ++y) {
      for (int k = 1; k <= count; ++k) {
        const float x = cells.reference(v, y, k);
        // A missing aggregate is passed on unchanged because shifting the marker would turn it
        // into an ordinary-looking number.
        const float value =
            valid_aggregate(x) ? bounds(shifted(x, model.mean(v, k), observed_mean(v, k)), v) : x;
        store(cells, value, v, y, k);
      }
    }
  }
}

void shift_series(const CoreSettings& s, const PassPosition& at, const ScaleSeries<2>& series,
                  int n, const StatisticsTables<1>& model, const RealVector& observed_mean,
                  const StepBounds& bounds) {
  // Here n counts the time steps of the series, which are blocks and not years at the three-year
  // scale.
  if (at.period == 1) {
    AVSDY(series.reference, s.nvar, n, model.mean, model.sd, model.lag1, model.minimum,
          model.maximum);
  }
  for (int v = 1; v <= s.nvar; ++v) {
    for (int t = 1; t <= n; ++t) {
      const float x = series.reference(v, t);
      store(series, valid_aggregate(x) ? bounds(shifted(x, model.mean(v), observed_mean(v)), v) : x,
            v, t);
    }
  }
}
