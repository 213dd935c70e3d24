#include "velbrin/correlation_correction.h"

void correct_correlation(int, int, int, int, int, const IntMatrix&, int, int, int, const IntVector&,
                         const IntVector&, const IntMatrix&, int, int, float, int, int, int, int) {}
