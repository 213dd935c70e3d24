#include "askarn/askarn_mean_correction.h"

void mean_correction(int, int, const IntMatrix&, int, int, int, int, int, int, const IntVector&,
                     const IntMatrix&) {}
