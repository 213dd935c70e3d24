#include "askarn/askarn_sd_correction.h"

void sd_correction(int, int, const IntMatrix&, int, int, int, int, int, int, int, const IntVector&,
                   const IntMatrix&, float) {}
