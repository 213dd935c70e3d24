#include "askarn/askarn_correlation_correction.h"

void correlation_correction(int, int, int, int, int, const IntMatrix&, int, int, int, int, int, int,
                            int, const IntVector&, const IntMatrix&, float) {}
