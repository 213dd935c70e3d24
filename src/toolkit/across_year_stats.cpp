#include "toolkit/across_year_stats.h"

void AVSDS(const Array<float, 3>&, int, int, RealMatrix& mean, RealMatrix& sd, RealMatrix& lag1,
           int, RealVector&, RealVector&, int) {
  mean.fill(0.0f);
  sd.fill(0.0f);
  lag1.fill(0.0f);
}

void AVSDY(const RealMatrix&, int, int, RealVector& mean, RealVector& sd, RealVector& lag1,
           RealVector&, RealVector&) {
  mean.fill(0.0f);
  sd.fill(0.0f);
  lag1.fill(0.0f);
}
