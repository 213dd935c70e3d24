#include "toolkit/lag1_model.h"

void fit_lag1_cell(int, const RealMatrix&, const RealMatrix&, const RealMatrix&, bool, int, int,
                   int, int, RealMatrix& coefficient, RealMatrix& innovation) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
}

void C_G_CORL_YEAR(const RealMatrix&, int, int, RealMatrix& coefficient, RealMatrix& innovation,
                   int, const IntMatrix&, int) {
  coefficient.fill(0.0f);
  innovation.fill(0.0f);
}
