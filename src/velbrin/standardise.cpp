#include "common/standardise.h"

// Not yet a correction: leaves the model data as they are, as a run whose switches add up to 0.
void STANDARDISE(int, int, int, int, int, int, const IntMatrix&, int, int, int, int,
                 const IntVector&, const IntMatrix&, const IntMatrix&, const IntVector&, int, int,
                 float, int, const RealVector&, const RealVector&, const RealVector&,
                 const IntVector&, int) {}
