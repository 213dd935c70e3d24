#include "toolkit/daily_lag1.h"

void C_G_CORL_DAILY(const DataArray&, Array<float, 4>& coefficient, Array<float, 4>& innovation,
                    int, int, const IntVector&, int, int, int, const IntVector&, const IntMatrix&,
                    int, const IntMatrix&, float, int) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
}
