#include "toolkit/calendar_day_stats.h"

void SDSMOOTH(const DataArray&, Array<float, 3>& mean, Array<float, 3>& sd, Array<float, 3>& lag1,
              int, int, const IntVector&, int, int, int, const IntVector&, const IntMatrix&, float,
              RealVector&, RealVector&, int) {
  mean.fill(0.0f);
  sd.fill(0.0f);
  lag1.fill(0.0f);
}
