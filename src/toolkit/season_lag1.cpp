#include "toolkit/season_lag1.h"

void C_G_CORL_SEASON(const Array<float, 3>&, int, int, Array<float, 3>& coefficient,
                     Array<float, 3>& innovation, int, const IntMatrix&, int, int, int) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
}
