#include "velbrin/distribution_correction.h"

void correct_distribution(int, int, const IntMatrix&, int, int, int, const IntVector&,
                          const IntVector&, const IntMatrix&, int, int, int, int, int, int, int) {}
