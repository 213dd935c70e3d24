#include "velbrin/quantile_tables.h"

Array<float, 4> cdf_model_cal("cdf_model_cal");
Array<float, 4> cdf_working("cdf_working");
Array<float, 4> cdf_obs("cdf_obs");

void CDFSMOOTH(const DataArray&, IntMatrix&, int, int, const IntVector&, int, int, int, int,
               const IntVector&, const IntMatrix&, int) {}

void CDFMS(const Array<float, 3>&, int, int, Array<float, 3>&, int, int, int, int) {}

void CDFY(const RealMatrix&, int, int, RealMatrix&, int, int) {}
